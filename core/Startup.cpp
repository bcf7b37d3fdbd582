/*
 * Starts the program: it derives the title and paths from the executable, keeps a registry of
 * screens that other source files fill by calling RegistraTela, creates the start-up screens in
 * OrdemInicial's order, and then wires the menu actions. It also holds small line-edit behaviours.
 * The registry and the exit function are function-local statics, so registrations made from other
 * files' static initialisers find them built, whatever the initialisation order.
 */
#include "core/Startup.h"

#include "core/dCon.h"
#include "core/uLogCon.h"
#include "core/uLogin.h"
#include "core/uPrincipal.h"
#include "ui/BoundEditors.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOption>

QString TituloAplicacao(const QString& exeFileName)
{
    QString name = QFileInfo(exeFileName).fileName();
    int dot = name.indexOf(QLatin1Char('.'));
    // A name beginning with '.' truncates to nothing and gives an empty title.
    if (dot >= 0) name.truncate(dot);
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

const QStringList& OrdemInicial()
{
    static const QStringList ordem{
        QStringLiteral("fPrincipal"),  QStringLiteral("fCliente"),     QStringLiteral("fCadCli"),
        QStringLiteral("fAgendamento"), QStringLiteral("fFichas"),     QStringLiteral("fLogin"),
        QStringLiteral("fLogCon"),     QStringLiteral("fPedidos"),     QStringLiteral("fFicha"),
        QStringLiteral("fPagFicha"),   QStringLiteral("fCaiDia"),      QStringLiteral("fCaiAbr"),
        QStringLiteral("fGerGuia"),    QStringLiteral("fOrcamento"),   QStringLiteral("fCliMed"),
        QStringLiteral("fCadCliMed"),  QStringLiteral("fCliCir"),      QStringLiteral("fCadCliCir"),
        QStringLiteral("fMedicamento"), QStringLiteral("fCadMedicamento"), QStringLiteral("fCadPreMedica"),
    };
    return ordem;
}

namespace {

QList<TelaRegistrada>& registro()
{
    static QList<TelaRegistrada> telas;
    return telas;
}

std::function<void()>& encerramento()
{
    static std::function<void()> quit;
    return quit;
}

} // namespace

bool RegistraTela(const QString& nome, const QString& acao, std::function<void()> cria,
                  std::function<void()> abre)
{
    registro().append({nome, acao, std::move(cria), std::move(abre)});
    return true;
}

// Returns a copy of the list.
QList<TelaRegistrada> TelasRegistradas() { return registro(); }

void EncerraAplicacao()
{
    if (encerramento()) encerramento()();
    else QCoreApplication::quit();
}

void DefineEncerramento(std::function<void()> quit) { encerramento() = std::move(quit); }

void IniciaAplicacao(const QString& exeFilePath)
{
    QFileInfo exe(exeFilePath);
    QString dir = exe.absolutePath();
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    dmCon->SetPaths(dir, TituloAplicacao(exe.fileName()));

    const QList<TelaRegistrada> telas = TelasRegistradas();
    // fPrincipal must be created first: fLogin takes it as parent, and SetFormParent makes it the
    // parent given to the other screens. fLogin and fLogCon are built here directly, not through
    // the registry; a listed name that no screen registered creates nothing.
    for (const QString& nome : OrdemInicial()) {
        if (nome == QLatin1String("fPrincipal")) {
            fPrincipal = new TfPrincipal;
            SetFormParent(fPrincipal);
            // The geometry is set to the screen's available area before the window is shown
            // maximised.
            fPrincipal->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
            fPrincipal->showMaximized();
        } else if (nome == QLatin1String("fLogin")) {
            fLogin = new TfLogin(fPrincipal);
            fLogin->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
            fLogin->show();
        } else if (nome == QLatin1String("fLogCon")) {
            fLogCon = new TfLogCon(FormParent());
        } else {
            for (const TelaRegistrada& t : telas)
                if (t.nome == nome && t.cria) t.cria();
        }
    }

    // Menu wiring runs only after every start-up screen exists; a screen with no action or no abre
    // gets no menu entry.
    for (const TelaRegistrada& t : telas)
        if (!t.acao.isEmpty() && t.abre) fPrincipal->wire(t.acao, t.abre);
}

// ---- editing behaviours

namespace {

void forcaCaixa(QLineEdit* edit, ui::CharCase caixa)
{
    ui::EditOptions o;
    o.charCase = caixa;
    ui::setupLineEdit(edit, o);
}

class MascaraSenha : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        // Only the password character hint is changed; every other hint goes to the base style.
        if (hint == SH_LineEdit_PasswordCharacter) return 0x25CF;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

void CampoMinusculas(QLineEdit* edit) { forcaCaixa(edit, ui::CharCase::Lower); }
void CampoMaiusculas(QLineEdit* edit) { forcaCaixa(edit, ui::CharCase::Upper); }

void CampoSenha(QLineEdit* edit)
{
    // The style is parented to the edit, so it is deleted along with it.
    auto* style = new MascaraSenha;
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}
