/*
 * Turns an ExportTable, already reduced to display texts, into a CSV, XML, HTML, spreadsheet or
 * word-processor file. RunExport asks for a path through Dialogs, adds a cancellable progress
 * dialog for large tables and hands over to WriteExport. WriteExport runs the chosen writer on a
 * temporary file beside the target, then renames that file into place. The three text formats are
 * written here through OutFile, which buffers bytes and throws on any I/O error; the packaged
 * formats come from writeXlsx and writeDocx, which take the same Progress callback. Every failure
 * travels as an exception, and so does cancelling, which is thrown from inside the callback.
 */
#include "ui/Export.h"
#include "ui/ExportDetail.h"

#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QSet>

#include <stdexcept>

namespace ui {

using namespace exportdetail;

namespace {

// Thrown from the progress callback when the user cancels a running export.
struct ExportCancelled : std::runtime_error {
    ExportCancelled() : std::runtime_error("cancelled") {}
};

// Tables with more rows than this get a progress dialog.
constexpr int kProgressDialogRows = 2000;

// Letters, '_' and the listed code point ranges may start a name; ':' is left out, so no generated
// name carries a namespace prefix.
bool isNameStartChar(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, '-', '.', the middle dot and combining marks may follow the first character but cannot
// start a name.
bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Attribute names of the XML rows: the column titles made valid XML names.
// Characters a name cannot hold (blanks, punctuation, ':') become '_', a name
// that cannot start as it does gets a leading '_', and a repeated name gets
// "_2", "_3"... so every row stays well-formed.
QStringList xmlAttributeNames(const QVector<ExportColumn>& columns)
{
    QStringList names;
    QSet<QString> used;
    for (const ExportColumn& col : columns) {
        QString name;
        const auto ucs = col.title.toUcs4();
        for (char32_t c : ucs)
            name += isNameChar(c) ? QString::fromUcs4(&c, 1) : QStringLiteral("_");
        // "Valor Total" becomes "Valor_Total"; "2 vias" becomes "2_vias" and then "_2_vias",
        // because a digit cannot start a name; an empty title becomes "_".
        if (name.isEmpty() || !isNameStartChar(name.toUcs4().value(0)))
            name.prepend(QLatin1Char('_'));
        QString unique = name;
        // Suffixes are tried until one is unused: two titles "Nome" give "Nome" and "Nome_2", and
        // a third gives "Nome_3".
        for (int n = 2; used.contains(unique); ++n)
            unique = name + QLatin1Char('_') + QString::number(n);
        used.insert(unique);
        names << unique;
    }
    return names;
}

// These are the type names written to FIELDTYPE in the metadata; a value outside the enum falls
// back to "String".
const char* xmlFieldType(db::FieldType t)
{
    switch (t) {
    case db::FieldType::Integer: return "Integer";
    case db::FieldType::LargeInt: return "LargeInt";
    case db::FieldType::Text: return "String";
    case db::FieldType::FixedText: return "FixedChar";
    case db::FieldType::Currency: return "Currency";
    case db::FieldType::Float: return "Float";
    case db::FieldType::Date: return "Date";
    case db::FieldType::DateTime: return "SQLTimeStamp";
    case db::FieldType::Memo: return "Memo";
    case db::FieldType::Bytes: return "Blob";
    }
    return "String";
}

bool isNumeric(db::FieldType t)
{
    return t == db::FieldType::Integer || t == db::FieldType::LargeInt || t == db::FieldType::Currency
        || t == db::FieldType::Float;
}

// A row shorter than the column list yields empty texts for its missing cells; extra texts in a
// longer row are never read.
QString cell(const ExportTable& t, int row, int col)
{
    const QStringList& r = t.rows[row];
    return col < r.size() ? r[col] : QString();
}

// Calls the callback with 0 on construction, after every kProgressStep rows, and with the total at
// end(), so 1200 rows report 0, 500, 1000 and 1200. It holds a reference to the callback and must
// not outlive it; with an empty callback every call does nothing.
class ProgressReporter {
public:
    ProgressReporter(const Progress& p, int total) : m_p(p), m_total(total) { if (m_p) m_p(0, m_total); }
    void row(int done) { if (m_p && done % kProgressStep == 0) m_p(done, m_total); }
    void end() { if (m_p) m_p(m_total, m_total); }
private:
    const Progress& m_p;
    int m_total;
};

// CSV for Excel in Portuguese: UTF-8 with a byte order mark, CRLF line ends.
// Titles line: the titles separated by ';' (a title holding ';', '"' or a line
// break is quoted). Each data line: every column as "value"; with inner quotes
// doubled; an empty field gives "";.
void writeCsv(const ExportTable& t, const QString& path, const Progress& progress)
{
    auto quoted = [](const QString& s) {
        QString q = s;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    };
    OutFile out(path);
    out.write("\xEF\xBB\xBF");
    QStringList titles;
    for (const ExportColumn& c : t.columns) {
        bool needsQuotes = c.title.contains(QLatin1Char(';')) || c.title.contains(QLatin1Char('"'))
            || c.title.contains(QLatin1Char('\n')) || c.title.contains(QLatin1Char('\r'));
        titles << (needsQuotes ? quoted(c.title) : c.title);
    }
    out.write(titles.join(QLatin1Char(';')).toUtf8() + "\r\n");
    ProgressReporter rep(progress, t.rows.size());
    for (int r = 0; r < t.rows.size(); ++r) {
        QString line;
        // Every value is quoted and followed by ';', so a data line ends with ';' after its last
        // value, unlike the titles line.
        for (int c = 0; c < t.columns.size(); ++c)
            line += quoted(cell(t, r, c)) + QLatin1Char(';');
        out.write(line.toUtf8() + "\r\n");
        // r + 1 is the number of rows written so far; rep.end() runs only after finish(), so the
        // final report means the file is complete.
        rep.row(r + 1);
    }
    out.finish();
    rep.end();
}

void writeXml(const ExportTable& t, const QString& path, const Progress& progress)
{
    // The names are computed once, and both the FIELD entries and every ROW use this list, so
    // names[c] always belongs to column c.
    const QStringList names = xmlAttributeNames(t.columns);
    OutFile out(path);
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<DATAPACKET Version=\"1.0\">\n<METADATA>\n<FIELDS>\n");
    for (int c = 0; c < t.columns.size(); ++c) {
        out.write("<FIELD ATTRNAME=\"" + xmlEscaped(names[c], true) + "\" FIELDTYPE=\""
                  + xmlFieldType(t.columns[c].type) + "\" WIDTH=\""
                  + QByteArray::number(t.columns[c].width) + "\"/>\n");
    }
    out.write("</FIELDS>\n</METADATA>\n<ROWDATA>\n");
    // Each column's ' name="' bytes are built once and reused on every row; the names need no
    // escaping, since only name characters remain in them.
    QVector<QByteArray> prefixes;
    for (const QString& n : names)
        prefixes << " " + n.toUtf8() + "=\"";
    ProgressReporter rep(progress, t.rows.size());
    for (int r = 0; r < t.rows.size(); ++r) {
        QByteArray line = "<ROW";
        for (int c = 0; c < t.columns.size(); ++c)
            line += prefixes[c] + xmlEscaped(cell(t, r, c), true) + '"';
        line += "/>\n";
        out.write(line);
        rep.row(r + 1);
    }
    out.write("</ROWDATA>\n</DATAPACKET>\n");
    out.finish();
    rep.end();
}

QByteArray htmlEscaped(const QString& s)
{
    QByteArray e = xmlEscaped(s, false);
    // "\r\n" is replaced first, so a CRLF gives one <br> and leaves no stray carriage return;
    // after that, each lone '\n' becomes <br>.
    e.replace("\r\n", "<br>");
    e.replace('\n', "<br>");
    return e;
}

void writeHtml(const ExportTable& t, const QString& path, const Progress& progress)
{
    OutFile out(path);
    out.write("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
              "<title>Grid to HTML Export</title>\n<style type=\"text/css\">\n"
              "table { border-collapse: collapse; }\n"
              "th, td { border: 1px solid #A0A0A0; padding: 2px 4px; }\n"
              "th { font-weight: bold; background-color: #F0F0F0; }\n");
    // One class per column, named c0, c1 and so on, sets the alignment: right for numeric types,
    // left otherwise; both the header cells and the data cells refer to it.
    for (int c = 0; c < t.columns.size(); ++c) {
        out.write(".c" + QByteArray::number(c)
                  + " { font-family: Tahoma, Arial, sans-serif; font-size: 8pt; text-align: "
                  + (isNumeric(t.columns[c].type) ? "right" : "left")
                  + "; color: #000000; background-color: #FFFFFF; }\n");
    }
    out.write("</style>\n</head>\n<body>\n<table>\n<tr>");
    for (int c = 0; c < t.columns.size(); ++c)
        out.write("<th class=\"c" + QByteArray::number(c) + "\">" + htmlEscaped(t.columns[c].title) + "</th>");
    out.write("</tr>\n");
    ProgressReporter rep(progress, t.rows.size());
    for (int r = 0; r < t.rows.size(); ++r) {
        QByteArray line = "<tr>";
        for (int c = 0; c < t.columns.size(); ++c) {
            const QString v = cell(t, r, c);
            // An empty value is written as &nbsp; rather than nothing.
            line += "<td class=\"c" + QByteArray::number(c) + "\">"
                + (v.isEmpty() ? QByteArray("&nbsp;") : htmlEscaped(v)) + "</td>";
        }
        line += "</tr>\n";
        out.write(line);
        rep.row(r + 1);
    }
    out.write("</table>\n</body>\n</html>\n");
    out.finish();
    rep.end();
}

// "Text|*.a|Other|*.b" -> "Text (*.a);;Other (*.b)"
QString qtFilter(const QString& filter)
{
    // Unlike the conversion in Dialogs, this one always splits, so a filter without '|' turns into
    // an empty string; a trailing name with no pattern is dropped.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

} // namespace

namespace exportdetail {

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

QByteArray xmlEscaped(const QString& text, bool forAttribute)
{
    QString out;
    out.reserve(text.size() + 8);
    const auto ucs = text.toUcs4();
    for (char32_t c : ucs) {
        switch (c) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\t': out += forAttribute ? QStringLiteral("&#9;") : QStringLiteral("\t"); break;
        case '\n': out += forAttribute ? QStringLiteral("&#10;") : QStringLiteral("\n"); break;
        case '\r': out += forAttribute ? QStringLiteral("&#13;") : QStringLiteral("\r"); break;
        default:
            // Any other character outside isXmlChar, such as U+0001, is dropped silently; the
            // apostrophe is kept as it is, because the writers put values between double quotes.
            if (isXmlChar(c)) out += QString::fromUcs4(&c, 1);
        }
    }
    return out.toUtf8();
}

OutFile::OutFile(const QString& path) : m_file(path)
{
    // Truncate empties an existing file at that path; a failed open throws with Qt's error text.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(m_file.errorString().toStdString());
    // The buffer reserves 1 MiB, the same size at which write() passes it on to the file.
    m_buf.reserve(1 << 20);
}

OutFile::~OutFile() = default;

void OutFile::write(const QByteArray& bytes)
{
    m_buf += bytes;
    // One write may push the buffer past 1 MiB; the whole buffer is then written out, so a single
    // write is never split.
    if (m_buf.size() >= (1 << 20)) flush();
}

void OutFile::flush()
{
    // A short write throws with the file's error text; an empty buffer skips the call.
    if (!m_buf.isEmpty() && m_file.write(m_buf) != m_buf.size())
        throw std::runtime_error(m_file.errorString().toStdString());
    m_buf.clear();
}

void OutFile::finish()
{
    flush();
    // QFile's own buffer is flushed first; close() returns nothing, so its outcome is read back
    // through error().
    if (!m_file.flush())
        throw std::runtime_error(m_file.errorString().toStdString());
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        throw std::runtime_error(m_file.errorString().toStdString());
}

} // namespace exportdetail

ExportFormatInfo exportFormatInfo(ExportFormat f)
{
    switch (f) {
    case ExportFormat::Csv:
        return {QStringLiteral(".csv"), QStringLiteral("Arquivo CSV|*.csv"), QStringLiteral("Exportar Arquivo CSV")};
    case ExportFormat::Xml:
        return {QStringLiteral(".xml"), QStringLiteral("Arquivo XML|*.xml"), QStringLiteral("Exportar Arquivo XML")};
    case ExportFormat::Excel:
        return {QStringLiteral(".xlsx"),
                QStringLiteral("Pasta de Trabalho do Excel|*.xlsx|Pasta de Trabalho do Excel 97-2003|*.xls"),
                QStringLiteral("Exportar Arquivo Excel")};
    case ExportFormat::Word:
        return {QStringLiteral(".docx"),
                QStringLiteral("Documento do Word|*.docx|Documento do Word 97-2003|*.doc"),
                QStringLiteral("Exportar Arquivo Word")};
    case ExportFormat::Html:
        return {QStringLiteral(".html"), QStringLiteral("Arquivo HTML|*.html"), QStringLiteral("Exportar Arquivo HTML")};
    }
    return {};
}

QString ProposedExportName(ExportFormat f)
{
    QString name = QStringLiteral("Export_");
    for (int i = 0; i < 5; ++i)
        name += QChar(u'0' + QRandomGenerator::global()->bounded(9));
    return name + exportFormatInfo(f).extension;
}

// The file is written under a temporary name beside the target and renamed
// over it at the end, so a failed or cancelled export never leaves a truncated
// file under the chosen name (nor destroys the file it was to replace).
void WriteExport(ExportFormat f, const ExportTable& t, const QString& path,
                 const std::function<void(int done, int total)>& progress)
{
    const QFileInfo target(path);
    // For "/dados/lista.csv" the temporary file is "/dados/.lista.csv.tmp"; a leftover from an
    // earlier run is removed first.
    const QString tmp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".tmp");
    QFile::remove(tmp);
    try {
        switch (f) {
        case ExportFormat::Csv: writeCsv(t, tmp, progress); break;
        case ExportFormat::Xml: writeXml(t, tmp, progress); break;
        case ExportFormat::Html: writeHtml(t, tmp, progress); break;
        case ExportFormat::Excel: writeXlsx(t, tmp, progress); break;
        case ExportFormat::Word: writeDocx(t, tmp, progress); break;
        }
        // QFile::rename does not overwrite an existing file, so the target is removed before the
        // rename.
        if (target.exists() && !QFile::remove(path))
            throw std::runtime_error("o arquivo existente não pôde ser substituído");
        if (!QFile::rename(tmp, path))
            throw std::runtime_error("o arquivo não pôde ser gravado");
    } catch (...) {
        // Any exception, cancellation included, removes the temporary file and is rethrown
        // unchanged.
        QFile::remove(tmp);
        throw;
    }
}

bool RunExport(QWidget* parent, ExportFormat f, const ExportTable& t)
{
    const ExportFormatInfo info = exportFormatInfo(f);
    // The filter is converted to Qt's form here, and Dialogs::saveFile passes such a filter
    // through unchanged; the extension is passed without its dot.
    const QString path = Dialogs::saveFile(info.title, qtFilter(info.filter), info.extension.mid(1),
                                           ProposedExportName(f));
    if (path.isEmpty()) return false;

    std::unique_ptr<QProgressDialog> dlg;
    std::function<void(int, int)> progress;
    // Only tables above kProgressDialogRows get a dialog; otherwise progress stays empty and every
    // writer skips its reports.
    if (t.rows.size() > kProgressDialogRows) {
        dlg = std::make_unique<QProgressDialog>(QStringLiteral("Exportando registros..."),
                                                QStringLiteral("Cancelar"), 0, t.rows.size(), parent);
        dlg->setWindowTitle(info.title);
        dlg->setWindowModality(Qt::ApplicationModal);
        dlg->setMinimumDuration(300);
        // With auto-close and auto-reset off, reaching the maximum neither hides nor resets the
        // dialog; it stays until dlg.reset().
        dlg->setAutoClose(false);
        dlg->setAutoReset(false);
        QProgressDialog* d = dlg.get();
        progress = [d](int done, int) {
            d->setValue(done);
            // processEvents lets the dialog repaint and take the Cancel click while the export
            // runs on this thread; a cancel then surfaces at the next report, at most
            // kProgressStep rows later.
            QCoreApplication::processEvents();
            if (d->wasCanceled()) throw ExportCancelled();
        };
    }
    try {
        WriteExport(f, t, path, progress);
    } catch (const ExportCancelled&) {
        // ExportCancelled derives from std::runtime_error, so it has to be caught before
        // std::exception; a cancel returns false with no message.
        return false;
    } catch (const std::exception& e) {
        // The progress dialog is destroyed first, so it does not stay on screen under the error
        // box.
        dlg.reset();
        Dialogs::error(QStringLiteral("Não foi possível exportar para ") + path + QStringLiteral(":\n")
                       + QString::fromUtf8(e.what()));
        return false;
    }
    dlg.reset();
    Dialogs::info(QStringLiteral("Exportado com sucesso em: ") + path);
    return true;
}

} // namespace ui
