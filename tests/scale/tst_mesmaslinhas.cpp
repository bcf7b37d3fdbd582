// Statements sent in a faster form than the plain one must return exactly the
// plain form's rows in its order: the client name search (clients found
// through the name search index, or over the names' own index for short words), the partner list (exists instead of joining every price
// and grouping) and the daily summary's takings per plan (summed once, grouped).
// Each is checked against the plain statement on a fixture built to tell them apart.
#include "support/TestDb.h"

#include "db/Connection.h"
#include "db/RowSet.h"
#include "screens/cash/Caixa.h"
#include "screens/clients/ClienteSql.h"
#include "screens/partners/ParceiroSql.h"

#include <QtTest>
#include <algorithm>

namespace {

// Clients: three of one name (two share an id in different companies, one
// deleted), accents, a quote, a literal percent, mixed CPF and sex.
// Partners: one with two physicians, one without, one whose only price is
// inactive, one with a price in company 2 only, one with prices in both.
// Cash: user 1's open period in company 1 since 10:00, with vouchers before and
// after, of other users and companies, a cancelled one, two instalments.
const char* Fixture = R"(
insert into cliente (id, empresa, nome, cpf, sexo, carteira, excluido, dthcadastro) values
 (1, 1, 'RUBENS SILVA', '12345678900', 'M', 'C1', 0, '2020-01-01'),
 (1, 2, 'RUBENS SILVA', '12399999999', 'M', 'C2', 0, '2020-01-02'),
 (2, 1, 'RUBENS SILVA', '99999999999', 'M', 'C3', 1, '2020-01-03'),
 (3, 1, 'MARIA RUBENS DE SOUZA', null, 'F', 'C4', 0, '2020-01-04'),
 (4, 1, 'JOSÉ RÚBENS', '12311111111', 'M', 'C5', 0, '2020-01-05'),
 (5, 2, 'ANA D''ARC 100% SILVA', null, 'F', 'C6', 0, '2020-01-06'),
 (6, 1, 'ANA SILVA', '12300000000', 'F', 'C7', 0, '2020-01-07'),
 (7, 3, 'ANA SILVA', null, 'F', 'C8', 0, '2020-01-08'),
 (8, 1, 'BRUNO RUBENSON', null, 'M', 'C9', 0, '2020-01-09'),
 (9, 1, 'XQZ  DA  RUBENSSON', null, 'M', 'C10', 0, '2020-01-10'),
 (10, 1, 'RU BENS DA SILVA', null, 'M', 'C11', 0, '2020-01-11');
insert into parceiro (id, nome, telefone, fatendimento, especialidade) values
 (10, 'CLINICA CARDIO', '1', 'SEG', 'CARDIOLOGIA'),
 (11, 'ANALISES DR UM', '2', null, 'LABORATORIO'),
 (12, 'INATIVO', '3', null, 'X'),
 (13, 'SO EMPRESA DOIS', '4', null, 'CARDIO'),
 (14, 'BETA IMAGEM', '5', null, null);
insert into pmedico (id, parceiro, nome, especialidade) values
 (100, 10, 'DR UM', null), (101, 10, 'DRA DOIS', 'ARRITMIA'), (102, 14, 'DR TRES', 'CARDIO');
insert into servico (id, empresa, procedimento, descricao) values (1, 1, 'P', 'S1'), (2, 2, 'P', 'S2'), (3, 1, 'P', 'S3');
insert into pservico (id, parceiro, servico, medico, status) values
 (1, 10, 1, 100, 1), (2, 10, 3, 101, 1), (3, 10, 1, 0, 1), (4, 11, 1, 0, 1), (5, 12, 1, 0, 0),
 (6, 13, 2, 0, 1), (7, 14, 1, 102, 1), (8, 14, 2, 0, 1);
insert into planopag (id, empresa, nome) values
 (1, 1, 'DINHEIRO'), (2, 1, 'CARTAO'), (3, 1, 'BOLETO'), (4, 1, 'SEM MOVIMENTO'), (1, 2, 'DINHEIRO'), (2, 2, 'CARTAO');
insert into caixas (id, empresa, usuario, dthabertura, status) values (5, 1, 1, '2026-03-02 10:00:00', 0);
insert into fluxocaixa (id, empresa, tpcaixa, caixa, dthlanc, lancamento, historico, tipo, valor, tiplanc) values
 (1, 1, 1, 5, '2026-03-02 10:00:00', 'CX-5', 'SALDO INICIAL', 'C', 100, 1),
 (2, 1, 1, 5, '2026-03-02 11:00:00', '1001', 'FICHA 1001', 'C', 50, 0),
 (3, 1, 1, 5, '2026-03-02 12:00:00', 'S', 'SANGRIA', 'D', 30, 0),
 (4, 1, 1, 4, '2026-03-01 12:00:00', 'X', 'OUTRO CAIXA', 'C', 999, 0);
insert into atendimento (id, empresa, empatendimento, cliente, empcliente, status, codbarras, dthcadastro, usucad) values
 (1, 1, 1, 1, 1, 0, '1001', '2026-03-02 11:00:00', 1),
 (2, 1, 1, 1, 1, 3, '2001', '2026-03-02 11:30:00', 1),
 (3, 1, 1, 1, 1, 0, '3001', '2026-03-02 09:59:59', 1),
 (4, 1, 1, 1, 1, 0, '4001', '2026-03-02 12:00:00', 2),
 (5, 2, 2, 1, 2, 0, '5002', '2026-03-02 12:00:00', 1),
 (6, 1, 1, 1, 1, 0, '6001', '2026-03-02 13:00:00', 1);
insert into receber (id, empresa, lancamento, tipo, plano, valor) values
 (1, 1, '2001', 0, 2, 20), (2, 1, '3001', 0, 2, 7), (3, 1, '4001', 0, 2, 8), (4, 2, '5002', 0, 2, 9),
 (5, 1, '6001', 0, 3, 40.5), (6, 1, '6001', 0, 3, 40.25), (7, 1, '6001', 1, 3, 1000), (8, 1, '6001', 0, 2, 11.1);
)";

using Rows = QList<QStringList>;

Rows rowsOf(db::Connection& c, const QString& sql)
{
    Rows out;
    auto rs = c.select(sql);
    while (rs->next()) {
        QStringList r;
        for (int i = 0; i < rs->fieldCount(); ++i) r << (rs->isNull(i) ? QStringLiteral("<null>") : rs->value(i).toString());
        out << r;
    }
    return out;
}

Rows rowsOf(db::RowSet& rs)
{
    Rows out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList row;
        for (int f = 0; f < rs.fieldCount(); ++f)
            row << (rs.field(f).type == db::FieldType::Currency ? rs.value(r, f).value<db::Currency>().toSql()
                                                                 : rs.value(r, f).toString());
        out << row;
    }
    return out;
}

// The same rows, and the same sequence of sort keys (rows of equal key may come in any order).
void compareOrdered(const Rows& plain, const Rows& fast, const std::function<QString(const QStringList&)>& key)
{
    QStringList keysPlain, keysFast;
    for (const QStringList& r : plain) keysPlain << key(r);
    for (const QStringList& r : fast) keysFast << key(r);
    QCOMPARE(keysFast, keysPlain);
    Rows a = plain, b = fast;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    QCOMPARE(b, a);
}

} // namespace

class TestMesmasLinhas : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    std::unique_ptr<db::Connection> conn;

private slots:
    void initTestCase()
    {
        db = std::make_unique<TestDb>(QStringLiteral("mesmaslinhas"));
        db->runSql(QString::fromUtf8(Fixture));
        conn = db->connect();
    }

    void pesquisaDeClientes_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<int>("sexo");
        QTest::newRow("rare name, ties across companies, a deleted one") << "RUBENS" << "" << 0;
        QTest::newRow("two words in order") << "RUBENS SILVA" << "" << 0;
        QTest::newRow("lower case and accents") << "rubens" << "" << 0;
        QTest::newRow("accented typing") << "JOSÉ RÚBENS" << "" << 0;
        QTest::newRow("quote and literal percent") << "D'ARC 100%" << "" << 0;
        QTest::newRow("leading blank") << " SILVA" << "" << 0;
        QTest::newRow("with CPF and sex") << "SILVA" << "123" << 1;
        QTest::newRow("nobody") << "NINGUEM" << "" << 0;
        QTest::newRow("inside a word") << "UBENSS" << "" << 0;
        QTest::newRow("short words only") << "DA" << "" << 0;
        QTest::newRow("short word before a long one") << "DA RUBENS" << "" << 0;
        QTest::newRow("words out of order") << "SILVA RUBENS" << "" << 0;
    }
    void pesquisaDeClientes()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cpf);
        QFETCH(int, sexo);
        const QString cond = ClienteSql::condicaoPesquisa(nome, cpf, QString(), sexo);
        const Rows plain = rowsOf(*conn, ClienteSql::pesquisa(cond));
        const QString fast = ClienteSql::pesquisa(cond, nome);
        QVERIFY(fast.contains(QLatin1String(") n join cliente c")));
        // A word of three letters or more is looked up in the name index.
        QCOMPARE(fast.contains(QLatin1String("palavra_trigrama")), !ClienteSql::palavraIndexada(nome).isEmpty());
        const Rows got = rowsOf(*conn, fast);
        compareOrdered(plain, got, [](const QStringList& r) { return r.value(2).toUpper(); });
        // Clients of one name come by id, then company.
        for (int i = 1; i < got.size(); ++i)
            if (got[i][2] == got[i - 1][2])
                QVERIFY(std::make_pair(got[i - 1][0].toInt(), got[i - 1][1].toInt())
                        < std::make_pair(got[i][0].toInt(), got[i][1].toInt()));
        // A common name's first screenful walks the names' index: the first
        // rows of the whole answer, all of them when the walk reaches its end.
        if (!nome.trimmed().isEmpty()) {
            QCOMPARE(rowsOf(*conn, ClienteSql::pesquisaEmOrdemDeNome(cond, nome, 100000)), got);
            const Rows primeiras = rowsOf(*conn, ClienteSql::pesquisaEmOrdemDeNome(cond, nome, 2));
            QVERIFY(primeiras.size() <= 2);
            QCOMPARE(primeiras, got.mid(0, primeiras.size()));
        }
    }

    void listaDeParceiros_data()
    {
        QTest::addColumn<int>("empresa");
        QTest::addColumn<QString>("busca");
        QTest::newRow("opening, company 1") << 1 << "";
        QTest::newRow("opening, company 2") << 2 << "";
        QTest::newRow("speciality of partner or physician") << 1 << "CARDIO";
        QTest::newRow("physician name") << 1 << "DR UM";
        QTest::newRow("company 3 has no prices") << 3 << "";
    }
    void listaDeParceiros()
    {
        QFETCH(int, empresa);
        QFETCH(QString, busca);
        const Rows plain = rowsOf(*conn, ParceiroSql::juncao(empresa, busca));
        const Rows got = rowsOf(*conn, ParceiroSql::lista(empresa, busca));
        if (empresa != 3) QVERIFY(!plain.isEmpty());
        compareOrdered(plain, got, [](const QStringList& r) { return r.value(1).section(QStringLiteral(" - "), 0, 0); });
    }

    void recebimentosPorPlano_data()
    {
        QTest::addColumn<int>("usuario");
        QTest::addColumn<int>("empresa");
        QTest::addColumn<QString>("abertura");
        QTest::newRow("open period") << 1 << 1 << "2026-03-02 10:00:00";
        QTest::newRow("opened earlier") << 1 << 1 << "2026-03-01 00:00:00";
        QTest::newRow("another user") << 2 << 1 << "2026-03-02 10:00:00";
        QTest::newRow("another company") << 1 << 2 << "2026-03-02 10:00:00";
    }
    void recebimentosPorPlano()
    {
        QFETCH(int, usuario);
        QFETCH(int, empresa);
        QFETCH(QString, abertura);
        const QDateTime desde = QDateTime::fromString(abertura, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        db::RowSet fast(conn.get());
        Caixa::PreparaFormaPag(fast, 5, desde, usuario, empresa);
        fast.open();
        db::RowSet plain(conn.get());
        Caixa::PreparaFormaPag(plain, 5, desde, usuario, empresa);
        plain.setSql(Caixa::SqlFormaPagPorPlano);
        plain.open();
        QVERIFY(plain.rowCount() > 0);
        QCOMPARE(rowsOf(fast), rowsOf(plain));
        if (usuario == 1 && empresa == 1 && desde.time().hour() == 10)
            QCOMPARE(rowsOf(fast), Rows({{"1", "DINHEIRO", "120"}, {"2", "CARTAO", "31.1"}, {"3", "BOLETO", "80.75"},
                                         {"4", "SEM MOVIMENTO", "0"}}));
    }
};

QTEST_MAIN(TestMesmasLinhas)
#include "tst_mesmaslinhas.moc"
