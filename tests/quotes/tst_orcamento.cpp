// The quote builder's rules on a real server: the partner statement with its
// sums for repeated services, and the voucher items a quote becomes.
#include "support/TestDb.h"

#include "db/RowSet.h"
#include "screens/quotes/Orcamento.h"

#include <QtTest>

namespace {

QString texto(const QVariant& v)
{
    return v.canConvert<db::Currency>() && v.metaType() == QMetaType::fromType<db::Currency>()
        ? v.value<db::Currency>().toSql() : v.toString();
}

} // namespace

class TestOrcamento : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("quotes_orcamento"));
        tdb->loadFile(TestDb::sourcePath(QStringLiteral("tests/quotes/orcamento-fixture.sql")));
        conn = tdb->connect();
    }
    void cleanupTestCase()
    {
        conn.reset();
        tdb.reset();
    }

    void filtro()
    {
        QCOMPARE(Orcamento::Filtro({12, 7, 12}), QStringLiteral("'12','7','12'"));
        QCOMPARE(Orcamento::Filtro({}), QString());
    }

    // One row per partner (and partner physician) of the company, never attended
    // first; each row: name | total | totalserv | valor | comissao | Agenda?
    void parceiros_data()
    {
        QTest::addColumn<QList<int>>("linhas");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("sem linhas") << QList<int>{} << QStringList{};
        // ALFA is the worked example: 110 x 2 + 55, three lines, each price once in
        // valor and comissao, and its two company addresses do not double anything.
        // BETA's only slot is held by a cancelled voucher: "SIM". DELTA's own future
        // slot is at another company's address and counts all the same: "SIM".
        QTest::newRow("12, 7, 12") << QList<int>{12, 7, 12}
                                   << QStringList{"CLINICA DELTA|200|2|95|5|SIM",
                                                  "CLINICA DELTA - DR UM|330|3|180|18|SIM",
                                                  "CLINICA BETA|198|2|90|9|SIM",
                                                  "CLINICA ALFA|275|3|150|15|NÃO"};
        QTest::newRow("12, 12, 12") << QList<int>{12, 12, 12}
                                    << QStringList{"CLINICA DELTA|300|3|95|5|SIM",
                                                   "CLINICA DELTA - DR UM|396|3|120|12|SIM",
                                                   "CLINICA BETA|297|3|90|9|SIM",
                                                   "CLINICA ALFA|330|3|100|10|NÃO"};
        QTest::newRow("7") << QList<int>{7}
                           << QStringList{"CLINICA DELTA - DR UM|66|1|60|6|SIM",
                                          "CLINICA ALFA|55|1|50|5|NÃO"};
        QTest::newRow("preço inativo") << QList<int>{40} << QStringList{};
    }
    void parceiros()
    {
        QFETCH(QList<int>, linhas);
        QFETCH(QStringList, esperado);
        db::RowSet rs(conn.get());
        Orcamento::PreparaMedicos(rs, linhas, 1);
        rs.open();
        QStringList obtido;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList v;
            for (const char* c : {"nome", "total", "totalserv", "valor", "comissao", "agdisponivel"})
                v << texto(rs.value(r, QString::fromLatin1(c)));
            obtido << v.join(QLatin1Char('|'));
        }
        QCOMPARE(obtido, esperado);
        // The last attendance ignores cancelled vouchers.
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.value(r, QStringLiteral("nome")).toString() == QLatin1String("CLINICA BETA"))
                QCOMPARE(rs.value(r, QStringLiteral("ultatendimento")).toDateTime(),
                         QDateTime(QDate(2026, 1, 1), QTime(10, 0)));
    }

    // "Agenda?" of ALFA, whose fixture slot (tomorrow) is held by a live
    // voucher, with one more slot of its own: only a free slot still to come
    // counts, wherever it stands among the held and past ones.
    void horarioLivre_data()
    {
        QTest::addColumn<QString>("quando");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("livre antes do ocupado") << "NOW() + INTERVAL 2 HOUR" << 1 << "SIM";
        QTest::newRow("livre depois do ocupado") << "NOW() + INTERVAL 3 DAY" << 1 << "SIM";
        QTest::newRow("livre, mas passado") << "NOW() - INTERVAL 1 HOUR" << 1 << "NÃO";
        QTest::newRow("inativo") << "NOW() + INTERVAL 3 DAY" << 0 << "NÃO";
        QTest::newRow("sem hora") << "NULL" << 1 << "NÃO";
    }
    void horarioLivre()
    {
        QFETCH(QString, quando);
        QFETCH(int, status);
        QFETCH(QString, esperado);
        conn->exec(QStringLiteral("INSERT INTO agenda (id, parceiro, medico, medico2, dthinicial, endereco, status) "
                                  "VALUES (601, 1, 0, 0, %1, 1, %2)").arg(quando).arg(status));
        db::RowSet rs(conn.get());
        Orcamento::PreparaMedicos(rs, {12}, 1);
        rs.open();
        conn->exec(QStringLiteral("DELETE FROM agenda WHERE id = 601"));
        QVERIFY(rs.locate(QStringLiteral("nome"), QStringLiteral("CLINICA ALFA")));
        QCOMPARE(rs.asString(QStringLiteral("agdisponivel")), esperado);
    }

    // Every line the partner physician offers becomes an item at that
    // physician's price, on the chosen slot; the others are left out.
    void itens_data()
    {
        QTest::addColumn<int>("parceiro");
        QTest::addColumn<int>("medico");
        QTest::addColumn<QList<int>>("linhas");
        QTest::addColumn<QStringList>("esperado");     // servico|valor|comissao|total
        QTest::newRow("ALFA") << 1 << 0 << QList<int>{12, 7, 20, 12}
                              << QStringList{"12|100|10|110", "7|50|5|55", "12|100|10|110"};
        QTest::newRow("preço do médico") << 4 << 1 << QList<int>{12} << QStringList{"12|120|12|132"};
        QTest::newRow("preço do parceiro") << 4 << 0 << QList<int>{12, 7} << QStringList{"12|95|5|100"};
        QTest::newRow("sem endereço na empresa") << 3 << 0 << QList<int>{12} << QStringList{};
    }
    void itens()
    {
        QFETCH(int, parceiro);
        QFETCH(int, medico);
        QFETCH(QList<int>, linhas);
        QFETCH(QStringList, esperado);
        const QList<Ficha::Item> itens = Orcamento::Itens(*conn, 1, linhas, parceiro, medico, 505);
        QStringList obtido;
        for (const Ficha::Item& i : itens) {
            QCOMPARE(i.agenda, 505);
            QCOMPARE(i.parceiro, parceiro);
            QCOMPARE(i.medico, medico);
            obtido << QStringLiteral("%1|%2|%3|%4").arg(i.servico).arg(i.valor.toSql(), i.comissao.toSql(), i.total.toSql());
        }
        QCOMPARE(obtido, esperado);
    }
};

QTEST_GUILESS_MAIN(TestOrcamento)
#include "tst_orcamento.moc"
