/*
 * Makes a throwaway database for each suite and process by driving the mariadb command-line client
 * and loads the schema into it. The database is dropped when the object goes. Host, port, user,
 * password and cluster nodes come from environment variables with fallbacks. configure,
 * configureStation and connect point db::Connection objects at it.
 */
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {
QString env(const char* name, const char* fallback)
{
    QByteArray v = qgetenv(name);
    // An unset or empty variable takes the fallback.
    return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(v);
}
}

QString TestDb::sourcePath(const QString& relative)
{
    return QStringLiteral(CLINICA_SOURCE_DIR) + '/' + relative;
}

TestDb::TestDb(const QString& suite, bool withDemo)
{
    QString clean = suite.toLower();
    // For example, suite "Caixa-Test" becomes caixa_test, cut to 40 characters, then
    // t_caixa_test_4242 with pid 4242, so concurrent runs get separate databases.
    clean.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    m_name = QStringLiteral("t_%1_%2").arg(clean.left(40)).arg(QCoreApplication::applicationPid());
    // Run without selecting a database, since it does not exist yet; a leftover one of the same
    // name is dropped first.
    client({QStringLiteral("-e"), QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1` "
                                                 "CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(m_name)},
           {}, false);
    loadFile(sourcePath(QStringLiteral("db/schema.sql")));
    if (withDemo) loadFile(sourcePath(QStringLiteral("db/demo-data.sql")));
}

TestDb::~TestDb()
{
    // Any exception from the drop is swallowed, so none leaves the destructor.
    try {
        client({QStringLiteral("-e"), QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name)}, {}, false);
    } catch (...) {
    }
}

QString TestDb::hostName() const
{
    return env("CLINICA_TEST_HOST", "127.0.0.1") + ':' + env("CLINICA_TEST_PORT", "33061");
}
QString TestDb::user() const { return env("CLINICA_TEST_USER", "clinica"); }
QString TestDb::password() const { return env("CLINICA_TEST_PASSWORD", "clinica"); }

void TestDb::configure(db::Connection& conn) const
{
    conn.setParam(QStringLiteral("HostName"), hostName());
    conn.setParam(QStringLiteral("Database"), m_name);
    conn.setParam(QStringLiteral("User_Name"), user());
    conn.setParam(QStringLiteral("Password"), password());
}

QStringList TestDb::nodes()
{
    return env("CLINICA_TEST_NODES", "").split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void TestDb::configureStation(db::Connection& conn, int station) const
{
    configure(conn);
    const QStringList n = nodes();
    // Stations go round the nodes by remainder: with three nodes, station 4 gets the second.
    if (!n.isEmpty()) conn.setParam(QStringLiteral("HostName"), n[station % n.size()]);
}

std::unique_ptr<db::Connection> TestDb::connect() const
{
    auto c = std::make_unique<db::Connection>();
    configure(*c);
    c->open();
    // On a cluster the test reads what stations wrote through other nodes:
    // each read waits until this node has applied everything committed before it.
    if (!nodes().isEmpty()) c->exec(QStringLiteral("set session wsrep_sync_wait = 1"));
    return c;
}

void TestDb::loadFile(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    client({}, f.readAll(), true);
}

void TestDb::runSql(const QString& sql) const { client({}, sql.toUtf8(), true); }

void TestDb::client(const QStringList& extraArgs, const QByteArray& input, bool useDb) const
{
    // --no-defaults keeps option files out; the password is attached to -p, since a separate value
    // would be taken as the database.
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--default-character-set=utf8mb4"),
                     QStringLiteral("-h"), env("CLINICA_TEST_HOST", "127.0.0.1"),
                     QStringLiteral("-P"), env("CLINICA_TEST_PORT", "33061"),
                     QStringLiteral("-u"), user(), QStringLiteral("-p") + password()};
    args += extraArgs;
    if (useDb) args << m_name;
    QProcess p;
    p.start(QStringLiteral("mariadb"), args);
    if (!p.waitForStarted(10000)) qFatal("cannot start the mariadb client");
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    // A failed start, an abnormal end or a nonzero exit stops the whole test program via qFatal,
    // showing the client's error output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("mariadb client failed: %s", p.readAllStandardError().constData());
}
