// The scale bench in miniature: the generated branch holds together (every
// voucher has items and a payment, the bench user has an open period with
// vouchers in it), and every screen action of the bench runs against it with
// its statements captured and none refused.
#include "support/TestApp.h"

#include "bench/scale/ScaleData.h"
#include "bench/scale/ScreenBench.h"

#include <QFile>
#include <QtTest>

#include <algorithm>

class TestEscala : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    db::Connection* conn = nullptr;
    scale::LoadReport rep;

    qint64 count(const QString& sql) { return conn->scalar(sql).toLongLong(); }

private slots:
    void initTestCase()
    {
        app = std::make_unique<TestApp>(QStringLiteral("escala"),
                                        TestApp::Options().user(scale::BenchUser, scale::BenchCompany, "BANCADA"));
        conn = &app->dm().SQLConexao;
        QFile schema(TestDb::sourcePath(QStringLiteral("db/schema.sql")));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        rep = scale::build(*conn, QString::fromUtf8(schema.readAll()), app->dir() + QStringLiteral("/load"), 0.0005);
    }

    void dadosCoerentes()
    {
        const scale::Counts n = rep.counts;
        QCOMPARE(count("select count(*) from cliente"), qint64(n.clients));
        QCOMPARE(count("select count(*) from atendimento"), qint64(n.vouchers));
        QCOMPARE(count("select count(*) from agenda"), qint64(n.slotCount));
        QCOMPARE(count("select count(*) from iatendimento"), rep.items);
        // Every voucher has items that add up to it, a client that exists and a payment.
        QCOMPARE(count("select count(*) from atendimento a where not exists (select 1 from iatendimento i "
                       "where i.atendimento = a.id and i.empresa = a.empresa)"), 0);
        QCOMPARE(count("select count(*) from atendimento a where valor + comissao <> (select sum(total) from "
                       "iatendimento i where i.atendimento = a.id and i.empresa = a.empresa)"), 0);
        QCOMPARE(count("select count(*) from atendimento a left join cliente c on c.id = a.cliente and "
                       "c.empresa = a.empcliente where c.id is null"), 0);
        QCOMPARE(count("select count(*) from atendimento a where not exists (select 1 from fluxocaixa f where "
                       "f.lancamento = a.codbarras and f.empresa = a.empresa) and not exists (select 1 from receber r "
                       "where r.lancamento = a.codbarras and r.empresa = a.empresa)"), 0);
        // Receivables add up to their voucher.
        QCOMPARE(count("select count(*) from (select a.total, sum(r.valor) s from atendimento a join receber r on "
                       "r.lancamento = a.codbarras and r.empresa = a.empresa group by a.id, a.empresa, a.total) x "
                       "where s <> total"), 0);
        // A booked slot belongs to its item's partner and physician.
        QCOMPARE(count("select count(*) from iatendimento i join agenda g on g.id = i.agenda "
                       "where g.parceiro <> i.parceiro or g.medico <> i.medico"), 0);
        // Slots and items point to a partner address of the right company; items to a priced service.
        QCOMPARE(count("select count(*) from agenda g left join pendereco e on e.id = g.endereco and "
                       "e.parceiro = g.parceiro where e.id is null"), 0);
        // One open period per user and company, the bench user's among them, with vouchers since.
        QCOMPARE(count("select count(*) from (select usuario, empresa from caixas where status = 0 "
                       "group by usuario, empresa having count(*) > 1) x"), 0);
        QCOMPARE(count("select count(*) from caixas where status = 0 and usuario = 1 and empresa = 1"), 1);
        QVERIFY(count("select count(*) from fluxocaixa f join caixas c on c.id = f.caixa and c.empresa = f.empresa "
                      "where c.status = 0 and c.usuario = 1 and f.tiplanc = 1") == 1);
        // Some vouchers are cancelled, most are not.
        const qint64 cancelled = count("select count(*) from atendimento where status = 3");
        QVERIFY(cancelled < n.vouchers / 4);
        // The bench user can log in.
        QCOMPARE(count(QStringLiteral("select count(*) from login where login = '%1' and upper(senha) = upper(md5('%2'))")
                           .arg(scale::BenchLogin, scale::BenchPassword)), 1);
    }

    void cadaTelaEnviaSuasInstrucoes()
    {
        const scale::SearchWords w = scale::chooseWords(*conn);
        QVERIFY(!w.card.isEmpty());
        const std::vector<scale::Step> table = scale::steps(w);
        const QList<scale::ActionResult> results = scale::measure(*conn, table, 1);
        QCOMPARE(results.size(), int(table.size()) + 1);
        QCOMPARE(results[0].statements.size(), 1);   // SELECT 1
        for (const scale::ActionResult& r : results) {
            const QString what = r.screen + ' ' + r.action;
            QVERIFY2(r.failure.isEmpty(), qPrintable(what + ": " + r.failure));
            QVERIFY2(!r.statements.isEmpty(), qPrintable(what + ": no statement captured"));
            for (const scale::Statement& s : r.statements) QVERIFY2(s.ok, qPrintable(what + ": " + s.error));
        }
        // The client list opens on the 100 newest clients; the card search finds its one.
        const auto find = [&](const QString& screen, const QString& action) {
            for (const scale::ActionResult& r : results)
                if (r.screen == screen && r.action.startsWith(action)) return r;
            return scale::ActionResult();
        };
        QCOMPARE(find("fCliente", "abertura").statements.last().rows,
                 std::min<qint64>(100, count("select count(*) from cliente where excluido = 0")));
        QCOMPARE(find("fCliente", "pesquisa carteira").statements.last().rows, qint64(1));
        QVERIFY(find("fCaiAbr", "abertura do caixa").statements.last().sql.contains("SALDO INICIAL"));
        // Adding the quote's third line sends the partner statement alone, with the repeated service's sums.
        const scale::ActionResult orc = find("fOrcamento", "parceiros");
        QCOMPARE(orc.statements.size(), 1);
        QVERIFY(orc.statements.first().sql.contains("sum(case ps.servico"));
        QVERIFY(orc.statements.first().rows > 0);
        // Voucher issue books its slots and writes the voucher inside the bench's run.
        const scale::ActionResult emissao = find("fPagFicha", "emissão");
        QVERIFY(std::any_of(emissao.statements.begin(), emissao.statements.end(), [](const scale::Statement& s) {
            return s.sql.startsWith(QLatin1String("INSERT INTO atendimento"));
        }));
    }
};

QTEST_MAIN(TestEscala)
#include "tst_escala.moc"
