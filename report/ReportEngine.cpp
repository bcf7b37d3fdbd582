#include "report/ReportEngine.h"

#include <QPageLayout>
#include <QPainter>

struct ReportEngine::Impl {};

namespace { std::function<void(const ReportEngine::Record&)> g_recorder; }

ReportEngine::ReportEngine(db::Connection* conn, QObject* parent) : QObject(parent), d(new Impl), m_conn(conn) {}
ReportEngine::~ReportEngine() = default;
void ReportEngine::setReportInfo(const QString& name, const QString& description, const QString& author)
{ m_name = name; m_description = description; m_author = author; }
bool ReportEngine::LoadFromFile(const QString& path) { m_path = path; m_source.clear(); m_prepared = false; return false; }
void ReportEngine::LoadFromString(const QString& source, const QString& baseDir) { m_source = source; m_baseDir = baseDir; m_prepared = false; }
bool ReportEngine::isEmpty() const { return m_source.isEmpty(); }
void ReportEngine::PrepareReport() { m_prepared = true; }
bool ReportEngine::Print()
{
    if (!m_prepared) PrepareReport();
    if (g_recorder) { g_recorder(Record{m_path, QStringLiteral("print"), m_asked, {}}); return true; }
    return false;
}
void ReportEngine::ShowPreview(QWidget*)
{
    if (!m_prepared) PrepareReport();
    if (g_recorder) g_recorder(Record{m_path, QStringLiteral("preview"), m_asked, {}});
}
bool ReportEngine::ExportPdf(const QString&) { return false; }
bool ReportEngine::ExportPng(const QString&, int) { return false; }
int ReportEngine::pageCount() const { return 0; }
QStringList ReportEngine::pageTexts() const { return {}; }
QSizeF ReportEngine::pageSizeMm() const { return QSizeF(210, 297); }
QImage ReportEngine::renderPage(int, double) const { return {}; }
void ReportEngine::paintPage(QPainter*, int, double) const {}
QPageLayout ReportEngine::pageLayout() const { return QPageLayout(); }
void ReportEngine::setRecorder(std::function<void(const Record&)> recorder) { g_recorder = std::move(recorder); }
bool ReportEngine::recording() { return bool(g_recorder); }
void OpenReportDesigner(QWidget*, db::Connection*, const QString&) {}
