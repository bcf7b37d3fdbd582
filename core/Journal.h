#pragma once
#include "db/Connection.h"

#include <QString>

// The write-statement journal: every statement sent on the watched connection
// whose text contains "insert", "update" or "delete" in all lower or all upper
// case is recorded as one row of logsync (origem -1, the next id of that
// origin, the statement text followed by CR LF).
//
// Exactly once: a statement is examined when it is sent and journaled only if
// it took effect. Its journal row goes into the same transaction as the
// statement (a rollback removes both); outside a transaction, the statement
// and its row are wrapped in a short transaction of their own. The rows of a
// transaction are kept until its commit and written then, in the order the
// statements were sent, with consecutive ids taken at once: the ids are read
// with the turn (below), and the rows go to the server in one statement in the
// same exchange as COMMIT. If they cannot be
// stored the whole transaction is rolled back and the error is raised from the
// commit, so no write is left unjournaled. The journal's own statements are
// not journaled.
//
// A delete that found no row to delete changed nothing and is not journaled.
//
// In commit order: the central system replays a workstation's rows by id, so
// the ids must follow the order in which the work was committed. Every
// transaction on a watched connection therefore begins by locking the
// database's turn row (logsync_turno, a locking read): the write units of all
// workstations on one database take turns, each one reads the ids (its own
// and the journal's) after the previous one committed, and no two compute the
// same. The server releases the turn with the transaction (COMMIT, ROLLBACK,
// or the session ended, at the latest by its idle-transaction limit), so a
// station that vanishes holds it up for no longer than that. A turn is waited
// for at most TurnWaitSeconds; a turn not had (waited too long, a database
// without the turn row, the other nodes of a cluster) is covered by
// recomputing an id taken meanwhile (db::retryOnDuplicateKey).
//
// The journal rows are also how a lost reply to COMMIT is settled: the rows
// written become landing checks of their transaction (Connection::addLandingCheck).
//
// One Journal watches one connection: conn.setHook(&journal).
class Journal : public db::StatementHook {
public:
    void around(db::Connection& conn, const QString& sql, const std::function<void()>& send) override;
    void transactionBegun(db::Connection& conn) override;

    // The word test: the six case-sensitive plain substrings.
    static bool ShouldJournal(const QString& sql);

    // Attempts at storing one journal row before giving up on duplicate ids.
    static constexpr int MaxAttempts = 20;
    // Longest wait for another workstation's write unit to end.
    static constexpr int TurnWaitSeconds = 15;

    // Journal text sent in one statement at most (the server's packet limit is far above).
    static constexpr int MaxRowsBytes = 512 * 1024;

private:
    void note(db::Connection& conn, const QString& sql);
    void write(db::Connection& conn);
    // The rows of one part of the transaction's journal; the last part goes with COMMIT.
    void writeRows(db::Connection& conn, const QStringList& texts, bool last);
    int freeId(db::Connection& conn);     // the journal's next free id, read now
    bool m_busy = false;     // the journal's own statements are passing
    QStringList m_pending;   // the open transaction's journal texts, in order
    int m_nextId = 0;        // the journal's next id read with the turn (0: unknown)
};
