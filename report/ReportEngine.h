#pragma once
#include <QImage>
#include <QMap>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;
class QPainter;
class QPageLayout;
namespace db { class Connection; }

// The report component the screens use (their frxRel). A report is a template
// file of REL/ (format described in REL/README.md): an HTML body plus a header
// naming the page size, the margins and the datasets, whose SQL runs on the
// connection given here. Named variables ([vWhe], [vEmpUser]...) are asked
// through OnGetValue while the report is prepared; an unanswered one is empty.
//
//   ReportEngine rel(&dmCon->SQLConexao);
//   rel.OnGetValue = [&](const QString& n) -> QVariant { return n == "vWhe" ? vWhe : QVariant(); };
//   rel.LoadFromFile(dmCon->vNomRel[1]);
//   rel.PrepareReport();        // db::DbError when a dataset's SQL fails
//   rel.Print();                // print dialog first; false when cancelled
class ReportEngine : public QObject {
    Q_OBJECT
public:
    explicit ReportEngine(db::Connection* conn, QObject* parent = nullptr);
    ~ReportEngine() override;

    void setConnection(db::Connection* conn) { m_conn = conn; }
    db::Connection* connection() const { return m_conn; }

    // Name, description and author of the report (shown in the preview's title).
    void setReportInfo(const QString& name, const QString& description, const QString& author);
    QString reportName() const { return m_name; }

    // Loads a template. A missing or unreadable file leaves an empty report
    // (no pages, no error) and returns false.
    bool LoadFromFile(const QString& path);
    // What the printing screens call: loads the template or throws
    // std::runtime_error "Modelo de relatório não encontrado: <path>", so that a
    // missing file is an error box rather than an empty page printed as if all
    // went well.
    void LoadTemplate(const QString& path);
    // Loads template text directly; images are looked up in baseDir.
    void LoadFromString(const QString& source, const QString& baseDir = QString());
    QString templatePath() const { return m_path; }
    QString source() const { return m_source; }
    bool isEmpty() const;

    // Answers the named variables of the template (the screens' frxRelGetValue).
    std::function<QVariant(const QString& name)> OnGetValue;

    // Runs the datasets and lays out the pages. Throws db::DbError when a
    // dataset's SQL fails; the previous pages are dropped in that case.
    void PrepareReport();
    bool isPrepared() const { return m_prepared; }

    // Print dialog (printer, copies, pages) first; cancelled: nothing printed, false.
    // Prepares the report first when it was not prepared. An empty report prints nothing.
    bool Print();
    // The preview window (pages, zoom, print, PDF and PNG export), modal.
    void ShowPreview(QWidget* parent = nullptr);

    // PDF with the pages at their size; title, author and subject "Tarvello".
    bool ExportPdf(const QString& path);
    // One PNG per page. A path ending in ".png" names the file (pages after the
    // first get "_2", "_3"... before the suffix); otherwise it is a directory that
    // receives <template name>_<n>.png. dpi: resolution of the pictures.
    bool ExportPng(const QString& dirOrPattern, int dpi = 200);
    QStringList lastExportedFiles() const { return m_exported; }

    int pageCount() const;
    QStringList pageTexts() const;          // plain text of each prepared page
    QSizeF pageSizeMm() const;              // as the paper lies (landscape: wider than tall)
    QImage renderPage(int index, double dpi) const;
    // Paints one page with its top-left corner at the painter's origin; the
    // painter's device units are dotsPerInch to the inch.
    void paintPage(QPainter* painter, int index, double dotsPerInch) const;
    QPageLayout pageLayout() const;

    // The variables asked while preparing, with the answers given.
    QMap<QString, QVariant> variables() const { return m_asked; }

    // Test double: while set, Print() and ShowPreview() hand a record to it
    // instead of opening dialogs or windows (the report is prepared as usual).
    struct Record {
        QString templatePath;
        QString action;                     // "print" | "preview"
        QMap<QString, QVariant> variables;  // asked → answer
        QStringList pageTexts;
    };
    static void setRecorder(std::function<void(const Record&)> recorder);
    static bool recording();

    // Texts written into every PDF's information dictionary.
    static constexpr const char* PdfInfoText = "Tarvello";

signals:
    void prepared();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    db::Connection* m_conn;
    QString m_name, m_description, m_author;
    QString m_path, m_source, m_baseDir;
    bool m_prepared = false;
    QMap<QString, QVariant> m_asked;
    QStringList m_exported;
};

// The template designer (F12 on the main window): the template's source beside a
// live preview rendered against the database of conn, with Open / Save / Save As.
// Opens modally; dirRel is where templates are opened and saved.
void OpenReportDesigner(QWidget* parent, db::Connection* conn, const QString& dirRel);
