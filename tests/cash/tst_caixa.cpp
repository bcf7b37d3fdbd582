// Cash register rules without widgets: opening (ids per company, the amount's
// text, one transaction, retry on a clashing id), closing and the report's values.
#include "support/OtherWorkstation.h"
#include "support/Sql.h"
#include "support/TestDb.h"

#include "core/uFuncoes.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "screens/cash/Caixa.h"

#include <QLocale>
#include <QtTest>

using db::Currency;

// Every test starts from empty caixas and fluxocaixa tables (see init), on one test database and
// one connection that initTestCase creates once for the whole class.
class TestCaixa : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    // This is the connection the tests act through; abreCaixa_idTomadoPorOutraEstacao opens a
    // second one from the same tdb to play the other station.
    std::unique_ptr<db::Connection> conn;


private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("cash_caixa"));
        conn = tdb->connect();
    }
    void init()
    {
        // The expected ids below (1, 2, then 1 again for another company) depend on both tables
        // being empty at the start of each test.
        conn->exec(QStringLiteral("delete from caixas"));
        conn->exec(QStringLiteral("delete from fluxocaixa"));
    }

    // Period and entry ids count per company, not per user.
    void abreCaixa_idsPorEmpresa()
    {
        // Company 1 clerk 5 gets period 1, company 1 clerk 6 gets period 2, and company 2 clerk 5
        // starts again at 1, so the id follows the company and not the clerk.
        QCOMPARE(Caixa::AbreCaixa(*conn, 1, 5, Currency::fromCents(10000), QStringLiteral("SALDO INICIAL")), 1);
        QCOMPARE(Caixa::AbreCaixa(*conn, 1, 6, Currency(), QStringLiteral("TROCO ")), 2);
        QCOMPARE(Caixa::AbreCaixa(*conn, 2, 5, Currency::fromCents(5), QStringLiteral("X")), 1);

        // The join yields one row per period with its opening entry; each boolean "is not null"
        // shows as 1, and concat_ws joins the columns with '|'.
        auto rs = conn->select(QStringLiteral(
            "select concat_ws('|', c.id, c.empresa, c.usuario, c.status, c.dthabertura is not null, f.id, "
            "f.tpcaixa, f.lancamento, f.historico, f.tipo, f.valor, f.tiplanc, f.dthlanc is not null) "
            "from caixas c join fluxocaixa f on f.empresa = c.empresa and f.caixa = c.id order by c.empresa, c.id"));
        QStringList linhas;
        while (rs->next()) linhas << rs->value(0).toString();
        // First row traced: period 1, company 1, clerk 5, status 0 (open), opening time set, entry
        // 1, tpcaixa 1, lancamento "CX-" plus the period id, 10000 cents stored as 100.0000,
        // tiplanc 1.
        QCOMPARE(linhas, QStringList({
            "1|1|5|0|1|1|1|CX-1|SALDO INICIAL|C|100.0000|1|1",
            "2|1|6|0|1|2|1|CX-2|TROCO |C|0.0000|1|1",      // stored as typed, not trimmed
            "1|2|5|0|1|1|1|CX-1|X|C|0.0500|1|1",
        }));
    }

    // The amount goes into the statement with "." and in its shortest form,
    // whatever the locale and the display separator.
    void abreCaixa_valorNoComando_data()
    {
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << qint64(0) << "'0'";
        QTest::newRow("150,50") << qint64(15050) << "'150.5'";
        QTest::newRow("150,00") << qint64(15000) << "'150'";
        QTest::newRow("milhar") << qint64(123456) << "'1234.56'";
        QTest::newRow("um centavo") << qint64(1) << "'0.01'";
    }
    void abreCaixa_valorNoComando()
    {
        QFETCH(qint64, centavos);
        QFETCH(QString, texto);
        // The pt-BR locale and the ',' separator are set to show that the SQL text follows
        // neither; the default locale goes back to C afterwards so later tests do not inherit it.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        DefineSeparadorDecimal(QChar(','));
        QStringList enviados;
        // The observer records the text of every statement sent on conn during the call; it is
        // cleared right after so later statements are not captured.
        conn->setObserver([&](const db::StatementEvent& e) { enviados << e.sql; });
        Caixa::AbreCaixa(*conn, 1, 5, Currency::fromCents(centavos), QStringLiteral("SALDO INICIAL"));
        conn->setObserver({});
        QLocale::setDefault(QLocale::c());

        // Two inserts are expected, the period first and then its entry; the amount sits in the
        // second.
        const QStringList inserts = enviados.filter(QRegularExpression("^insert", QRegularExpression::CaseInsensitiveOption));
        QCOMPARE(inserts.size(), 2);
        // The amount is written with '.' whatever the display separator.
        QVERIFY2(inserts[1].contains(QLatin1Char(',') + texto + QLatin1Char(',')), qPrintable(inserts[1]));
        // Reading valor * 100 back as an integer checks the stored amount against the cents,
        // whatever text was sent.
        QCOMPARE(um(*conn, QStringLiteral("select cast(valor * 100 as signed) from fluxocaixa")).toLongLong(), centavos);
    }

    // A description with quotes or a backslash is stored byte for byte.
    void abreCaixa_descricaoComAspas()
    {
        // A single quote, a backslash and double quotes: each would break or change a literal that
        // was quoted naively.
        const QString d = QStringLiteral("D'AGUA \\ \"X\"");
        Caixa::AbreCaixa(*conn, 1, 5, Currency(), d);
        QCOMPARE(um(*conn, QStringLiteral("select historico from fluxocaixa")).toString(), d);
    }

    // When the entry cannot be written, the period is not left behind.
    void abreCaixa_segundoInsertFalha()
    {
        // With fluxocaixa renamed away, the entry insert fails after the period insert has run;
        // the table is renamed back before any assertion so a failure cannot leave the schema
        // broken for later tests.
        conn->exec(QStringLiteral("rename table fluxocaixa to fluxocaixa_fora"));
        bool falhou = false;
        try {
            Caixa::AbreCaixa(*conn, 1, 5, Currency::fromCents(100), QStringLiteral("SALDO INICIAL"));
        } catch (const db::DbError&) {
            falhou = true;
        }
        conn->exec(QStringLiteral("rename table fluxocaixa_fora to fluxocaixa"));
        QVERIFY(falhou);
        // After the exception the connection must be outside any transaction, and the period
        // insert must have been undone.
        QVERIFY(!conn->inTransaction());
        QCOMPARE(um(*conn, QStringLiteral("select count(*) from caixas")).toInt(), 0);
    }

    // Another station stores the id we computed first: the next id is taken.
    void abreCaixa_idTomadoPorOutraEstacao_data()
    {
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QString>("intruso");
        QTest::addColumn<int>("caixa");
        QTest::addColumn<int>("lancamento");
        // In the "caixas" row another station takes period 1 first, so the retry yields period 2
        // with entry 1; in "fluxocaixa" entry 1 is taken, so the period stays 1 and the entry
        // becomes 2.
        QTest::newRow("caixas") << "insert into caixas"
                                << "insert into caixas (id,empresa,usuario,status) values (1,1,9,0)" << 2 << 1;
        QTest::newRow("fluxocaixa") << "INSERT INTO `fluxocaixa`"
                                    << "insert into fluxocaixa (id,empresa,caixa,tipo,valor) values (1,1,99,'C',1)"
                                    << 1 << 2;
    }
    void abreCaixa_idTomadoPorOutraEstacao()
    {
        QFETCH(QString, gatilho);
        QFETCH(QString, intruso);
        QFETCH(int, caixa);
        QFETCH(int, lancamento);
        auto outra = tdb->connect();
        OtherWorkstation estacao(*conn, *outra, gatilho, intruso);
        const int id = Caixa::AbreCaixa(*conn, 1, 5, Currency::fromCents(2500), QStringLiteral("SALDO INICIAL"));
        // Exactly one intruding write proves the clash really happened, so the ids checked next
        // come from the retry.
        QCOMPARE(estacao.writes(), 1);
        QCOMPARE(id, caixa);
        QCOMPARE(um(*conn, QStringLiteral("select count(*) from caixas where usuario = 5 and id = %1").arg(caixa)).toInt(), 1);
        // The entry keeps "CX-" plus the final period id, e.g. "1 CX-2" in the caixas row.
        QCOMPARE(um(*conn, QStringLiteral("select concat(id, ' ', lancamento) from fluxocaixa where caixa = %1").arg(caixa))
                     .toString(),
                 QStringLiteral("%1 CX-%2").arg(lancamento).arg(caixa));
    }

    void fechaCaixa()
    {
        // Two open periods of company 1, belonging to clerks 5 and 6.
        conn->exec(QStringLiteral("insert into caixas (id,empresa,usuario,dthabertura,status) values "
                                  "(1,1,5,now(),0), (2,1,6,now(),0)"));
        // The result is the number of rows changed, 1 here, and the remark's "\n" is stored as
        // "\r\n".
        QCOMPARE(Caixa::FechaCaixa(*conn, 1, 5, 1, QStringLiteral("sobra de R$ 2\nconferido")), quint64(1));
        QCOMPARE(um(*conn, QStringLiteral("select concat(status, '|', dthfechamento is not null, '|', observacao) "
                                   "from caixas where id = 1")).toString(),
                 QStringLiteral("1|1|sobra de R$ 2\r\nconferido"));
        // Someone else's period, or one closed meanwhile: nothing changes.
        QCOMPARE(Caixa::FechaCaixa(*conn, 1, 5, 2, QString()), quint64(0));
        QCOMPARE(um(*conn, QStringLiteral("select status from caixas where id = 2")).toInt(), 0);
    }

    void variavelRelatorio_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QVariant>("valor");
        // vWhe builds a filter on closed periods, with the company and clerk of the call (3 and
        // 17) quoted as text; the next four return the connection's parameters, and any other name
        // gives an invalid value.
        QTest::newRow("vWhe") << "vWhe" << QVariant(" where cx.status = 1 and cx.empresa = '3' and cx.usuario = '17'");
        QTest::newRow("vBas") << "vBas" << QVariant("banco");
        QTest::newRow("vHos") << "vHos" << QVariant("10.0.0.2:3307");
        QTest::newRow("vPas") << "vPas" << QVariant("s3nha");
        QTest::newRow("vUse") << "vUse" << QVariant("caixa");
        QTest::newRow("outro") << "vEmpUser" << QVariant();
    }
    void variavelRelatorio()
    {
        QFETCH(QString, nome);
        QFETCH(QVariant, valor);
        // The connection is never opened; only its parameters are set, and these are all
        // VariavelRelatorio reads.
        db::Connection c;
        c.setParam("Database", "banco");
        c.setParam("HostName", "10.0.0.2:3307");
        c.setParam("Password", "s3nha");
        c.setParam("User_Name", "caixa");
        const QVariant v = Caixa::VariavelRelatorio(nome, c, 3, 17);
        // Validity is compared first, so the "outro" row checks that an unknown name gives an
        // invalid QVariant.
        QCOMPARE(v.isValid(), valor.isValid());
        if (valor.isValid()) QCOMPARE(v.toString(), valor.toString());
    }

    void formataMoeda_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("texto");
        // The expected form is the "R$ " prefix, '.' between thousands, ',' before the cents, and
        // the minus sign before the symbol.
        QTest::newRow("milhar") << QVariant::fromValue(Currency::fromCents(123450)) << "R$ 1.234,50";
        QTest::newRow("zero") << QVariant::fromValue(Currency()) << "R$ 0,00";
        QTest::newRow("negativo") << QVariant::fromValue(Currency::fromCents(-1000)) << "-R$ 10,00";
        // Half a cent, as the row name says, is shown as -R$ 0,01, away from zero.
        QTest::newRow("meio centavo") << QVariant::fromValue(Currency::fromRaw(-50)) << "-R$ 0,01";
        // Text as the database returns it, with four decimals, is also formatted; a null QVariant
        // gives an empty string.
        QTest::newRow("texto do banco") << QVariant("1500000.0000") << "R$ 1.500.000,00";
        QTest::newRow("nulo") << QVariant() << "";
    }
    void formataMoeda()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, texto);
        QCOMPARE(Caixa::FormataMoeda(valor), texto);
    }
};

QTEST_MAIN(TestCaixa)
#include "tst_caixa.moc"
