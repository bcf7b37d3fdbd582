/*
 * Edits the five database profiles kept in the configuration file and the option to remember the
 * user name. The constructor builds one tab of fields per profile. FormShow fills the fields from
 * the sections BANCO to BANCO5, and BitBtn1Click writes them all back, reporting the first write
 * error. btTestarClick tries the values of the active tab on the main connection.
 */
#include "screens/main/uLogCon.h"

#include "core/dCon.h"
#include "core/IniFile.h"
#include "core/uFuncoes.h"
#include "db/DbError.h"
#include "ui/Dialogs.h"
#include "ui/FieldHelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfLogCon* fLogCon = nullptr;

namespace {

QLineEdit* campo(QWidget* parent, const QString& name, int pagina)
{
    auto* ed = new QLineEdit(parent);
    // Object names follow the page: "edNome" on the first page, "edNome2" to "edNome5" on the
    // others.
    ed->setObjectName(pagina == 0 ? name : name + QString::number(pagina + 1));
    ed->setMinimumWidth(320);   // wide enough for the five tabs above to show whole
    return ed;
}

} // namespace

TfLogCon::TfLogCon(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fLogCon"));
    setWindowTitle(QStringLiteral("Configurações do Sistema"));

    JvPageControl1 = new QTabWidget(this);
    JvPageControl1->setObjectName(QStringLiteral("JvPageControl1"));
    for (int i = 0; i < NumPaginas; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        auto* form = new QFormLayout(page);
        form->setContentsMargins(16, 16, 16, 16);
        form->setVerticalSpacing(8);
        Pagina& p = paginas[i];
        p.edNome = campo(page, QStringLiteral("edNome"), i);
        p.edBase = campo(page, QStringLiteral("edBase"), i);
        p.edHost = campo(page, QStringLiteral("edHost"), i);
        p.edUsuario = campo(page, QStringLiteral("edUsuario"), i);
        p.edSenha = campo(page, QStringLiteral("edSenha"), i);
        p.edODBC = campo(page, QStringLiteral("edODBC"), i);
        CampoMaiusculas(p.edNome);
        CampoSenha(p.edSenha);
        // The name and ODBC fields of the first profile cannot be edited.
        if (i == 0) {
            p.edNome->setReadOnly(true);
            p.edODBC->setReadOnly(true);
        }
        form->addRow(QStringLiteral("Nome"), p.edNome);
        form->addRow(QStringLiteral("Base de Dados"), p.edBase);
        form->addRow(QStringLiteral("Host"), p.edHost);
        form->addRow(QStringLiteral("Usuário"), p.edUsuario);
        form->addRow(QStringLiteral("Senha"), p.edSenha);
        form->addRow(QStringLiteral("Conexão ODBC"), p.edODBC);
        JvPageControl1->addTab(page, QStringLiteral("BANCO %1").arg(i + 1));
    }

    btTestar = new QPushButton(QStringLiteral("Testar"), this);
    btTestar->setObjectName(QStringLiteral("btTestar"));
    BitBtn1 = new QPushButton(QStringLiteral("Salvar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    btTestar->setAutoDefault(false);
    cbSavUsuario = new QCheckBox(QStringLiteral("Salvar Usuário"), this);
    cbSavUsuario->setObjectName(QStringLiteral("cbSavUsuario"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbSavUsuario);
    buttons->addStretch(1);
    buttons->addWidget(btTestar);
    buttons->addWidget(BitBtn1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(JvPageControl1);
    main->addLayout(buttons);
    // With a fixed size constraint the window takes the size its layout needs and cannot be
    // resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(btTestar, &QPushButton::clicked, this, [this] { guarded([this] { btTestarClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });
}

TfLogCon::~TfLogCon()
{
    if (fLogCon == this) fLogCon = nullptr;
}

QString TfLogCon::secao(int pagina)
{
    return pagina == 0 ? QStringLiteral("BANCO") : QStringLiteral("BANCO%1").arg(pagina + 1);
}

void TfLogCon::FormShow()
{
    JvPageControl1->setCurrentIndex(0);
    IniFile ini(dmCon->vArqIni);
    for (int i = 0; i < NumPaginas; ++i) {
        const QString s = secao(i);
        Pagina& p = paginas[i];
        p.edNome->setText(ini.ReadString(s, QStringLiteral("NOME")));
        p.edBase->setText(ini.ReadString(s, QStringLiteral("BASE")));
        p.edHost->setText(ini.ReadString(s, QStringLiteral("HOST")));
        p.edUsuario->setText(ini.ReadString(s, QStringLiteral("USUARIO")));
        // The stored password passes through EmbaralhaSenha on load, and the typed one passes
        // through it again on save.
        p.edSenha->setText(EmbaralhaSenha(ini.ReadString(s, QStringLiteral("SENHA"))));
    }
    // This only ever checks the box; an unset option leaves it as it was left at the last showing.
    if (ini.ReadInteger(QStringLiteral("USUARIO"), QStringLiteral("SALVAR")) == 1) cbSavUsuario->setChecked(true);
}

void TfLogCon::BitBtn1Click()
{
    IniFile ini(dmCon->vArqIni);
    QString falha;
    // Only the first error reported after any write is kept, and the later writes still run.
    auto grava = [&](const QString& s, const QString& key, const QString& value) {
        ini.WriteString(s, key, value);
        if (falha.isEmpty()) falha = ini.lastError();
    };
    for (int i = 0; i < NumPaginas; ++i) {
        const QString s = secao(i);
        const Pagina& p = paginas[i];
        grava(s, QStringLiteral("NOME"), p.edNome->text());
        grava(s, QStringLiteral("BASE"), p.edBase->text());
        grava(s, QStringLiteral("HOST"), p.edHost->text());
        grava(s, QStringLiteral("USUARIO"), p.edUsuario->text());
        grava(s, QStringLiteral("SENHA"), EmbaralhaSenha(p.edSenha->text()));
    }
    // SALVAR goes into the USUARIO section, which the login window also reads.
    ini.WriteInteger(QStringLiteral("USUARIO"), QStringLiteral("SALVAR"), cbSavUsuario->isChecked() ? 1 : 0);
    // This also catches an error left by the final integer write.
    if (falha.isEmpty()) falha = ini.lastError();
    if (!falha.isEmpty()) {
        // Nothing reached the disk: say so and keep the window open with what was typed.
        Dialogs::error(QStringLiteral("Não foi possível salvar as configurações em ") + dmCon->vArqIni
                       + QStringLiteral(": ") + falha);
        return;
    }
    Dialogs::info(QStringLiteral("Salvo com Sucesso!"));
    close();
}

void TfLogCon::btTestarClick()
{
    db::Connection& c = dmCon->SQLConexao;
    // The main connection is closed and given this tab's values. The code does not restore them
    // after the test, whether or not it connects.
    c.close();
    const int i = JvPageControl1->currentIndex();
    const Pagina& p = paginas[i];
    c.setParam(QStringLiteral("Database"), p.edBase->text());
    c.setParam(QStringLiteral("HostName"), p.edHost->text());
    // The password is used exactly as typed, without EmbaralhaSenha.
    c.setParam(QStringLiteral("Password"), p.edSenha->text());
    c.setParam(QStringLiteral("User_Name"), p.edUsuario->text());
    const QString caption = JvPageControl1->tabText(i);
    try {
        // A failure arrives as db::DbError and is shown as information with the tab's caption; it
        // is not shown as an error.
        c.open();
    } catch (const db::DbError& e) {
        Dialogs::info(caption + QStringLiteral(" Erro ao Conectar: ") + e.message());
        return;
    }
    Dialogs::info(caption + QStringLiteral(" Conectado com Sucesso!"));
}
