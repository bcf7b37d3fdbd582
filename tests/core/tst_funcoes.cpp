/*
 * Checks the numbering and text helpers of uFuncoes. ProximoId, GeraCarteira and GeraCodBarras run
 * against the cliente and atendimento tables of a TestDb database, while Arredonda, HashMD5 and
 * EmbaralhaSenha need no server. initTestCase opens the one connection that all slots share.
 * cleanup, which QtTest runs after each test function and each data row, empties both tables and
 * passes an empty generator to DefineGeradorAleatorio. The number tests install a lambda through
 * DefineGeradorAleatorio so that the data row picks every random digit, which makes the expected
 * strings exact. cardWithRandomDigits instead seeds the real generator with SemeiaAleatorio and
 * checks only the shape and spread of what it produces.
 */
#include "core/IniFile.h"
#include "core/uFuncoes.h"
#include "db/Literals.h"
#include "db/Query.h"
#include "support/TestDb.h"

#include <QRegularExpression>
#include <QtTest>

// Number routines against a real server: next ids, card numbers, barcodes;
// and the pure ones: rounding, MD5, the password scrambler.
class TestFuncoes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void proximoId_data();
    void proximoId();

    void numbers_data();
    void numbers();
    void cardWithRandomDigits();

    void arredonda_data();
    void arredonda();

    void hashMD5_data();
    void hashMD5();

    void embaralha_data();
    void embaralha();
    void embaralhaKnownValue();

private:
    // Declared before m_conn, so it is destroyed after the connection it created.
    std::unique_ptr<TestDb> m_tdb;
    std::unique_ptr<db::Connection> m_conn;
};

void TestFuncoes::initTestCase()
{
    m_tdb = std::make_unique<TestDb>(QStringLiteral("funcoes"));
    m_conn = m_tdb->connect();
}

void TestFuncoes::cleanup()
{
    // The scripted lambda in numbers() captures that slot's locals by reference; clearing it here
    // keeps a later test, such as cardWithRandomDigits, from drawing through a closure whose
    // variables are gone.
    DefineGeradorAleatorio({});
    // Rows inserted by one data row would otherwise count as existing ids or taken numbers in the
    // next.
    m_conn->exec(QStringLiteral("delete from cliente"));
    m_conn->exec(QStringLiteral("delete from atendimento"));
}

void TestFuncoes::proximoId_data()
{
    QTest::addColumn<QString>("rows");          // (id, empresa) pairs of cliente
    // Filter passed to ProximoId; an empty one takes the whole table, as the "whole table" row
    // shows.
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty table") << "" << "" << 1;
    QTest::newRow("empty table, condition") << "" << "empresa = '1'" << 1;
    // No row has company 3, so the count starts at 1, as for an empty table.
    QTest::newRow("condition matches nothing") << "(4,1),(9,2)" << "empresa = '3'" << 1;
    // The highest id is 9, so the next is 10.
    QTest::newRow("whole table") << "(4,1),(9,2)" << "" << 10;
    // Only ids 4 and 2 belong to company 1, so the highest is 4 and the result 5; company 2 has
    // only 9, giving 10 in the next row.
    QTest::newRow("per company 1") << "(4,1),(9,2),(2,1)" << "empresa = '1'" << 5;
    QTest::newRow("per company 2") << "(4,1),(9,2),(2,1)" << "empresa = '2'" << 10;
}

void TestFuncoes::proximoId()
{
    QFETCH(QString, rows);
    QFETCH(QString, condition);
    QFETCH(int, expected);
    // The rows text is the value list of a multi-row insert, e.g. "(4,1),(9,2)".
    if (!rows.isEmpty()) m_conn->exec(QStringLiteral("insert into cliente (id, empresa) values ") + rows);

    db::Query q(*m_conn);
    q.open(QStringLiteral("select 1 as x"));         // whatever the caller had open is dropped
    QCOMPARE(ProximoId(QStringLiteral("cliente"), QStringLiteral("id"), q, condition), expected);
    // ProximoId runs its lookup on the caller's query and leaves it closed.
    QVERIFY(!q.isOpen());
}

// Card numbers and barcodes with the random digits scripted: every draw takes
// the next digit of `digits`, and must ask for 0-8 (or 1-8 for a leading zero).
void TestFuncoes::numbers_data()
{
    // Picks GeraCodBarras, whose clashes are looked up in atendimento.codbarras, over
    // GeraCarteira, whose clashes are looked up in cliente.carteira.
    QTest::addColumn<bool>("barcode");
    // Written after the base with at least three digits: 1 becomes "001", while 12345 stays whole.
    QTest::addColumn<int>("suffix");
    // Target length; random digits are drawn only while base plus suffix is shorter than it.
    QTest::addColumn<int>("length");
    QTest::addColumn<qint64>("base");
    // How many tries the caller says were already made; a clash at 3 or more lengthens the number
    // at once, as two rows below show.
    QTest::addColumn<int>("attempt");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");

    // Digits are put in front one by one: draws 1,2,3 give "321" + base + suffix.
    QTest::newRow("card padded") << false << 1 << 8 << qint64(12) << 0 << "123" << QStringList{} << "32112001";
    // Draws 0,0,0 give "000"; its leading zero is then drawn again in 1-8, and 7 gives "700".
    QTest::newRow("card leading zero replaced") << false << 1 << 8 << qint64(12) << 0 << "0007"
                                                << QStringList{} << "70012001";
    // Base and suffix already make 11 digits, more than the length 4, so nothing is drawn and
    // nothing is cut.
    QTest::newRow("card unpadded when longer") << false << 12345 << 4 << qint64(987654) << 0 << ""
                                               << QStringList{} << "98765412345";
    QTest::newRow("card suffix three digits") << false << 7 << 3 << qint64(12) << 0 << "" << QStringList{} << "12007";
    // The first three draws each give a card already stored in cliente; the fourth, 444, is free.
    QTest::newRow("card three clashes, same length")
        << false << 1 << 8 << qint64(12) << 0 << "111222333444"
        << QStringList{"11112001", "22212001", "33312001"} << "44412001";
    // After four clashes at length 8, the fifth try draws four digits, which gives a nine-digit
    // card.
    QTest::newRow("card four clashes, one longer")
        << false << 1 << 8 << qint64(12) << 0 << "1112223334445555"
        << QStringList{"11112001", "22212001", "33312001", "44412001"} << "555512001";
    // At attempt 3 a single clash is enough to grow to four digits.
    QTest::newRow("card clash at attempt 3 grows at once")
        << false << 1 << 8 << qint64(12) << 3 << "1112222" << QStringList{"11112001"} << "222212001";
    // A higher attempt still adds only one digit.
    QTest::newRow("card clash past attempt 3 still grows")
        << false << 1 << 8 << qint64(12) << 5 << "1112222" << QStringList{"11112001"} << "222212001";
    // "52001" already has five digits, more than the length 4, so nothing is drawn.
    QTest::newRow("barcode plain") << true << 1 << 4 << qint64(52) << 0 << "" << QStringList{} << "52001";
    // 52001 is taken: four draws at 4, four at 5 (all 52001), then one random digit.
    QTest::newRow("barcode grows past its own length")
        << true << 1 << 4 << qint64(52) << 0 << "3" << QStringList{"52001"} << "352001";
}

void TestFuncoes::numbers()
{
    QFETCH(bool, barcode);
    QFETCH(int, suffix);
    QFETCH(int, length);
    QFETCH(qint64, base);
    QFETCH(int, attempt);
    QFETCH(QString, digits);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);

    // Each taken number gets its own id, counting up from 1001.
    int id = 1000;
    for (const QString& t : taken) {
        // Taken barcodes go into atendimento and taken cards into cliente, the tables each
        // generator checks against.
        m_conn->exec(barcode ? QStringLiteral("insert into atendimento (id, empresa, codbarras) values (%1, 1, %2)")
                                   .arg(++id).arg(Q(t))
                             : QStringLiteral("insert into cliente (id, empresa, carteira) values (%1, 1, %2)")
                                   .arg(++id).arg(Q(t)));
    }

    int next = 0;
    QStringList badRanges;
    // Records any range other than 0-8 or 1-8, and any scripted digit outside the range asked for,
    // so the slot can report them afterwards.
    DefineGeradorAleatorio([&](int lo, int hi) {
        if (!((lo == 0 || lo == 1) && hi == 8)) badRanges << QStringLiteral("%1-%2").arg(lo).arg(hi);
        // Past the end of the script it answers 1, so an extra draw still returns and is then
        // caught by the draw count below.
        const int d = next < digits.size() ? digits[next].digitValue() : 1;
        ++next;
        if (d < lo || d > hi) badRanges << QStringLiteral("digit %1 asked in %2-%3").arg(d).arg(lo).arg(hi);
        return d;
    });

    db::Query q(*m_conn);
    const QString got = barcode ? GeraCodBarras(suffix, q, length, base, attempt)
                                : GeraCarteira(suffix, q, length, base, attempt);
    QCOMPARE(got, expected);
    QCOMPARE(badRanges, QStringList{});
    QCOMPARE(next, int(digits.size()));        // no draw more, no draw less
    // Like ProximoId, the generators leave the query they were given closed.
    QVERIFY(!q.isOpen());
}

// With the real generator: the shape the client registration relies on.
void TestFuncoes::cardWithRandomDigits()
{
    // A fixed seed makes the run repeatable.
    SemeiaAleatorio(20240611);
    // Base 1234 and suffix 001 make seven digits, so length 15 needs eight draws: the one in front
    // in 1-8, the other seven in 0-8.
    static const QRegularExpression shape(QStringLiteral("^[1-8][0-8]{7}1234001$"));
    db::Query q(*m_conn);
    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        // Nothing is stored between calls, so no call clashes with the table, and any repeat comes
        // from the generator alone.
        const QString card = GeraCarteira(1, q, 15, 1234, 0);
        QVERIFY2(shape.match(card).hasMatch(), qPrintable(card));
        seen.insert(card);
    }
    // Allows at most nine repeats among 300 cards drawn from 8 times 9^7 possible ones.
    QVERIFY(seen.size() > 290);

    QVector<int> counts(10);
    for (int i = 0; i < 9000; ++i) {
        const int d = DigitoAleatorio(0, 8);
        QVERIFY(d >= 0 && d <= 8);
        ++counts[d];
    }
    // 9000 draws over nine digits give about 1000 each; 800 to 1200 leaves a margin of 200.
    for (int d = 0; d <= 8; ++d) QVERIFY2(counts[d] > 800 && counts[d] < 1200, qPrintable(QString::number(counts[d])));
}

void TestFuncoes::arredonda_data()
{
    QTest::addColumn<double>("value");
    // Power of ten to round to: -2 is cents, 0 units, 2 hundreds.
    QTest::addColumn<int>("power");
    QTest::addColumn<double>("expected");

    QTest::newRow("2.346") << 2.346 << -2 << 2.35;
    QTest::newRow("-2.346") << -2.346 << -2 << -2.35;
    QTest::newRow("1.004") << 1.004 << -2 << 1.00;
    // The double nearest 2.675 lies just below it; the expected 2.68 means the decimal value as
    // written is rounded.
    QTest::newRow("2.675 binary below half") << 2.675 << -2 << 2.68;
    QTest::newRow("1.005 binary below half") << 1.005 << -2 << 1.01;
    // Halves go away from zero, so -0.005 becomes -0.01, not 0.
    QTest::newRow("-0.005 away from zero") << -0.005 << -2 << -0.01;
    QTest::newRow("0.0049") << 0.0049 << -2 << 0.0;
    // Rounding up carries through every digit, to 100.
    QTest::newRow("99.995 carries") << 99.995 << -2 << 100.0;
    QTest::newRow("already cents") << 10.5 << -2 << 10.5;
    QTest::newRow("tiny") << 1e-9 << -2 << 0.0;
    QTest::newRow("zero") << 0.0 << -2 << 0.0;
    QTest::newRow("large") << 123456789.125 << -2 << 123456789.13;
    QTest::newRow("to units") << 1234.5 << 0 << 1235.0;
    // 1250 is a half at the hundreds and goes up to 1300.
    QTest::newRow("to hundreds") << 1250.0 << 2 << 1300.0;
    QTest::newRow("to tenths of cents") << 0.12345 << -4 << 0.1235;
}

void TestFuncoes::arredonda()
{
    QFETCH(double, value);
    QFETCH(int, power);
    QFETCH(double, expected);

    const double got = Arredonda(value, power);
    // Exact equality: the result must be the very double the expected literal gives, printed with
    // 17 digits on failure.
    QVERIFY2(got == expected, qPrintable(QString::number(got, 'g', 17)));

    // The Currency overload must round the same values the same way.
    const db::Currency money = Arredonda(db::Currency::fromDouble(value), power);
    QCOMPARE(money, db::Currency::fromDouble(expected));
}

void TestFuncoes::hashMD5_data()
{
    QTest::addColumn<QString>("text");
    // Text that must give the same digest as text.
    QTest::addColumn<QString>("sameAs");
    // A known digest, or empty when only the sameAs check applies.
    QTest::addColumn<QString>("digest");

    // "abc" and the empty string are the standard MD5 test vectors.
    QTest::newRow("abc") << "abc" << "abc" << "900150983CD24FB0D6963F7D28E17F72";
    QTest::newRow("empty") << "" << "" << "D41D8CD98F00B204E9800998ECF8427E";
    // Each non-ASCII character is hashed as '?'.
    QTest::newRow("accents as ?") << QString::fromUtf8("ação") << "a??o" << "";
    // The emoji is two UTF-16 units but one character, so it becomes a single '?'.
    QTest::newRow("one ? per character") << QString::fromUtf8("x\U0001F600y") << "x?y" << "";
    // 0x7F is still ASCII and is hashed as itself.
    QTest::newRow("DEL is ASCII") << QString(QChar(0x7F)) << QString(QChar(0x7F)) << "83ACB6E67E50E31DB6ED341DD2DE1595";
}

void TestFuncoes::hashMD5()
{
    QFETCH(QString, text);
    QFETCH(QString, sameAs);
    QFETCH(QString, digest);

    const QString got = HashMD5(text);
    QCOMPARE(got.size(), 32);
    // The hex digits are upper case.
    QCOMPARE(got, got.toUpper());
    QCOMPARE(got, HashMD5(sameAs));
    if (!digest.isEmpty()) QCOMPARE(got, digest);
}

void TestFuncoes::embaralha_data()
{
    QTest::addColumn<QString>("plain");

    QTest::newRow("empty") << QString();
    QTest::newRow("clinica") << "clinica";
    QTest::newRow("x4kq8mz2pw") << "x4kq8mz2pw";
    QTest::newRow("accents") << QString::fromUtf8("ação Ñ");
    // Characters beyond Latin-1, a surrogate pair, 0xFFFF and a lone high surrogate.
    QTest::newRow("16-bit") << QString::fromUtf8("€\U0001F600") + QChar(0xFFFF) + QChar(0xD800);
    // The explicit length 7 keeps the embedded NUL, where a C string would end.
    QTest::newRow("controls") << QString::fromLatin1("a\0b\tc\r\n", 7);
}

void TestFuncoes::embaralha()
{
    QFETCH(QString, plain);
    const QString scrambled = EmbaralhaSenha(plain);
    // The length is kept unit for unit.
    QCOMPARE(scrambled.size(), plain.size());
    if (!plain.isEmpty()) QVERIFY(scrambled != plain);
    // Scrambling twice gives the input back, so the same function both hides and reveals.
    QCOMPARE(EmbaralhaSenha(scrambled), plain);
}

void TestFuncoes::embaralhaKnownValue()
{
    // The demo's configuration file holds the password "clinica" in this form.
    QCOMPARE(IniFile::escape(EmbaralhaSenha(QStringLiteral("clinica"))),
             QStringLiteral("\\x12\\x1D\\x18\\x1F\\x18\\x12\\x10"));
    // This one scrambles to control characters (x -> TAB), which the file must carry.
    const QString s = EmbaralhaSenha(QStringLiteral("x4kq8mz2pw"));
    // The first character, 'x', becomes a tab.
    QCOMPARE(s[0], QChar('\t'));
    // At least one result character is a C0 control, which IniFile has to escape to store it.
    QVERIFY(std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20; }));
}

QTEST_GUILESS_MAIN(TestFuncoes)
#include "tst_funcoes.moc"
