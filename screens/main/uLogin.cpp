/*
 * Shows the full-screen login window and runs the sign-in sequence. The constructor places a white
 * panel, centred, over a painted background, and FormShow prefills the remembered user. Entrar
 * applies profile 1 to the main and journal connections, opens the main connection and refuses
 * databases that lack upgrade steps. It then reopens the journal, checks the credentials and
 * records the user in dmCon and the configuration file. Finally it frees the window's resources
 * and hands over to the main window, starting its update timer. Closing the window asks for
 * confirmation and ends the application.
 */
#include "screens/main/uLogin.h"

#include "core/dCon.h"
#include "core/IniFile.h"
#include "core/SchemaUpgrade.h"
#include "core/Journal.h"
#include "core/uFuncoes.h"
#include "db/DbError.h"
#include "screens/main/Login.h"
#include "screens/main/uLogCon.h"
#include "screens/main/uPrincipal.h"
#include "ui/AbreForm.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/FieldHelpers.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TfLogin* fLogin = nullptr;

namespace {

const QString kSair = QStringLiteral("Deseja realmente sair do sistema?");

// The journal watching the main connection from the first login on.
Journal& diario()
{
    // There is one journal per process, created on first use and hooked to the main connection
    // after each login that passes the schema check.
    static Journal journal;
    return journal;
}

const QColor kTexto(0x2F, 0x4A, 0x52);
const QColor kVerde(0x1F, 0x7A, 0x78);

} // namespace

TfLogin::TfLogin(QWidget* parent)
    : Form(parent)
{
    setObjectName(QStringLiteral("fLogin"));
    setWindowTitle(QStringLiteral("Login"));
    // Frameless, maximised and kept on top, so it covers the desktop until login. For the same
    // reason F2 must lift the configuration window above it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowState(Qt::WindowMaximized);
    resize(1024, 700);

    Label1 = new QLabel(QStringLiteral("Clínica"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f1 = Label1->font();
    f1.setPointSize(34);
    f1.setBold(true);
    Label1->setFont(f1);
    Label1->setStyleSheet(QStringLiteral("color: white;"));
    Label1->move(32, 18);
    Label1->adjustSize();

    lbVersao = new QLabel(this);
    lbVersao->setObjectName(QStringLiteral("lbVersao"));
    QFont f2 = lbVersao->font();
    f2.setPointSize(11);
    lbVersao->setFont(f2);
    lbVersao->setStyleSheet(QStringLiteral("color: white;"));
    lbVersao->setText(QStringLiteral("Versão: ") + (dmCon ? dmCon->vVersao : QString()));
    lbVersao->move(36, Label1->y() + Label1->height() + 2);
    lbVersao->adjustSize();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(400);
    Panel1->setAutoFillBackground(true);
    Panel1->setStyleSheet(QStringLiteral(
        "#Panel1 { background: white; border-radius: 10px; }"
        "QLabel { color: #2F4A52; }"
        "QLineEdit { border: 1px solid #B9CDD1; border-radius: 5px; padding: 6px 8px; font-size: 11pt;"
        "            background: #FAFCFC; color: #1E3237; }"
        "QLineEdit:focus { border: 2px solid #1F7A78; padding: 5px 7px; }"
        "QPushButton { border-radius: 5px; padding: 8px 0; font-size: 11pt; }"
        "#btEntrar { background: #1F7A78; color: white; border: 1px solid #1A6866; font-weight: bold; }"
        "#btEntrar:hover, #btEntrar:focus { background: #18625F; }"
        "#btSair { background: white; color: #1F7A78; border: 1px solid #9FC3C2; }"
        "#btSair:hover, #btSair:focus { background: #EEF6F5; }"
        "QToolButton { border: none; background: transparent; }"));

    Image2 = new QLabel(Panel1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QPixmap(QStringLiteral(":/imagens/logo.png")));
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setAccessibleName(QStringLiteral("Logotipo"));

    Label3 = new QLabel(QStringLiteral("Usuário:"), Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    edUsuario = new QLineEdit(Panel1);
    edUsuario->setObjectName(QStringLiteral("edUsuario"));
    Label3->setBuddy(edUsuario);
    CampoMinusculas(edUsuario);

    Label4 = new QLabel(QStringLiteral("Senha:"), Panel1);
    Label4->setObjectName(QStringLiteral("Label4"));
    edSenha = new QLineEdit(Panel1);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    Label4->setBuddy(edSenha);
    CampoSenha(edSenha);

    btEntrar = new QPushButton(QStringLiteral("&Entrar"), Panel1);
    btEntrar->setObjectName(QStringLiteral("btEntrar"));
    btEntrar->setDefault(true);
    btEntrar->setCursor(Qt::PointingHandCursor);
    btSair = new QPushButton(QStringLiteral("&Sair"), Panel1);
    btSair->setObjectName(QStringLiteral("btSair"));
    btSair->setAutoDefault(false);
    btSair->setCursor(Qt::PointingHandCursor);

    Image3 = new QToolButton(Panel1);
    Image3->setObjectName(QStringLiteral("Image3"));
    const QPixmap link(QStringLiteral(":/imagens/link.png"));
    Image3->setIcon(QIcon(link));
    // Without the image, the button keeps a 180 by 32 icon area.
    Image3->setIconSize(link.isNull() ? QSize(180, 32) : link.size());
    Image3->setCursor(Qt::PointingHandCursor);
    Image3->setAutoRaise(true);
    Image3->setFocusPolicy(Qt::NoFocus);
    Image3->setAccessibleName(QStringLiteral("Abrir o site na internet"));
    Image3->setToolTip(EnderecoSite());

    auto* botoes = new QHBoxLayout;
    botoes->setSpacing(12);
    botoes->addWidget(btEntrar, 1);
    botoes->addWidget(btSair, 1);

    auto* lay = new QVBoxLayout(Panel1);
    lay->setContentsMargins(44, 24, 44, 16);
    lay->setSpacing(6);
    lay->addStretch(3);
    lay->addWidget(Image2);
    lay->addSpacing(28);
    lay->addWidget(Label3);
    lay->addWidget(edUsuario);
    lay->addSpacing(10);
    lay->addWidget(Label4);
    lay->addWidget(edSenha);
    lay->addSpacing(22);
    lay->addLayout(botoes);
    lay->addStretch(4);
    lay->addWidget(Image3, 0, Qt::AlignHCenter);

    connect(btEntrar, &QPushButton::clicked, this, [this] { guarded([this] { btEntrarClick(); }); });
    connect(btSair, &QPushButton::clicked, this, [this] { guarded([this] { btSairClick(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { guarded([this] { Image3Click(); }); });

    setTabOrder(edUsuario, edSenha);
    setTabOrder(edSenha, btEntrar);
    setTabOrder(btEntrar, btSair);
    // The panel is placed once here; later sizes go through resizeEvent.
    FormResize();
}

TfLogin::~TfLogin()
{
    if (fLogin == this) fLogin = nullptr;
}

QString TfLogin::EnderecoSite() { return QStringLiteral("https://www.example.com/"); }

void TfLogin::FormShow()
{
    lbVersao->setText(QStringLiteral("Versão: ") + dmCon->vVersao);
    lbVersao->adjustSize();
    edUsuario->clear();
    edUsuario->setFocus();
    IniFile ini(dmCon->vArqIni);
    // With the option on, the saved name is filled in and focus moves to the password.
    if (ini.ReadInteger(QStringLiteral("USUARIO"), QStringLiteral("SALVAR")) == 1) {
        edUsuario->setText(ini.ReadString(QStringLiteral("USUARIO"), QStringLiteral("USUARIO")));
        edSenha->clear();
        edSenha->setFocus();
    }
}

void TfLogin::FormResize()
{
    // The panel fills the height less 20 px above and below and is centred across. qMax keeps the
    // height from going negative on a very small window.
    Panel1->setFixedHeight(qMax(0, height() - 40));
    Panel1->move((width() - Panel1->width()) / 2, 20);
}

void TfLogin::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    FormResize();
}

void TfLogin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // m_fundo paints over a white base, so any area it leaves shows white.
    m_fundo.paint(p, rect());
}

bool TfLogin::FormKeyDown(QKeyEvent* event)
{
    // Only plain F2 opens the configuration window; every other key goes to Form's handling.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        // Over the login window, which stays on top.
        if (fLogCon) fLogCon->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        AbreFormModal<TfLogCon>(fLogCon);
        return true;
    }
    return Form::FormKeyDown(event);
}

void TfLogin::FormCloseQuery(bool& canClose)
{
    canClose = Dialogs::confirm(kSair);
}

void TfLogin::FormClose()
{
    // The global is cleared first, so it no longer points here while the application ends.
    if (fLogin == this) fLogin = nullptr;
    EncerraAplicacao();
}

void TfLogin::btSairClick() { close(); }

void TfLogin::Image3Click() { Dialogs::openUrl(QUrl(EnderecoSite())); }

void TfLogin::btEntrarClick() { Entrar(); }

void TfLogin::Entrar()
{
    db::Connection& con = dmCon->SQLConexao;
    db::Connection& log = dmCon->SQLConLog;
    IniFile ini(dmCon->vArqIni);
    const QString usuarioIni = QStringLiteral("USUARIO");

    // 1-2. Both connections take profile 1 of the configuration file.
    con.close();
    const Login::Perfil perfil = Login::PerfilPrincipal(ini);
    Login::Aplica(perfil, con);
    Login::Aplica(perfil, log);

    // 3-4. Update-check company and the pharmacy-only workstation.
    if (fPrincipal) {
        // This is the company whose update row tmAtualizaTimer checks; it is 3 when
        // SERVIDOR/EMPRESA is absent.
        fPrincipal->vEmpServidor = ini.ReadInteger(QStringLiteral("SERVIDOR"), QStringLiteral("EMPRESA"), 3);
        // On the pharmacy-only station every menu action is hidden except acMedicamentos.
        if (ini.ReadInteger(usuarioIni, QStringLiteral("MEDICAMENTO")) == 1) {
            for (QAction* a : fPrincipal->acMenu()) a->setVisible(false);
            fPrincipal->acMedicamentos->setVisible(true);
        }
    }

    // 5. The main connection, watched by the journal from now on.
    try {
        con.open();
    } catch (const db::DbError& e) {
        Dialogs::info(QStringLiteral("Erro ao Conectar: ") + e.message());
        return;
    }
    // A database without the upgrade steps this version needs is not written to.
    if (const auto falta = SchemaUpgrade::loginRefusal(con)) {
        con.close();
        Dialogs::info(*falta);
        return;
    }
    con.setHook(&diario());

    // 6. The journal connection and its row set, reopened so that they follow
    //    profile 1 as it is now.
    dmCon->sdsLog.close();
    log.close();
    log.open();
    Login::AbreDiario(dmCon->sdsLog);

    // 7-10.
    const QString usuario = edUsuario->text();
    const bool salvar = ini.ReadInteger(usuarioIni, QStringLiteral("SALVAR")) == 1;
    // Confere returns either a refusal, shown next to the matching field, or the user's data.
    const auto conferido = Login::Confere(con, usuario, edSenha->text(), salvar);
    if (const auto* r = std::get_if<Login::Recusa>(&conferido)) {
        Tela::MostraRecusa(*r, {{Login::Campo::Senha, edSenha}}, edUsuario);
        if (r->limpaSenha) edSenha->clear();
        return;
    }

    // 11.
    const auto& u = std::get<Login::Usuario>(conferido);
    dmCon->vIdUser = u.id;
    dmCon->vEmpUser = u.empresa;
    dmCon->vLogUser = u.login;
    dmCon->vNomUser = u.nome;

    // 12.
    ini.WriteString(usuarioIni, usuarioIni, salvar ? usuario : QString());

    // 13-16. Hidden for the whole session: its picture and its window-system
    // resources (a screen-sized buffer) go, and come back if it is shown again.
    hide();
    // The background is released and the native window destroyed; a later show() creates the
    // native window again.
    m_fundo.release();
    destroy();
    if (fPrincipal) {
        fPrincipal->setPanelText(1, QStringLiteral("Usuário: ") + dmCon->vNomUser);
        fPrincipal->liberaMenu();
        fPrincipal->show();
        fPrincipal->raise();
        fPrincipal->activateWindow();
        // FormShow is called directly after show().
        fPrincipal->FormShow();
        // When this timer fires the update check runs, and tmAtualizaTimer stops it, so the check
        // happens once per login.
        fPrincipal->tmAtualiza->start();
    }
}
