#pragma once
#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <memory>

// A fresh database on the throw-away server that scripts/test starts (address in
// CLINICA_TEST_HOST / _PORT / _USER / _PASSWORD), made from db/schema.sql and,
// when asked, db/demo-data.sql; dropped when the object goes.
class TestDb {
public:
    explicit TestDb(const QString& suite, bool withDemo = false);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    QString name() const { return m_name; }
    QString hostName() const;            // "127.0.0.1:port"
    QString user() const;
    QString password() const;
    // Sets HostName, Database, User_Name and Password of a connection.
    void configure(db::Connection& conn) const;
    // The same for the station-th workstation of a race: on a cluster
    // (CLINICA_TEST_NODES="host:port,host:port,...") stations go round its nodes.
    void configureStation(db::Connection& conn, int station) const;
    static QStringList nodes();
    // A connection to the database (on a cluster, to its first node, reading
    // causally: what any node committed before a read is seen by it).
    std::unique_ptr<db::Connection> connect() const;
    // Runs an SQL file (or text) with the command-line client; fails the test on error.
    void loadFile(const QString& path) const;
    void runSql(const QString& sql) const;

    static QString sourcePath(const QString& relative);

private:
    void client(const QStringList& extraArgs, const QByteArray& input, bool useDb) const;
    QString m_name;
};
