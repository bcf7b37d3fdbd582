/*
 * Builds the main window: a maximised frame whose menu actions start disabled, a two-panel status
 * bar, a one-shot update timer, and a background widget that stays plain until CarregaFundo is
 * called. Screens are attached later through wire, which replaces an action's triggered handlers
 * and enables it, while liberaMenu unlocks the whole menu bar. An application-wide event filter
 * catches Esc and F12 for widgets inside this window. Esc goes through close, whose query asks for
 * confirmation and, when accepted, ends the program.
 */
#include "screens/main/uPrincipal.h"

#include "core/dCon.h"
#include "report/ReportEngine.h"
#include "ui/Application.h"
#include "ui/Backdrop.h"
#include "ui/Dialogs.h"
#include "ui/Form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>

TfPrincipal* fPrincipal = nullptr;

namespace {

// A function-local static is created on first call, so the check is available to every instance;
// it stays empty until setUpdateCheck stores one.
std::function<void(TfPrincipal&)>& updateCheck()
{
    static std::function<void(TfPrincipal&)> f;
    return f;
}

} // namespace

// The window's background: the picture covering the area, centred; plain
// until the start-up has finished with the login window.
class FundoPrincipal : public QWidget {
public:
    explicit FundoPrincipal(QWidget* parent) : QWidget(parent) {}

    void carrega()
    {
        // Switches the picture on; the update request repaints at once instead of waiting for
        // another paint.
        m_carregado = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The fill is always painted first, so before carrega only this colour shows.
        p.fillRect(rect(), QColor(0xE8, 0xF1, 0xF2));
        if (m_carregado) m_figura.paint(p, rect());
    }

private:
    Backdrop m_figura{QStringLiteral(":/imagens/fundo.jpg"), Qt::KeepAspectRatioByExpanding};
    bool m_carregado = false;
};

TfPrincipal::TfPrincipal(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fPrincipal"));
    // An empty application name falls back to the fixed title.
    setWindowTitle(QApplication::applicationName().isEmpty() ? QStringLiteral("Clínica")
                                                              : QApplication::applicationName());
    setWindowState(Qt::WindowMaximized);
    m_fundo = new FundoPrincipal(this);
    setCentralWidget(m_fundo);

    menuBar()->setObjectName(QStringLiteral("JvMainMenu1"));
    // Nothing of the menu is reachable before a successful login.
    menuBar()->setEnabled(false);
    // Each action is created disabled and appended to m_actions in this order, which is the order
    // acMenu returns and action() searches.
    acCliente = addMenuAction("acCliente", QStringLiteral("&Cliente"));
    acFicha = addMenuAction("acFicha", QStringLiteral("&Voucher de Encaminhamento"));
    acCliMed = addMenuAction("acCliMed", QStringLiteral("Clínica Médica"));
    acCliCir = addMenuAction("acCliCir", QStringLiteral("Clínica Cirúrgica"));
    acFichas = addMenuAction("acFichas", QStringLiteral("V&oucher (Reimpressão)"));
    acPedidos = addMenuAction("acPedidos", QStringLiteral("&Pedidos"));
    acCaiDia = addMenuAction("acCaiDia", QStringLiteral("C&aixa Diário"));
    acOrcamento = addMenuAction("acOrcamento", QStringLiteral("&Orçamento"));
    acLisPar = addMenuAction("acLisPar", QStringLiteral("Pa&rceiros"));
    acMedicamentos = addMenuAction("acMedicamentos", QStringLiteral("Farmácia"));
    acFormularios = addMenuAction("acFormularios", QStringLiteral("Formulários"));

    JvStatusBar1 = statusBar();
    JvStatusBar1->setObjectName(QStringLiteral("JvStatusBar1"));
    JvStatusBar1->setSizeGripEnabled(false);
    // Panel 0 keeps at least 100 pixels with no stretch; panel 1 starts at 150 with stretch 1, so
    // it takes the rest of the bar.
    const int widths[2] = {100, 150};
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(JvStatusBar1);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
        JvStatusBar1->addWidget(m_panels[i], i == 1 ? 1 : 0);
    }
    // When dmCon does not exist yet, the text is just the label.
    setPanelText(0, QStringLiteral("Versão: ") + (dmCon ? dmCon->vVersao : QString()));
    setPanelText(1, QStringLiteral("Usuário: "));

    tmAtualiza = new QTimer(this);
    tmAtualiza->setObjectName(QStringLiteral("tmAtualiza"));
    tmAtualiza->setSingleShot(true);
    tmAtualiza->setInterval(1500);
    connect(tmAtualiza, &QTimer::timeout, this, [this] { guarded([this] { tmAtualizaTimer(); }); });

    // Esc and F12 reach the window before its controls.
    qApp->installEventFilter(this);
}

TfPrincipal::~TfPrincipal()
{
    // Clears the global only when it points at this instance.
    if (fPrincipal == this) fPrincipal = nullptr;
}

QAction* TfPrincipal::addMenuAction(const char* name, const QString& caption)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(false);
    menuBar()->addAction(a);
    m_actions.append(a);
    return a;
}

void TfPrincipal::liberaMenu() { menuBar()->setEnabled(true); }

void TfPrincipal::CarregaFundo() { m_fundo->carrega(); }

QList<QAction*> TfPrincipal::acMenu() const { return m_actions; }

QAction* TfPrincipal::action(const QString& name) const
{
    // A linear search by object name; an unknown name gives nullptr.
    for (QAction* a : m_actions)
        if (a->objectName() == name) return a;
    return nullptr;
}

void TfPrincipal::wire(QAction* action, std::function<void()> open)
{
    // A null action, such as one from an unknown name in the string overload, is ignored.
    if (!action) return;
    // Dropping every earlier triggered connection means wiring an action twice leaves only the
    // latest opener.
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, this, [open] { guarded(open); });
    action->setEnabled(true);
}

void TfPrincipal::wire(const QString& actionName, std::function<void()> open)
{
    wire(action(actionName), std::move(open));
}

void TfPrincipal::setPanelText(int panel, const QString& text)
{
    // Indices outside 0..1 are ignored; for example, setPanelText(2, ...) changes nothing.
    if (panel >= 0 && panel < 2) m_panels[panel]->setText(text);
}

QString TfPrincipal::panelText(int panel) const
{
    return panel >= 0 && panel < 2 ? m_panels[panel]->text() : QString();
}

void TfPrincipal::tmAtualizaTimer()
{
    // Does nothing while no check is installed.
    if (updateCheck()) updateCheck()(*this);
}

void TfPrincipal::setUpdateCheck(std::function<void(TfPrincipal&)> check) { updateCheck() = std::move(check); }

void TfPrincipal::AbreDesigner()
{
    OpenReportDesigner(this, &dmCon->SQLConexao, dmCon->vDirREL);
}

void TfPrincipal::FormShow()
{
    // When mv.txt exists in the program directory, the connection's password parameter is replaced
    // by a fixed value. Without dmCon, nothing happens.
    if (dmCon && QFile::exists(dmCon->vDirEXE + QStringLiteral("mv.txt")))
        dmCon->SQLConexao.setParam(QStringLiteral("Password"), QStringLiteral("vorex"));
}

void TfPrincipal::FormCloseQuery(bool& canClose)
{
    canClose = Dialogs::confirm(QStringLiteral("Deseja realmente sair do sistema?"));
}

void TfPrincipal::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows, which come from the system, are skipped, so FormShow runs only for shows
    // the program requests.
    if (!event->spontaneous()) guarded([this] { FormShow(); });
}

void TfPrincipal::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    guarded([&] { FormCloseQuery(canClose); });
    // A declined confirmation ignores the event, and the window stays open.
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // Closing the main window ends the program, every other screen with it.
    EncerraAplicacao();
}

bool TfPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    // Because the filter is installed on qApp, it sees events of every object; only key presses
    // while this window is visible are examined.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        QWidget* w = qobject_cast<QWidget*>(watched);
        // Keys in other top-level windows pass through unchanged.
        if (w && w->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The modifiers must match exactly, so Shift+Esc or Ctrl+F12 are not caught.
            if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Escape) {
                close();
                // Returning true consumes the key, so the focused control never receives it.
                return true;
            }
            if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_F12) {
                guarded([this] { AbreDesigner(); });
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
