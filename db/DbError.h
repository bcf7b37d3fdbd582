#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// A failure reported by the database server or the client library.
// code is the server's error number (1062 duplicate key, 1045 access denied...),
// 0 when the failure is the library's own.
class DbError : public std::runtime_error {
public:
    DbError(unsigned code, const QString& message, const QString& sql = {})
        : std::runtime_error(message.toStdString()), m_code(code), m_message(message), m_sql(sql) {}
    unsigned code() const { return m_code; }
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }
    bool isDuplicateKey() const { return m_code == 1062; }

private:
    unsigned m_code;
    QString m_message;
    QString m_sql;
};

} // namespace db
