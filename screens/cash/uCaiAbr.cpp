/*
 * Drives the drawer window's two pages, held in one tab widget whose tabs are hidden. FormShow
 * picks the closing page when the summary set by setResumo has an open period, and the opening
 * page otherwise. The opening page checks the initial balance and the description, then calls
 * Caixa::AbreCaixa with the decimal separator switched to a point. The closing page fills
 * GradeContagem from Contagem::Esperado, checks the counts with Contagem::Verifica and stores them
 * through Contagem::Fecha. When the expected amounts changed meanwhile, it reloads the summary and
 * the grid, keeping what was typed.
 */
#include "screens/cash/uCaiAbr.h"

#include "core/IniFile.h"
#include "core/dCon.h"
#include "core/uFuncoes.h"
#include "screens/cash/Caixa.h"
#include "screens/cash/Contagem.h"
#include "screens/cash/GradeContagem.h"
#include "screens/cash/ResumoCaixa.h"
#include "ui/BoundEditors.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TfCaiAbr* fCaiAbr = nullptr;
static const bool registrado = RegistraTela("fCaiAbr", fCaiAbr);

namespace {

// The default description of the opening entry, put back on each show and whenever the field is
// left blank.
const char* const kSaldoInicial = "SALDO INICIAL";

// The window's size for each page: the opening page has two fields only; the
// closing page grows with the rows to count.
const QSize TamanhoAbrir(420, 150);
// The height for a grid with no rows. carregaContagem adds AlturaLinhaContagem per row, so three
// rows give 600 by 460.
const QSize TamanhoFechar(600, 370);
constexpr int AlturaLinhaContagem = 30;

// The difference allowed without a remark: [CAIXA] TOLERANCIA of the configuration file.
db::Currency toleranciaConfigurada()
{
    // With no configuration file named, the default tolerance is used and no file is opened.
    if (dmCon->vArqIni.isEmpty()) return Contagem::ToleranciaPadrao;
    return Contagem::Tolerancia(IniFile(dmCon->vArqIni).ReadString(QStringLiteral("CAIXA"), QStringLiteral("TOLERANCIA")));
}

// The period the summary shows as current.
Contagem::Periodo periodo(const ResumoCaixa* r)
{
    // Company and user come from the session. Without a summary, the period has id 0 and a null
    // opening time.
    return {dmCon->vEmpUser, dmCon->vIdUser, r ? r->caixaAtual() : 0, r ? r->aberturaAtual() : QDateTime()};
}

QLabel* rotulo(const QString& texto, QWidget* parent)
{
    auto* l = new QLabel(texto, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QHBoxLayout* linhaBotoes(QPushButton* a, QPushButton* b)
{
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(a);
    h->addWidget(b);
    return h;
}

// Restores the display decimal separator however the opening ends.
struct SeparadorPonto {
    SeparadorPonto() { DefineSeparadorDecimal(QChar('.')); }
    ~SeparadorPonto() { DefineSeparadorDecimal(QChar(',')); }
};

} // namespace

TfCaiAbr::TfCaiAbr(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fCaiAbr"));
    setWindowTitle(QStringLiteral("Abertura de Caixa"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));

    JvPageControl1 = new QTabWidget(this);
    JvPageControl1->setObjectName(QStringLiteral("JvPageControl1"));
    // The page is chosen only by code in FormShow; the clerk cannot switch between opening and
    // closing.
    JvPageControl1->tabBar()->hide();
    JvPageControl1->setDocumentMode(true);

    // ---- opening
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    JvCalcEdit1 = new ui::CalcEdit(TabSheet1);
    JvCalcEdit1->setObjectName(QStringLiteral("JvCalcEdit1"));
    // Negative amounts can be typed; they are refused with a message.
    JvCalcEdit1->setValue(db::Currency());
    JvCalcEdit1->setMinimumWidth(160);
    JvCalcEdit1->setAccessibleName(QStringLiteral("Saldo Inicial"));

    Edit1 = new QLineEdit(TabSheet1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::EditOptions maiusculas;
    maiusculas.charCase = ui::CharCase::Upper;
    maiusculas.maxLength = 50;    // fluxocaixa.historico holds 50 characters
    ui::setupLineEdit(Edit1, maiusculas);
    Edit1->setText(QString::fromLatin1(kSaldoInicial));
    Edit1->setAccessibleName(QStringLiteral("Descrição"));

    btAbrir = new QPushButton(QStringLiteral("Abrir"), TabSheet1);
    btAbrir->setObjectName(QStringLiteral("btAbrir"));
    btCanAbr = new QPushButton(QStringLiteral("Cancelar"), TabSheet1);
    btCanAbr->setObjectName(QStringLiteral("btCanAbr"));

    auto* fAbrir = new QFormLayout;
    fAbrir->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fAbrir->setHorizontalSpacing(10);
    fAbrir->setVerticalSpacing(10);
    fAbrir->addRow(rotulo(QStringLiteral("Saldo Inicial:"), TabSheet1), JvCalcEdit1);
    fAbrir->addRow(rotulo(QStringLiteral("Descrição: "), TabSheet1), Edit1);
    auto* vAbrir = new QVBoxLayout(TabSheet1);
    vAbrir->setContentsMargins(16, 16, 16, 12);
    vAbrir->addLayout(fAbrir);
    vAbrir->addStretch(1);
    vAbrir->addLayout(linhaBotoes(btAbrir, btCanAbr));
    JvPageControl1->addTab(TabSheet1, QStringLiteral("Abrir Caixa"));

    // ---- closing
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    edSaldoAtual = new QLineEdit(TabSheet2);
    edSaldoAtual->setObjectName(QStringLiteral("edSaldoAtual"));
    edSaldoAtual->setEnabled(false);
    edSaldoAtual->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edSaldoAtual->setAccessibleName(QStringLiteral("Saldo Atual"));
    {
        // Disabled, but the balance is what the clerk checks before closing:
        // dark bold text rather than the greyed-out look.
        QPalette pal = edSaldoAtual->palette();
        pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x1F, 0x29, 0x33));
        edSaldoAtual->setPalette(pal);
        QFont f = edSaldoAtual->font();
        f.setBold(true);
        edSaldoAtual->setFont(f);
    }
    lbAbertura = new QLabel(QStringLiteral("Data/Hora Abertura: "), TabSheet2);
    lbAbertura->setObjectName(QStringLiteral("lbAbertura"));
    grContagem = new GradeContagem(TabSheet2);
    GroupBox1 = new QGroupBox(QStringLiteral("Observações (Opcional)"), TabSheet2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    JvMemo1 = new QPlainTextEdit(GroupBox1);
    JvMemo1->setObjectName(QStringLiteral("JvMemo1"));
    // Tab leaves the remarks for the buttons, while Enter stays a line break there (see
    // FormKeyDown).
    JvMemo1->setTabChangesFocus(true);
    JvMemo1->setAccessibleName(QStringLiteral("Observações"));
    auto* vMemo = new QVBoxLayout(GroupBox1);
    vMemo->addWidget(JvMemo1);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), TabSheet2);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), TabSheet2);
    btFechar->setObjectName(QStringLiteral("btFechar"));

    auto* fFechar = new QFormLayout;
    fFechar->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fFechar->setHorizontalSpacing(10);
    fFechar->addRow(rotulo(QStringLiteral("Saldo Atual:"), TabSheet2), edSaldoAtual);
    auto* vFechar = new QVBoxLayout(TabSheet2);
    vFechar->setContentsMargins(16, 16, 16, 12);
    vFechar->addLayout(fFechar);
    vFechar->addWidget(lbAbertura);
    vFechar->addSpacing(4);
    auto* tituloContagem = rotulo(QStringLiteral("Conferência do Caixa"), TabSheet2);
    vFechar->addWidget(tituloContagem);
    vFechar->addWidget(grContagem);
    vFechar->addWidget(GroupBox1, 1);
    vFechar->addLayout(linhaBotoes(btCancelar, btFechar));
    JvPageControl1->addTab(TabSheet2, QStringLiteral("Fechar Caixa"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(JvPageControl1);

    for (QPushButton* b : {btAbrir, btCanAbr, btCancelar, btFechar}) {
        // No button takes Enter by being the default; FormKeyDown decides what Enter does.
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }
    connect(btAbrir, &QPushButton::clicked, this, &TfCaiAbr::btAbrirClick);
    connect(btCanAbr, &QPushButton::clicked, this, &TfCaiAbr::btCanAbrClick);
    connect(btFechar, &QPushButton::clicked, this, &TfCaiAbr::btFecharClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfCaiAbr::btCancelarClick);

    // The closing page's count fields are chained into JvMemo1 by carregaContagem, because their
    // number changes with each load.
    setTabOrder(JvCalcEdit1, Edit1);
    setTabOrder(Edit1, btAbrir);
    setTabOrder(btAbrir, btCanAbr);
    setTabOrder(JvMemo1, btCancelar);
    setTabOrder(btCancelar, btFechar);

    // Fixed border; the size follows the page shown (see FormShow).
    setFixedSize(TamanhoFechar);
}

void TfCaiAbr::FormShow()
{
    const ResumoCaixa* r = m_resumo;
    // Without a summary, or with no open period, the window opens a period instead.
    if (r && r->caixaAberto()) {
        JvPageControl1->setCurrentWidget(TabSheet2);
        setWindowTitle(QStringLiteral("Fechamento de Caixa"));
        mostraSaldo();
        lbAbertura->setText(QStringLiteral("Data/Hora Abertura: ")
                            + r->aberturaAtual().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        // A fresh show starts the counts blank. This call also sets the window's height for the
        // rows.
        carregaContagem(false);
        // The count comes first: the cursor waits in the first row.
        if (grContagem->rowCount() > 0) grContagem->contado(0)->setFocus();
        else JvMemo1->setFocus();
    } else {
        JvPageControl1->setCurrentWidget(TabSheet1);
        setWindowTitle(QStringLiteral("Abertura de Caixa"));
        Edit1->setText(QString::fromLatin1(kSaldoInicial));
        // The opening page has a fixed small size; the closing page gets its size from
        // carregaContagem.
        setFixedSize(TamanhoAbrir);
        JvCalcEdit1->setFocus();
        JvCalcEdit1->selectAll();
    }
    // Centred on the screen, at the size of the page shown.
    if (const QScreen* tela = screen()) {
        const QRect area = tela->availableGeometry();
        // Centring comes after the size is set, since it uses the window's width and height.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TfCaiAbr::mostraSaldo()
{
    edSaldoAtual->setText(Caixa::FormataMoeda(m_resumo ? m_resumo->saldoAtual() : QVariant()));
}

void TfCaiAbr::carregaContagem(bool keepTyped)
{
    QList<Contagem::Linha> linhas;
    // The rows are set before the tolerance. Each call repaints the grid, so the warning reflects
    // the configured tolerance once both are in.
    guarded([&] { linhas = Contagem::Esperado(dmCon->SQLConexao, periodo(m_resumo)); });
    grContagem->setLinhas(linhas, keepTyped);
    // From the last count Enter and Tab go on to the remarks.
    if (!linhas.isEmpty()) setTabOrder(grContagem->contado(int(linhas.size()) - 1), JvMemo1);
    grContagem->setTolerancia(toleranciaConfigurada());
    // Example: two rows give a height of 370 + 2 × 30 = 430.
    setFixedSize(TamanhoFechar.width(), TamanhoFechar.height() + AlturaLinhaContagem * int(linhas.size()));
}

void TfCaiAbr::FormClose()
{
    // Removes the rows, and with them any typed counts, so the next closing starts from a fresh
    // read.
    grContagem->setLinhas({});
    JvMemo1->clear();
    JvCalcEdit1->setValue(db::Currency());
    Edit1->clear();
}

bool TfCaiAbr::FormKeyDown(QKeyEvent* event)
{
    // Plain Enter only; with Ctrl or Alt the key goes to Form's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget* f = focusWidget();
        // The memo keeps Enter for its line breaks, a button is pressed by it.
        if (f == JvMemo1) return false;
        if (auto* b = qobject_cast<QPushButton*>(f)) {
            b->click();
            return true;
        }
        // In any other field, Enter moves on in tab order, so the clerk walks the count rows down
        // to the remarks.
        focusNextChild();
        return true;
    }
    return Form::FormKeyDown(event);
}

bool TfCaiAbr::eventFilter(QObject* watched, QEvent* event)
{
    // Only while shown, so fields losing focus as the window hides trigger no check or message.
    if (event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or a popup is not leaving the field.
        const bool sai = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (sai && watched == JvCalcEdit1) {
            // Checked once the focus change is over, so the message box does
            // not run inside it; a window closed meanwhile needs no check.
            QMetaObject::invokeMethod(this, [this] {
                if (isVisible() && JvPageControl1->currentWidget() == TabSheet1) JvCalcEdit1Exit();
            }, Qt::QueuedConnection);
        } else if (sai && watched == Edit1) {
            // Edit1Exit shows no message, so it can run within the focus change.
            Edit1Exit();
        }
    }
    return Form::eventFilter(watched, event);
}

void TfCaiAbr::JvCalcEdit1Exit()
{
    // Only warns and returns the cursor. The value stays as typed, and btAbrirClick refuses it
    // again.
    if (JvCalcEdit1->value() < db::Currency()) {
        Dialogs::info(QStringLiteral("Saldo Inicial não pode ser negativo."));
        JvCalcEdit1->setFocus();
    }
}

void TfCaiAbr::Edit1Exit()
{
    // A description made only of spaces counts as blank and is replaced by the default.
    if (Edit1->text().trimmed().isEmpty()) Edit1->setText(QString::fromLatin1(kSaldoInicial));
}

void TfCaiAbr::btAbrirClick()
{
    guarded([this] {
        // A field whose text is not an amount stops here, before its value is read.
        if (!JvCalcEdit1->validate()) return;
        // The amount checked and stored is the rounded one.
        const db::Currency valor = JvCalcEdit1->value().rounded(-2);
        if (valor < db::Currency()) {
            Dialogs::info(QStringLiteral("Saldo Inicial não pode ser negativo."));
            JvCalcEdit1->setFocus();
            return;
        }
        if (Edit1->text().trimmed().isEmpty()) {
            Dialogs::info(QStringLiteral("Descrição não pdoe ficar em branco."));
            Edit1->setFocus();
            return;
        }
        if (!Dialogs::confirm(QStringLiteral("Deseja Abrir o Caixa?"), false)) return;
        {
            // The inner block limits the point separator to the AbreCaixa call. The comma comes
            // back when ponto is destroyed, before the window closes.
            SeparadorPonto ponto;
            Caixa::AbreCaixa(dmCon->SQLConexao, dmCon->vEmpUser, dmCon->vIdUser, valor, Edit1->text());
        }
        // Accepted is set before closing, so the caller can tell an opened period from a cancel.
        setResult(QDialog::Accepted);
        closeForm();
    });
}

void TfCaiAbr::btFecharClick()
{
    guarded([this] {
        // valida runs first, so an unreadable count is reported as such rather than taken by
        // Verifica as not counted.
        if (!grContagem->valida()) return;
        const QList<Contagem::Linha> linhas = grContagem->linhas();
        if (auto recusa = Contagem::Verifica(linhas, JvMemo1->toPlainText(), toleranciaConfigurada())) {
            Dialogs::info(recusa->mensagem);
            // A refusal about the remark puts the cursor in JvMemo1; the count field of the
            // refused line is the other choice given.
            focusAgain(Tela::WidgetDo(recusa->foco, {{Contagem::Campo::Observacao, JvMemo1}},
                                      grContagem->contado(recusa->linha)));
            return;
        }
        if (!Dialogs::confirm(QStringLiteral("Deseja Fechar o Caixa?"), false)) return;
        ResumoCaixa* r = m_resumo;
        // The period is taken from the summary again at this moment, with the counts as they were
        // read before the confirmation.
        const auto feito = Contagem::Fecha(dmCon->SQLConexao, periodo(r), linhas, JvMemo1->toPlainText());
        // Nothing was written. The summary and the balance are read again, and the rows are
        // reloaded with the clerk's counts kept, so only changed expected amounts need a recount.
        // The window stays open.
        if (feito == Contagem::Resultado::EsperadoMudou) {
            Dialogs::info(QStringLiteral("Entraram lançamentos no caixa durante a contagem.\n"
                                         "Confira os valores esperados e feche novamente."));
            if (r) r->Carrega();
            mostraSaldo();
            carregaContagem(true);
            return;
        }
        // Any other result, JaFechado included, prints the summary's report and closes as
        // accepted.
        if (r) r->ImprimeCaixa();
        setResult(QDialog::Accepted);
        closeForm();
    });
}

void TfCaiAbr::btCanAbrClick()
{
    // Closes without setting Accepted; nothing is written.
    closeForm();
}

void TfCaiAbr::btCancelarClick()
{
    closeForm();
}
