// Money: exact sums, products rounded to four places, cents rounding half away
// from zero, pt-BR text, SQL text, and the DECIMAL round trip through the server.
#include "db/Currency.h"
#include "db/Literals.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace db;


namespace {
// C parses a literal into a Currency and stops the whole run with qFatal when parsing fails, so a
// mistyped amount in the test data cannot pass silently as a default-constructed value.
Currency C(const char* text)
{
    Currency c;
    if (!Currency::parse(QString::fromLatin1(text), &c)) qFatal("bad money literal %s", text);
    return c;
}
}

class TstCurrency : public QObject {
    Q_OBJECT
private slots:
    // Power is the exponent of ten to round to: -2 keeps cents, 1 rounds to tens, 3 to thousands.
    // Halves go away from zero, so 2.675 gives 2.68 and -0.005 gives -0.01. Only the whole
    // remainder counts: 1.125 to tenths leaves 0.025, under half of 0.1, so it gives 1.1. Expected
    // texts drop trailing zeros, so 1.004 to cents reads "1".
    void rounded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("power");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2.346") << "2.346" << -2 << "2.35";
        QTest::newRow("-2.346") << "-2.346" << -2 << "-2.35";
        QTest::newRow("1.004") << "1.004" << -2 << "1";
        QTest::newRow("2.675") << "2.675" << -2 << "2.68";
        QTest::newRow("0.005") << "0.005" << -2 << "0.01";
        QTest::newRow("-0.005") << "-0.005" << -2 << "-0.01";
        QTest::newRow("0.0049") << "0.0049" << -2 << "0";
        QTest::newRow("1.125 to tenths") << "1.125" << -1 << "1.1";
        QTest::newRow("to units") << "2.5" << 0 << "3";
        QTest::newRow("to tens") << "15" << 1 << "20";
        QTest::newRow("to thousands") << "1499.99" << 3 << "1000";
        QTest::newRow("to ten thousands") << "15000" << 4 << "20000";
        QTest::newRow("already exact") << "10.1234" << -4 << "10.1234";
    }

    void rounded()
    {
        QFETCH(QString, value);
        QFETCH(int, power);
        QFETCH(QString, expected);
        Currency c;
        QVERIFY(Currency::parse(value, &c));
        // The result is compared through toSql, so trailing zeros never affect these rows.
        QCOMPARE(c.rounded(power).toSql(), expected);
    }

    void arithmetic()
    {
        // 0.1 added ten thousand times is exactly 1000: no binary drift.
        Currency s;
        for (int i = 0; i < 10000; ++i) s += C("0.1");
        QCOMPARE(s, C("1000"));
        QCOMPARE((C("19.99") * C("3")).toSql(), QString("59.97"));
        QCOMPARE((C("0.3333") * C("0.3333")).toSql(), QString("0.1111"));   // 0.11108889
        QCOMPARE((C("-0.5") * C("0.0001")).toSql(), QString("-0.0001"));    // -0.00005 half away
        // Division also ends at four places with half away from zero: 100/3 = 33.33333… gives
        // 33.3333, and 2/3 = 0.66666… rounds up to 0.6667.
        QCOMPARE((C("100") / C("3")).toSql(), QString("33.3333"));
        QCOMPARE((C("2") / C("3")).toSql(), QString("0.6667"));
        // The difference is exact down to the fourth place and keeps its sign.
        QCOMPARE(C("10") - C("10.0001"), C("-0.0001"));
    }

    // Raw is the amount times 10000. The double nearest 2.675 lies slightly below it, and 0.1+0.2
    // lies slightly above 0.3. Results of 26750 and 3000 show that conversion rounds to four
    // places instead of truncating.
    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("2.675") << 2.675 << qint64(26750);
        QTest::newRow("0.1+0.2") << (0.1 + 0.2) << qint64(3000);
        QTest::newRow("-1.005") << -1.005 << qint64(-10050);
        QTest::newRow("1e6") << 1e6 << qint64(10000000000);
    }

    void fromDouble()
    {
        QFETCH(double, value);
        QFETCH(qint64, raw);
        QCOMPARE(Currency::fromDouble(value).raw(), raw);
    }

    // Parse accepts pt-BR text with a comma and optional dot grouping, SQL text with a dot, and an
    // "R$ " prefix. Format always shows two decimals with dot grouping and no sign on an amount
    // that shows as zero. toSql keeps up to four decimals without trailing zeros. A fifth decimal
    // is rounded on parse: 0.00005 is stored as 0.0001.
    void text_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("sql");
        QTest::newRow("pt-BR grouped") << "1.234,50" << true << "1.234,50" << "1234.5";
        QTest::newRow("pt-BR plain") << "1234,5" << true << "1.234,50" << "1234.5";
        QTest::newRow("sql form") << "150.5" << true << "150,50" << "150.5";
        QTest::newRow("whole") << "150" << true << "150,00" << "150";
        QTest::newRow("negative") << "-0,0001" << true << "0,00" << "-0.0001";
        QTest::newRow("millions") << "-1234567,891" << true << "-1.234.567,89" << "-1234567.891";
        QTest::newRow("fifth decimal rounds") << "0.00005" << true << "0,00" << "0.0001";
        QTest::newRow("reais sign") << "R$ 10,00" << true << "10,00" << "10";
        QTest::newRow("letters") << "12a" << false << "" << "";
        QTest::newRow("two points") << "1.2.3" << false << "" << "";
        QTest::newRow("empty") << "" << false << "" << "";
    }

    void text()
    {
        QFETCH(QString, input);
        QFETCH(bool, ok);
        QFETCH(QString, display);
        QFETCH(QString, sql);
        Currency c;
        QCOMPARE(Currency::parse(input, &c), ok);
        // On failure nothing more is checked, so the contents of c after a refused parse are not
        // covered.
        if (!ok) return;
        QCOMPARE(c.format(), display);
        QCOMPARE(c.toSql(), sql);
    }

    // Values held in QVariant compare by amount (sorting and aggregates rely on it).
    void variantCompare()
    {
        QVariant a = QVariant::fromValue(C("1.5")), b = QVariant::fromValue(C("10"));
        QCOMPARE(QVariant::compare(a, b), QPartialOrdering::Less);
        // "1.50" and "1.5" hold the same amount, so this equality is by amount and not by text.
        QVERIFY(a == QVariant::fromValue(C("1.50")));
    }

    // DECIMAL(18,4) columns read back as the same exact amount.
    void serverRoundTrip()
    {
        TestDb tdb("currency");
        auto conn = tdb.connect();
        conn->exec("CREATE TABLE m (id INT PRIMARY KEY, v DECIMAL(18,4))");
        // 99999999999999.9999 has 14 integer and 4 decimal digits, the largest amount a
        // DECIMAL(18,4) column holds. -2.675 checks that the sign and the last decimals survive.
        const QList<Currency> values = {C("0.0001"), C("-2.675"), C("99999999999999.9999"), C("0"), C("1234.5")};
        for (int i = 0; i < values.size(); ++i)
            conn->exec(QString("INSERT INTO m VALUES (%1, %2)").arg(i).arg(Q(values[i])));
        // ORDER BY id returns the rows in insertion order, so each row is compared with the value
        // at the same index.
        auto rs = conn->select("SELECT v FROM m ORDER BY id");
        for (const Currency& v : values) {
            QVERIFY(rs->next());
            QCOMPARE(rs->value(0).value<Currency>(), v);
        }
        // The server's own SUM over the column must equal the exact Currency sum of the five
        // values.
        QCOMPARE(conn->scalar("SELECT SUM(v) FROM m").value<Currency>(),
                 values[0] + values[1] + values[2] + values[3] + values[4]);
    }
};

QTEST_GUILESS_MAIN(TstCurrency)
#include "tst_currency.moc"
