/*
 * Exercises IniFile on a Clinica.ini in a fresh temporary directory; init creates that directory
 * before each test function and data row, so no file carries over. Values are written with
 * WriteString or WriteInteger and read back with ReadString or ReadInteger, often through separate
 * IniFile objects, so the value has to travel through the file on disk. The tests fix the stored
 * form. Control and C1 characters are written as \xNN so the file stays plain text, and blanks at
 * the ends of a value survive. Escapes are decoded on read and names match without regard to case.
 * Untouched lines and their line ends stay as they were, and a failed write shows in lastError.
 */
#include "core/IniFile.h"
#include "core/uFuncoes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void init();

    void roundTrip_data();
    void roundTrip();
    void storedForm_data();
    void storedForm();
    void scrambledPasswordFromDemoFile();
    void namesWithoutCase();
    void missingFile();
    void otherLinesKept();
    void readInteger_data();
    void readInteger();
    void writeFailureReported();

private:
    // Every test uses this one file name, inside its own directory.
    QString path() const { return m_dir->filePath(QStringLiteral("Clinica.ini")); }
    // Empty when the file cannot be opened, such as before anything was written.
    QString fileText() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Replaces the whole file with raw bytes, so a test can set line endings and escapes exactly.
    void setFileText(const QByteArray& text) const
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // A pointer so init can put a new directory in place; destroying the old QTemporaryDir removes
    // it together with its file.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestIniFile::roundTrip_data()
{
    QTest::addColumn<QString>("value");

    QString all;
    // All code points 0x00-0xFF: C0 controls, DEL, the C1 range and Latin-1 letters.
    for (int c = 0; c <= 0xFF; ++c) all += QChar(c);
    QTest::newRow("every character 0x00-0xFF") << all;
    // Reversed, so the controls come last, at the end of the value where trailing blanks are
    // handled.
    QString reversed = all;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("reversed") << reversed;
    QTest::newRow("16-bit") << QString::fromUtf8("€ ação \U0001F600 ") + QChar(0x2028) + QChar(0xFEFF) + QChar(0xFFFF);
    // A lone surrogate has no UTF-8 form as it stands, so the round trip needs it escaped.
    QTest::newRow("unpaired surrogates") << QString(QChar(0xD800)) + "a" + QChar(0xDC00);
    QTest::newRow("blanks at both ends") << "  a b  ";
    QTest::newRow("only a blank") << " ";
    // Backslash sequences in a value must be written so the reader does not decode them.
    QTest::newRow("escape-like text") << "\\x41 \\u0041 \\\\ \\";
    // A newline followed by section and key syntax must not turn into new lines of the file.
    QTest::newRow("section-like text") << "[BANCO]\nSENHA=x";
    QTest::newRow("equals and semicolon") << "=a;b#c=";
    QTest::newRow("scrambled x4kq8mz2pw") << EmbaralhaSenha(QStringLiteral("x4kq8mz2pw"));
    // Passwords whose last character scrambles into a Unicode blank.
    for (const char* senha : {"senhaÑ", "Ñsenha", "a⁴", "ぱ"})
        QTest::newRow(qPrintable(QStringLiteral("scrambled ") + QString::fromUtf8(senha)))
            << EmbaralhaSenha(QString::fromUtf8(senha));
    QString blanks;
    // Collects each BMP code point that QChar::isSpace accepts, so no blank the reader might trim
    // is left out.
    for (int c = 0; c <= 0xFFFF; ++c)
        if (QChar(c).isSpace()) blanks += QChar(c);
    QTest::newRow("every kind of blank at both ends") << blanks + "x" + blanks;
    QTest::newRow("empty") << QString();
}

void TestIniFile::roundTrip()
{
    QFETCH(QString, value);
    // Separate IniFile objects, so the read sees only what reached the file.
    IniFile(path()).WriteString(QStringLiteral("BANCO"), QStringLiteral("SENHA"), value);
    // A key written after SENHA shows that its value did not swallow the next line.
    IniFile(path()).WriteString(QStringLiteral("BANCO"), QStringLiteral("HOST"), QStringLiteral("h"));

    const IniFile ini(path());
    QCOMPARE(ini.ReadString(QStringLiteral("BANCO"), QStringLiteral("SENHA"), QStringLiteral("?")), value);
    QCOMPARE(ini.ReadString(QStringLiteral("BANCO"), QStringLiteral("HOST")), QStringLiteral("h"));

    // The file stays a plain text file of three lines: no raw control characters.
    const QString text = fileText();
    // One line each for [BANCO], SENHA and HOST, so any newline inside the value was escaped.
    QCOMPARE(text.count(QChar('\n')), 3);
    // Apart from the newlines, no C0 control, DEL or C1 character is written raw.
    for (QChar c : text)
        QVERIFY2(c == QChar('\n') || !(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)),
                 qPrintable(QString::number(c.unicode(), 16)));
}

void TestIniFile::storedForm_data()
{
    QTest::addColumn<QString>("stored");      // as written in the file, after "KEY="
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "abc" << "abc";
    // Escape hex is read in either case.
    QTest::newRow("upper-case hex") << "\\x41\\x0A" << "A\n";
    QTest::newRow("lower-case hex") << "\\x0a" << "\n";
    QTest::newRow("backslash") << "a\\\\b" << "a\\b";
    // An unknown escape, a short \x and a lone trailing backslash all stay as written.
    QTest::newRow("unknown escape kept") << "a\\qb" << "a\\qb";
    QTest::newRow("short hex kept") << "\\x4" << "\\x4";
    QTest::newRow("trailing backslash kept") << "ab\\" << "ab\\";
    // Raw blanks around a value are trimmed, which is why blanks at the ends must be escaped to
    // survive.
    QTest::newRow("blanks around raw value dropped") << "  abc  " << "abc";
    QTest::newRow("escaped blanks kept") << "\\x20abc\\x20" << " abc ";
    QTest::newRow("UTF-8") << QString::fromUtf8("São Paulo") << QString::fromUtf8("São Paulo");
}

void TestIniFile::storedForm()
{
    QFETCH(QString, stored);
    QFETCH(QString, value);
    // CRLF line endings are read like LF.
    setFileText(QByteArray("[X]\r\nK=") + stored.toUtf8() + "\r\n");
    QCOMPARE(IniFile(path()).ReadString(QStringLiteral("X"), QStringLiteral("K")), value);
}

void TestIniFile::scrambledPasswordFromDemoFile()
{
    // The password is stored in the escaped form the writer produces.
    setFileText("[BANCO]\nBASE=clinica\nHOST=127.0.0.1:3306\nUSUARIO=clinica\nSENHA=\\x12\\x1D\\x18\\x1F\\x18\\x12\\x10\n");
    const IniFile ini(path());
    // EmbaralhaSenha undoes itself, so applying it to the value read gives the plain password.
    QCOMPARE(EmbaralhaSenha(ini.ReadString(QStringLiteral("BANCO"), QStringLiteral("SENHA"))), QStringLiteral("clinica"));

    // Saving it again leaves the file as it was.
    const QString before = fileText();
    IniFile(path()).WriteString(QStringLiteral("BANCO"), QStringLiteral("SENHA"), EmbaralhaSenha(QStringLiteral("clinica")));
    // Byte for byte equal: the writer produced the same escapes and kept the LF endings.
    QCOMPARE(fileText(), before);
}

void TestIniFile::namesWithoutCase()
{
    // Section and key names differ in case from the ones asked for below.
    setFileText("[Banco]\r\nHost=abc\r\n[usuario]\r\nsalvar=1\r\n");
    IniFile ini(path());
    QCOMPARE(ini.ReadString(QStringLiteral("BANCO"), QStringLiteral("HOST")), QStringLiteral("abc"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("USUARIO"), QStringLiteral("SALVAR")), 1);
    // SectionExists also matches names without regard to case.
    QVERIFY(ini.SectionExists(QStringLiteral("BANCO")));
    QVERIFY(!ini.SectionExists(QStringLiteral("BANCO2")));

    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("HOST"), QStringLiteral("xyz"));
    ini.WriteInteger(QStringLiteral("USUARIO"), QStringLiteral("SALVAR"), 0);
    // Same lines updated in place, spelling and line ends kept.
    QCOMPARE(fileText(), QStringLiteral("[Banco]\r\nHost=xyz\r\n[usuario]\r\nsalvar=0\r\n"));
}

void TestIniFile::missingFile()
{
    IniFile ini(path());
    QCOMPARE(ini.ReadString(QStringLiteral("BANCO"), QStringLiteral("HOST")), QString());
    QCOMPARE(ini.ReadString(QStringLiteral("BANCO"), QStringLiteral("HOST"), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("SERVIDOR"), QStringLiteral("EMPRESA"), 3), 3);
    QVERIFY(!ini.SectionExists(QStringLiteral("BANCO")));
    // Reading a missing file leaves it missing.
    QVERIFY(!QFile::exists(path()));

    // The first write creates the file with the section header and LF endings.
    ini.WriteInteger(QStringLiteral("USUARIO"), QStringLiteral("SALVAR"), 1);
    QCOMPARE(fileText(), QStringLiteral("[USUARIO]\nSALVAR=1\n"));
    QCOMPARE(ini.lastError(), QString());
}

void TestIniFile::otherLinesKept()
{
    // A comment line, a blank line and a second section of the same name, all of which must be
    // kept.
    setFileText("; configuração local\n"
                "[BANCO]\n"
                "NOME=PRINCIPAL\n"
                "# comentário\n"
                "HOST=a\n"
                "\n"
                "[BANCO]\n"
                "HOST=second section of the same name is ignored\n"
                "[USUARIO]\n"
                "MEDICAMENTO=1\n");
    IniFile ini(path());
    // Lower-case names still find HOST in the first [BANCO].
    ini.WriteString(QStringLiteral("banco"), QStringLiteral("host"), QStringLiteral("b"));
    // A key the section lacks goes after its last key, before the blank line, and the tab is
    // stored escaped.
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("SENHA"), QStringLiteral("\t"));
    // A section the file lacks is appended at the end, after a blank line.
    ini.WriteString(QStringLiteral("BANCO3"), QStringLiteral("BASE"), QStringLiteral("c"));
    QCOMPARE(fileText(), QString::fromUtf8("; configuração local\n"
                                           "[BANCO]\n"
                                           "NOME=PRINCIPAL\n"
                                           "# comentário\n"
                                           "HOST=b\n"
                                           "SENHA=\\x09\n"
                                           "\n"
                                           "[BANCO]\n"
                                           "HOST=second section of the same name is ignored\n"
                                           "[USUARIO]\n"
                                           "MEDICAMENTO=1\n"
                                           "\n"
                                           "[BANCO3]\n"
                                           "BASE=c\n"));
    QCOMPARE(ini.ReadString(QStringLiteral("BANCO"), QStringLiteral("HOST")), QStringLiteral("b"));
    // A comment line is not read as a key, even when asked for by its full text.
    QCOMPARE(ini.ReadString(QStringLiteral("BANCO"), QStringLiteral("# comentário")), QString());
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");      // default is 3

    QTest::newRow("decimal") << "12" << 12;
    QTest::newRow("negative") << "-1" << -1;
    // Trimmed raw and then decoded, this becomes two blanks and 7, and the number is still read.
    QTest::newRow("blanks") << "\\x20 7 " << 7;
    QTest::newRow("empty") << "" << 3;
    // Text that is not wholly a number gives the default, as an empty value does.
    QTest::newRow("text") << "abc" << 3;
    QTest::newRow("trailing text") << "1a" << 3;
    // A $ prefix reads the rest as hex: 1F is 31.
    QTest::newRow("hex") << "$1F" << 31;
}

void TestIniFile::readInteger()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    setFileText(QByteArray("[SERVIDOR]\nEMPRESA=") + stored.toUtf8() + "\n");
    QCOMPARE(IniFile(path()).ReadInteger(QStringLiteral("SERVIDOR"), QStringLiteral("EMPRESA"), 3), expected);
}

void TestIniFile::writeFailureReported()
{
    // The directory does not exist, so the write cannot create the file.
    IniFile ini(m_dir->filePath(QStringLiteral("no/such/dir/Clinica.ini")));
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("HOST"), QStringLiteral("a"));
    // The failure is reported through lastError.
    QVERIFY(!ini.lastError().isEmpty());
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
