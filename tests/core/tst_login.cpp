/*
 * Drives the login window TfLogin over a TfPrincipal main window against a demo database seeded
 * with extra login rows. Results are checked through dmCon's state, the ini file, the recorded
 * Dialogs messages and the main window's widgets. DefineEncerramento swaps the program's exit for
 * a counter, so leaving can be tested without ending the run. leavingEndsTheProgram is the one
 * test that restores the real exit and runs the event loop. Before each test, init rebuilds both
 * windows, closes both connections, clears dmCon's user fields and rewrites profile 1 of the ini
 * file, so any test that changes database rows must put them back itself.
 */
#include "support/ModalDriver.h"
#include "core/dCon.h"
#include "core/IniFile.h"
#include "core/uFuncoes.h"
#include "screens/main/uLogCon.h"
#include "screens/main/uLogin.h"
#include "screens/main/uPrincipal.h"
#include "support/TestApp.h"
#include "ui/AbreForm.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// Drives the real login window against the demo database.
class TstLogin : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestApp> app;
    TestDb* tdb = nullptr;
    // Counts calls to the exit hook installed in initTestCase; init resets it to zero.
    int quits = 0;

    // Builds a new IniFile on each call, so every read sees what earlier writes left in the file.
    IniFile ini() const { return IniFile(dmCon->vArqIni); }

    // Profile 1 pointing at the test database; everything else absent.
    void writeIni(const QString& dbPassword)
    {
        // Removing the file first means only these four BANCO keys exist; the password is stored
        // scrambled with EmbaralhaSenha, the same form the configuration window saves.
        QFile::remove(dmCon->vArqIni);
        IniFile f = ini();
        f.WriteString("BANCO", "BASE", tdb->name());
        f.WriteString("BANCO", "HOST", tdb->hostName());
        f.WriteString("BANCO", "USUARIO", tdb->user());
        f.WriteString("BANCO", "SENHA", EmbaralhaSenha(dbPassword));
    }

    void enter(const QString& user, const QString& password)
    {
        // Sets both fields directly and clicks Entrar, which bypasses keyboard handling such as
        // the lower-casing that typing applies.
        fLogin->edUsuario->setText(user);
        fLogin->edSenha->setText(password);
        fLogin->btEntrar->click();
    }

private slots:
    void initTestCase()
    {
        // Each exit request only increments quits, so the process keeps running.
        DefineEncerramento([this] { ++quits; });
        // Stored passwords are HashMD5 digests. Rows 10 and 11 differ only by a quote in the
        // login. Row 12 holds the client's digest of an accented word. Row 13 holds the server's
        // upper-cased md5 of that same word.
        const QString demo = HashMD5(QStringLiteral("demo"));
        const QString usuarios = QStringLiteral(
            "insert into login (id, empresa, nome, login, email, senha) values"
            " (10, 2, 'Com Aspas', 'd''avila', 'x10@example.com', '%1'),"
            " (11, 2, 'Sem Aspas', 'davila', 'x11@example.com', '%1'),"
            " (12, 1, 'Acentuada', 'acento', 'x12@example.com', '%2'),"
            " (13, 1, 'Digest UTF-8', 'utf8', 'x13@example.com', upper(md5('café')));")
                        .arg(demo, HashMD5(QStringLiteral("café")));
        // notConnected leaves opening the connection to the login window.
        app = std::make_unique<TestApp>(QStringLiteral("login"),
                                        TestApp::Options().demo().sql(usuarios).notConnected());
        tdb = &app->db();
    }

    void cleanupTestCase()
    {
        // The login window is created as a child of fPrincipal, so deleting fPrincipal destroys
        // both.
        delete fPrincipal;
        app.reset();
    }

    // A fresh main and login window, both connections closed, the user fields empty.
    void init()
    {
        delete fPrincipal;   // takes the login window with it
        dmCon->SQLConexao.close();
        dmCon->SQLConLog.close();
        dmCon->SetDefaultParams();
        // With the user fields cleared, a successful login shows up as a nonzero vIdUser.
        dmCon->vIdUser = dmCon->vEmpUser = 0;
        dmCon->vLogUser.clear();
        dmCon->vNomUser.clear();
        writeIni(tdb->password());
        fPrincipal = new TfPrincipal;
        SetFormParent(fPrincipal);
        fPrincipal->show();
        fLogin = new TfLogin(fPrincipal);
        fLogin->show();
        // Messages are cleared after both windows are shown, so nothing recorded while showing
        // them is counted.
        Dialogs::clearRecorded();
        quits = 0;
    }

    void attempts_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");   // empty: the login succeeds
        QTest::addColumn<int>("id");

        // The window's wiring; the rules themselves are in tst_loginrules.
        const QString invalid = QStringLiteral("Usuário e/ou Senha inválidos!");
        // A user name made only of spaces counts as empty.
        QTest::newRow("name of spaces") << "   " << "demo" << "Informe o Usuário!" << 0;
        QTest::newRow("empty password") << "demo" << "" << "Informe a Senha!" << 0;
        QTest::newRow("wrong password") << "demo" << "demx" << invalid << 0;
        QTest::newRow("login name") << "demo" << "demo" << "" << 1;
        // A user can also be found by e-mail; here the address belongs to the row with id 3.
        QTest::newRow("e-mail") << "juliana.costa@saudemais.example.com.br" << "demo" << "" << 3;
    }

    void attempts()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(int, id);

        enter(user, password);
        // On failure: one message, the window stays, no user is set and the main timer does not
        // start. The connection stays open, because the credentials are checked after connecting.
        if (!message.isEmpty()) {
            QCOMPARE(Dialogs::messages(), QStringList{message});
            QVERIFY(fLogin->isVisible());
            QCOMPARE(dmCon->vIdUser, 0);
            QVERIFY(dmCon->SQLConexao.isOpen());
            QVERIFY(!fPrincipal->tmAtualiza->isActive());
            if (message == QLatin1String("Usuário e/ou Senha inválidos!")) {
                // After invalid credentials the password is cleared and focus goes to the user
                // field, because the file written by init has no SALVAR of 1.
                QVERIFY(fLogin->edSenha->text().isEmpty());
                QCOMPARE(fLogin->focusWidget(), fLogin->edUsuario);   // SALVAR is not 1
            }
            return;
        }
        QCOMPARE(Dialogs::messages(), QStringList{});
        QCOMPARE(dmCon->vIdUser, id);
        // A separate connection reads the row, so dmCon's company, login and name can be compared
        // with the database.
        auto c = tdb->connect();
        auto row = c->select(QStringLiteral("select empresa, login, nome from login where id = %1").arg(id));
        QVERIFY(row->next());
        QCOMPARE(dmCon->vEmpUser, row->value(0).toInt());
        QCOMPARE(dmCon->vLogUser, row->value(1).toString());
        QCOMPARE(dmCon->vNomUser, row->value(2).toString());
        QVERIFY(!fLogin->isVisible());
        QVERIFY(fPrincipal->isVisible());
        QCOMPARE(fPrincipal->panelText(1), QStringLiteral("Usuário: ") + dmCon->vNomUser);
        // A successful login starts the main window's single-shot 1500 ms tmAtualiza, opens
        // SQLConLog and activates sdsLog.
        QVERIFY(fPrincipal->tmAtualiza->isActive());
        QVERIFY(fPrincipal->tmAtualiza->isSingleShot());
        QCOMPARE(fPrincipal->tmAtualiza->interval(), 1500);
        QVERIFY(dmCon->SQLConLog.isOpen());
        QVERIFY(dmCon->sdsLog.isActive());
        QCOMPARE(quits, 0);
    }

    void wrongDatabasePassword()
    {
        // A wrong password in the ini file makes the connection itself fail, before any user
        // check.
        writeIni(QStringLiteral("errada"));
        enter(QStringLiteral("demo"), QStringLiteral("demo"));
        const QStringList m = Dialogs::messages();
        QCOMPARE(m.size(), 1);
        QVERIFY2(m[0].startsWith(QStringLiteral("Erro ao Conectar: ")) && m[0].contains(QStringLiteral("Access denied")),
                 qPrintable(m[0]));
        QVERIFY(!dmCon->SQLConexao.isOpen());
        QVERIFY(fLogin->isVisible());
        QCOMPARE(dmCon->vIdUser, 0);

        // Fixing the file is enough for the next attempt: it starts again from the file.
        writeIni(tdb->password());
        Dialogs::clearRecorded();
        enter(QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(Dialogs::messages(), QStringList{});
        QCOMPARE(dmCon->vIdUser, 1);
    }

    // A database without an upgrade step this version needs: the clerk is told
    // what to ask for, nothing is written (not even the remembered name), and
    // once the step is there the same login goes in.
    void databaseNotUpgraded()
    {
        // Removing the row for step 3 is what makes the database look not upgraded; the insert
        // below restores it, so later tests log in normally.
        tdb->runSql(QStringLiteral("delete from schema_upgrade where step = 3"));
        ini().WriteInteger("USUARIO", "SALVAR", 1);
        ini().WriteString("USUARIO", "USUARIO", "anterior");
        enter(QStringLiteral("demo"), QStringLiteral("demo"));
        const QStringList m = Dialogs::messages();
        QCOMPARE(m.size(), 1);
        QVERIFY2(m[0].contains(QStringLiteral("etapas 0003")) && m[0].contains(QStringLiteral("/opt/clinica/bin/clinica-upgrade")),
                 qPrintable(m[0]));
        QVERIFY(!dmCon->SQLConexao.isOpen());
        QVERIFY(fLogin->isVisible());
        QCOMPARE(dmCon->vIdUser, 0);
        // USUARIO still holds the old name, so a refused login writes nothing there.
        QCOMPARE(ini().ReadString("USUARIO", "USUARIO"), QStringLiteral("anterior"));

        tdb->runSql(QStringLiteral("insert into schema_upgrade (step, name) values (3, '0003-indices')"));
        Dialogs::clearRecorded();
        enter(QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(Dialogs::messages(), QStringList{});
        QCOMPARE(dmCon->vIdUser, 1);
    }

    void retryAfterFailure()
    {
        // A failed attempt followed by a good one: only the first attempt's message is recorded,
        // and the second user, loja3 with company 3, is set.
        enter(QStringLiteral("demo"), QStringLiteral("x"));
        enter(QStringLiteral("loja3"), QStringLiteral("demo"));
        QCOMPARE(Dialogs::messages(), QStringList{QStringLiteral("Usuário e/ou Senha inválidos!")});
        QCOMPARE(dmCon->vIdUser, 3);
        QCOMPARE(dmCon->vEmpUser, 3);
    }

    void rememberedUser_data()
    {
        QTest::addColumn<int>("salvar");
        QTest::addColumn<QString>("stored");
        // Only SALVAR 1 keeps the last login name; with 0 or 2 the stored name ends up empty.
        QTest::newRow("SALVAR 1") << 1 << "loja3";
        QTest::newRow("SALVAR 0") << 0 << "";
        QTest::newRow("SALVAR 2") << 2 << "";
    }

    void rememberedUser()
    {
        QFETCH(int, salvar);
        QFETCH(QString, stored);
        IniFile f = ini();
        f.WriteInteger("USUARIO", "SALVAR", salvar);
        f.WriteString("USUARIO", "USUARIO", "anterior");
        // Hiding and showing the window again rereads the file, as happens on the next start.
        fLogin->hide();
        fLogin->show();   // the next start
        QCOMPARE(fLogin->edUsuario->text(), salvar == 1 ? QStringLiteral("anterior") : QString());
        // With a remembered name focus starts on the password field; otherwise it starts on the
        // user field.
        QCOMPARE(fLogin->focusWidget(), salvar == 1 ? fLogin->edSenha : fLogin->edUsuario);

        enter(QStringLiteral("loja3"), QStringLiteral("demo"));
        QCOMPARE(dmCon->vIdUser, 3);
        QCOMPARE(ini().ReadString("USUARIO", "USUARIO"), stored);

        // A second window must show what the login just saved.
        TfLogin next(fPrincipal);
        next.show();
        QCOMPARE(next.edUsuario->text(), stored);
        QCOMPARE(next.focusWidget(), salvar == 1 ? next.edSenha : next.edUsuario);
    }

    void invalidKeepsFocusOnPasswordWhenRemembering()
    {
        ini().WriteInteger("USUARIO", "SALVAR", 1);
        enter(QStringLiteral("demo"), QStringLiteral("x"));
        // With SALVAR 1, a rejected attempt leaves focus on the password field instead of the user
        // field.
        QCOMPARE(fLogin->focusWidget(), fLogin->edSenha);
    }

    void pharmacyOnly_data()
    {
        QTest::addColumn<int>("medicamento");
        QTest::newRow("MEDICAMENTO 1") << 1;
        QTest::newRow("MEDICAMENTO 0") << 0;
    }

    void pharmacyOnly()
    {
        QFETCH(int, medicamento);
        ini().WriteInteger("USUARIO", "MEDICAMENTO", medicamento);
        enter(QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(dmCon->vIdUser, 1);
        // With MEDICAMENTO 1, acMedicamentos is the only visible menu action; with 0, every action
        // is visible.
        for (QAction* a : fPrincipal->acMenu())
            QCOMPARE(a->isVisible(), medicamento != 1 || a == fPrincipal->acMedicamentos);
    }

    void serverCompany_data()
    {
        QTest::addColumn<QString>("value");   // empty: no SERVIDOR section
        QTest::addColumn<int>("expected");
        // Without a SERVIDOR section the main window's server company is 3; otherwise it takes the
        // EMPRESA value.
        QTest::newRow("absent") << "" << 3;
        QTest::newRow("set") << "7" << 7;
    }

    void serverCompany()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        if (!value.isEmpty()) ini().WriteString("SERVIDOR", "EMPRESA", value);
        enter(QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(fPrincipal->vEmpServidor, expected);
    }

    void journalAttached()
    {
        enter(QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(dmCon->vIdUser, 1);
        auto c = tdb->connect();
        const int before = c->scalar(QStringLiteral("select count(*) from logsync")).toInt();
        const QString sql = QStringLiteral("update login set nome = 'Ana S. Souza' where id = 1");
        // A statement run through SQLConexao after login adds one logsync row with origem -1 that
        // holds the statement followed by CRLF.
        dmCon->SQLConexao.exec(sql);
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from logsync")).toInt(), before + 1);
        QCOMPARE(c->scalar(QStringLiteral("select `sql` from logsync where origem = -1 order by id desc limit 1")).toString(),
                 sql + QStringLiteral("\r\n"));
        // Sets the name back through the separate connection, so later tests read the row as
        // before.
        c->exec(QStringLiteral("update login set nome = 'Ana Souza' where id = 1"));
    }

    void markerFileAfterLogin()
    {
        // An empty mv.txt in the program's directory changes the connection's Password parameter
        // after login, and the connection must still answer; the file is removed right after the
        // attempt so no later test sees it.
        QFile mv(dmCon->vDirEXE + QStringLiteral("mv.txt"));
        QVERIFY(mv.open(QIODevice::WriteOnly));
        mv.close();
        enter(QStringLiteral("demo"), QStringLiteral("demo"));
        QFile::remove(mv.fileName());
        QCOMPARE(dmCon->vIdUser, 1);
        QCOMPARE(dmCon->SQLConexao.param(QStringLiteral("Password")), QStringLiteral("vorex"));
        QCOMPARE(dmCon->SQLConexao.scalar(QStringLiteral("select 1")).toInt(), 1);   // still working
    }

    void typingTurnsToLowerCase()
    {
        fLogin->edUsuario->clear();
        // Capitals typed into the user field become lower case.
        QTest::keyClicks(fLogin->edUsuario, QStringLiteral("DeMo"));
        QCOMPARE(fLogin->edUsuario->text(), QStringLiteral("demo"));
        fLogin->edSenha->setText(QStringLiteral("demo"));
        // Return in the password field triggers the default button, Entrar.
        QTest::keyClick(fLogin->edSenha, Qt::Key_Return);   // the default button
        QCOMPARE(Dialogs::messages(), QStringList{});
        QCOMPARE(dmCon->vIdUser, 1);
    }

    void leaving_data()
    {
        QTest::addColumn<int>("how");   // 0 Esc, 1 Sair, 2 close command
        QTest::addColumn<bool>("yes");
        QTest::newRow("Esc, No") << 0 << false;
        QTest::newRow("Sair, No") << 1 << false;
        QTest::newRow("close, No") << 2 << false;
        QTest::newRow("Esc, Yes") << 0 << true;
        QTest::newRow("Sair, Yes") << 1 << true;
    }

    void leaving()
    {
        QFETCH(int, how);
        QFETCH(bool, yes);
        // On a yes, fLogin becomes null while the window itself still exists, hidden; the guarded
        // pointer still reaches it.
        QPointer<TfLogin> login(fLogin);
        // The queued answer replies to the exit confirmation question.
        Dialogs::queueAnswer(yes);
        if (how == 0) QTest::keyClick(fLogin->edUsuario, Qt::Key_Escape);
        else if (how == 1) fLogin->btSair->click();
        else fLogin->close();
        QCOMPARE(Dialogs::messages(), QStringList{QStringLiteral("Deseja realmente sair do sistema?")});
        QCOMPARE(quits, yes ? 1 : 0);
        QCOMPARE(login->isVisible(), !yes);
        QCOMPARE(fLogin == nullptr, yes);
    }

    // "Sair" and "Sim" end the program through the real exit (not the suite's
    // stand-in): one question, and no other window gets to ask again.
    void leavingEndsTheProgram()
    {
        // An empty hook makes the program use its real exit.
        DefineEncerramento({});
        Dialogs::queueAnswer(true);    // the login's question
        Dialogs::queueAnswer(false);   // a second question answered "Não" would keep the program running
        // The click is posted, so it runs once the event loop below has started and the exit
        // happens from inside that loop.
        QTimer::singleShot(0, fLogin->btSair, &QPushButton::click);
        QTimer guarda;
        guarda.setSingleShot(true);
        // If the program has not ended within 3 seconds, the guard leaves the loop with 7, so a
        // hang fails the comparison instead of blocking the run.
        connect(&guarda, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
        guarda.start(3000);
        const int rc = QCoreApplication::exec();
        // Puts the counting hook back for later tests.
        DefineEncerramento([this] { ++quits; });
        QCOMPARE(Dialogs::messages(), QStringList{QStringLiteral("Deseja realmente sair do sistema?")});
        // rc 0 shows that the program's exit path ended the loop, not the guard.
        QCOMPARE(rc, 0);
    }

    // The main window under the login answers nothing until a login succeeds,
    // not even after a failed attempt has opened the connection; the login
    // window stays on top of it.
    void menuOnlyAfterLogin()
    {
        QVERIFY(fLogin->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!fPrincipal->menuBar()->isEnabled());
        // A wrong password still opens the database connection, yet the menu stays disabled.
        enter(QStringLiteral("demo"), QStringLiteral("errada"));
        QVERIFY(dmCon->SQLConexao.isOpen());
        QVERIFY(!fPrincipal->menuBar()->isEnabled());
        enter(QStringLiteral("demo"), QStringLiteral("demo"));
        QVERIFY(fPrincipal->menuBar()->isEnabled());
    }

    void f2OpensConfiguration()
    {
        QString shown;
        // F2 in the user field must open exactly one modal dialog, named fLogCon; afterwards the
        // login window stays up and nothing is recorded.
        QCOMPARE(answerModal<QDialog>([&] { QTest::keyClick(fLogin->edUsuario, Qt::Key_F2); },
                                      [&](QDialog* d) { shown = d->objectName(); }),
                 1);
        QCOMPARE(shown, QStringLiteral("fLogCon"));
        QVERIFY(fLogin->isVisible());
        QCOMPARE(Dialogs::messages(), QStringList{});
    }

    void siteLink()
    {
        // Clicking the image records exactly one openUrl request for an https address.
        fLogin->Image3->click();
        const auto rec = Dialogs::recorded();
        QCOMPARE(rec.size(), 1);
        QCOMPARE(rec[0].kind, QStringLiteral("openUrl"));
        QVERIFY(rec[0].text.startsWith(QStringLiteral("https://")));
    }

    void panelFollowsTheWindow()
    {
        // At 1000 by 700 the panel is 660 high and centred horizontally: its x is half of the
        // width left over from 1000.
        fLogin->resize(1000, 700);
        QCOMPARE(fLogin->Panel1->height(), 660);
        QCOMPARE(fLogin->Panel1->x(), (1000 - fLogin->Panel1->width()) / 2);
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
