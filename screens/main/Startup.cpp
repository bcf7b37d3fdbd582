/*
 * Runs the application's start-up: the title and paths from the executable, the main window and
 * the login window, the menu wiring of the registered screens, and the creation of the remaining
 * start-up screens, deferred until the login window has been painted. TituloAplicacao feeds the
 * paths, OrdemInicial drives ConcluiInicio, and ConcluiInicio is handed to AposPrimeiraPintura
 * rather than called directly.
 */
#include "screens/main/Startup.h"

#include "core/dCon.h"
#include "screens/main/uLogCon.h"
#include "screens/main/uLogin.h"
#include "screens/main/uPrincipal.h"
#include "ui/AposPintura.h"
#include "ui/ScreenRegistry.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include <functional>

QString TituloAplicacao(const QString& exeFileName)
{
    QString name = QFileInfo(exeFileName).fileName();
    // The first dot ends the name: "my.app.exe" becomes "my", then "My".
    int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    // A name beginning with a dot is empty here and is returned as is.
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

void IniciaAplicacao(const QString& exeFilePath)
{
    QFileInfo exe(exeFilePath);
    QString dir = exe.absolutePath();
    // The trailing slash lets file names be appended to the directory directly.
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    dmCon->SetPaths(dir, TituloAplicacao(exe.fileName()));

    fPrincipal = new TfPrincipal;
    // Set before the login window and the later screens are created, since they take FormParent as
    // their parent.
    SetFormParent(fPrincipal);
    fPrincipal->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    fPrincipal->showMaximized();
    fLogin = new TfLogin(fPrincipal);
    fLogin->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    fLogin->show();
    AposPrimeiraPintura(fLogin, ConcluiInicio);

    // Only screens registered with both an action name and an opener get a menu entry.
    for (const TelaRegistrada& t : TelasRegistradas())
        if (!t.acao.isEmpty() && t.abre) fPrincipal->wire(t.acao, t.abre);
}

void ConcluiInicio()
{
    const QList<TelaRegistrada> telas = TelasRegistradas();
    for (const QString& nome : OrdemInicial()) {
        // The main and login windows were already made by IniciaAplicacao.
        if (nome == QLatin1String("fPrincipal") || nome == QLatin1String("fLogin")) continue;
        if (nome == QLatin1String("fLogCon")) {
            if (!fLogCon) fLogCon = new TfLogCon(FormParent());
            continue;
        }
        // A name in the list with no registration, or with no creator, is passed over without
        // error.
        for (const TelaRegistrada& t : telas)
            if (t.nome == nome && t.cria) t.cria();
    }
    if (fPrincipal) fPrincipal->CarregaFundo();
}
