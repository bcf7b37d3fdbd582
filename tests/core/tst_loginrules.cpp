// The login rules without the window: what was typed, the user look-up on a
// real server (names as typed, hashed passwords, quotes and backslashes taken
// as text) and where the cursor goes after a refusal.
#include "support/TestDb.h"

#include "core/IniFile.h"
#include "core/uFuncoes.h"
#include "db/Connection.h"
#include "db/RowSet.h"
#include "screens/main/Login.h"

#include <QTemporaryDir>
#include <QtTest>

// Each row of the data table is run through Login::Confere on the shared connection, and the
// result is either a Recusa or a Usuario. When a user is accepted, the returned fields are checked
// against that user's row as the server stores it.
class TestLoginRules : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    // Opened once after the seed rows exist, and used both for the look-ups and for reading rows
    // back.
    std::unique_ptr<db::Connection> conn;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("login_rules"), true);
        // The doubled quote stores the login d'avila. Row 13's digest is computed by the server
        // from the UTF-8 text and upper-cased. Rows 10 and 12 take their digests from HashMD5 on
        // the client side.
        tdb->runSql(QStringLiteral("insert into login (id, empresa, nome, login, email, senha) values"
                                   " (10, 2, 'Com Aspas', 'd''avila', 'x10@example.com', '%1'),"
                                   " (12, 1, 'Acentuada', 'acento', 'x12@example.com', '%2'),"
                                   " (13, 1, 'Digest UTF-8', 'utf8', 'x13@example.com', upper(md5('café')));")
                        .arg(HashMD5(QStringLiteral("demo")), HashMD5(QStringLiteral("café"))));
        conn = tdb->connect();
    }

    void confere_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("lembra");
        // An empty message marks a row that must be accepted. For those rows foco is unused and
        // written as 0.
        QTest::addColumn<QString>("mensagem");   // empty: accepted
        QTest::addColumn<int>("foco");           // Login::Campo of the refusal
        // The expected user id, used only when the row is accepted. The accepted rows also rely on
        // ids 1 and 3 already holding the logins demo and the e-mail address.
        QTest::addColumn<int>("id");

        // The enum values are cast to int because the table columns are plain ints.
        const int usuario = int(Login::Campo::Usuario), senha = int(Login::Campo::Senha);
        const QString invalido = QStringLiteral("Usuário e/ou Senha inválidos!");
        // Blankness is checked on the trimmed name, so three spaces count as no name.
        QTest::newRow("name of spaces") << "   " << "demo" << false << "Informe o Usuário!" << usuario << 0;
        QTest::newRow("empty password") << "demo" << "" << false << "Informe a Senha!" << senha << 0;
        // An all-space password is refused as empty even though the look-up never trims it. A
        // blank-field refusal always puts the cursor on the password, whatever lembra says.
        QTest::newRow("password of spaces") << "demo" << "   " << true << "Informe a Senha!" << senha << 0;
        QTest::newRow("wrong password") << "demo" << "demx" << false << invalido << usuario << 0;
        // With bad credentials, lembra decides the focus: false sends the cursor back to the name,
        // true leaves the remembered name and moves to the password.
        QTest::newRow("wrong password, name remembered") << "demo" << "demx" << true << invalido << senha << 0;
        QTest::newRow("unknown user") << "ninguem" << "demo" << false << invalido << usuario << 0;
        QTest::newRow("login name") << "demo" << "demo" << false << "" << 0 << 1;
        // A user can also be found by e-mail address.
        QTest::newRow("e-mail") << "juliana.costa@saudemais.example.com.br" << "demo" << false << "" << 0 << 3;
        QTest::newRow("trailing space kept") << "demo " << "demo" << false << invalido << usuario << 0;
        QTest::newRow("password not trimmed") << "demo" << "demo " << false << invalido << usuario << 0;
        QTest::newRow("quote in the name") << "d'avila" << "demo" << false << "" << 0 << 10;
        // Quotes and backslashes are taken as literal text in the name, so these strings match no
        // user instead of widening the query.
        QTest::newRow("quote as injection") << "x' or 'a'='a" << "demo" << false << invalido << usuario << 0;
        QTest::newRow("backslash as injection") << "demo\\' or 1=1 -- " << "demo" << false << invalido << usuario << 0;
        QTest::newRow("accented password") << "acento" << "café" << false << "" << 0 << 12;
        // Row 12's digest was made from "café", yet "caf?" is accepted. The client hash therefore
        // treats the accented letter as "?".
        QTest::newRow("accent taken as ?") << "acento" << "caf?" << false << "" << 0 << 12;
        // The server's UTF-8 digest of "café" does not match what the client computes, so user 13
        // is refused.
        QTest::newRow("accent not as UTF-8 bytes") << "utf8" << "café" << false << invalido << usuario << 0;
    }
    void confere()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(bool, lembra);
        QFETCH(QString, mensagem);
        QFETCH(int, foco);
        QFETCH(int, id);

        const auto r = Login::Confere(*conn, usuario, senha, lembra);
        if (!mensagem.isEmpty()) {
            const auto* recusa = std::get_if<Login::Recusa>(&r);
            QVERIFY(recusa);
            QCOMPARE(recusa->mensagem, mensagem);
            QCOMPARE(int(recusa->foco), foco);
            // Only the invalid-credentials refusal clears the typed password; a refusal for a
            // blank field keeps it.
            QCOMPARE(recusa->limpaSenha, mensagem == QStringLiteral("Usuário e/ou Senha inválidos!"));
            return;
        }
        const auto* u = std::get_if<Login::Usuario>(&r);
        QVERIFY(u);
        QCOMPARE(u->id, id);
        // The user is read back by id so that empresa is compared too. Row 10 belongs to company
        // 2, not 1.
        auto row = conn->select(QStringLiteral("select empresa, login, nome from login where id = %1").arg(id));
        QVERIFY(row->next());
        QCOMPARE(u->empresa, row->value(0).toInt());
        QCOMPARE(u->login, row->value(1).toString());
        QCOMPARE(u->nome, row->value(2).toString());
    }

    // Profile 1 of the configuration file reaches the connection as stored,
    // the password unscrambled byte for byte.
    void perfil()
    {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("Clinica.ini")));
        // A tab and a backslash check that scrambling and unscrambling keep every character.
        const QString senha = QStringLiteral("s\t3n\\ha");
        ini.WriteString("BANCO", "BASE", "banco");
        // The port stays inside HostName, unchanged.
        ini.WriteString("BANCO", "HOST", "10.0.0.2:3307");
        ini.WriteString("BANCO", "USUARIO", "caixa");
        ini.WriteString("BANCO", "SENHA", EmbaralhaSenha(senha));
        // A second profile section that must not leak into the values of the main profile.
        ini.WriteString("BANCO2", "BASE", "outro");
        db::Connection c;
        Login::Aplica(Login::PerfilPrincipal(ini), c);
        QCOMPARE(c.param("Database"), QStringLiteral("banco"));
        QCOMPARE(c.param("HostName"), QStringLiteral("10.0.0.2:3307"));
        QCOMPARE(c.param("User_Name"), QStringLiteral("caixa"));
        QCOMPARE(c.param("Password"), senha);
    }
};

// No widgets are created, so the GUI-less test main is enough.
QTEST_GUILESS_MAIN(TestLoginRules)
#include "tst_loginrules.moc"
