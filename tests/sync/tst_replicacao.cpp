// The central office's replayer: every write path of the application done on a
// branch and replayed into a central database made from the same starting
// data gives the same rows, column by column, times included; read-only
// journal rows are passed over; a refused statement stops the work until an
// operator skips it; a second copy for the same branch does not apply.
#include "Replicacao.h"

#include "support/Sql.h"
#include "support/TestDb.h"
#include "vouchers/Vouchers.h"

#include "core/Journal.h"
#include "core/uFuncoes.h"
#include "db/Literals.h"
#include "screens/cash/Caixa.h"
#include "screens/clinic/CasoClinico.h"
#include "screens/clinic/Internamento.h"
#include "screens/clinic/PrescricaoMedica.h"
#include "screens/clients/CadastroCliente.h"
#include "screens/pharmacy/Dispensa.h"
#include "screens/quotes/OrcamentoSalvo.h"
#include "screens/vouchers/DispAgenda.h"
#include "screens/vouchers/EmissaoFicha.h"
#include "sync/Progress.h"
#include "sync/Statement.h"

#include <QtTest>
#include <functional>

using db::Currency;
using namespace replicacao;

namespace {

using vouchers::reais;

// The issue suites' voucher of client 7, paid as given (in cash when not).
Ficha::Voucher ficha(const QList<int>& agendas, const QList<Pagamento::Linha>& pagamentos = {})
{
    // The payments from vouchers::voucher are replaced only when a non-empty list is given;
    // otherwise they stay as built.
    Ficha::Voucher p = vouchers::voucher(agendas);
    if (!pagamentos.isEmpty()) p.pagamentos = pagamentos;
    return p;
}

// QFAIL returns only from this helper, not from the test, so idaEVolta checks
// QTest::currentTestFailed after running the work.
void emite(db::Connection& c, const Ficha::Voucher& p)
{
    const auto r = EmissaoFicha::Emite(c, p);
    if (const auto* recusa = std::get_if<EmissaoFicha::Recusa>(&r)) QFAIL(qPrintable(recusa->mensagem));
}

using Trabalho = std::function<void(db::Connection& filial)>;

} // namespace

// Registering Trabalho lets idaEVolta_data use it as a QTest data column and QFETCH read it back.
Q_DECLARE_METATYPE(Trabalho)

class TestReplicacao : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> filialDb, centralDb;
    // filial carries the journal hook, so every statement sent on it, reads included, becomes a
    // logsync row; central is a plain connection used for setup and checks.
    std::unique_ptr<db::Connection> filial, central;
    Journal diario;

    // Each run opens fresh connections. The branch side has no hook, so the replayer's own reads
    // of logsync are not written back into the journal.
    replay::Report replica(const replay::Settings& s = ajustes())
    {
        auto f = filialDb->connect();
        auto c = conectaCentral(*centralDb);
        // The central server's clock set years back: a statement that still
        // asked the server for "now" would store another time there.
        c->exec(QStringLiteral("set timestamp = unix_timestamp('2001-02-03 04:05:06')"));
        replay::Replayer r(*f, *c, s);
        return r.run();
    }

private slots:
    void initTestCase()
    {
        filialDb = std::make_unique<TestDb>(QStringLiteral("replicacao_filial"));
        centralDb = std::make_unique<TestDb>(QStringLiteral("replicacao_central"));
        // The starting data is loaded through the command-line client, before any hook exists, so
        // it never enters the journal; both sides start equal.
        filialDb->runSql(QString::fromUtf8(Inicio));
        centralDb->runSql(QString::fromUtf8(Inicio));
        filial = filialDb->connect();
        filial->setHook(&diario);
        central = centralDb->connect();
        // Only the central database gets the replayer's tables; the branch holds the journal.
        replay::Replayer::createTables(*central);
    }

    void textos_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<bool>("soLeitura");
        // The word UPDATE inside a string literal must not turn a read into a write, and the
        // trailing CR LF must be stripped.
        QTest::newRow("select") << "select * from cliente where nome like '%UPDATE%'\r\n" << true;
        QTest::newRow("locking read") << "select codbarras from climed where id = 1 for update" << true;
        QTest::newRow("comment first") << "/* x */ (SELECT 1)" << true;
        // A select that assigns a variable is treated as a write, not passed over.
        QTest::newRow("select into") << "select 1 into @update" << false;
        QTest::newRow("insert") << "insert into cliente (id) values (1)\r\n" << false;
        QTest::newRow("update") << "  UPDATE caixas set status = 1" << false;
        // A write containing a subselect stays a write.
        QTest::newRow("selected column in a write") << "delete from x where id in (select 1)" << false;
    }
    void textos()
    {
        QFETCH(QString, comando);
        QFETCH(bool, soLeitura);
        QCOMPARE(replay::isReadOnly(replay::statementOf(comando)), soLeitura);
        // Whatever the line ending, the statement text must not keep a trailing newline.
        QVERIFY(!replay::statementOf(comando).endsWith(QLatin1Char('\n')));
    }

    void progresso_data()
    {
        QTest::addColumn<qint64>("feitas");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("segundos");
        QTest::addColumn<QString>("linha");
        // With zero seconds elapsed the line shows no rate and no time left; thousands are grouped
        // with spaces.
        QTest::newRow("start") << 0LL << 500000LL << 0.0 << "[----------]   0% 0 de 500 000 linhas";
        // 200 000 of 500 000 is 40%, four of ten marks; 200 000 / 20 s = 10 000 lines/s; the 300
        // 000 left take 30 s, shown as 00:30.
        QTest::newRow("under way") << 200000LL << 500000LL << 20.0
                                   << "[####------]  40% 200 000 de 500 000 linhas  10 000 linhas/s  faltam 00:30";
        // 1 000 / 10 s = 100 lines/s; 3 999 000 left / 100 = 39 990 s = 11:06:30; 0.025% shows as
        // 0%.
        QTest::newRow("hours left") << 1000LL << 4000000LL << 10.0
                                    << "[----------]   0% 1 000 de 4 000 000 linhas  100 linhas/s  faltam 11:06:30";
        // When more lines are done than were counted, the total is shown as the done count and the
        // bar is full.
        QTest::newRow("more than counted") << 12LL << 10LL << 1.0
                                           << "[##########] 100% 12 de 12 linhas  12 linhas/s  faltam 00:00";
    }
    void progresso()
    {
        QFETCH(qint64, feitas);
        QFETCH(qint64, total);
        QFETCH(double, segundos);
        QFETCH(QString, linha);
        // The last argument is the bar width: each expected bar has ten characters.
        QCOMPARE(replay::progressLine(feitas, total, segundos, 10), linha);
    }

    // Several statements at once: in one exchange or one by one, a refused
    // one ends the run and nothing after it is sent.
    void variosComandos_data()
    {
        QTest::addColumn<bool>("juntos");
        QTest::newRow("in one exchange") << true;
        QTest::newRow("one by one") << false;
    }
    void variosComandos()
    {
        QFETCH(bool, juntos);
        // Run with statements grouped into one exchange (the prepared central connection) and with
        // a plain connection that sends them one by one.
        auto c = juntos ? conectaCentral(*centralDb) : centralDb->connect();
        c->exec(QStringLiteral("create temporary table t (id int primary key, nome varchar(20))"));
        std::optional<db::DbError> recusa;
        // The semicolon inside 'a;b' must not split the statement, and the select in the middle
        // counts as executed: all three succeed.
        QCOMPARE(c->execMany({QStringLiteral("insert into t values (1, 'a;b');"), QStringLiteral("select 1"),
                              QStringLiteral("update t set nome = 'c' where id = 1")}, &recusa), 3);
        QVERIFY(!recusa);
        // id 1 already exists, so the second insert fails with duplicate-key error 1062; the
        // return of 1 counts only the statements before it.
        QCOMPARE(c->execMany({QStringLiteral("insert into t values (2, 'x')"), QStringLiteral("insert into t values (1, 'y')"),
                              QStringLiteral("insert into t values (3, 'z')")}, &recusa), 1);
        QVERIFY(recusa);
        QCOMPARE(recusa->code(), 1062u);
        QCOMPARE(recusa->sql(), QStringLiteral("insert into t values (1, 'y')"));
        // The third insert (id 3) was never sent; row 1 keeps the update from the first batch.
        QCOMPARE(linhas(*c, QStringLiteral("select id, nome from t order by id")), (QStringList{"1|c", "2|x"}));
        // The connection is still usable.
        QCOMPARE(um(*c, QStringLiteral("select count(*) from t")).toInt(), 2);
    }

    // One branch's day, path by path; after each, the journal replayed so far
    // leaves the central database equal to the branch.
    void idaEVolta_data()
    {
        // The rows share one branch database and run in order, and later rows depend on earlier
        // ones: the pharmacy delete removes what the hand-out added, and cash closing closes what
        // cash opening opened. Keep their order.
        QTest::addColumn<Trabalho>("trabalho");
        QTest::newRow("client with addresses") << Trabalho([](db::Connection& c) {
            CadastroCliente::Pedido p;
            p.empresa = 1;
            // The name holds a quote, a backslash and the word UPDATE, to check that escaping
            // survives the journal and the replay; the null fields are left for Salva to fill.
            p.cliente.valores = {{"id", QVariant()}, {"empresa", QVariant()}, {"nome", "ANA D'AVILA \\ UPDATE"},
                                 {"cpf", QVariant()}, {"dtnasc", QDate(1990, 5, 17)}, {"sexo", "F"},
                                 {"senha", QVariant()}, {"telefone", "(71) 1"}, {"carteira", QVariant()},
                                 {"tipo", 0}, {"dthcadastro", QVariant()}, {"excluido", 0}};
            for (const char* rua : {"RUA UM", "RUA DOIS"}) {
                CadastroCliente::Linha e;
                e.valores = {{"id", 0}, {"empresa", 0}, {"cliente", 0}, {"tipo", 0}, {"logradouro", rua},
                             {"numero", "1"}, {"cidade", "SALVADOR"}, {"uf", "BA"}};
                p.enderecos << e;
            }
            QVERIFY(std::holds_alternative<CadastroCliente::Salvo>(CadastroCliente::Salva(c, p)));
        });
        QTest::newRow("search that the journal keeps") << Trabalho([](db::Connection& c) {
            // A read on the journaled connection still adds a journal row, which the replayer must
            // count as a read and not apply.
            c.select(QStringLiteral("select id from cliente where nome like '%UPDATE%'"));
        });
        QTest::newRow("cash opening") << Trabalho([](db::Connection& c) {
            Caixa::AbreCaixa(c, 1, 5, reais("150.50"), QStringLiteral("SALDO INICIAL"));
        });
        QTest::newRow("voucher paid in cash") << Trabalho([](db::Connection& c) { emite(c, ficha({1001})); });
        QTest::newRow("voucher with credit and instalments") << Trabalho([](db::Connection& c) {
            // The three payments, on plans 1, 2 and 3, add up to 50.00 + 100.01 + 49.99 = 200.00.
            emite(c, ficha({1003, 1004}, {{1, reais("50")}, {2, reais("100.01")}, {3, reais("49.99")}}));
        });
        QTest::newRow("order finalized, clinic case billed") << Trabalho([](db::Connection& c) {
            Ficha::Voucher p = ficha({1002});
            // Order 35 and clinic case 8 come from Inicio; emitting on slot 1002 with them
            // finalizes the order and bills the case.
            p.pedido = 35;
            p.cliTip = 1;
            p.cliEmp = 1;
            p.cliID = 8;
            emite(c, p);
        });
        QTest::newRow("clinic case with items") << Trabalho([](db::Connection& c) {
            const CasoClinico::Tipo& t = CasoClinico::Medica();
            db::RowSet caso(&c), itens(&c);
            CasoClinico::DeclaraCampos(t, caso);
            CasoClinico::DeclaraCamposItem(t, itens);
            caso.createLocal();
            itens.createLocal();
            caso.insert();
            CasoClinico::PreencheNovoCaso(caso, 1);
            caso.setValue("cliente", 7);
            caso.setValue("empcliente", 1);
            caso.setValue("carteira", "555000007001");
            caso.setValue("dtint", QDate(2026, 12, 1));
            // Two items, 500.00 and 120.50, built from their amounts in cents.
            for (qint64 centavos : {50000, 12050}) {
                itens.append();
                CasoClinico::PreencheNovoItem(t, itens, caso);
                itens.setValue("tipo", 1);
                itens.setValue("valor", Currency::fromCents(centavos));
                QVERIFY(itens.post());
            }
            QVERIFY(std::holds_alternative<int>(CasoClinico::Grava(c, t, caso, itens, 1)));
        });
        QTest::newRow("hospitalization sheet") << Trabalho([](db::Connection& c) {
            db::RowSet rs(&c);
            Internamento::DeclaraCampos(rs, nullptr);
            rs.open(Internamento::SqlAbertura(Internamento::SqlLista));
            rs.insert();
            rs.setValue("nome", "MARIA DA SILVA");
            rs.setValue("histclinica", "FEBRE HÁ 3 DIAS");
            QVERIFY(Internamento::Grava(c, rs, {1, 5, HoraServidor(c)}));
        });
        QTest::newRow("prescription with lines") << Trabalho([](db::Connection& c) {
            db::RowSet cab(&c), lin(&c);
            PrescricaoMedica::DeclaraCampos(cab, nullptr);
            PrescricaoMedica::DeclaraCamposLinha(lin, nullptr);
            cab.open(PrescricaoMedica::SqlAbertura(PrescricaoMedica::SqlLista));
            cab.insert();
            cab.setValue(QStringLiteral("nome"), QStringLiteral("MARIA DA SILVA"));
            lin.open(PrescricaoMedica::SqlLinhasDa(PrescricaoMedica::SqlLinhas, QVariant()));
            const Formularios::Carimbo carimbo{1, 5, HoraServidor(c)};
            for (const char* texto : {"DIPIRONA 500 MG", "SORO"}) {
                lin.append();
                PrescricaoMedica::PreencheNovaLinha(lin, cab, carimbo);
                lin.setValue(QStringLiteral("prescricao"), QString::fromLatin1(texto));
                QVERIFY(lin.post());
            }
            bool alt = true;
            QVERIFY(PrescricaoMedica::Grava(c, cab, lin, carimbo, alt));
        });
        QTest::newRow("pharmacy hand-out") << Trabalho([](db::Connection& c) {
            Dispensa::Lancamento l;
            l.empresa = 1;
            l.usuario = 5;
            l.carteira = QStringLiteral("555000007001");
            l.cliente = 7;
            l.empcliente = 1;
            for (int m : {1, 3}) {
                Dispensa::Item it;
                it.medicamento = m;
                it.quantidade = m * 2;
                it.lote = QStringLiteral("L1");
                it.validade = QDate(2030, 1, 31);
                it.custo = reais("0.12");
                it.valor = reais("0.50");
                l.itens << it;
            }
            Dispensa::Lanca(c, l);
        });
        QTest::newRow("pharmacy delete") << Trabalho([](db::Connection& c) {
            Dispensa::Saida s;
            // The smallest smedicamento id is the row the preceding hand-out row created.
            s.id = um(c, QStringLiteral("select min(id) from smedicamento")).toInt();
            s.empresa = 1;
            s.empusu = 1;
            s.usuario = 5;
            s.medicamento = 1;
            s.quantidade = 2;
            QVERIFY(Dispensa::Exclui(c, s));
        });
        QTest::newRow("quote saved, deleted, purged") << Trabalho([](db::Connection& c) {
            OrcamentoSalvo::Novo o{1, 5, QStringLiteral("555000007001"), QStringLiteral("HEMOGRAMA"), {20, 21}};
            OrcamentoSalvo::Salva(c, o);
            // The second Salva's id goes straight to Exclui, so one saved quote stays and one is
            // deleted; Purga must then report exactly one row.
            OrcamentoSalvo::Exclui(c, 1, OrcamentoSalvo::Salva(c, o));
            QCOMPARE(OrcamentoSalvo::Purga(c), 1);
        });
        QTest::newRow("availability entry") << Trabalho([](db::Connection& c) {
            DispAgenda::Parceiro p;
            p.parceiro = 10;
            DispAgenda::InsereAgenda(c, p, QDateTime(QDate(2031, 7, 1), QTime(14, 0)), 100);
        });
        QTest::newRow("cash closing") << Trabalho([](db::Connection& c) {
            // Closes cash 1 opened by the earlier row; exactly one row must be affected.
            QCOMPARE(Caixa::FechaCaixa(c, 1, 5, 1, QStringLiteral("CONFERIDO\nSOBRA 2,00")), quint64(1));
        });
    }
    void idaEVolta()
    {
        QFETCH(Trabalho, trabalho);
        // The journal size before the work; it must grow afterwards, which proves the work went
        // through the hooked connection.
        const int antes = um(*filial, QStringLiteral("select count(*) from logsync")).toInt();
        trabalho(*filial);
        // A failed QVERIFY or QFAIL inside the work returns only from the lambda, so the test
        // stops here instead of replaying a half-done change.
        if (QTest::currentTestFailed()) return;
        QVERIFY(um(*filial, QStringLiteral("select count(*) from logsync")).toInt() > antes);

        const replay::Report r = replica();
        QVERIFY2(r.outcome == replay::Outcome::Done, qPrintable(r.message));
        // The replayer must stop at the newest journal row whose origem is -1.
        QCOMPARE(r.lastId, um(*filial, QStringLiteral("select max(id) from logsync where origem = -1")).toInt());
        const QStringList d = diferencas(*filial, *central);
        QVERIFY2(d.isEmpty(), qPrintable(d.join(QLatin1Char('\n'))));
        // Nothing more to apply: a second run changes nothing.
        const replay::Report again = replica();
        // A second run finds nothing to apply and nothing to pass over.
        QCOMPARE(again.applied + again.reads, 0);
    }

    // The journal keeps a search for UPDATE; it is passed over, not sent.
    void consultasPassadas()
    {
        // The mark before the search; the search adds exactly one journal row, so the run must end
        // at the mark plus one.
        const int marca = um(*central, QStringLiteral("select ultimo from syncmarca")).toInt();
        filial->select(QStringLiteral("select id from cliente where nome = 'UPDATE'"));
        const replay::Report r = replica();
        QCOMPARE(r.outcome, replay::Outcome::Done);
        QCOMPARE(r.reads, 1);
        QCOMPARE(r.applied, 0);
        QCOMPARE(r.lastId, marca + 1);
    }

    // A statement the central database refuses stops the work there: the rows
    // before it are applied, nothing after; an explicit skip records it and
    // the work goes on.
    void recusaEPulo()
    {
        // The central side gets slot 1100 first, so the branch's later insert of the same id is
        // refused as a duplicate key.
        central->exec(QStringLiteral("insert into agenda (id, parceiro, dthinicial, endereco, status) values "
                                     "(1100, 10, '2031-08-01 08:00:00', 100, 1)"));
        DispAgenda::Parceiro p;
        p.parceiro = 10;
        DispAgenda::InsereAgenda(*filial, p, QDateTime(QDate(2031, 7, 2), QTime(8, 0)), 100);   // 1007 here
        filial->exec(QStringLiteral("insert into agenda (id, parceiro, dthinicial, endereco, status) values "
                                    "(1100, 10, '2031-08-01 09:00:00', 100, 1)"));
        DispAgenda::InsereAgenda(*filial, p, QDateTime(QDate(2031, 7, 3), QTime(8, 0)), 100);
        // The refused insert is the journal row just before the last one, which the final
        // InsereAgenda adds.
        const int recusada = um(*filial, QStringLiteral("select max(id) - 1 from logsync")).toInt();

        replay::Report r = replica();
        QCOMPARE(r.outcome, replay::Outcome::Refused);
        QCOMPARE(r.stoppedAt, recusada);
        // Every row before the refused one was applied, and the mark stays just below it.
        QCOMPARE(r.lastId, recusada - 1);
        // The message must name the branch, the journal row, the server's error, and the option
        // that skips that row.
        for (const QString& parte : {QStringLiteral("filial FILIAL01"), QStringLiteral("linha %1").arg(recusada),
                                     QStringLiteral("Duplicate entry"), QStringLiteral("--pular %1").arg(recusada)})
            QVERIFY2(r.message.contains(parte), qPrintable(r.message));
        // The slot entered before the refused row reached the central side; the slot entered after
        // it did not.
        QCOMPARE(um(*central, QStringLiteral("select count(*) from agenda where dthinicial = '2031-07-02 08:00:00'")).toInt(), 1);
        QCOMPARE(um(*central, QStringLiteral("select count(*) from agenda where dthinicial = '2031-07-03 08:00:00'")).toInt(), 0);
        // Run again: stops at the same row, nothing applied.
        r = replica();
        QCOMPARE(r.outcome, replay::Outcome::Refused);
        // The mark did not move, so the new run stops at the same row without applying anything.
        QCOMPARE(r.applied, 0);

        {
            auto f = filialDb->connect();
            auto c = conectaCentral(*centralDb);
            replay::Replayer rep(*f, *c, ajustes());
            // skip accepts only the next row to apply; any other id is refused with a message, and
            // an empty result means the skip was recorded.
            QVERIFY(rep.skip(recusada + 1).contains(QStringLiteral("não é a próxima")));
            QCOMPARE(rep.skip(recusada), QString());
        }
        // syncsalto keeps the skipped id, the operator from ajustes, the server's error and the
        // skipped statement.
        QCOMPARE(linhas(*central, QStringLiteral("select id, operador, erro like '%Duplicate entry%', `sql` like "
                                                 "'insert into agenda%1100%' from syncsalto")),
                 QStringList{QStringLiteral("%1|TESTE|1|1").arg(recusada)});
        r = replica();
        QCOMPARE(r.outcome, replay::Outcome::Done);
        // After the skip, only the 07-03 slot remains to apply.
        QCOMPARE(r.applied, 1);
        QCOMPARE(um(*central, QStringLiteral("select count(*) from agenda where dthinicial = '2031-07-03 08:00:00'")).toInt(), 1);
        // Put the central row as the branch has it, for the comparisons after.
        central->exec(QStringLiteral("update agenda set dthinicial = '2031-08-01 09:00:00' where id = 1100"));
        QVERIFY(diferencas(*filial, *central).isEmpty());
    }

    // A second copy for the branch refuses (or waits) while the first is at
    // work; a copy that went away is taken over.
    void duasCopias()
    {
        auto outra = centralDb->connect();
        // Makes this session look like another replayer holding FILIAL01's mark, using this
        // session's id and the current time.
        outra->exec(QStringLiteral("update syncmarca set dono = 'OUTRA pid 1', servidor = concat(@@hostname, ':', "
                                   "@@port), sessao = connection_id(), vivo = now() where filial = 'FILIAL01'"));
        // One branch change, so the blocked run has something it would otherwise apply.
        filial->exec(QStringLiteral("update cliente set telefone = '(71) 2' where id = 7 and empresa = 1"));
        replay::Report r = replica();
        // Busy, not a wait, because ajustes turns waiting off.
        QCOMPARE(r.outcome, replay::Outcome::Busy);
        QVERIFY2(r.message.contains(QStringLiteral("Outra cópia do replicador (OUTRA pid 1)")), qPrintable(r.message));
        QVERIFY(r.message.contains(QStringLiteral("FILIAL01")));
        QCOMPARE(r.applied, 0);
        // The change did not reach the central side while the other copy held the mark.
        QVERIFY(!diferencas(*filial, *central).isEmpty());

        // That copy's session ends (killed, cut off): its name is left behind.
        outra.reset();
        // Closing a connection does not end the server session at once; this polls until the
        // session recorded in syncmarca is gone from the process list.
        QTRY_VERIFY(um(*central, QStringLiteral("select count(*) from information_schema.processlist where id = "
                                                "(select sessao from syncmarca)")).toInt() == 0);
        r = replica();
        QVERIFY2(r.outcome == replay::Outcome::Done, qPrintable(r.message));
        // The stale owner is taken over, and the pending change is applied.
        QCOMPARE(r.applied, 1);
        QVERIFY(diferencas(*filial, *central).isEmpty());
        // A finished run leaves no owner name on the mark.
        QCOMPARE(um(*central, QStringLiteral("select dono from syncmarca")).toString(), QString());
    }
};

// Runs the suite with a non-GUI application object, which is enough for these database tests.
QTEST_GUILESS_MAIN(TestReplicacao)
#include "tst_replicacao.moc"
