/*
 * Tests the table export (ui/Export.h) in each format from one table, awkwardTable, whose titles
 * and values include separators, quotes, markup characters, accents, line breaks and empty cells.
 * CSV, XML and HTML outputs are compared byte for byte with committed golden files. XML is parsed
 * back, and XLSX and DOCX are taken apart with the external unzip tool and read as XML. RunExport
 * runs with dialogs scripted, so the save-file answer is queued beforehand and the dialog titles
 * and messages are read back afterwards. Other tests cover failed writes, proposed file names and
 * 100000-row tables with their progress callback. All outputs except runExport's go into one
 * temporary directory kept for the whole run.
 */
#include "ui/Export.h"

#include "ui/Dialogs.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

using namespace ui;
using db::FieldType;

namespace {

// A small table with the values that break naive writers.
ExportTable awkwardTable()
{
    // Two columns share the title "Nome", and one title holds a semicolon and quotes. Values are
    // texts as displayed: Brazilian money with a decimal comma, dates as dd/MM/yyyy and empty
    // strings for missing values.
    ExportTable t;
    t.columns = {{QStringLiteral("Código"), QStringLiteral("id"), FieldType::Integer, 50},
                 {QStringLiteral("Nome"), QStringLiteral("nome"), FieldType::Text, 200},
                 {QStringLiteral("Observação; \"nota\""), QStringLiteral("obs"), FieldType::Memo, 150},
                 {QStringLiteral("Valor R$"), QStringLiteral("valor"), FieldType::Currency, 80},
                 {QStringLiteral("Nascimento"), QStringLiteral("dtnasc"), FieldType::Date, 70},
                 {QStringLiteral("Nome"), QStringLiteral("apelido"), FieldType::Text, 100}};
    t.rows = {{"1", "João \"Jota\" Silva", "a;b", "1.234,50", "01/02/1990", "Jota"},
              {"2", "<Maria> & Cia", "", "0,00", "", ""},
              {"3", "Ação Çãõ", "linha 1\nlinha 2", "-5,10", "31/12/2000", "'x'"}};
    return t;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array. The golden test relies on this to report a missing
    // golden file by its path.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray unzipEntry(const QString& zip, const QString& entry)
{
    QProcess p;
    QString pattern = entry;
    // unzip treats a bracket as the start of a character class, so "[Content_Types].xml" becomes
    // "[[]Content_Types].xml" to match the literal name.
    pattern.replace(QLatin1Char('['), QStringLiteral("[[]"));    // unzip reads names as wildcards
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, pattern});
    // A timeout after 60 seconds, a missing archive or a missing entry all give an empty result,
    // which the tests treat as "not found".
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

// Rows of texts of an XML document: a new row at each rowTag, a new cell at
// each cellTag, the text of textTags gathered into the current cell.
QVector<QStringList> tableFromXml(const QByteArray& xml, const QString& rowTag, const QString& cellTag,
                                  const QStringList& textTags, const QString& breakTag = QString())
{
    QVector<QStringList> rows;
    QXmlStreamReader r(xml);
    // Text is collected only between the start and end tags listed in textTags, so markup-only
    // elements add nothing.
    bool inText = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString n = r.qualifiedName().toString();
            if (n == rowTag) rows.append(QStringList());
            else if (n == cellTag && !rows.isEmpty()) rows.last().append(QString());
            else if (textTags.contains(n)) inText = true;
            else if (n == breakTag && !rows.isEmpty() && !rows.last().isEmpty()) rows.last().last() += '\n';
        } else if (r.isEndElement()) {
            if (textTags.contains(r.qualifiedName().toString())) inText = false;
        } else if (r.isCharacters() && inText && !rows.isEmpty() && !rows.last().isEmpty()) {
            rows.last().last() += r.text().toString();
        }
    }
    if (r.hasError()) qWarning() << "XML error:" << r.errorString();
    // A malformed document gives no rows at all, so the later row-count comparison fails instead
    // of comparing partial data.
    return r.hasError() ? QVector<QStringList>() : rows;
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Dialogs::setScripted(true); }
    void init() { Dialogs::clearRecorded(); }

    void golden_data();
    void golden();
    void xmlRoundTrip();
    void zipped_data();
    void zipped();
    void runExport_data();
    void runExport();
    void failedWriteKeepsTarget();
    void proposedName();
    void bigTable_data();
    void bigTable();
    void bigTableKeepsWindowResponsive();

private:
    // One directory for the whole run. Tests use distinct file names in it, except runExport,
    // which makes its own to count leftover files.
    QTemporaryDir m_dir;
};

void TestExport::golden_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("golden");
    QTest::newRow("csv") << int(ExportFormat::Csv) << "export.csv";
    QTest::newRow("xml") << int(ExportFormat::Xml) << "export.xml";
    QTest::newRow("html") << int(ExportFormat::Html) << "export.html";
}

// Byte for byte against the committed files (CLINICA_UPDATE_GOLDEN=1 rewrites them).
void TestExport::golden()
{
    QFETCH(int, format);
    QFETCH(QString, golden);
    const QString out = m_dir.filePath(golden);
    WriteExport(ExportFormat(format), awkwardTable(), out);
    // CLINICA_SOURCE_DIR is defined at build time, so the golden files are read from the source
    // tree and not from the build directory.
    const QString goldenPath = QStringLiteral(CLINICA_SOURCE_DIR "/tests/base/golden/") + golden;
    if (qEnvironmentVariableIsSet("CLINICA_UPDATE_GOLDEN")) {
        // The old golden file is removed first because QFile::copy does not overwrite an existing
        // file.
        QFile::remove(goldenPath);
        QVERIFY(QFile::copy(out, goldenPath));
    }
    const QByteArray expected = readAll(goldenPath);
    QVERIFY2(!expected.isEmpty(), qPrintable(goldenPath));
    QCOMPARE(readAll(out), expected);
}

// The XML is well-formed and a reader gets back exactly the texts of every row,
// mapping ROW attributes through the FIELD names.
void TestExport::xmlRoundTrip()
{
    const ExportTable t = awkwardTable();
    const QString out = m_dir.filePath("roundtrip.xml");
    WriteExport(ExportFormat::Xml, t, out);
    QXmlStreamReader r(readAll(out));
    QStringList names;
    QVector<QStringList> rows;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        // FIELD elements come before the ROW elements, so every row is read with the full list of
        // attribute names.
        if (r.name() == u"FIELD") names << r.attributes().value("ATTRNAME").toString();
        if (r.name() == u"ROW") {
            QStringList row;
            for (const QString& n : names) {
                QVERIFY2(r.attributes().hasAttribute(n), qPrintable(n));
                row << r.attributes().value(n).toString();
            }
            rows << row;
        }
    }
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    // One field per column, and every row text must come back unchanged, including quotes, "<",
    // "&" and the newline.
    QCOMPARE(names.size(), t.columns.size());
    QCOMPARE(rows, t.rows);
}

void TestExport::zipped_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("xlsx") << int(ExportFormat::Excel);
    QTest::newRow("docx") << int(ExportFormat::Word);
}

void TestExport::zipped()
{
    QFETCH(int, format);
    const ExportTable t = awkwardTable();
    const QString out = m_dir.filePath(format == int(ExportFormat::Excel) ? "t.xlsx" : "t.docx");
    WriteExport(ExportFormat(format), t, out);

    QStringList titles;
    for (const auto& c : t.columns) titles << c.title;

    if (format == int(ExportFormat::Word)) {
        QVERIFY(!unzipEntry(out, "[Content_Types].xml").isEmpty());
        QVERIFY(!unzipEntry(out, "_rels/.rels").isEmpty());
        const QByteArray doc = unzipEntry(out, "word/document.xml");
        // Word rows are table rows (w:tr) with cells (w:tc). Text comes from w:t runs, and w:br
        // becomes a newline.
        const auto rows = tableFromXml(doc, "w:tr", "w:tc", {"w:t"}, "w:br");
        QCOMPARE(rows.size(), t.rows.size() + 1);
        QCOMPARE(rows[0], titles);
        QCOMPARE(rows.mid(1), t.rows);
        // The title row is bold, data rows are not.
        const int firstDataRow = doc.indexOf("</w:tr>");
        QVERIFY(doc.left(firstDataRow).contains("<w:b/>"));
        QVERIFY(!doc.mid(firstDataRow).contains("<w:b/>"));
        return;
    }

    // Excel: titles in bold, text as text, numbers and dates as values.
    const QByteArray sheet = unzipEntry(out, "xl/worksheets/sheet1.xml");
    // Strings are written inline; a shared table is read when there is one.
    const QByteArray strings = unzipEntry(out, "xl/sharedStrings.xml");
    QStringList shared;
    if (!strings.isEmpty())
        for (const auto& s : tableFromXml(strings, "sst", "si", {"t"})) shared += s;
    QVector<QStringList> cells;    // by row, cell texts ("" for missing cells)
    QXmlStreamReader r(sheet);
    QString type, cellRef;
    bool inValue = false;
    auto put = [&](const QString& ref, const QString& value) {
        // A cell reference such as "B3" gives column 1 and row 2. Only the first letter is used,
        // which covers the six columns A to F.
        const auto m = QRegularExpression("^([A-Z]+)(\\d+)$").match(ref);
        const int col = m.captured(1).at(0).unicode() - 'A', row = m.captured(2).toInt() - 1;
        while (cells.size() <= row) cells << QStringList();
        while (cells[row].size() <= col) cells[row] << QString();
        cells[row][col] += value;
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c") {
            // A type of "s" marks a shared-string index, and any other type is taken as the cell's
            // literal text.
            type = r.attributes().value("t").toString();
            cellRef = r.attributes().value("r").toString();
        } else if (r.isStartElement() && (r.name() == u"v" || r.name() == u"t")) {
            inValue = true;
        } else if (r.isEndElement() && (r.name() == u"v" || r.name() == u"t")) {
            inValue = false;
        } else if (r.isCharacters() && inValue) {
            put(cellRef, type == "s" ? shared.value(r.text().toInt()) : r.text().toString());
        }
    }
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    QCOMPARE(cells.size(), t.rows.size() + 1);
    QCOMPARE(cells[0], titles);
    // Excel stores dates as day counts from 30/12/1899, so 01/02/1990 is expected as the number of
    // days between the two dates.
    const QDate epoch(1899, 12, 30);
    const QVector<QStringList> expected = {
        {"1", "João \"Jota\" Silva", "a;b", "1234.5", QString::number(epoch.daysTo(QDate(1990, 2, 1))), "Jota"},
        {"2", "<Maria> & Cia", "", "0", "", ""},
        {"3", "Ação Çãõ", "linha 1\nlinha 2", "-5.1", QString::number(epoch.daysTo(QDate(2000, 12, 31))), "'x'"}};
    for (int i = 0; i < expected.size(); ++i) {
        QStringList got = cells[i + 1];
        while (got.size() < expected[i].size()) got << QString();
        QCOMPARE(got, expected[i]);
    }
    // Widths follow the contents: the long names are wider than the codes.
    QRegularExpression colRe("<col min=\"(\\d+)\" max=\"\\d+\" width=\"([\\d.]+)\"");
    QMap<int, double> widths;
    for (auto it = colRe.globalMatch(QString::fromUtf8(sheet)); it.hasNext();) {
        auto m = it.next();
        widths[m.captured(1).toInt()] = m.captured(2).toDouble();
    }
    // One width entry per column. Column 2 holds names and must be wider than column 1, which
    // holds short codes.
    QCOMPARE(widths.size(), t.columns.size());
    QVERIFY(widths[2] > widths[1]);
}

void TestExport::runExport_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("title");
    QTest::newRow("csv") << int(ExportFormat::Csv) << true << "Exportar Arquivo CSV";
    QTest::newRow("xml") << int(ExportFormat::Xml) << true << "Exportar Arquivo XML";
    QTest::newRow("excel") << int(ExportFormat::Excel) << true << "Exportar Arquivo Excel";
    QTest::newRow("word") << int(ExportFormat::Word) << true << "Exportar Arquivo Word";
    QTest::newRow("html") << int(ExportFormat::Html) << true << "Exportar Arquivo HTML";
    QTest::newRow("csv cancelled") << int(ExportFormat::Csv) << false << "Exportar Arquivo CSV";
    QTest::newRow("excel cancelled") << int(ExportFormat::Excel) << false << "Exportar Arquivo Excel";
}

void TestExport::runExport()
{
    QFETCH(int, format);
    QFETCH(bool, chosen);
    QFETCH(QString, title);
    QTemporaryDir dir;
    // The accented file name makes sure the chosen path reaches the file system as written.
    const QString path = dir.filePath(QStringLiteral("saída") + exportFormatInfo(ExportFormat(format)).extension);
    // Only the chosen rows queue an answer for the scripted save dialog. With none queued, the
    // dialog is treated as cancelled and RunExport returns false.
    if (chosen) Dialogs::queueSaveFile(path);

    QCOMPARE(RunExport(nullptr, ExportFormat(format), awkwardTable()), chosen);

    const auto rec = Dialogs::recorded();
    QVERIFY(!rec.isEmpty());
    // The first recorded dialog is the save-file one, and its title names the format.
    QCOMPARE(rec[0].kind, QStringLiteral("saveFile"));
    QCOMPARE(rec[0].text, title);
    if (chosen) {
        QCOMPARE(Dialogs::messages(), QStringList{"Exportado com sucesso em: " + path});
        QVERIFY(QFileInfo(path).size() > 0);
    } else {
        QVERIFY(Dialogs::messages().isEmpty());
    }
    // Only the chosen file, no leftovers.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), chosen ? 1 : 0);
}

// A write that cannot happen is reported, and the file it would have replaced
// survives a failed export.
void TestExport::failedWriteKeepsTarget()
{
    const QString missingDir = m_dir.filePath("nao/existe/x.csv");
    Dialogs::queueSaveFile(missingDir);
    // The folder does not exist, so the write fails. RunExport then returns false and records one
    // error that names the path.
    QVERIFY(!RunExport(nullptr, ExportFormat::Csv, awkwardTable()));
    const QStringList msgs = Dialogs::messages();
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(Dialogs::recorded().last().kind, QStringLiteral("error"));
    QVERIFY(msgs[0].contains(missingDir));

    // Cancelling midway (progress throws) leaves the previous file intact.
    const QString keep = m_dir.filePath("keep.csv");
    QFile f(keep);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    ExportTable big = awkwardTable();
    // 3000 copies of the first row plus the original 3 give 3003 rows, enough for the progress
    // callback to reach 1000 before the write ends.
    for (int i = 0; i < 3000; ++i) big.rows << big.rows[0];
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, WriteExport(ExportFormat::Csv, big, keep, [](int done, int) {
        if (done >= 1000) throw std::runtime_error("stop");
    }));
    QCOMPARE(readAll(keep), QByteArray("old"));
    // Nothing starting with ".keep" remains, so the partial output was removed and did not replace
    // keep.csv.
    QCOMPARE(QDir(m_dir.path()).entryList({".keep*"}, QDir::Files | QDir::Hidden).size(), 0);
}

void TestExport::proposedName()
{
    // The name is "Export_", five digits from 0 to 8, and the extension.
    const QRegularExpression re(QStringLiteral("^Export_[0-8]{5}\\.xlsx$"));
    QSet<QChar> seen;
    for (int i = 0; i < 3000; ++i) {
        const QString n = ProposedExportName(ExportFormat::Excel);
        QVERIFY2(re.match(n).hasMatch(), qPrintable(n));
        // "Export_" is seven characters, so positions 7 to 11 are the five digits.
        for (int k = 7; k < 12; ++k) seen.insert(n[k]);
    }
    // Across 3000 names, all nine allowed digits show up.
    QCOMPARE(seen.size(), 9);   // every digit 0 to 8 does occur
}

void TestExport::bigTable_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("csv") << int(ExportFormat::Csv);
    QTest::newRow("xml") << int(ExportFormat::Xml);
    QTest::newRow("html") << int(ExportFormat::Html);
    QTest::newRow("xlsx") << int(ExportFormat::Excel);
    QTest::newRow("docx") << int(ExportFormat::Word);
}

static ExportTable makeBigTable(int rows)
{
    ExportTable t = awkwardTable();
    t.rows.clear();
    // 100000 rows of short fixed texts. Each row differs only in its number and in the number in
    // its name.
    t.rows.reserve(rows);
    for (int i = 0; i < rows; ++i)
        t.rows << QStringList{QString::number(i + 1), QStringLiteral("Cliente número %1").arg(i),
                              QStringLiteral("obs"), QStringLiteral("1.000,00"), QStringLiteral("15/03/2021"),
                              QString()};
    return t;
}

void TestExport::bigTable()
{
    QFETCH(int, format);
    const int n = 100000;
    const ExportTable t = makeBigTable(n);
    const QString out = m_dir.filePath("big" + exportFormatInfo(ExportFormat(format)).extension);
    int calls = 0, last = -1;
    bool monotonic = true;
    QElapsedTimer timer;
    timer.start();
    WriteExport(ExportFormat(format), t, out, [&](int done, int total) {
        ++calls;
        // Progress must never go back, and the total passed must always be the row count.
        monotonic = monotonic && done >= last && total == n;
        last = done;
    });
    qInfo("%d rows in %lld ms, %lld bytes", n, timer.elapsed(), QFileInfo(out).size());
    QVERIFY(monotonic);
    QVERIFY(calls > 10);
    // Progress must be reported often, more than ten times, and the last call must report every
    // row done.
    QCOMPARE(last, n);
    // At least one byte per row, which catches an output that stopped early.
    QVERIFY(QFileInfo(out).size() > n);
}

// The interactive export of a big table lets the event loop run while writing.
void TestExport::bigTableKeepsWindowResponsive()
{
    const QString out = m_dir.filePath("resp.csv");
    Dialogs::queueSaveFile(out);
    int ticks = 0;
    // The test runs no event loop of its own. The 5 ms timer can tick only if RunExport processes
    // events while it writes.
    QTimer tick;
    tick.setInterval(5);
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();
    QVERIFY(RunExport(nullptr, ExportFormat::Csv, makeBigTable(100000)));
    QVERIFY(ticks > 0);
    QCOMPARE(Dialogs::messages(), QStringList{"Exportado com sucesso em: " + out});
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
