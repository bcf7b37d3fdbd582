// Word document export: a minimal OOXML package written with minizip, holding
// one table (bold title row repeated on every page); landscape A4 when the
// table has many columns.
#include "ui/ExportDetail.h"

#include <QDateTime>

#include <minizip/zip.h>

#include <algorithm>
#include <stdexcept>

namespace ui::exportdetail {

namespace {

// Columns from which the page is turned to landscape.
constexpr int kLandscapeColumns = 6;

// Declares the content type of each part: .rels and .xml files by extension, and the main document
// part by name.
const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

// The package relationship that points to word/document.xml as the main document.
const char* kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// Owns one minizip archive handle; each entry is written as begin(), any number of write() calls,
// then end(). close() finishes the archive and reports its error, while the destructor closes the
// handle quietly only when an exception skipped close().
class Zip {
public:
    explicit Zip(const QString& path)
    {
        const QByteArray p = path.toLocal8Bit();
        m_zip = zipOpen64(p.constData(), APPEND_STATUS_CREATE);
        if (!m_zip) throw std::runtime_error("não foi possível criar o arquivo");
    }
    ~Zip() { if (m_zip) zipClose(m_zip, nullptr); }

    void begin(const char* name)
    {
        zip_fileinfo info{};
        const QDateTime now = QDateTime::currentDateTime();
        info.tmz_date.tm_year = uInt(now.date().year());
        // Each entry is stamped with the local time; the month field counts from 0.
        info.tmz_date.tm_mon = uInt(now.date().month() - 1);
        info.tmz_date.tm_mday = uInt(now.date().day());
        info.tmz_date.tm_hour = uInt(now.time().hour());
        info.tmz_date.tm_min = uInt(now.time().minute());
        info.tmz_date.tm_sec = uInt(now.time().second());
        if (zipOpenNewFileInZip64(m_zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 1) != ZIP_OK)
            throw std::runtime_error("erro ao gravar o arquivo compactado");
    }
    void write(const QByteArray& data)
    {
        // Empty data skips the call; any result other than ZIP_OK throws.
        if (!data.isEmpty() && zipWriteInFileInZip(m_zip, data.constData(), unsigned(data.size())) != ZIP_OK)
            throw std::runtime_error("erro ao gravar o arquivo compactado");
    }
    void end()
    {
        if (zipCloseFileInZip(m_zip) != ZIP_OK) throw std::runtime_error("erro ao gravar o arquivo compactado");
    }
    void close()
    {
        const int rc = zipClose(m_zip, nullptr);
        // The handle is cleared before rc is checked, so the destructor never closes it a second
        // time.
        m_zip = nullptr;
        if (rc != ZIP_OK) throw std::runtime_error("erro ao gravar o arquivo compactado");
    }

private:
    zipFile m_zip = nullptr;
};

// One table cell: a paragraph whose runs carry the text, line breaks as <w:br/>
// and tabs as <w:tab/>.
QByteArray cellXml(const QString& text, int widthTwips, bool bold)
{
    // Every cell gets its paragraph; when the text is empty, the paragraph holds no run.
    QByteArray x = "<w:tc><w:tcPr><w:tcW w:w=\"" + QByteArray::number(widthTwips) + "\" w:type=\"dxa\"/></w:tcPr><w:p>";
    const QByteArray rPr = bold ? "<w:rPr><w:b/></w:rPr>" : "";
    if (!text.isEmpty()) {
        // A single run holds all the text, and bold adds its properties once at the start of that
        // run.
        x += "<w:r>" + rPr;
        QString t = text;
        // CRLF is reduced to '\n' first so it gives a single break; "a\tb\r\nc" becomes text a,
        // tab, text b, break, text c.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QStringList lines = t.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i) x += "<w:br/>";
            const QStringList pieces = lines[i].split(QLatin1Char('\t'));
            for (int j = 0; j < pieces.size(); ++j) {
                if (j) x += "<w:tab/>";
                // An empty piece writes no text element but still gets its tab or break, so "\tx"
                // gives a tab and then x.
                if (!pieces[j].isEmpty())
                    x += "<w:t xml:space=\"preserve\">" + xmlEscaped(pieces[j], false) + "</w:t>";
            }
        }
        x += "</w:r>";
    }
    return x + "</w:p></w:tc>";
}

} // namespace

void writeDocx(const ExportTable& t, const QString& path, const Progress& progress)
{
    const int cols = t.columns.size();
    // Six or more columns turn the page: the two A4 sizes swap and orient is written as landscape.
    const bool landscape = cols >= kLandscapeColumns;
    // A4 in twentieths of a point, 1,27 cm margins.
    const int pageW = landscape ? 16838 : 11906, pageH = landscape ? 11906 : 16838, margin = 720;
    // The usable width is 16838 - 1440 = 15398 in landscape and 11906 - 1440 = 10466 in portrait.
    const int usable = pageW - 2 * margin;

    // Share the usable width in proportion to the grid's column widths.
    int sum = 0;
    for (const ExportColumn& c : t.columns) sum += std::max(c.width, 20);
    QVector<int> widths;
    // Each width counts as at least 20, and the share is computed in 64 bits. In portrait, widths
    // 64 and 192 give 10466*64/256 = 2616 and 10466*192/256 = 7849; truncation leaves the total
    // one short of usable.
    for (const ExportColumn& c : t.columns)
        widths << (sum > 0 ? int(qint64(usable) * std::max(c.width, 20) / sum) : usable);

    Zip zip(path);
    // The parts go in order: content types, package relationships, then the document; each entry
    // is ended before the next one begins.
    zip.begin("[Content_Types].xml");
    zip.write(kContentTypes);
    zip.end();
    zip.begin("_rels/.rels");
    zip.write(kRels);
    zip.end();

    zip.begin("word/document.xml");
    QByteArray buf =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    // With no columns no table is written; the body holds only the closing paragraph and the
    // section properties, and progress is reported only at the end.
    if (cols > 0) {
        buf += "<w:tbl><w:tblPr><w:tblW w:w=\"" + QByteArray::number(usable) + "\" w:type=\"dxa\"/>"
               "<w:tblBorders>"
               "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"/>"
               "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"/>"
               "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"/>"
               "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"/>"
               "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"/>"
               "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"/>"
               "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
        for (int w : widths) buf += "<w:gridCol w:w=\"" + QByteArray::number(w) + "\"/>";
        buf += "</w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>";
        for (int c = 0; c < cols; ++c) buf += cellXml(t.columns[c].title, widths[c], true);
        buf += "</w:tr>";

        const int total = t.rows.size();
        // Progress is reported as 0 here, then after every kProgressStep rows.
        if (progress) progress(0, total);
        for (int r = 0; r < total; ++r) {
            const QStringList& row = t.rows[r];
            buf += "<w:tr>";
            // Short rows are padded with empty cells up to the column count.
            for (int c = 0; c < cols; ++c) buf += cellXml(c < row.size() ? row[c] : QString(), widths[c], false);
            buf += "</w:tr>";
            // The document entry stays open while rows are added, and its XML goes into the
            // archive in pieces of about 1 MiB, so the whole text is never held at once.
            if (buf.size() >= (1 << 20)) {
                zip.write(buf);
                buf.clear();
            }
            if (progress && (r + 1) % kProgressStep == 0) progress(r + 1, total);
        }
        buf += "</w:tbl>";
    }
    // The body must end with a paragraph before the section properties.
    buf += "<w:p/><w:sectPr><w:pgSz w:w=\"" + QByteArray::number(pageW) + "\" w:h=\"" + QByteArray::number(pageH)
        + "\"" + (landscape ? " w:orient=\"landscape\"" : "") + "/><w:pgMar w:top=\"" + QByteArray::number(margin)
        + "\" w:right=\"" + QByteArray::number(margin) + "\" w:bottom=\"" + QByteArray::number(margin)
        + "\" w:left=\"" + QByteArray::number(margin)
        + "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    zip.write(buf);
    zip.end();
    zip.close();
    // The final report comes only after close() has succeeded, once the archive is complete.
    if (progress) progress(t.rows.size(), t.rows.size());
}

} // namespace ui::exportdetail
