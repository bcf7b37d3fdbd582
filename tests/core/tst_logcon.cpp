/*
 * Exercises the connection configuration window TfLogCon through its widgets, using a TestApp that
 * starts without a connection, the shared dmCon data module and the Dialogs message recorder.
 * Before each test, init deletes the ini file named by dmCon->vArqIni, closes the connection,
 * restores the default parameters, clears recorded messages and opens a fresh window, so no test
 * sees another test's profiles. Each test fills the five profile pages and presses the save or
 * test button. It then checks the recorded messages, the ini file read back through IniFile, and a
 * reopened window.
 */
#include "core/dCon.h"
#include "core/IniFile.h"
#include "core/uFuncoes.h"
#include "screens/main/uLogCon.h"
#include "support/TestApp.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// The configuration window: profiles saved and read back, the connection test.
class TstLogCon : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestApp> app;
    TestDb* tdb = nullptr;
    std::unique_ptr<TfLogCon> w;

    // Returns the ini file's raw bytes, or an empty array when the file cannot be opened, so a
    // plain password can be searched for in the file exactly as written.
    QByteArray fileBytes() const
    {
        QFile f(dmCon->vArqIni);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Replaces the window, destroying the previous one, so the new instance loads whatever the ini
    // file holds now.
    void reopen()
    {
        w = std::make_unique<TfLogCon>();
        w->show();
    }

    // Writes the five values into the page's edits in that order; v must hold at least five
    // entries and page must be a valid index into paginas.
    void fill(int page, const QStringList& v)   // nome, base, host, usuario, senha
    {
        TfLogCon::Pagina& p = w->paginas[page];
        p.edNome->setText(v[0]);
        p.edBase->setText(v[1]);
        p.edHost->setText(v[2]);
        p.edUsuario->setText(v[3]);
        p.edSenha->setText(v[4]);
    }

private slots:
    void initTestCase()
    {
        // notConnected: any connection is opened by the window itself, as testConnection checks.
        app = std::make_unique<TestApp>(QStringLiteral("logcon"), TestApp::Options().notConnected());
        tdb = &app->db();
    }

    void cleanupTestCase()
    {
        w.reset();
        app.reset();
    }

    void init()
    {
        // Removing the file makes every test begin with no saved profile; testConnection and
        // fields rely on this to prove that nothing was written.
        QFile::remove(dmCon->vArqIni);
        dmCon->SQLConexao.close();
        dmCon->SetDefaultParams();
        Dialogs::clearRecorded();
        reopen();
    }

    void saveAndReopen()
    {
        // Passwords whose scrambled form holds control characters, blanks at the
        // ends, characters outside Latin-1 and the scrambling key's own value.
        const QList<QStringList> profiles{
            {"", "base1", "127.0.0.1", "clinica", "x4kq8mz2pw"},
            {"LOJA CENTRO", "base2", "10.0.0.2:3307", "caixa", QString(QChar(0x71)) + "q\tq\r\nq"},
            {"LOJA 3", "", "", "", " espaço no fim "},
            {"", "base4", "servidor", "user4", QStringLiteral("senhaçãé€☃")},
            {"RESERVA", "base5", "h5", "u5", ""},
        };
        // BitBtn1 saves: exactly one success message is recorded and the window closes.
        for (int i = 0; i < 5; ++i) fill(i, profiles[i]);
        w->BitBtn1->click();
        QCOMPARE(Dialogs::messages(), QStringList{QStringLiteral("Salvo com Sucesso!")});
        QVERIFY(!w->isVisible());

        const QByteArray raw = fileBytes();
        IniFile ini(dmCon->vArqIni);
        for (int i = 0; i < 5; ++i) {
            const QString plain = profiles[i][4];
            const QString stored = ini.ReadString(TfLogCon::secao(i), QStringLiteral("SENHA"));
            // The scrambled form keeps the plain password's length, and applying EmbaralhaSenha to
            // the stored form gives back the plain text, so the same function both scrambles and
            // unscrambles.
            QCOMPARE(stored.size(), plain.size());
            QCOMPARE(EmbaralhaSenha(stored), plain);
            // Only passwords longer than two characters must differ from their stored form, so
            // short or empty ones such as the fifth profile's are allowed to match.
            if (plain.size() > 2) {
                QVERIFY2(stored != plain, qPrintable(plain));
                // The password's UTF-8 bytes must not appear anywhere in the file, not only under
                // SENHA.
                QVERIFY2(!raw.contains(plain.toUtf8()), qPrintable(plain));
            }
        }

        reopen();
        // A reopened window always starts on the first page.
        QCOMPARE(w->JvPageControl1->currentIndex(), 0);
        for (int i = 0; i < 5; ++i) {
            const TfLogCon::Pagina& p = w->paginas[i];
            QCOMPARE(p.edNome->text(), profiles[i][0]);
            QCOMPARE(p.edBase->text(), profiles[i][1]);
            QCOMPARE(p.edHost->text(), profiles[i][2]);
            QCOMPARE(p.edUsuario->text(), profiles[i][3]);
            QCOMPARE(p.edSenha->text(), profiles[i][4]);
            QCOMPARE(p.edSenha->echoMode(), QLineEdit::Password);
        }
    }

    void salvarOption_data()
    {
        QTest::addColumn<QString>("before");   // empty: key absent
        QTest::addColumn<bool>("ticked");
        // Only the value 1 ticks the box; an absent key, 0 and 2 all leave it unticked.
        QTest::newRow("absent") << "" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << false;
    }

    void salvarOption()
    {
        QFETCH(QString, before);
        QFETCH(bool, ticked);
        // The key is written with lower-case section and key names and read back below in upper
        // case, so the lookup must not depend on case.
        if (!before.isEmpty()) IniFile(dmCon->vArqIni).WriteString("usuario", "salvar", before);
        reopen();
        QCOMPARE(w->cbSavUsuario->isChecked(), ticked);
        // Flipping the box and saving must write 1 when it ends ticked and 0 otherwise; for
        // example, row "2" starts unticked, gets ticked, and SALVAR becomes 1.
        w->cbSavUsuario->setChecked(!ticked);
        w->BitBtn1->click();
        QCOMPARE(IniFile(dmCon->vArqIni).ReadInteger("USUARIO", "SALVAR", -1), ticked ? 0 : 1);
    }

    void testConnection_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("goodPassword");
        QTest::addColumn<bool>("withBase");
        QTest::newRow("BANCO 5") << 4 << true << true;
        QTest::newRow("BANCO 2 wrong password") << 1 << false << true;
        QTest::newRow("BANCO 3 without database") << 2 << true << false;
    }

    // Testar uses the active page's fields only; the file is never touched.
    void testConnection()
    {
        QFETCH(int, page);
        QFETCH(bool, goodPassword);
        QFETCH(bool, withBase);
        // Every page first points at an unreachable port with a dummy login, so a success can only
        // come from the chosen page.
        for (int i = 0; i < 5; ++i)
            fill(i, {"", "nada", "127.0.0.1:1", "ninguem", "nada"});
        // An empty base tests a connection with no database selected; select database() must then
        // match the empty string.
        const QString base = withBase ? tdb->name() : QString();
        fill(page, {"", base, tdb->hostName(), tdb->user(), goodPassword ? tdb->password() : QStringLiteral("errada")});
        w->JvPageControl1->setCurrentIndex(page);
        w->btTestar->click();

        // The caption is the page's tab text; for example, page 4 gives "BANCO 5".
        const QString caption = QStringLiteral("BANCO %1").arg(page + 1);
        const QStringList m = Dialogs::messages();
        QCOMPARE(m.size(), 1);
        if (goodPassword) {
            QCOMPARE(m[0], caption + QStringLiteral(" Conectado com Sucesso!"));
            QVERIFY(dmCon->SQLConexao.isOpen());
            QCOMPARE(dmCon->SQLConexao.scalar(QStringLiteral("select database()")).toString(), base);
            // Without a base, the connection parameters must not carry a Database entry.
            QVERIFY(!dmCon->SQLConexao.params().contains(QStringLiteral("Database")) || withBase);
        } else {
            QVERIFY2(m[0].startsWith(caption + QStringLiteral(" Erro ao Conectar: "))
                         && m[0].contains(QStringLiteral("Access denied")),
                     qPrintable(m[0]));
            QVERIFY(!dmCon->SQLConexao.isOpen());
        }
        QVERIFY(w->isVisible());
        // Testing leaves the window open and does not create the ini file.
        QVERIFY(!QFile::exists(dmCon->vArqIni));
    }

    void fields()
    {
        // Lower-case text typed into a name edit turns into upper case.
        QTest::keyClicks(w->paginas[1].edNome, QStringLiteral("Loja centro"));
        QCOMPARE(w->paginas[1].edNome->text(), QStringLiteral("LOJA CENTRO"));
        // The first profile's name and ODBC edits are read-only.
        QVERIFY(w->paginas[0].edNome->isReadOnly());
        QVERIFY(w->paginas[0].edODBC->isReadOnly());
        // Child edits are named per profile with a 1-based suffix, so page index 4 holds edSenha5.
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("edSenha5")), w->paginas[4].edSenha);
        QCOMPARE(w->JvPageControl1->count(), 5);
        QCOMPARE(w->JvPageControl1->tabText(4), QStringLiteral("BANCO 5"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Configurações do Sistema"));

        // Esc closes the window without saving anything.
        QTest::keyClick(w->paginas[2].edHost, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(!QFile::exists(dmCon->vArqIni));
    }
};

QTEST_MAIN(TstLogCon)
#include "tst_logcon.moc"
