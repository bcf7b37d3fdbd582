/*
 * Sets the application up as its own main() does, for the benches. writeIni points the
 * configuration file at the connection's database, startLikeMain installs Brazilian Portuguese
 * texts, creates the data module in dmCon and runs the start-up, and logIn drives the login
 * window. logIn reads dmCon, which startLikeMain creates, so it must be called after it.
 */
#include "bench/scale/AppLogin.h"

#include "core/IniFile.h"
#include "core/dCon.h"
#include "core/uFuncoes.h"
#include "db/Connection.h"
#include "screens/main/Startup.h"
#include "screens/main/uLogin.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTranslator>

namespace scale {

void writeIni(const QString& dir, const db::Connection& c)
{
    IniFile ini(dir + QStringLiteral("/Clinica.ini"));
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("NOME"), QStringLiteral("ESCALA"));
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("BASE"), c.param(QStringLiteral("Database")));
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("HOST"), c.param(QStringLiteral("HostName")));
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("USUARIO"), c.param(QStringLiteral("User_Name")));
    // The password goes into the file through EmbaralhaSenha rather than as the connection holds
    // it.
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("SENHA"), EmbaralhaSenha(c.param(QStringLiteral("Password"))));
}

void startLikeMain(Application& app, const QString& dir, QTranslator& qtTexts)
{
    // Qt's own Portuguese texts are installed only when they load; without them the start-up still
    // runs.
    if (qtTexts.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    dmCon = new TdmCon;
    SemeiaAleatorio(1);
    IniciaAplicacao(dir + QStringLiteral("/Clinica"));
}

bool logIn(const QString& login, const QString& password)
{
    Dialogs::setScripted(true);
    fLogin->edUsuario->setText(login);
    fLogin->edSenha->setText(password);
    fLogin->btEntrarClick();
    // Both a nonzero user id and a logged login equal to the one typed are needed, so a session
    // left by an earlier login under another name is not taken as success.
    return dmCon->vIdUser != 0 && dmCon->vLogUser == login;
}

} // namespace scale
