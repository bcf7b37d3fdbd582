#pragma once
#include "support/TestDb.h"

#include "core/dCon.h"
#include "report/ReportEngine.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// The application as the screens find it after login: the data module (the
// global dmCon) on a fresh test database, a user logged in, dialogs scripted,
// the executable's directory inside a temporary one and printouts recorded
// instead of printed. Make it in initTestCase: the database is built there.
class TestApp {
public:
    // What the suite needs, set in a chain: TestApp::Options().demo().user(5, 1, "MARIA").
    struct Options {
        bool withDemo = false;      // load db/demo-data.sql too
        QString fixture;            // run on the fresh database before connecting
        bool withDatabase = true;   // false: no database at all
        bool connected = true;      // dmCon->SQLConexao pointed at the database and open
        int idUser = 0, empUser = 0;
        QString nomUser;
        QString exeDir;             // executable's directory below the temporary one ("": itself)
        QStringList reports;        // files of the shipped REL/ copied beside the executable ("*": all)

        Options& demo() { withDemo = true; return *this; }
        Options& sql(const QString& text) { fixture = text; return *this; }
        Options& noDatabase() { withDatabase = false; return *this; }
        // The suite logs in itself: the main connection is left as the data module built it.
        Options& notConnected() { connected = false; return *this; }
        // The logged-in user (by default nobody: 0, 0, "").
        Options& user(int id, int empresa, const QString& nome = {})
        {
            idUser = id;
            empUser = empresa;
            nomUser = nome;
            return *this;
        }
        Options& exeIn(const QString& subdir) { exeDir = subdir; return *this; }
        Options& copyReports(const QStringList& files) { reports = files; return *this; }
    };

    TestApp(const QString& suite, const Options& options);
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    TestDb& db() const { return *m_db; }
    TdmCon& dm() const { return *m_dm; }
    QString dir() const { return m_dir.path(); }
    // The first column of the first row of a query on the main connection.
    QVariant um(const QString& sql) const;

    QList<ReportEngine::Record> printed;   // every printout and preview, in order

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<TdmCon> m_dm;
};
