/*
 * Tests the main window and the start-up path against a test application without a database. The
 * main window is rebuilt before every test and set as the parent of the screens. The shutdown hook
 * is replaced by a counter, and the dialog answers are queued and recorded, so the exit question
 * is checked without ending the process. Two screens are registered through static initialisation
 * before main runs: one is made at start-up and one on first use. This lets startup check both
 * creation moments. Other tests cover the menu, reuse of an open screen, the marker file that
 * changes the connection password, and the title derived from the executable name.
 */
#include "core/dCon.h"
#include "screens/main/Startup.h"
#include "screens/main/uLogCon.h"
#include "screens/main/uLogin.h"
#include "screens/main/uPrincipal.h"
#include "support/TestApp.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Form.h"
#include "ui/ScreenRegistry.h"

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

namespace {

// A small screen standing in for the work screens.
class TfTeste : public Form {
public:
    // Counting constructions shows whether a second trigger reused the open screen or made a new
    // one.
    explicit TfTeste(QWidget* parent) : Form(parent) { ++created; }
    static int created;
};
int TfTeste::created = 0;
TfTeste* fTeste = nullptr;

// Registered like the work screens do: one created at start-up, one on first use.
class TfNaPartida : public Form {
public:
    using Form::Form;
};
TfNaPartida* fPedidos = nullptr;
TfTeste* fForms = nullptr;
// Evaluated during static initialisation, so both screens are registered before the test runs.
// initTestCase checks the result.
const bool registrados = RegistraTela("fPedidos", fPedidos, "acPedidos") && RegistraTela("fForms", fForms, "acFormularios");

} // namespace

class TstPrincipal : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestApp> app;
    // Incremented by the callback given to DefineEncerramento, which stands in for ending the
    // application.
    int quits = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(registrados);
        DefineEncerramento([this] { ++quits; });
        app = std::make_unique<TestApp>(QString(), TestApp::Options().noDatabase());
    }

    void cleanupTestCase()
    {
        delete fPrincipal;
        app.reset();
    }

    void init()
    {
        // Each test gets a fresh main window. The screen pointer and counter are reset so that
        // AbreForm builds a new screen.
        delete fPrincipal;
        fTeste = nullptr;
        TfTeste::created = 0;
        fPrincipal = new TfPrincipal;
        // Screens opened from now on use this window as their parent; startup checks this through
        // FormParent.
        SetFormParent(fPrincipal);
        fPrincipal->show();
        // Dialogs::messages then lists only what this test showed.
        Dialogs::clearRecorded();
        quits = 0;
    }

    void menu()
    {
        const QStringList captions{"&Cliente", "&Voucher de Encaminhamento", "Clínica Médica", "Clínica Cirúrgica",
                                   "V&oucher (Reimpressão)", "&Pedidos", "C&aixa Diário", "&Orçamento",
                                   "Pa&rceiros", "Farmácia", "Formulários"};
        const QStringList names{"acCliente", "acFicha", "acCliMed", "acCliCir", "acFichas", "acPedidos",
                                "acCaiDia", "acOrcamento", "acLisPar", "acMedicamentos", "acFormularios"};
        const QList<QAction*> items = fPrincipal->menuBar()->actions();
        QCOMPARE(items.size(), captions.size());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i]->text(), captions[i]);
            QCOMPARE(items[i]->objectName(), names[i]);
            QVERIFY(!items[i]->menu());
            // An action stays disabled until wire gives it a handler.
            QVERIFY(!items[i]->isEnabled());   // nothing wired yet
        }
        QCOMPARE(fPrincipal->acMenu(), items);
        QCOMPARE(fPrincipal->panelText(0), QStringLiteral("Versão: 1.0.3.1"));
        QCOMPARE(fPrincipal->panelText(1), QStringLiteral("Usuário: "));
        QVERIFY(!fPrincipal->tmAtualiza->isActive());
    }

    void sameScreenBroughtForward()
    {
        fPrincipal->wire(fPrincipal->acCliente, [] { AbreForm(fTeste); });
        QVERIFY(fPrincipal->acCliente->isEnabled());
        fPrincipal->acCliente->trigger();
        QVERIFY(fTeste && fTeste->isVisible());
        TfTeste* first = fTeste;
        // Minimising first shows that the second trigger restores the existing screen.
        fTeste->showMinimized();
        fPrincipal->acCliente->trigger();
        QCOMPARE(fTeste, first);
        QCOMPARE(TfTeste::created, 1);
        QVERIFY(fTeste->isVisible());
        QVERIFY(!(fTeste->windowState() & Qt::WindowMinimized));
    }

    void exitQuestion_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::addColumn<bool>("yes");
        QTest::newRow("close, No") << false << false;
        QTest::newRow("Esc, No") << true << false;
        QTest::newRow("close, Yes") << false << true;
        QTest::newRow("Esc, Yes") << true << true;
    }

    void exitQuestion()
    {
        QFETCH(bool, esc);
        QFETCH(bool, yes);
        fPrincipal->wire(fPrincipal->acCliente, [] { AbreForm(fTeste); });
        fPrincipal->acCliente->trigger();
        // The answer is queued before closing so the exit question takes it instead of waiting.
        Dialogs::queueAnswer(yes);
        if (esc) QTest::keyClick(fPrincipal, Qt::Key_Escape);
        else fPrincipal->close();
        QCOMPARE(Dialogs::messages(), QStringList{QStringLiteral("Deseja realmente sair do sistema?")});
        // Only Yes calls the shutdown hook and hides the window. With No, the screen opened
        // earlier stays visible.
        QCOMPARE(quits, yes ? 1 : 0);
        QCOMPARE(fPrincipal->isVisible(), !yes);
        if (!yes) QVERIFY(fTeste->isVisible());
    }

    void markerFile_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("mv.txt present") << true;
        QTest::newRow("mv.txt absent") << false;
    }

    void markerFile()
    {
        QFETCH(bool, present);
        const QString path = dmCon->vDirEXE + QStringLiteral("mv.txt");
        if (present) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The marker file exists through SetDefaultParams and the re-show, and is removed before
        // the checks so that the next row starts without it. Only the main connection's password
        // depends on the file.
        dmCon->SetDefaultParams();
        fPrincipal->hide();
        fPrincipal->show();
        QFile::remove(path);
        QCOMPARE(dmCon->SQLConexao.param(QStringLiteral("Password")),
                 present ? QStringLiteral("vorex") : QStringLiteral("x4kq8mz2pw"));
        QCOMPARE(dmCon->SQLConLog.param(QStringLiteral("Password")), QStringLiteral("x4kq8mz2pw"));
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("title");
        QTest::newRow("upper case with extension") << "CLINICA.EXE" << "Clinica";
        QTest::newRow("plain") << "Clinica" << "Clinica";
        // The directory is dropped and the text is cut at the first dot. The first letter is kept
        // as it is and the rest is lower-cased: "MeuApp.v2.exe" becomes "MeuApp", then "Meuapp".
        QTest::newRow("several dots") << "/opt/app/MeuApp.v2.exe" << "Meuapp";
        QTest::newRow("first kept") << "clinica" << "clinica";
    }

    void applicationTitle()
    {
        QFETCH(QString, exe);
        QFETCH(QString, title);
        QCOMPARE(TituloAplicacao(exe), title);
    }

    // The start-up sequence: paths from the executable, the main window, the
    // registered screens of the start-up list, the login window over it all.
    void startup()
    {
        // IniciaAplicacao builds the main window and the registered screens afresh. Nulling the
        // pointers lets the test see which screens it created.
        delete fPrincipal;
        fPedidos = nullptr;
        fForms = nullptr;
        IniciaAplicacao(app->dir() + QStringLiteral("/CLINICA.EXE"));
        QCOMPARE(dmCon->vArqIni, app->dir() + QStringLiteral("/Clinica.ini"));
        // The report paths are derived from the executable's directory.
        QCOMPARE(dmCon->vNomRel.value(1), app->dir() + QStringLiteral("/REL/FichaATE.fr3"));
        QVERIFY(fPrincipal && fPrincipal->isVisible());
        QCOMPARE(FormParent(), fPrincipal);
        QVERIFY(fLogin && fLogin->isVisible());
        QVERIFY(fLogin->windowFlags() & Qt::FramelessWindowHint);
        // The rest of the start-up list follows the login window's first paint.
        QTRY_VERIFY(fLogCon && fPedidos);
        QVERIFY(!fLogCon->isVisible());
        QVERIFY(!fPedidos->isVisible());                // in the start-up list
        // Registered without start-up creation, so it stays null until its action fires.
        QVERIFY(!fForms);                               // created on first use
        QVERIFY(fPrincipal->acPedidos->isEnabled());
        QVERIFY(fPrincipal->acFormularios->isEnabled());
        // This action was not registered here, yet start-up enables it as well.
        QVERIFY(fPrincipal->acOrcamento->isEnabled());
        fPrincipal->acFormularios->trigger();
        QVERIFY(fForms && fForms->isVisible());
        fLogCon = nullptr;
    }
};

// Widgets are shown, so the full GUI test main is needed.
QTEST_MAIN(TstPrincipal)
#include "tst_principal.moc"
