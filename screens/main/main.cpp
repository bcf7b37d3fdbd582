#include "core/dCon.h"
#include "core/uFuncoes.h"
#include "screens/main/Startup.h"
#include "screens/main/uPrincipal.h"
#include "ui/Application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTranslator>

int main(int argc, char** argv)
{
    Application app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/imagens/clinica.png")));
    LoadBundledFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));

    // Qt's own texts (message-box buttons, dialogs, calendars) in Portuguese.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    dmCon = new TdmCon;
    SemeiaAleatorio(QRandomGenerator::system()->generate());

    IniciaAplicacao(QCoreApplication::applicationFilePath());
    const int status = app.exec();

    // The screens go with the main window; the data module goes last.
    delete fPrincipal;
    delete dmCon;
    dmCon = nullptr;
    return status;
}
