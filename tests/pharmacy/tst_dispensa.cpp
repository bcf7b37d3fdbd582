// The pharmacy's rules on a real server: the list's statements, the checks of a
// hand-out, writing it (rows and stock together) and deleting one, also with
// the network cut at every command and with counters racing.
#include "support/FaultProxy.h"
#include "support/Stations.h"
#include "support/TestDb.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "screens/pharmacy/Dispensa.h"

#include <QtTest>
#include <atomic>
#include <stdexcept>

using db::Currency;

namespace {

// Refuses the n-th statement sent (1 = the first), as a server gone at that
// moment would; counts the statements otherwise.
class CortaNoComando : public db::StatementHook {
public:
    explicit CortaNoComando(int n) : m_corte(n) {}
    void around(db::Connection&, const QString&, const std::function<void()>& send) override
    {
        if (++m_enviados == m_corte) throw db::DbError(2013, QStringLiteral("Lost connection to server during query"));
        send();
    }
    int enviados() const { return m_enviados; }

private:
    int m_corte;
    int m_enviados = 0;
};

Dispensa::Item item(int medicamento, int quantidade)
{
    Dispensa::Item i;
    i.medicamento = medicamento;
    i.quantidade = quantidade;
    return i;
}

Dispensa::Lancamento lancamento(QList<Dispensa::Item> itens)
{
    Dispensa::Lancamento l;
    l.empresa = 1;
    l.usuario = 5;
    l.carteira = QStringLiteral("100200300001");
    l.cliente = 1;
    l.empcliente = 1;
    l.itens = std::move(itens);
    return l;
}

} // namespace

class TestDispensa : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;

    QVariant um(const QString& sql) { return conn->scalar(sql); }
    double estoque(int empresa, int medicamento)
    {
        return um(QStringLiteral("select estoque from medicamento where empresa = %1 and id = %2").arg(empresa).arg(medicamento))
            .toDouble();
    }
    QList<int> ids(const QString& sql)
    {
        QList<int> out;
        auto rs = conn->select(sql);
        while (rs->next()) out << rs->value(rs->indexOf(QStringLiteral("id"))).toInt();
        return out;
    }
    // Everything a failed hand-out must leave as it was.
    QString retrato()
    {
        return um(QStringLiteral("select concat((select count(*) from smedicamento), '|', (select max(id) from smedicamento), "
                                 "'|', (select group_concat(estoque order by empresa, id) from medicamento))")).toString();
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("pharmacy_dispensa"));
        tdb->loadFile(TestDb::sourcePath(QStringLiteral("tests/pharmacy/fixture.sql")));
        conn = tdb->connect();
    }

    // On show: the user's own latest 100 of the company, newest first.
    void abertura()
    {
        const QList<int> lista = ids(Dispensa::SqlAbertura(1, 5));
        QCOMPARE(lista.size(), 100);
        QCOMPARE(lista.first(), 201);
        QCOMPARE(lista[1], 105);
        QCOMPARE(lista.last(), 7);
        auto rs = conn->select(Dispensa::SqlAbertura(1, 5));
        QVERIFY(rs->next());
        QCOMPARE(rs->value(rs->indexOf("nome")).toString(), QStringLiteral("JOANA DARC SILVA"));
        QCOMPARE(rs->value(rs->indexOf("nmedicamento")).toString(), QStringLiteral("DIPIRONA SÓDICA 500 MG"));
        QCOMPARE(rs->value(rs->indexOf("nusuario")).toString(), QStringLiteral("(paula) - Paula Reis"));
    }

    void pesquisa_data()
    {
        QTest::addColumn<QString>("paciente");
        QTest::addColumn<QString>("medicamento");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<bool>("meus");
        QTest::addColumn<QList<int>>("esperado");
        const QDate dia(2026, 3, 10);
        QTest::newRow("name words in order, company only") << "JOANA SILVA" << "" << QDate() << false << QList<int>{202, 201};
        QTest::newRow("name words out of order") << "SILVA JOANA" << "" << QDate() << false << QList<int>{};
        QTest::newRow("cpf prefix") << "5299822" << "" << QDate() << false << QList<int>{202, 201};
        QTest::newRow("card typed with blanks") << "1002 0030 0001" << "" << QDate() << false << QList<int>{202, 201};
        QTest::newRow("medicine, blanks as wildcards") << "" << "DIP 500" << QDate() << false << QList<int>{201};
        QTest::newRow("medicine, middle of the name") << "" << "SÓDICA" << QDate() << true << QList<int>{201};
        QTest::newRow("day") << "" << "" << dia << false << QList<int>{202, 201};
        QTest::newRow("day, only mine") << "" << "" << dia << true << QList<int>{201};
        QTest::newRow("hostile text") << "X' OR '1'='1" << "%" << QDate() << false << QList<int>{};
    }
    void pesquisa()
    {
        QFETCH(QString, paciente);
        QFETCH(QString, medicamento);
        QFETCH(QDate, data);
        QFETCH(bool, meus);
        QFETCH(QList<int>, esperado);
        Dispensa::Filtro f{paciente, medicamento, data, meus};
        QCOMPARE(ids(Dispensa::SqlPesquisa(Dispensa::Condicao(f, 1, 5))), esperado);
    }

    // Only "mine": every one of the user's hand-outs of the company, no limit.
    void pesquisaSomenteMeus()
    {
        const QList<int> lista = ids(Dispensa::SqlPesquisa(Dispensa::Condicao({}, 1, 5)));
        QCOMPARE(lista.size(), 106);
        QCOMPARE(lista.first(), 201);
        QCOMPARE(lista.last(), 1);
    }

    void verifica_data()
    {
        QTest::addColumn<QString>("carteira");
        QTest::addColumn<int>("cliente");
        QTest::addColumn<QList<int>>("itens");       // medicine, quantity, medicine, quantity...
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("foco");
        using C = Dispensa::Campo;
        QTest::newRow("card blank") << "  " << 0 << QList<int>{1, 1} << "Informe o Cliente!" << int(C::Carteira);
        QTest::newRow("card of nobody") << "999" << 0 << QList<int>{1, 1} << "Cliente não localizado!" << int(C::Carteira);
        QTest::newRow("no items") << "100200300001" << 1 << QList<int>{} << "Não há Medicamentos para lançar." << int(C::Nenhum);
        QTest::newRow("no medicine") << "100200300001" << 1 << QList<int>{0, 1} << "Informe o Medicamento!" << int(C::Medicamento);
        QTest::newRow("quantity 0") << "100200300001" << 1 << QList<int>{1, 0} << "Informe a Quantidade!" << int(C::Quantidade);
        QTest::newRow("negative quantity") << "100200300001" << 1 << QList<int>{1, -2} << "Informe a Quantidade!" << int(C::Quantidade);
        QTest::newRow("fine") << "100200300001" << 1 << QList<int>{1, 1, 1, 2} << "" << int(C::Nenhum);
    }
    void verifica()
    {
        QFETCH(QString, carteira);
        QFETCH(int, cliente);
        QFETCH(QList<int>, itens);
        QFETCH(QString, mensagem);
        QFETCH(int, foco);
        Dispensa::Lancamento l = lancamento({});
        l.carteira = carteira;
        l.cliente = cliente;
        for (int i = 0; i + 1 < itens.size(); i += 2) l.itens << item(itens[i], itens[i + 1]);
        const auto r = Dispensa::Verifica(l);
        QCOMPARE(r.has_value(), !mensagem.isEmpty());
        if (r) {
            QCOMPARE(r->mensagem, mensagem);
            QCOMPARE(int(r->foco), foco);
        }
    }

    // Two items of one medicine are two rows and two decrements; a medicine
    // with no stock is handed out all the same; the other company's medicine
    // of the same number is not touched; the rows carry what the items held.
    void lanca()
    {
        const double dipirona = estoque(1, 1), amoxicilina = estoque(1, 2), outraEmpresa = estoque(2, 1);
        QCOMPARE(amoxicilina, 0.0);
        const int proximo = um("select max(id) + 1 from smedicamento").toInt();
        Dispensa::Item a = item(1, 3);
        a.lote = QStringLiteral("LOTE-A");
        a.validade = QDate(2031, 5, 31);
        a.custo = Currency::fromCents(12);
        a.valor = Currency::fromCents(50);
        const Dispensa::Lancamento l = lancamento({a, item(1, 2), item(2, 4)});

        const Dispensa::Lancado r = Dispensa::Lanca(*conn, l);

        QCOMPARE(r.ids, (QList<int>{proximo, proximo + 1, proximo + 2}));
        QCOMPARE(estoque(1, 1), dipirona - 5);
        QCOMPARE(estoque(1, 2), -4.0);
        QCOMPARE(estoque(2, 1), outraEmpresa);
        QVERIFY(qAbs(r.dthsaida.secsTo(um("select now()").toDateTime())) <= 5);
        auto rs = conn->select(QStringLiteral(
            "select concat_ws('|', id, empresa, cliente, empcliente, medicamento, quantidade, empusu, usuario, "
            "coalesce(lote, '-'), coalesce(validade, '-'), custo, valor), dthsaida from smedicamento where id >= %1 order by id")
                                   .arg(proximo));
        QStringList linhas;
        while (rs->next()) {
            linhas << rs->value(0).toString();
            QCOMPARE(rs->value(1).toDateTime(), r.dthsaida);
        }
        QCOMPARE(linhas, QStringList({
            QStringLiteral("%1|1|1|1|1|3|1|5|LOTE-A|2031-05-31|0.1200|0.5000").arg(proximo),
            QStringLiteral("%1|1|1|1|1|2|1|5|-|-|0.0000|0.0000").arg(proximo + 1),
            QStringLiteral("%1|1|1|1|2|4|1|5|-|-|0.0000|0.0000").arg(proximo + 2),
        }));
    }

    // A statement refused at any point of a three-item hand-out: the error
    // reaches the caller and neither a row nor any stock has changed.
    void lancaFalhaEmCadaComando()
    {
        const Dispensa::Lancamento l = lancamento({item(1, 1), item(3, 2), item(2, 1)});
        const QString antes = retrato();
        CortaNoComando contador(0);
        conn->setHook(&contador);
        Dispensa::Lanca(*conn, l);
        conn->setHook(nullptr);
        const int comandos = contador.enviados();
        QCOMPARE(comandos, 8);                          // time, next id, 3 rows, 3 stocks
        QVERIFY(retrato() != antes);

        for (int k = 1; k <= comandos; ++k) {
            const QString inicio = retrato();
            CortaNoComando corte(k);
            conn->setHook(&corte);
            bool falhou = false;
            try {
                Dispensa::Lanca(*conn, l);
            } catch (const db::DbError& e) {
                falhou = e.code() == 2013;
            }
            conn->setHook(nullptr);
            QVERIFY2(falhou, qPrintable(QStringLiteral("command %1").arg(k)));
            QVERIFY(!conn->inTransaction());
            QCOMPARE(retrato(), inicio);
        }
    }

    void exclui()
    {
        Dispensa::Saida s;
        s.id = 201;
        s.empresa = 1;
        s.empusu = 1;
        s.usuario = 5;
        s.medicamento = 1;
        s.quantidade = 3;
        // Someone else's, or the same number of another company: refused.
        QVERIFY(Dispensa::VerificaExclusao(s, 1, 6));
        QVERIFY(Dispensa::VerificaExclusao(s, 2, 5));
        QCOMPARE(Dispensa::VerificaExclusao(s, 1, 6)->mensagem,
                 QStringLiteral("Não é possível a exclusão de lançamento de outro usuário."));
        QVERIFY(!Dispensa::VerificaExclusao(s, 1, 5));

        const double antes = estoque(1, 1), outra = estoque(2, 1);
        QVERIFY(Dispensa::Exclui(*conn, s));
        QCOMPARE(estoque(1, 1), antes + 3);
        QCOMPARE(estoque(2, 1), outra);
        QCOMPARE(um("select count(*) from smedicamento where id = 201").toInt(), 0);
        // Deleted meanwhile by another station: its stock is not given back twice.
        QVERIFY(!Dispensa::Exclui(*conn, s));
        QCOMPARE(estoque(1, 1), antes + 3);
    }

    // The delete and the stock given back go together or not at all.
    void excluiFalha_data()
    {
        QTest::addColumn<int>("corte");
        QTest::newRow("delete") << 1;
        QTest::newRow("stock") << 2;
    }
    void excluiFalha()
    {
        QFETCH(int, corte);
        const Dispensa::Lancado r = Dispensa::Lanca(*conn, lancamento({item(3, 7)}));
        Dispensa::Saida s{r.ids.first(), 1, 1, 5, 3, 7};
        const QString antes = retrato();
        CortaNoComando c(corte);
        conn->setHook(&c);
        QVERIFY_THROWS_EXCEPTION(db::DbError, Dispensa::Exclui(*conn, s));
        conn->setHook(nullptr);
        QCOMPARE(retrato(), antes);
    }

    // The network cut before and after each command of a three-item hand-out,
    // and of a delete with its stock given back: the rows and the stock are
    // changed whole with their journal rows or not at all, the caller is told
    // which, and the same work goes through on a fresh connection afterwards.
    void corteEmCadaComando_data()
    {
        QTest::addColumn<bool>("exclusao");
        QTest::newRow("hand-out") << false;
        QTest::newRow("delete") << true;
    }
    void corteEmCadaComando()
    {
        QFETCH(bool, exclusao);
        conn->exec(QStringLiteral("create table smedicamento_antes as select * from smedicamento"));
        conn->exec(QStringLiteral("create table medicamento_antes as select * from medicamento"));
        const auto volta = qScopeGuard([&] {
            conn->exec(QStringLiteral("drop table smedicamento_antes"));
            conn->exec(QStringLiteral("drop table medicamento_antes"));
        });
        // The row the delete takes away: one of 7 units of medicine 3.
        const Dispensa::Saida s{301, 1, 1, 5, 3, 7};

        FaultProxy proxy(*tdb);
        FaultUnit u;
        u.name = exclusao ? QStringLiteral("exclusão") : QStringLiteral("lançamento");
        u.tables = {QStringLiteral("smedicamento"), QStringLiteral("medicamento")};
        u.prepare = [&](db::Connection& d) {
            d.exec(QStringLiteral("delete from smedicamento"));
            d.exec(QStringLiteral("insert into smedicamento select * from smedicamento_antes"));
            d.exec(QStringLiteral("update medicamento m join medicamento_antes a on a.id = m.id and a.empresa = m.empresa "
                                  "set m.estoque = a.estoque"));
            if (exclusao)
                d.exec(QStringLiteral("insert into smedicamento (id, empresa, cliente, empcliente, medicamento, quantidade, "
                                      "empusu, usuario, dthsaida) values (301, 1, 1, 1, 3, 7, 1, 5, now())"));
        };
        u.run = [&](db::Connection& c) {
            if (exclusao) {
                if (!Dispensa::Exclui(c, s)) throw std::runtime_error("the row to delete was not there");
            } else {
                Dispensa::Lanca(c, lancamento({item(1, 1), item(3, 2), item(2, 1)}));
            }
        };
        const FaultReport rep = cutAtEveryCommand(*tdb, proxy, u);
        qInfo("%s: %s", qPrintable(u.name), qPrintable(rep.summary()));
        QVERIFY2(rep.ok(), qPrintable(rep.summary()));
        QVERIFY(rep.landed > 0);
        QVERIFY(rep.notLanded > 0);
    }

    // Four counters handing out the same medicine at once, fifty times each:
    // every decrement counts, every hand-out gets its own number and the
    // journal runs without a gap.
    void estacoes()
    {
        constexpr int kEstacoes = 4, kVezes = 50;
        const double antes = estoque(1, 3);
        const int linhas = um("select count(*) from smedicamento").toInt();
        std::atomic<int> total{0};
        const RaceReport r = race(*tdb, kEstacoes, kVezes, [&](db::Connection& c, int e, int n) {
            const int q = 1 + (e + n) % 3;
            Dispensa::Lanca(c, lancamento({item(3, q)}));
            total += q;
        });
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.refused == 0 && r.errors.isEmpty(), qPrintable(r.summary()));
        QCOMPARE(r.saved, kEstacoes * kVezes);
        QCOMPARE(um("select count(*) from smedicamento").toInt(), linhas + kEstacoes * kVezes);
        QCOMPARE(um("select count(distinct id) from smedicamento").toInt(), linhas + kEstacoes * kVezes);
        QCOMPARE(estoque(1, 3), antes - total.load());
        QCOMPARE(journalGap(*conn), QString());
    }
};

QTEST_MAIN(TestDispensa)
#include "tst_dispensa.moc"
