// Stored quotes on a real server: saving with its lines (also cut at every
// command and with stations saving at once), deleting and the month-old purge
// (also cut at every command), and the opening window's search.
#include "support/FaultProxy.h"
#include "support/Stations.h"
#include "support/TestDb.h"

#include "core/Journal.h"
#include "db/RowSet.h"
#include "screens/quotes/OrcamentoSalvo.h"

#include <QtTest>

class TestOrcamentoSalvo : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;
    Journal journal;

    QString um(const QString& sql) { return conn->scalar(sql).toString(); }
    QStringList linhas(const QString& sql)
    {
        db::RowSet rs(conn.get());
        rs.open(sql);
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList v;
            for (int c = 0; c < rs.fieldCount(); ++c) v << rs.value(r, c).toString();
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }
    static OrcamentoSalvo::Novo novo(int empresa, const QString& carteira, const QList<int>& servicos)
    {
        OrcamentoSalvo::Novo o;
        o.empresa = empresa;
        o.usuario = 5;
        o.carteira = carteira;
        o.observacao = QStringLiteral("CLINICA ALFA - R$ 275,00");
        o.servicos = servicos;
        return o;
    }

    // Quotes put back in place on a direct connection before each cut run:
    // (1, 1) with two lines and (2, 1) with one, both stored 40 days ago;
    // (1, 2) a month old to the day with one line; (3, 1) stored today.
    static void semeia(db::Connection& c)
    {
        for (const char* t : {"orcamento", "iorcamento"}) c.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        c.exec(QStringLiteral("insert into orcamento (id, empresa, observacao, usuario, dthcad) values "
                              "(1, 1, 'A', 5, now() - interval 40 day), (2, 1, 'B', 5, now() - interval 40 day), "
                              "(1, 2, 'C', 5, now() - interval 1 month - interval 1 minute), (3, 1, 'D', 5, now())"));
        c.exec(QStringLiteral("insert into iorcamento (id, empresa, orcamento, servico) values "
                              "(1, 1, 1, 12), (2, 1, 1, 7), (1, 1, 2, 20), (1, 2, 1, 12), (1, 1, 3, 7)"));
    }
    // The quote's rows and its lines', or none of them, with their journal
    // rows, wherever the connection breaks; a run again succeeds.
    void corteEmCadaComando(const QString& nome, const std::function<void(db::Connection&)>& unidade)
    {
        FaultProxy proxy(*tdb);
        const FaultReport r = cutAtEveryCommand(*tdb, proxy, {
            nome, {QStringLiteral("orcamento"), QStringLiteral("iorcamento")}, unidade, semeia});
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.ok(), qPrintable(r.summary()));
        QVERIFY(r.landed > 0);
        QVERIFY(r.notLanded > 0);
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("quotes_salvo"));
        tdb->loadFile(TestDb::sourcePath(QStringLiteral("tests/quotes/orcamento-fixture.sql")));
        conn = tdb->connect();
        conn->setHook(&journal);
    }
    void cleanupTestCase()
    {
        conn.reset();
        tdb.reset();
    }
    void init()
    {
        for (const char* t : {"orcamento", "iorcamento", "logsync"})
            conn->exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
    }

    void observacaoPadrao()
    {
        QCOMPARE(OrcamentoSalvo::ObservacaoPadrao(QStringLiteral("CLINICA ALFA"), db::Currency::fromCents(123450)),
                 QStringLiteral("CLINICA ALFA - R$ 1.234,50"));
    }

    // Numbered per company; lines 1, 2, 3 in order, a repeated service twice;
    // stamped by the server; every statement journaled.
    void salva()
    {
        conn->exec(QStringLiteral("insert into orcamento (id, empresa, dthcad) values (7, 2, now())"));
        const int antes = um(QStringLiteral("select count(*) from logsync")).toInt();
        QCOMPARE(OrcamentoSalvo::Salva(*conn, novo(1, QString(), {12, 7, 12})), 1);
        QCOMPARE(OrcamentoSalvo::Salva(*conn, novo(1, QStringLiteral("C001"), {7})), 2);
        QCOMPARE(OrcamentoSalvo::Salva(*conn, novo(2, QString(), {20})), 8);
        QCOMPARE(linhas(QStringLiteral("select id, empresa, carteira, observacao, usuario from orcamento where empresa = 1 order by id")),
                 (QStringList{"1|1||CLINICA ALFA - R$ 275,00|5", "2|1|C001|CLINICA ALFA - R$ 275,00|5"}));
        QCOMPARE(linhas(QStringLiteral("select id, orcamento, servico from iorcamento where empresa = 1 order by orcamento, id")),
                 (QStringList{"1|1|12", "2|1|7", "3|1|12", "1|2|7"}));
        QCOMPARE(um(QStringLiteral("select count(*) from orcamento where empresa = 1 and abs(timestampdiff(second, dthcad, now())) <= 5")),
                 QStringLiteral("2"));
        QCOMPARE(um(QStringLiteral("select count(*) from logsync")).toInt() - antes, 8);
    }

    // The quote and its lines with their journal rows, or nothing, wherever the
    // connection breaks.
    void salva_corteEmCadaComando()
    {
        FaultProxy proxy(*tdb);
        const FaultReport r = cutAtEveryCommand(*tdb, proxy, {
            QStringLiteral("quote save"), {QStringLiteral("orcamento"), QStringLiteral("iorcamento")},
            [](db::Connection& c) { OrcamentoSalvo::Salva(c, novo(1, QStringLiteral("C002"), {12, 7, 12})); },
            {}});
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.ok(), qPrintable(r.summary()));
        QVERIFY(r.landed > 0);
        QVERIFY(r.notLanded > 0);
    }

    // Stations saving at once: every quote stored once with its own lines.
    void estacoesSalvando()
    {
        const int estacoes = 6, cada = 10;
        const RaceReport r = race(*tdb, estacoes, cada, [](db::Connection& c, int s, int i) {
            OrcamentoSalvo::Salva(c, novo(1, QString(), QList<int>(1 + (s + i) % 3, 12)));
        });
        qInfo("%s", qPrintable(r.summary()));
        QCOMPARE(r.refused, 0);
        const int n = estacoes * cada;
        QCOMPARE(um(QStringLiteral("select count(*) from orcamento where empresa = 1")).toInt(), n);
        QCOMPARE(um(QStringLiteral("select max(id) from orcamento where empresa = 1")).toInt(), n);
        // Each quote's lines run 1..k without a gap and belong to a stored quote.
        QCOMPARE(um(QStringLiteral("select count(*) from (select orcamento from iorcamento group by orcamento "
                                   "having max(id) <> count(*) or min(id) <> 1) x")).toInt(), 0);
        QCOMPARE(um(QStringLiteral("select count(*) from iorcamento i left join orcamento o on o.id = i.orcamento "
                                   "and o.empresa = i.empresa where o.id is null")).toInt(), 0);
        QCOMPARE(journalGap(*conn), QString());
    }

    void exclui()
    {
        OrcamentoSalvo::Salva(*conn, novo(1, QString(), {12, 7}));
        OrcamentoSalvo::Salva(*conn, novo(1, QString(), {20}));
        OrcamentoSalvo::Exclui(*conn, 1, 1);
        QCOMPARE(linhas(QStringLiteral("select id from orcamento")), QStringList{"2"});
        QCOMPARE(linhas(QStringLiteral("select orcamento, servico from iorcamento")), QStringList{"2|20"});
    }

    void exclui_corteEmCadaComando()
    {
        corteEmCadaComando(QStringLiteral("quote delete"), [](db::Connection& c) { OrcamentoSalvo::Exclui(c, 1, 1); });
    }

    // A quote a month old to the second, or older, goes with its lines, in
    // every company; one a second younger stays.
    void purga()
    {
        for (int i = 1; i <= 4; ++i) OrcamentoSalvo::Salva(*conn, novo(i == 4 ? 2 : 1, QString(), {12, 7}));
        conn->exec(QStringLiteral("update orcamento set dthcad = date_sub(now(), interval 1 month) where id = 1 and empresa = 1"));
        conn->exec(QStringLiteral("update orcamento set dthcad = date_sub(now(), interval 40 day) where id = 2 and empresa = 1"));
        conn->exec(QStringLiteral("update orcamento set dthcad = date_sub(now(), interval 1 month) + interval 2 second where id = 3"));
        conn->exec(QStringLiteral("update orcamento set dthcad = date_sub(now(), interval 2 month) where empresa = 2"));
        QCOMPARE(OrcamentoSalvo::Purga(*conn), 3);
        QCOMPARE(linhas(QStringLiteral("select id, empresa from orcamento")), QStringList{"3|1"});
        QCOMPARE(linhas(QStringLiteral("select distinct orcamento, empresa from iorcamento")), QStringList{"3|1"});
    }

    // Three quotes of two companies with their four lines go together, or none.
    void purga_corteEmCadaComando()
    {
        corteEmCadaComando(QStringLiteral("quote purge"), [](db::Connection& c) { OrcamentoSalvo::Purga(c); });
    }

    // The search: every filled field narrows; name, CPF and sex are the
    // client's, so a quote without a client never matches them.
    void busca_data()
    {
        QTest::addColumn<QStringList>("campos");   // nome, cpf, carteira, obs, usuario, sexo, data (+0 today, blank none)
        QTest::addColumn<QStringList>("esperado"); // observacao of the quotes found, oldest first
        QTest::newRow("nada") << QStringList{"", "", "", "", "", "", ""} << QStringList{"SEM CLIENTE", "DA ANA", "DO BRUNO"};
        QTest::newRow("nome em partes") << QStringList{"ana sou", "", "", "", "", "", ""} << QStringList{"DA ANA"};
        QTest::newRow("CPF") << QStringList{"", "2222", "", "", "", "", ""} << QStringList{"DO BRUNO"};
        QTest::newRow("carteira com brancos") << QStringList{"", "", " C0 01 ", "", "", "", ""} << QStringList{"DA ANA"};
        QTest::newRow("feminino") << QStringList{"", "", "", "", "", "F", ""} << QStringList{"DA ANA"};
        QTest::newRow("masculino") << QStringList{"", "", "", "", "", "M", ""} << QStringList{"DO BRUNO"};
        QTest::newRow("observações") << QStringList{"", "", "", "sem cli", "", "", ""} << QStringList{"SEM CLIENTE"};
        QTest::newRow("usuário") << QStringList{"", "", "", "", "jose", "", ""} << QStringList{"DO BRUNO"};
        QTest::newRow("data de hoje") << QStringList{"", "", "", "", "", "", "0"} << QStringList{"SEM CLIENTE", "DA ANA"};
        QTest::newRow("outro dia") << QStringList{"", "", "", "", "", "", "-3"} << QStringList{"DO BRUNO"};
        QTest::newRow("aspas") << QStringList{"O'BRIEN", "", "", "", "", "", ""} << QStringList{};
    }
    void busca()
    {
        QFETCH(QStringList, campos);
        QFETCH(QStringList, esperado);
        auto salva = [&](const QString& carteira, const QString& obs, int usuario, int dias) {
            OrcamentoSalvo::Novo o = novo(1, carteira, {12});
            o.observacao = obs;
            o.usuario = usuario;
            const int id = OrcamentoSalvo::Salva(*conn, o);
            conn->exec(QStringLiteral("update orcamento set dthcad = now() - interval %1 day - interval %2 minute where id = %3")
                           .arg(dias).arg(10 - id).arg(id));
        };
        salva(QString(), QStringLiteral("SEM CLIENTE"), 5, 0);
        salva(QStringLiteral("C001"), QStringLiteral("DA ANA"), 5, 0);
        salva(QStringLiteral("C002"), QStringLiteral("DO BRUNO"), 6, 3);
        OrcamentoSalvo::Salva(*conn, novo(2, QStringLiteral("C001"), {12}));   // another company's

        OrcamentoSalvo::Busca b;
        b.nome = campos[0].toUpper();
        b.cpf = campos[1];
        b.carteira = campos[2];
        b.observacao = campos[3].toUpper();
        b.usuario = campos[4].toUpper();
        if (!campos[5].isEmpty()) b.sexo = campos[5][0];
        if (!campos[6].isEmpty()) b.data = conn->scalar(QStringLiteral("select curdate()")).toDate().addDays(campos[6].toInt());
        db::RowSet rs(conn.get());
        rs.open(OrcamentoSalvo::SqlBusca(1, b));
        QStringList obtido;
        for (int r = 0; r < rs.rowCount(); ++r) obtido << rs.value(r, QStringLiteral("observacao")).toString();
        // Oldest first: the three-day-old one first when it is found.
        QStringList ordenado = esperado;
        if (ordenado.removeAll(QStringLiteral("DO BRUNO"))) ordenado.prepend(QStringLiteral("DO BRUNO"));
        QCOMPARE(obtido, ordenado);
    }
};

QTEST_GUILESS_MAIN(TestOrcamentoSalvo)
#include "tst_orcamentosalvo.moc"
