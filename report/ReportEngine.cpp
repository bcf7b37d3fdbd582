/*
 * Turns a parsed report template into laid-out pages and draws them on a painter, an image, a PDF
 * file, a printer or a preview window. Loading, from a file or a string, parses the source into
 * the private Impl and drops any prepared pages. PrepareReport expands the template against the
 * database, producing one piece per master row or a single piece. It lays each piece out as a
 * QTextDocument at 96 dpi and keeps a flat list of document and page references. paintPage draws
 * one reference at the target resolution; renderPage, ExportPdf, ExportPng, Print and ShowPreview
 * all build on it, and the last four prepare first when nothing is prepared.
 */
#include "report/ReportEngine.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "report/Barcode.h"
#include "report/ReportPreview.h"
#include "report/ReportTemplate.h"
#include "ui/Dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>

#include <stdexcept>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <cmath>

namespace {

// A function-local static, so one recorder is shared by every ReportEngine and is created on first
// use; an empty function means no recorder is set.
std::function<void(const ReportEngine::Record&)>& recorderFn()
{
    static std::function<void(const ReportEngine::Record&)> fn;
    return fn;
}

// Templates are laid out in CSS pixels (96 to the inch), whatever the output.
constexpr double LayoutDpi = 96.0;
constexpr double MmPerInch = 25.4;

// Example: 25.4 mm gives 96 px, and an A4 width of 210 mm gives about 793.7 px.
double mmToPx(double mm) { return mm * LayoutDpi / MmPerInch; }

// The paint device the documents are laid out on: 96 dpi, so HTML pixel sizes
// and point sizes mean the same on paper as in a browser.
QPaintDevice* layoutDevice()
{
    // Built once, on the first call. The 1x1 image only carries the resolution: 96 / 25.4 * 1000
    // is about 3779.5, stored as 3780 dots per metre.
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(LayoutDpi / MmPerInch * 1000));
        i.setDotsPerMeterY(qRound(LayoutDpi / MmPerInch * 1000));
        return i;
    }();
    return &img;
}

// Returns the value of attribute name in one tag, case-insensitively, whether it is double-quoted,
// single-quoted or bare; the name must start at a word boundary. The loop returns the one group
// that took part, so width=120 yields "120" from the third group. An absent attribute yields a
// null string.
QString attr(const QString& tag, const QString& name)
{
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(tag);
    if (!m.hasMatch()) return QString();
    for (int i = 1; i <= 3; ++i)
        if (m.capturedStart(i) >= 0) return m.captured(i);
    return QString();
}

// &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
QString htmlUnescape(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// Adds /Title, /Author and /Subject to a PDF written by QPdfWriter, as an
// incremental update (a new information dictionary, xref section and trailer
// appended), so nothing already written moves.
bool addPdfInfo(const QString& path, const QString& text, const QString& creator)
{
    // Opened read-write because the whole file is read first and the update is then written at its
    // end.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    const QByteArray pdf = f.readAll();
    // The last startxref and trailer belong to the newest cross-reference section, and the new
    // section must point back to that one.
    const qsizetype sx = pdf.lastIndexOf("startxref");
    const qsizetype tr = pdf.lastIndexOf("trailer");
    if (sx < 0 || tr < 0) return false;
    // sx + 9 skips the nine letters of "startxref". The number that follows, on its own line, is
    // the byte offset of the previous xref section, which becomes /Prev.
    const QByteArray prev = pdf.mid(sx + 9, 32).trimmed().split('\n').value(0).trimmed();
    const QByteArray trailer = pdf.mid(tr, sx - tr);
    static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    const auto ms = sizeRe.match(QString::fromLatin1(trailer));
    const auto mr = rootRe.match(QString::fromLatin1(trailer));
    if (!ms.hasMatch() || !mr.hasMatch() || prev.isEmpty()) return false;
    // The new information dictionary takes the number given by /Size, the first unused object
    // number, and /Size grows by one. For example, /Size 12 gives object 12 and a new /Size 13.
    const int obj = ms.captured(1).toInt();
    auto pdfString = [](const QString& s) {
        // UTF-16BE with BOM, as hexadecimal: safe for any text.
        QByteArray out = "<FEFF";
        // Each UTF-16 code unit becomes four upper-case hex digits; for example, 'A' (0x41) is
        // written as 0041.
        for (QChar c : s) out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        return out + ">";
    };
    QByteArray add;
    // A line break is added if the file does not end with one, so the object starts on its own
    // line; objOffset counts that byte.
    if (!pdf.endsWith('\n')) add += '\n';
    const qint64 objOffset = pdf.size() + add.size();
    add += QByteArray::number(obj) + " 0 obj\n<<\n/Title " + pdfString(text) + "\n/Author " + pdfString(text)
         + "\n/Subject " + pdfString(text) + "\n/Creator " + pdfString(creator) + "\n/Producer "
         + pdfString(creator) + "\n>>\nendobj\n";
    const qint64 xrefOffset = pdf.size() + add.size();
    // A one-entry xref subsection for obj. The offset is padded to 10 digits and the entry ends in
    // CR LF, so the entry is exactly 20 bytes (10+1+5+1+1+2), the fixed width PDF xref entries
    // use.
    add += "xref\n" + QByteArray::number(obj) + " 1\n"
         + QByteArray::number(objOffset).rightJustified(10, '0') + " 00000 n\r\n";
    // The new trailer keeps the old /Root, adds /Info and links to the previous section through
    // /Prev; startxref points at the xref just appended.
    add += "trailer\n<< /Size " + QByteArray::number(obj + 1) + " /Root " + mr.captured(1).toLatin1()
         + " /Info " + QByteArray::number(obj) + " 0 R /Prev " + prev + " >>\nstartxref\n"
         + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    f.seek(pdf.size());
    // The update counts as done only if every appended byte was written after the existing
    // content.
    return f.write(add) == add.size();
}

} // namespace

// ---------------------------------------------------------------- prepared pages

struct ReportEngine::Impl {
    report::Template tpl;
    // One laid-out document per piece, with its expanded footer text and the number of pages it
    // spans.
    struct Doc {
        std::unique_ptr<QTextDocument> doc;
        QString footer;
        int pages = 0;
    };
    std::vector<Doc> docs;
    // pages maps each overall page index, in order, to a document index in docs and a page within
    // that document.
    struct PageRef { int doc; int page; };
    QVector<PageRef> pages;
    // The printable area (page minus margins) in layout pixels; each document's page height is
    // this height.
    QSizeF contentPx;
    // Loaded lazily by the const paintPage, hence mutable; clear() resets it so a new template
    // loads its own background.
    mutable QImage background;

    void clear() { docs.clear(); pages.clear(); background = QImage(); }
};

ReportEngine::ReportEngine(db::Connection* conn, QObject* parent)
    : QObject(parent), d(new Impl), m_conn(conn)
{
}

ReportEngine::~ReportEngine() = default;

void ReportEngine::setReportInfo(const QString& name, const QString& description, const QString& author)
{
    m_name = name;
    m_description = description;
    m_author = author;
}

// Prepared pages are dropped before the file is tried, so a failed load leaves no source, a
// default template and nothing prepared. The base directory still follows path, so images resolve
// relative to it.
bool ReportEngine::LoadFromFile(const QString& path)
{
    m_path = path;
    m_prepared = false;
    d->clear();
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        m_source.clear();
        m_baseDir = QFileInfo(path).absolutePath();
        d->tpl = report::Template();
        return false;
    }
    m_source = QString::fromUtf8(f.readAll());
    m_baseDir = QFileInfo(path).absolutePath();
    d->tpl = report::Template::parse(m_source);
    return true;
}

void ReportEngine::LoadTemplate(const QString& path)
{
    // Turns the false result of LoadFromFile into an exception carrying the path.
    if (!LoadFromFile(path))
        throw std::runtime_error(QStringLiteral("Modelo de relatório não encontrado: %1").arg(path).toStdString());
}

void ReportEngine::LoadFromString(const QString& source, const QString& baseDir)
{
    // baseDir may be empty; then QDir treats relative image paths as relative to the current
    // directory.
    m_source = source;
    m_baseDir = baseDir;
    m_prepared = false;
    d->clear();
    d->tpl = report::Template::parse(source);
}

bool ReportEngine::isEmpty() const { return d->tpl.empty; }

void ReportEngine::PrepareReport()
{
    // Pages and cached variable answers are cleared first. If a dataset query throws part-way, the
    // engine is left unprepared with no pages.
    d->clear();
    m_prepared = false;
    m_asked.clear();
    const report::Template& tpl = d->tpl;
    const auto& h = tpl.header;
    // Example: a 210 x 297 mm page with 10 mm margins on each side leaves 190 x 277 mm, about
    // 718.1 x 1046.9 px.
    d->contentPx = QSizeF(mmToPx(h.pageMm.width() - h.marginsMm.left() - h.marginsMm.right()),
                          mmToPx(h.pageMm.height() - h.marginsMm.top() - h.marginsMm.bottom()));
    // An empty template still counts as prepared, with zero pages, and prepared() is still
    // emitted.
    if (tpl.empty) {
        m_prepared = true;
        emit prepared();
        return;
    }

    // Each name is asked of OnGetValue at most once per preparation. The answer is cached in
    // m_asked, which variables() and the recorder report; without a callback, the cached answer is
    // an invalid QVariant.
    auto variables = [this](const QString& name) -> QVariant {
        auto it = m_asked.constFind(name);
        if (it != m_asked.constEnd()) return it.value();
        QVariant v = OnGetValue ? OnGetValue(name) : QVariant();
        m_asked.insert(name, v);
        return v;
    };
    report::Expander ex(tpl, m_conn, variables);

    struct Piece { QString html, footer; };
    QVector<Piece> pieces;
    // With a master dataset, body and footer are expanded once per row while that row is pushed as
    // current, and push and pop pair around each row. Each row becomes its own document, so each
    // row starts on a new page, and a master with no rows gives no pages.
    if (!h.master.isEmpty()) {
        auto master = ex.dataset(h.master);
        for (int r = 0; r < master->rows.size(); ++r) {
            ex.push(h.master, master, r);
            pieces.append({ex.renderBody(), ex.expandPlain(h.footer)});
            ex.pop();
        }
    } else {
        pieces.append({ex.renderBody(), ex.expandPlain(h.footer)});
    }

    QFont font(h.fontFamily);
    font.setPointSizeF(h.fontPt);
    static const QRegularExpression imgRe(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    for (const Piece& piece : pieces) {
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(layoutDevice());
        doc->setDefaultFont(font);
        QTextOption opt = doc->defaultTextOption();
        // Design metrics keep glyph widths independent of screen hinting, so line breaks stay the
        // same at any output resolution.
        opt.setUseDesignMetrics(true);
        doc->setDefaultTextOption(opt);
        // No document margin, and the page size is the content area: page margins are applied by
        // paintPage's translation, and pageCount splits at the content height.
        doc->setDocumentMargin(0);
        doc->setPageSize(d->contentPx);

        // Pictures: barcodes drawn here, files read from the template's folder;
        // each becomes a resource of the document under a name of its own. A
        // picture that cannot be made leaves a blank of its size.
        QString html;
        qsizetype pos = 0;
        int n = 0;
        // html is rebuilt from the text between matches plus each tag, either rewritten or as
        // found; pos marks the end of the previous match.
        auto it = imgRe.globalMatch(piece.html);
        while (it.hasNext()) {
            const auto m = it.next();
            html += piece.html.mid(pos, m.capturedStart() - pos);
            pos = m.capturedEnd();
            QString tag = m.captured(0);
            const QString src = htmlUnescape(attr(tag, QStringLiteral("src")));
            const double w = attr(tag, QStringLiteral("width")).toDouble();
            const double hgt = attr(tag, QStringLiteral("height")).toDouble();
            QImage image;
            if (src.startsWith(QLatin1String("barcode:"), Qt::CaseInsensitive)) {
                // The form is barcode:kind:value; without a second colon, the value is empty. For
                // example, barcode:code128:123 gives kind "code128" and value "123".
                const QString rest = src.mid(8);
                const int colon = rest.indexOf(QLatin1Char(':'));
                const QString kind = colon >= 0 ? rest.left(colon) : rest;
                const QString value = colon >= 0 ? rest.mid(colon + 1) : QString();
                // Bars at about 4x the layout resolution keep their edges sharp on paper.
                const auto modules = report::barcodeModules(kind, value);
                if (!modules.isEmpty()) {
                    // The module width in image pixels is four times the tag width spread over the
                    // modules plus 20, and at least 2. For example, width 200 with 80 modules
                    // gives ceil(800 / 100) = 8. Without a width, 3 px is used; without a height,
                    // 160 px, which is 40 layout px at 4x.
                    const int total = int(modules.size()) + 20;
                    const int mw = w > 0 ? qMax(2, int(std::ceil(w * 4.0 / total))) : 3;
                    image = report::makeBarcode(kind, value, mw, hgt > 0 ? int(hgt * 4) : 160);
                }
            } else if (!src.isEmpty() && !src.contains(QLatin1String("://")) && !src.startsWith(QLatin1String("data:"))) {
                const QString file = QDir(m_baseDir).absoluteFilePath(src);
                image.load(file);
            } else {
                html += tag;
                continue;
            }
            // A failed barcode or a file that does not load becomes a transparent image of the
            // tag's width and height, at least 1x1, so the layout keeps its space.
            if (image.isNull()) {
                image = QImage(qMax(1, int(w)), qMax(1, int(hgt)), QImage::Format_ARGB32);
                image.fill(Qt::transparent);
            }
            // n counts per piece, so names are unique within each document, which holds its own
            // resources.
            const QString name = QStringLiteral("rel-img-%1").arg(++n);
            doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
            static const QRegularExpression srcRe(QStringLiteral("\\bsrc\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
            // Only the src attribute is rewritten, to point at the resource; width, height and
            // other attributes stay as written.
            tag.replace(srcRe, QStringLiteral("src=\"%1\"").arg(name));
            html += tag;
        }
        html += piece.html.mid(pos);
        doc->setHtml(html);
        Impl::Doc pd;
        // A document with no content still counts as one page. Its references use the current docs
        // size as the index, since it is pushed right after.
        pd.pages = qMax(1, doc->pageCount());
        pd.footer = piece.footer;
        pd.doc = std::move(doc);
        for (int p = 0; p < pd.pages; ++p) d->pages.append({int(d->docs.size()), p});
        d->docs.push_back(std::move(pd));
    }
    m_prepared = true;
    emit prepared();
}

int ReportEngine::pageCount() const { return d->pages.size(); }

QSizeF ReportEngine::pageSizeMm() const { return d->tpl.header.pageMm; }

QPageLayout ReportEngine::pageLayout() const
{
    // QPageSize gets the portrait dimensions and the orientation is set separately; for example,
    // 297 x 210 mm becomes a 210 x 297 size, landscape. Margins are zero because paintPage draws
    // the margins itself.
    const QSizeF mm = d->tpl.header.pageMm;
    const bool landscape = mm.width() > mm.height();
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QStringList ReportEngine::pageTexts() const
{
    QStringList out;
    out.resize(d->pages.size());
    int base = 0;
    for (const auto& pd : d->docs) {
        QTextDocument* doc = pd.doc.get();
        const double ph = d->contentPx.height();
        QVector<QStringList> lines(pd.pages);
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            QTextLayout* lay = b.layout();
            if (!lay) continue;
            const QRectF br = doc->documentLayout()->blockBoundingRect(b);
            const QString text = b.text();
            for (int i = 0; i < lay->lineCount(); ++i) {
                const QTextLine line = lay->lineAt(i);
                const double y = br.top() + line.y() + line.height() / 2;
                const int page = qBound(0, int(y / ph), pd.pages - 1);
                QString t = text.mid(line.textStart(), line.textLength());
                // Object replacement characters stand for images and are dropped; non-breaking
                // spaces and line separators become plain spaces.
                t.remove(QChar::ObjectReplacementCharacter);
                t.replace(QChar::Nbsp, QLatin1Char(' '));
                t.replace(QChar::LineSeparator, QLatin1Char(' '));
                t = t.trimmed();
                if (!t.isEmpty()) lines[page] << t;
            }
        }
        for (int p = 0; p < pd.pages; ++p) {
            QStringList l = lines[p];
            const QString footer = pd.footer;
            if (!footer.trimmed().isEmpty()) {
                QString f = footer;
                // Page numbers run across all documents: base counts the pages of the earlier
                // documents, so the footer shows overall numbers as paintPage does.
                f.replace(QLatin1String("[#page]"), QString::number(base + p + 1));
                f.replace(QLatin1String("[#pages]"), QString::number(d->pages.size()));
                // Each non-blank part between '|' becomes a separate line after the page's text.
                for (const QString& part : f.split(QLatin1Char('|')))
                    if (!part.trimmed().isEmpty()) l << part.trimmed();
            }
            out[base + p] = l.join(QLatin1Char('\n'));
        }
        base += pd.pages;
    }
    return out;
}

void ReportEngine::paintPage(QPainter* painter, int index, double dpi) const
{
    // An index outside 0..pageCount()-1 paints nothing.
    if (index < 0 || index >= d->pages.size()) return;
    const auto ref = d->pages[index];
    const Impl::Doc& pd = d->docs[size_t(ref.doc)];
    const auto& h = d->tpl.header;
    // s converts layout pixels to device units; for example, at 1200 dpi s is 12.5 and at 96 dpi
    // it is 1.
    const double s = dpi / LayoutDpi;
    const QSizeF c = d->contentPx;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->scale(s, s);
    if (!h.background.isEmpty()) {
        const QRectF page(0, 0, mmToPx(h.pageMm.width()), mmToPx(h.pageMm.height()));
        // The background is either a colour name or an image file relative to the template's
        // folder. The image is loaded once and stretched over the whole page, margins included.
        if (QColor::isValidColorName(h.background)) {
            painter->fillRect(page, QColor::fromString(h.background));
        } else {
            if (d->background.isNull()) d->background.load(QDir(m_baseDir).absoluteFilePath(h.background));
            if (!d->background.isNull()) painter->drawImage(page, d->background);
        }
    }
    painter->save();
    // The painter moves to the top-left margin and clips to the content box. It then shifts the
    // document up by whole content heights, so only the slice belonging to ref.page shows.
    // ctx.clip names that same slice in document coordinates, which limits what the layout draws.
    painter->translate(mmToPx(h.marginsMm.left()), mmToPx(h.marginsMm.top()));
    painter->setClipRect(QRectF(0, 0, c.width(), c.height()));
    painter->translate(0, -ref.page * c.height());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(0, ref.page * c.height(), c.width(), c.height());
    // Text without its own colour is drawn black, whatever the application palette.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    pd.doc->documentLayout()->draw(painter, ctx);
    painter->restore();

    if (!pd.footer.trimmed().isEmpty()) {
        QString f = pd.footer;
        f.replace(QLatin1String("[#page]"), QString::number(index + 1));
        f.replace(QLatin1String("[#pages]"), QString::number(d->pages.size()));
        const QStringList parts = f.split(QLatin1Char('|'));
        // Sized in layout pixels, which the painter's scale takes to the device:
        // a size in points would be taken to the device's resolution a second
        // time on a printer (letters a dozen times too tall).
        QFont font(h.fontFamily);
        // Two points below the body font, at least 6 pt, converted to pixels at 96 dpi. For
        // example, a 10 pt body gives 8 pt, 8 * 96 / 72 = 10.67, rounded to 11 px.
        font.setPixelSize(qMax(1, qRound(qMax(6.0, h.fontPt - 2) * LayoutDpi / 72.0)));
        painter->setFont(font);
        painter->setPen(QColor(0x55, 0x5d, 0x66));
        const QFontMetricsF fm(font, layoutDevice());
        // The footer line sits in the bottom margin, just below the content area, spanning the
        // content width.
        const double top = mmToPx(h.pageMm.height() - h.marginsMm.bottom()) + fm.height() * 0.4;
        const QRectF r(mmToPx(h.marginsMm.left()), top, c.width(), fm.height() * 1.2);
        const Qt::Alignment al[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        for (int i = 0; i < parts.size() && i < 3; ++i) {
            // One part is centred; two parts go left and right; three go left, centre and right.
            // Any parts after the third are not drawn.
            Qt::Alignment a = parts.size() == 1 ? Qt::AlignHCenter : al[parts.size() == 2 && i == 1 ? 2 : i];
            painter->drawText(r, int(a | Qt::AlignVCenter), parts[i].trimmed());
        }
    }
    painter->restore();
}

QImage ReportEngine::renderPage(int index, double dpi) const
{
    const QSizeF mm = pageSizeMm();
    // The image size is the page size in mm at dpi; for example, A4 at 96 dpi gives 794 x 1123
    // pixels.
    QImage img(qMax(1, qRound(mm.width() / MmPerInch * dpi)), qMax(1, qRound(mm.height() / MmPerInch * dpi)),
               QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / MmPerInch * 1000));
    img.setDotsPerMeterY(qRound(dpi / MmPerInch * 1000));
    // White first, because paintPage only paints a background when the template names one.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    paintPage(&p, index, dpi);
    p.end();
    return img;
}

bool ReportEngine::ExportPdf(const QString& path)
{
    if (!m_prepared) PrepareReport();
    {
        QPdfWriter writer(path);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setTitle(QString::fromLatin1(PdfInfoText));
        writer.setCreator(QString::fromLatin1(PdfInfoText));
        // At 1200 dpi, paintPage scales layout pixels by 12.5.
        writer.setResolution(1200);
        if (!writer.setPageLayout(pageLayout())) return false;
        QPainter p;
        if (!p.begin(&writer)) return false;
        const int n = pageCount();
        for (int i = 0; i < n; ++i) {
            // newPage only comes between pages, so no blank page is added.
            if (i > 0) writer.newPage();
            paintPage(&p, i, writer.resolution());
        }
        p.end();
    }
    if (!QFileInfo::exists(path)) return false;
    addPdfInfo(path, QString::fromLatin1(PdfInfoText), QString::fromLatin1(PdfInfoText));
    m_exported = QStringList{path};
    return true;
}

bool ReportEngine::ExportPng(const QString& dirOrPattern, int dpi)
{
    if (!m_prepared) PrepareReport();
    // Cleared first, so after a failure the list holds only the files written before it.
    m_exported.clear();
    const QString lower = dirOrPattern.toLower();
    const bool isFile = lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg"))
                     || lower.endsWith(QLatin1String(".jpeg"));
    QString base, suffix;
    if (isFile) {
        const QFileInfo fi(dirOrPattern);
        base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
        suffix = QLatin1Char('.') + fi.suffix();
    } else {
        QDir().mkpath(dirOrPattern);
        const QString name = m_path.isEmpty() ? QStringLiteral("relatorio") : QFileInfo(m_path).completeBaseName();
        base = QDir(dirOrPattern).filePath(name);
        suffix = QStringLiteral(".png");
    }
    for (int i = 0; i < pageCount(); ++i) {
        QString file;
        // For "out/rel.png" with three pages, the files are out/rel.png, out/rel_2.png and
        // out/rel_3.png. For a directory, every page is numbered from _1, and the name comes from
        // the template file or "relatorio" when there is none.
        if (isFile) file = i == 0 ? base + suffix : QStringLiteral("%1_%2%3").arg(base).arg(i + 1).arg(suffix);
        else file = QStringLiteral("%1_%2%3").arg(base).arg(i + 1).arg(suffix);
        // The format follows the file suffix, at quality 95. The first page that fails to save
        // stops the export.
        if (!renderPage(i, dpi).save(file, nullptr, 95)) return false;
        m_exported << file;
    }
    return true;
}

bool ReportEngine::Print()
{
    if (!m_prepared) PrepareReport();
    // The recorder is checked before the empty check and the dialog, so a recorder also receives
    // empty reports.
    if (recorderFn()) {
        recorderFn()(Record{m_path, QStringLiteral("print"), m_asked, pageTexts()});
        return true;
    }
    if (pageCount() == 0) return true;     // an empty report has nothing to print

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    printer.setFullPage(true);
    printer.setDocName(m_name.isEmpty() ? QFileInfo(m_path).completeBaseName() : m_name);
    QPrintDialog dlg(&printer);
    dlg.setObjectName(QStringLiteral("dlgImprimir"));
    dlg.setWindowTitle(QStringLiteral("Imprimir"));
    dlg.setMinMax(1, pageCount());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (Dialogs::execModal(&dlg) != QDialog::Accepted) return false;

    int from = 1, to = pageCount();
    // Only an explicit range with a start page counts. A zero end page means the last page, and
    // both ends are kept within 1..pageCount; for example, a range of 2 to 0 over 5 pages prints
    // pages 2 to 5.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(pageCount(), printer.toPage() > 0 ? printer.toPage() : pageCount());
    }
    // Copies the driver does not make itself are painted again.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    QPainter p;
    if (!p.begin(&printer)) return false;
    bool first = true;
    // first ensures newPage is called only before each page after the very first, across all
    // copies.
    for (int c = 0; c < copies; ++c) {
        for (int i = from - 1; i < to; ++i) {
            if (!first) printer.newPage();
            first = false;
            paintPage(&p, i, printer.resolution());
        }
    }
    p.end();
    return true;
}

void ReportEngine::ShowPreview(QWidget* parent)
{
    if (!m_prepared) PrepareReport();
    if (recorderFn()) {
        recorderFn()(Record{m_path, QStringLiteral("preview"), m_asked, pageTexts()});
        return;
    }
    // The preview is built on this engine and shows its current pages; it does not prepare them
    // again.
    ReportPreview preview(this, parent);
    Dialogs::execModal(&preview);
}

void ReportEngine::setRecorder(std::function<void(const Record&)> recorder)
{
    // Static: setting or clearing the recorder affects every engine.
    recorderFn() = std::move(recorder);
}

bool ReportEngine::recording() { return bool(recorderFn()); }
