// Quoted literals against the real server: hostile text must come back byte for
// byte and never reach outside its literal, with and without backslash escapes.
#include "db/Literals.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace db;

// Every test function shares one connection and one table; each test that sends statements first
// sets its own session mode and resets the table. A comparison that fails returns early and can
// leave the mode changed, so this still holds.
class TstLiterals : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    // The session's sql_mode belongs to this connection alone. Tests that change it call
    // setMode(false) at the end so the default mode stays in place for what follows.
    std::unique_ptr<Connection> conn;

    // Appending NO_BACKSLASH_ESCAPES keeps the other flags of the current session mode, while
    // DEFAULT restores the global mode. The check that follows requires the connection to report
    // the new mode right after the SET, since literals are built from that report.
    void setMode(bool noBackslash)
    {
        conn->exec(noBackslash ? QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')")
                               : QStringLiteral("SET SESSION sql_mode = DEFAULT"));
        QCOMPARE(conn->noBackslashEscapes(), noBackslash);
    }

    // The three sentinel rows, ids 1 to 3 with n = 0, include one with empty text. A literal that
    // broke out, for example into a DELETE or an UPDATE without a matching WHERE, would remove or
    // change them.
    void resetTable()
    {
        conn->exec("DELETE FROM lit");
        conn->exec("INSERT INTO lit (id, v, n) VALUES (1, 'x', 0), (2, 'sentinela', 0), (3, '', 0)");
    }

    // Only ids below 100 are read, so the row a test adds at id 100 is ignored. Each sentinel
    // becomes "id=v/n", and the empty text of row 3 gives "3=/0".
    void checkSentinels()
    {
        auto rs = conn->select("SELECT id, v, n FROM lit WHERE id < 100 ORDER BY id");
        QStringList got;
        while (rs->next()) got << rs->value(0).toString() + '=' + rs->value(1).toString() + '/' + rs->value(2).toString();
        QCOMPARE(got, QStringList({"1=x/0", "2=sentinela/0", "3=/0"}));
    }

private slots:
    // The utf8mb4_bin collation makes WHERE v = ... a byte comparison. A case- or
    // accent-insensitive collation could let a changed value still match, or match a sentinel.
    // Column b serves the binary test, and n is the counter that UPDATE statements bump.
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>("literals");
        conn = tdb->connect();
        conn->exec("CREATE TABLE lit (id INT PRIMARY KEY, v LONGTEXT COLLATE utf8mb4_bin, "
                   "b LONGBLOB, n INT NOT NULL DEFAULT 0)");
    }

    // Each entry pairs a row name with text that could end a literal early or be altered on the
    // way. This covers a backslash before or after a quote, which matters only while backslash
    // escapes are on, backslash sequences the server would otherwise decode, NUL and ctrl-Z,
    // comment starters, a statement separator, characters outside the BMP, and LIKE wildcards that
    // must stay plain under "=".
    static QList<QPair<const char*, QString>> corpus()
    {
        QString longText;
        // The loop stops once the text has at least 100000 UTF-16 units, and truncate then cuts it
        // to exactly 100000. The counter appended each round keeps the repeats distinct.
        for (int i = 0; longText.size() < 100000; ++i) longText += QStringLiteral("ab'c\\d\"ção😀-- #/*;") + QString::number(i);
        longText.truncate(100000);
        const QList<QPair<const char*, QString>> corpus = {
            {"quote", "O'Brien"},
            {"only quotes", "'''"},
            {"backslash quote", "a\\'b"},
            {"backslash backslash quote", "a\\\\'b"},
            {"trailing backslash", "abc\\"},
            {"backslash zero text", "\\0\\n\\Z"},
            {"NUL", QString::fromUtf16(u"a\0b", 3)},
            {"ctrl-Z", QString(QChar(0x1A)) + "z"},
            {"line comment", "x' -- "},
            {"hash comment", "x' # "},
            {"block comment", "x' /* "},
            {"statement break", "x'; DELETE FROM lit; --"},
            {"injection", "x' OR '1'='1"},
            {"double quotes and backticks", "\"a\" `b`"},
            {"control chars", "\n\r\t\b"},
            {"accents", QStringLiteral("AÇÃO ÁÉÍÓÚ àêõ ñ ü")},
            {"emoji", QStringLiteral("😀👍🏽 R$ €")},
            {"percent underscore", "%_%"},
            {"long", longText},
        };
        // A new list is built on each call, and both data functions call this.
        return corpus;
    }

    // The 19 corpus entries in both modes give 38 rows, named "default/..." or "nbe/...".
    void roundTrip_data()
    {
        QTest::addColumn<bool>("noBackslash");
        QTest::addColumn<QString>("value");
        for (bool mode : {false, true})
            for (const auto& c : corpus())
                QTest::newRow(qPrintable(QString("%1/%2").arg(mode ? "nbe" : "default", c.first))) << mode << c.second;
    }

    // Stored through INSERT and matched through WHERE, byte-identical, nothing else touched.
    void roundTrip()
    {
        QFETCH(bool, noBackslash);
        QFETCH(QString, value);
        // The mode is set before resetTable, so the sentinel INSERT also runs under it. Its plain
        // literals read the same either way.
        setMode(noBackslash);
        resetTable();
        // Id 100 is outside the range checkSentinels reads.
        conn->exec("INSERT INTO lit (id, v) VALUES (100, " + Q(value) + ")");
        // exec returns the number of affected rows. A count of 1 means the WHERE literal matched
        // the stored text and nothing else. A count of 0 means the text was altered on the way in,
        // and more than 1 means the literal escaped or matched a sentinel.
        QCOMPARE(conn->exec("UPDATE lit SET n = n + 1 WHERE v = " + Q(value)), quint64(1));
        auto rs = conn->select("SELECT v, n FROM lit WHERE id = 100");
        QVERIFY(rs->next());
        // The bytes are taken through data/size rather than value(), so no conversion can hide a
        // difference from the input's UTF-8.
        QCOMPARE(QByteArray(rs->data(0), int(rs->size(0))), value.toUtf8());
        QCOMPARE(rs->value(1).toInt(), 1);
        checkSentinels();
        setMode(false);
    }

    // A statement written by a workstation whose session runs one mode, replayed
    // elsewhere in the other (as the journal is), stores the same text: the
    // literal does not depend on any connection's mode.
    void sameTextInBothModes_data()
    {
        QTest::addColumn<QString>("value");
        for (const auto& c : corpus()) QTest::newRow(c.first) << c.second;
    }

    // Each corpus value runs four combinations: the statement is built under each writer mode and
    // replayed on a second session under each replay mode.
    void sameTextInBothModes()
    {
        QFETCH(QString, value);
        // The second session sets its own mode and does not change conn's.
        auto other = tdb->connect();
        for (bool writerMode : {false, true}) {
            setMode(writerMode);
            const QString statement = "INSERT INTO lit (id, v) VALUES (100, " + Q(value) + ")";
            for (bool replayMode : {false, true}) {
                // The mode is set directly because setMode checks conn, not this session.
                other->exec(replayMode ? QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')")
                                       : QStringLiteral("SET SESSION sql_mode = DEFAULT"));
                // resetTable runs on conn and removes the id 100 row from the previous
                // combination, so the replayed INSERT does not clash on the primary key.
                resetTable();
                other->exec(statement);
                auto rs = conn->select("SELECT v FROM lit WHERE id = 100");
                QVERIFY(rs->next());
                QCOMPARE(QByteArray(rs->data(0), int(rs->size(0))), value.toUtf8());
                checkSentinels();
            }
        }
        setMode(false);
    }

    // One row for each session mode.
    void bytes_data()
    {
        QTest::addColumn<bool>("noBackslash");
        QTest::newRow("default") << false;
        QTest::newRow("nbe") << true;
    }

    // Every byte value through the binary form.
    void bytes()
    {
        QFETCH(bool, noBackslash);
        setMode(noBackslash);
        resetTable();
        QByteArray all;
        // Each byte value from 0 to 255 appears once, in order.
        for (int i = 0; i < 256; ++i) all += char(i);
        // The data ends with a quote and then a backslash, so the last byte before the closing
        // delimiter is a backslash. Under backslash escapes, an unescaped backslash there would
        // swallow the closing quote.
        all += "'\\";
        // Column b is LONGBLOB, so the value goes through no character set, and the comparison
        // below is byte for byte over all 258 bytes.
        conn->exec("INSERT INTO lit (id, b) VALUES (100, " + Q(QVariant(all)) + ")");
        auto rs = conn->select("SELECT b FROM lit WHERE id = 100");
        QVERIFY(rs->next());
        QCOMPARE(rs->value(0).toByteArray(), all);
        checkSentinels();
        setMode(false);
    }

    // The classic attempt on a WHERE touches no other row.
    void injectionInWhere()
    {
        for (bool mode : {false, true}) {
            setMode(mode);
            resetTable();
            // The hostile text is stored as an ordinary value in row 100.
            conn->exec("INSERT INTO lit (id, v) VALUES (100, " + Q("x' OR '1'='1") + ")");
            // If the OR had been read as SQL, all four rows would match instead of one.
            QCOMPARE(conn->exec("UPDATE lit SET n = 7 WHERE v = " + Q("x' OR '1'='1")), quint64(1));
            // No row holds this text, so 0 rows is the only right count. A backslash left to
            // escape the quote would turn "OR 1=1" into SQL matching every row.
            QCOMPARE(conn->exec("UPDATE lit SET n = 8 WHERE v = " + Q("nobody\\' OR 1=1 -- ")), quint64(0));
            checkSentinels();
        }
        setMode(false);
    }

    // Each row pairs a value with the exact text Q must produce. Numbers are quoted too, and NULL
    // stays bare for null variants and for an invalid date. fromRaw(1505000) prints as 150.5, so
    // raw counts ten-thousandths and trailing zeros are dropped; 1500000 gives "150" with no
    // point. "it's" doubles its quote, a form that reads the same with and without backslash
    // escapes.
    void values_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("int") << QVariant(42) << "'42'";
        QTest::newRow("negative") << QVariant(qlonglong(-9000000000)) << "'-9000000000'";
        QTest::newRow("zero") << QVariant(0) << "'0'";
        QTest::newRow("smallest") << QVariant(std::numeric_limits<qlonglong>::min()) << "'-9223372036854775808'";
        QTest::newRow("datetime at midnight") << QVariant(QDateTime(QDate(1999, 12, 31), QTime(0, 0))) << "'1999-12-31 00:00:00'";
        QTest::newRow("currency") << QVariant::fromValue(Currency::fromRaw(1505000)) << "'150.5'";
        QTest::newRow("currency whole") << QVariant::fromValue(Currency::fromRaw(1500000)) << "'150'";
        QTest::newRow("double") << QVariant(1234.5) << "'1234.5'";
        QTest::newRow("double tenth") << QVariant(0.1) << "'0.1'";
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << "'2024-02-29'";
        QTest::newRow("date padded") << QVariant(QDate(2026, 1, 5)) << "'2026-01-05'";
        QTest::newRow("date before the year 1000") << QVariant(QDate(999, 3, 4)) << "'0999-03-04'";
        QTest::newRow("datetime") << QVariant(QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9))) << "'2024-01-05 07:08:09'";
        QTest::newRow("invalid date") << QVariant(QDate()) << "NULL";
        QTest::newRow("null") << QVariant() << "NULL";
        QTest::newRow("null int") << QVariant(QMetaType::fromType<int>()) << "NULL";
        QTest::newRow("text") << QVariant("it's") << "'it''s'";
    }

    // Numbers use "." whatever the process locale says.
    void values()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        // A default-constructed QLocale is the current default, kept so it can be put back.
        QLocale saved;
        // pt-BR writes 1234.5 as "1.234,5" and 0.1 as "0,1", so any locale-aware formatting in Q
        // would fail the comparison.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(Q(value), literal);
        QLocale::setDefault(saved);
    }

    // The LIKE operands built from typed text: the words in their order, and
    // the LIKE characters typed matching only themselves, in both modes.
    void like_data()
    {
        // With likeContains, the words must appear in their order with anything between them. Rows
        // 105 "1000 PUROS" and 106 "C:/DADOS" are decoys: if "%" were left as a wildcard, "100%"
        // would also match 105, and if "_" were left as one, "A_S" would also match 101 through "A
        // DA S". With likeBeginsWith, the typed blank is kept, so "MARIA DA" matches only 101.
        QTest::addColumn<bool>("noBackslash");
        QTest::addColumn<bool>("beginsWith");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ids");
        const struct {
            const char* name;
            bool beginsWith;
            const char* typed;
            const char* ids;
        } cases[] = {
            {"words in order", false, "MARIA SILVA", "101,102"},
            {"words out of order", false, "SILVA MARIA", ""},
            {"underscore typed", false, "A_S", "102"},
            {"percent typed", false, "100%", "103"},
            {"backslash typed", false, "C:\\D", "104"},
            {"begins with", true, "MARIA", "101,102"},
            {"begins with a blank kept", true, "MARIA DA", "101"},
            {"begins with percent typed", true, "100%", "103"},
            {"begins with underscore typed", true, "MARIA_", "102"},
        };
        // The nine cases in both modes give 18 rows.
        for (bool mode : {false, true})
            for (const auto& c : cases)
                QTest::newRow(qPrintable(QString("%1/%2").arg(mode ? "nbe" : "default", c.name)))
                    << mode << c.beginsWith << QString::fromLatin1(c.typed) << QString::fromLatin1(c.ids);
    }
    void like()
    {
        QFETCH(bool, noBackslash);
        QFETCH(bool, beginsWith);
        QFETCH(QString, typed);
        QFETCH(QString, ids);
        setMode(noBackslash);
        resetTable();
        // Only row 104 holds a backslash, so only it needs Q to be stored correctly in both modes;
        // the other literals read the same either way.
        conn->exec("INSERT INTO lit (id, v) VALUES (101, 'MARIA DA SILVA'), (102, 'MARIA_SILVA'), "
                   "(103, '100% PURO'), (104, " + Q("C:\\DADOS") + "), (105, '1000 PUROS'), (106, 'C:/DADOS')");
        // The result is appended right after the column name, so it must carry its own operator
        // and pattern.
        const QString like = beginsWith ? db::likeBeginsWith(typed) : db::likeContains(typed);
        // group_concat over no rows gives NULL, and coalesce turns that into "" to match an empty
        // id list. The condition id > 100 leaves out the sentinels.
        QCOMPARE(conn->scalar("SELECT coalesce(group_concat(id ORDER BY id), '') FROM lit WHERE id > 100 AND v" + like)
                     .toString(),
                 ids);
        setMode(false);
    }

    void cleanupTestCase()
    {
        // The connection is released before the TestDb it came from.
        conn.reset();
        tdb.reset();
    }
};

// The macro supplies a main without a GUI application. The moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstLiterals)
#include "tst_literals.moc"
