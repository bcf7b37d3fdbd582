#pragma once
#include "db/Connection.h"

#include <QString>
#include <functional>

// Another workstation writing at the worst moment. While the object lives it
// watches a connection: just before a statement that starts with `trigger`
// (case ignored) is sent there, it runs `write` on its own connection, at most
// `times` times. The watched connection's hook (a journal, say) still sees
// every statement, and is given back when the object goes. Statements sent
// together in one exchange (Connection::execBatch) all reach the server with
// the first of them: only a trigger on the first comes before all of them.
//
//   OtherWorkstation other(app->dm().SQLConexao, *outra, "INSERT INTO cliente",
//                          [](db::Connection& c) { c.exec("insert into cliente ..."); });
class OtherWorkstation : public db::StatementHook {
public:
    using Write = std::function<void(db::Connection& own)>;
    OtherWorkstation(db::Connection& watched, db::Connection& own, QString trigger, Write write, int times = 1);
    // The write is one statement.
    OtherWorkstation(db::Connection& watched, db::Connection& own, QString trigger, const QString& sql, int times = 1);
    ~OtherWorkstation() override;
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

    // How many times it wrote.
    int writes() const { return m_writes; }

    void around(db::Connection& conn, const QString& sql, const std::function<void()>& send) override;

private:
    db::Connection& m_watched;
    db::Connection& m_own;
    db::StatementHook* m_previous;
    QString m_trigger;
    Write m_write;
    int m_left;
    int m_writes = 0;
};
