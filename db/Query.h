#pragma once
#include "db/Connection.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace db {

// The plain forward-only query of the data module (sqlTemp): set a statement,
// open it and read the rows one by one by column name, or execute it.
// After open() the first row, if any, is current; eof() is true past the last.
class Query {
public:
    explicit Query(Connection& conn) : m_conn(&conn) {}

    Connection& connection() const { return *m_conn; }
    void setSql(const QString& sql) { close(); m_sql = sql; }
    const QString& sql() const { return m_sql; }

    void open();
    void open(const QString& sql) { setSql(sql); open(); }
    void close() { m_rs.reset(); m_eof = true; }
    bool isOpen() const { return m_rs != nullptr; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return !m_rs || m_rs->rowCount() == 0; }
    quint64 rowCount() const { return m_rs ? m_rs->rowCount() : 0; }
    void next();

    // The value of a column of the current row; throws DbError for an unknown name.
    QVariant field(const QString& name) const;
    bool hasField(const QString& name) const { return m_rs && m_rs->indexOf(name) >= 0; }
    const ResultSet* result() const { return m_rs.get(); }

    quint64 exec();
    quint64 exec(const QString& sql) { setSql(sql); return exec(); }

private:
    Connection* m_conn;
    QString m_sql;
    std::unique_ptr<ResultSet> m_rs;
    bool m_eof = true;
};

} // namespace db
