/*
 * Sets up what a screen test runs against: scripted dialogs, an optional fresh database with its
 * fixture, a data module on it, paths inside a temporary directory and a printout recorder. The
 * destructor unhooks the recorder and modal hook, then drops the data module before the database.
 */
#include "support/TestApp.h"

#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>

TestApp::TestApp(const QString& suite, const Options& o)
{
    if (!m_dir.isValid()) qFatal("cannot make a temporary directory");
    Dialogs::setScripted(true);
    if (o.withDatabase) {
        m_db = std::make_unique<TestDb>(suite, o.withDemo);
        if (!o.fixture.isEmpty()) m_db->runSql(o.fixture);
    }
    m_dm = std::make_unique<TdmCon>();
    // Without a database, connected has no effect and the connection stays as the data module
    // built it.
    if (m_db && o.connected) {
        m_db->configure(m_dm->SQLConexao);
        m_dm->SQLConexao.open();
    }
    QString exe = m_dir.path() + '/';
    if (!o.exeDir.isEmpty()) {
        exe += o.exeDir + '/';
        QDir().mkpath(exe);
    }
    m_dm->SetPaths(exe, QStringLiteral("Clinica"));
    m_dm->vIdUser = o.idUser;
    m_dm->vEmpUser = o.empUser;
    m_dm->vNomUser = o.nomUser;

    if (!o.reports.isEmpty()) {
        const QDir shipped(TestDb::sourcePath(QStringLiteral("REL")));
        // A list of exactly "*" copies every file of the shipped REL directory; any other list
        // names the files one by one.
        const QStringList files = o.reports == QStringList{QStringLiteral("*")} ? shipped.entryList(QDir::Files)
                                                                               : o.reports;
        QDir().mkpath(m_dm->vDirREL);
        for (const QString& f : files) QFile::copy(shipped.filePath(f), m_dm->vDirREL + f);
    }
    ReportEngine::setRecorder([this](const ReportEngine::Record& r) { printed << r; });
}

QVariant TestApp::um(const QString& sql) const { return m_dm->SQLConexao.scalar(sql); }

TestApp::~TestApp()
{
    ReportEngine::setRecorder({});
    Dialogs::setModalHook({});
    m_dm.reset();
    m_db.reset();
}
