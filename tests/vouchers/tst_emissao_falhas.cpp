// Issuing a voucher when the network fails at any point of the unit, and with
// several counters completing vouchers for the same slot at once.
#include "support/FaultProxy.h"
#include "support/Stations.h"
#include "support/Sql.h"
#include "support/TestDb.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "screens/vouchers/EmissaoFicha.h"
#include "vouchers/Vouchers.h"

#include <QMutex>
#include <QtTest>
#include <stdexcept>

using db::Currency;
using namespace EmissaoFicha;
using namespace vouchers;

namespace {

// Company 1, user 5 with an open register (period 4). Partner 10 at address
// 100 offers service 20 (80,00 + 20,00); slots 1000-1003 in the future. Plan 1
// is cash, plan 2 two instalments. Order 35 is open for slot 1000; client 7
// has medical case 8. Address 300 of partner 10 is registered for company 3,
// with slot 1005.
const char* const Cenario = R"SQL(
insert into empresa (id, nome) values (1, 'MATRIZ'), (2, 'FILIAL'), (3, 'LABORATORIO');
insert into login (id, empresa, nome, login) values (5, 1, 'ANA', 'ana');
insert into cliente (id, empresa, nome, carteira, sexo) values (7, 1, 'MARIA DA SILVA', '555000007001', 'F');
insert into parceiro (id, nome, telefone) values (10, 'LABORATORIO CENTRAL', '3333-0000');
insert into pendereco (id, parceiro, empresa, logradouro, numero, bairro, cidade, uf)
  values (100, 10, 1, 'RUA A', '10', 'CENTRO', 'RECIFE', 'PE'),
         (300, 10, 3, 'RUA C', '30', 'CENTRO', 'OLINDA', 'PE');
insert into servico (id, empresa, procedimento, descricao) values (20, 1, 'HEMO', 'HEMOGRAMA');
insert into pservico (id, parceiro, servico, medico, valor, comissao, status) values (1, 10, 20, 0, 80, 20, 1);
insert into agenda (id, parceiro, medico, dthinicial, endereco, status) values
  (1000, 10, 0, '2031-06-02 08:00:00', 100, 1), (1001, 10, 0, '2031-06-02 08:30:00', 100, 1),
  (1003, 10, 0, '2031-06-02 09:30:00', 100, 1), (1005, 10, 0, '2031-06-03 10:00:00', 300, 1);
insert into caixas (id, empresa, usuario, dthabertura, status) values (4, 1, 5, now(), 0);
insert into planopag (id, empresa, nome) values (1, 1, 'DINHEIRO'), (2, 1, 'CARTAO 2X');
insert into pplanopag (id, plano, empresa, intervalo) values (10, 2, 1, 60), (11, 2, 1, 30);
insert into pedido (id, empresa, emppedido, cliente, empcliente, agenda, parceiro, servico, endereco, status)
  values (35, 1, 1, 7, 1, 1000, 10, 20, 100, 0);
insert into climed (id, empresa, cliente, empcliente) values (8, 1, 7, 1);
)SQL";

} // namespace

class TestEmissaoFalhas : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> direta;   // the test's eyes, straight to the server

    QStringList linhas(const QString& sql) { return ::linhas(*direta, sql); }
    int conta(const QString& tabela) { return ::conta(*direta, tabela); }

    static void limpa(db::Connection& d)
    {
        for (const char* t : Tabelas) d.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        d.exec(QStringLiteral("delete from pedido"));
        d.exec(QStringLiteral("insert into pedido select * from pedido_orig"));
        d.exec(QStringLiteral("update climed set codbarras = null"));
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("vouchers_emissao_falhas"));
        tdb->runSql(QString::fromLatin1(Cenario));
        direta = tdb->connect();
        direta->exec(QStringLiteral("create table pedido_orig as select * from pedido"));
    }
    void init() { limpa(*direta); }

    // The connection cut before and after each command of an issue in turn
    // (two items, paid in cash and on two instalments, from an order, with a
    // medical case): the voucher, its credit, receivables, order, case and
    // items are stored whole with their journal rows or not at all, the
    // caller is told which, and the same voucher goes through on a fresh
    // connection afterwards.
    void corteEmCadaComando()
    {
        FaultProxy proxy(*tdb);
        FaultUnit u;
        u.name = QStringLiteral("emissão");
        u.tables = {QStringLiteral("atendimento"), QStringLiteral("iatendimento"), QStringLiteral("fluxocaixa"),
                    QStringLiteral("receber"), QStringLiteral("pedido"), QStringLiteral("climed")};
        u.prepare = [](db::Connection& d) { limpa(d); };
        u.run = [](db::Connection& c) {
            Ficha::Voucher p = voucherDoPedido({1000, 1001});
            p.pagamentos = {{1, reais("150")}, {2, reais("50")}};
            const auto r = Emite(c, p);
            // A refusal would mean the unit saw something of an earlier cut run.
            if (auto* recusa = std::get_if<Recusa>(&r)) throw std::runtime_error(recusa->mensagem.toStdString());
        };
        const FaultReport rep = cutAtEveryCommand(*tdb, proxy, u);
        qInfo("%s", qPrintable(rep.summary()));
        QVERIFY2(rep.ok(), qPrintable(rep.summary()));
        // The exchanges: the transaction's start, the turn, the slot marks, the
        // reads and the order's and the case's locks; the eight writes with the
        // journal rows and COMMIT (on a cluster node, one by one).
        QVERIFY(rep.commands >= 2);
        QVERIFY(rep.landed > 0);
        QVERIFY(rep.notLanded > 0);
    }

    // Eight counters complete a voucher for the same slot at once: one
    // voucher, seven refusals with the slot message, the journal holding the
    // one voucher's writes without a gap.
    void oitoEstacoesMesmoHorario()
    {
        const int estacoes = 8;
        direta->exec(QStringLiteral("delete from caixas where id >= 10"));
        for (int s = 0; s < estacoes; ++s)
            direta->exec(QStringLiteral("insert into caixas (id, empresa, usuario, dthabertura, status) values "
                                        "(%1, 1, %2, now(), 0)").arg(10 + s).arg(100 + s));
        QMutex mutex;
        QStringList recusas;
        int emitidas = 0;
        const RaceReport r = race(*tdb, estacoes, 1, [&](db::Connection& c, int estacao, int) {
            Ficha::Voucher p = voucher({1003});
            p.usuario = 100 + estacao;
            const auto res = Emite(c, p);
            QMutexLocker l(&mutex);
            if (auto* recusa = std::get_if<Recusa>(&res)) recusas << recusa->mensagem;
            else ++emitidas;
        });
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.refused == 0 && r.errors.isEmpty(), qPrintable(r.summary()));
        QCOMPARE(emitidas, 1);
        QCOMPARE(recusas, QStringList(estacoes - 1, MsgHorario));
        QCOMPARE(conta(QStringLiteral("atendimento")), 1);
        QCOMPARE(conta(QStringLiteral("iatendimento where agenda = 1003")), 1);
        QCOMPARE(conta(QStringLiteral("fluxocaixa")), 1);
        // The winner's credit went to its own register.
        QCOMPARE(linhas(QStringLiteral("select a.usucad = c.usuario from fluxocaixa f join caixas c on c.id = f.caixa "
                                       "join atendimento a on a.codbarras = f.lancamento")),
                 QStringList({"1"}));
        QCOMPARE(linhas(QStringLiteral("select count(*), min(id), max(id) from logsync")), QStringList({"3|1|3"}));
        QCOMPARE(journalGap(*direta), QString());
    }

    // Counters of two companies complete a voucher for one slot at the
    // partner's address of a third: the slot is one for every company, so
    // one voucher and one refusal; afterwards the third company is refused too.
    void duasEmpresasMesmoHorario()
    {
        // User 8 of company 2 with an open register of its own.
        direta->exec(QStringLiteral("delete from caixas where id >= 10"));
        direta->exec(QStringLiteral("insert into caixas (id, empresa, usuario, dthabertura, status) values "
                                    "(31, 2, 8, now(), 0)"));
        QMutex mutex;
        QStringList recusas;
        QList<int> emitidas;
        const RaceReport r = race(*tdb, 2, 1, [&](db::Connection& c, int estacao, int) {
            Ficha::Voucher p = voucher({1005});
            p.empresa = estacao == 0 ? 1 : 2;
            p.usuario = estacao == 0 ? 5 : 8;
            const auto res = Emite(c, p);
            QMutexLocker l(&mutex);
            if (auto* recusa = std::get_if<Recusa>(&res)) recusas << recusa->mensagem;
            else emitidas << p.empresa;
        });
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.refused == 0 && r.errors.isEmpty(), qPrintable(r.summary()));
        QCOMPARE(emitidas.size(), 1);
        QCOMPARE(recusas, QStringList{MsgHorario});
        QCOMPARE(linhas(QStringLiteral("select empresa from iatendimento where agenda = 1005")),
                 QStringList{QString::number(emitidas[0])});
        Ficha::Voucher terceira = voucher({1005});
        terceira.empresa = 3;
        const auto v = Verifica(*direta, terceira);
        QVERIFY(v.has_value());
        QCOMPARE(v->mensagem, MsgHorario);
        QCOMPARE(journalGap(*direta), QString());
    }

    void cleanupTestCase()
    {
        direta.reset();
        tdb.reset();
    }
};

QTEST_GUILESS_MAIN(TestEmissaoFalhas)
#include "tst_emissao_falhas.moc"
