#pragma once
#include "db/Connection.h"

#include <QString>

// A statement of a connection failing as the server would fail it, without a
// proxy: while the object lives it watches the connection and, instead of
// sending the chosen statement, throws db::DbError (by default the lost
// connection, 2013). The statement is either the n-th one sent from now
// (counting every statement) or the first whose text starts with a given text
// (case ignored); it fails once. The connection's hook (a journal, say) still
// sees every other statement, and is given back when the object goes.
//
//   StatementFault falha(conn);
//   falha.failAt(3);                      // or falha.failBefore("INSERT INTO pmedica");
class StatementFault : public db::StatementHook {
public:
    explicit StatementFault(db::Connection& watched);
    ~StatementFault() override;
    StatementFault(const StatementFault&) = delete;
    StatementFault& operator=(const StatementFault&) = delete;

    void failAt(int n, int code = 2013, const QString& message = QStringLiteral("Lost connection to server during query"));
    void failBefore(const QString& start, int code = 2013,
                    const QString& message = QStringLiteral("Lost connection to server during query"));

    // Statements that reached the connection (the failed one included).
    int statements() const { return m_statements; }

    void around(db::Connection& conn, const QString& sql, const std::function<void()>& send) override;

private:
    db::Connection& m_watched;
    db::StatementHook* m_previous;
    int m_statements = 0;
    int m_failAt = 0;
    QString m_start;
    int m_code = 0;
    QString m_message;
};
