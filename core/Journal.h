#pragma once
#include "db/Connection.h"

#include <QString>

// The write-statement journal: every statement sent on the watched connection
// whose text contains "insert", "update" or "delete" in all lower or all upper
// case is recorded as one row of logsync (origem -1, the next id of that
// origin, the statement text followed by CR LF).
//
// Exactly once: a statement is examined when it is sent and journaled only if
// it took effect. Inside a transaction the journal row goes into the same
// transaction right after the statement (a rollback removes both); outside one,
// the statement and its row are wrapped in a short transaction of their own. If
// the journal row cannot be stored the statement is undone and the error is
// raised, so no write is left unjournaled. The journal's own statements are not
// journaled. A journal id taken meanwhile by another workstation is recomputed.
//
// One Journal watches one connection: conn.setHook(&journal).
class Journal : public db::StatementHook {
public:
    void around(db::Connection& conn, const QString& sql, const std::function<void()>& send) override;

    // The word test: the six case-sensitive plain substrings.
    static bool ShouldJournal(const QString& sql);

    // Attempts at storing one journal row before giving up on duplicate ids.
    static constexpr int MaxAttempts = 10;

private:
    void write(db::Connection& conn, const QString& sql);
    bool m_busy = false;     // the journal's own statements are passing
};
