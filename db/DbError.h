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
    // A deadlock, or a conflicting commit on another node of a cluster: the
    // server undid the whole transaction, which can be done again.
    bool isDeadlock() const { return m_code == 1213; }
    // The connection to the server went away (cut, timed out, ended by the
    // server, or the server shutting down).
    bool isConnectionLost() const
    {
        return m_code == 2006 || m_code == 2013 || m_code == 2055 || m_code == 1927 || m_code == 4031
            || m_code == 1053 || m_code == CommitUnknown;
    }

    // What the clerk reads: a Portuguese sentence (connection lost or refused,
    // timeouts, lock waits, conflicts, access denied, a value its column does
    // not take, naming the column; any other refusal in general terms),
    // followed by the server's own text as the detail. The program's own
    // messages (code 0, TextTooLong) are Portuguese already and shown as they are.
    QString userText() const;

    // The reply to COMMIT was lost and whether the work was stored could not be
    // found out. Not a server code.
    static constexpr unsigned CommitUnknown = 9001;
    // A text longer than its column, refused before anything was sent; the
    // message names the field. Not a server code.
    static constexpr unsigned TextTooLong = 9002;

private:
    unsigned m_code;
    QString m_message;
    QString m_sql;
};

} // namespace db
