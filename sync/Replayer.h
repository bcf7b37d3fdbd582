#pragma once
#include "db/Connection.h"

#include <QMap>
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>
#include <future>
#include <optional>

// Applies a branch's journal (logsync, origin -1) to the central database, in
// id order, each row once.
//
// The central database keeps one mark per branch (syncmarca: the last journal
// id applied). Rows are applied in batches; each batch runs in one transaction
// of the central database that locks the branch's mark row, checks that the
// mark is still where the batch starts, sends the batch's statements and moves
// the mark past them. Whatever stops the work (the program killed, either
// connection cut at any command, the machine restarted) the statements and
// the mark land together or not at all, so the next run starts exactly after
// the last row that landed: no row applied twice, none skipped.
//
// Rows that only read (see isReadOnly) are passed over without being sent.
// A statement the central database refuses stops the work: nothing after it is
// applied until an operator skips that row explicitly (skip()), which is
// recorded in syncsalto with the statement and the server's text.
//
// One copy per branch: the mark row names the copy at work (dono) and when it
// was last seen (vivo). Another copy started for the same branch waits (or
// refuses, if told not to wait) until that copy stops, its session on the
// central server ends, or it has been silent for Settings::staleSeconds.
namespace replay {

struct Settings {
    QString branch;              // the branch's name in the mark table
    int batch = 1000;            // journal rows per transaction
    int perExchange = 100;       // statements sent to the server at once (central connection
                                 // opened with MultiStatements=1; see prepareCentral)
    bool follow = false;         // keep polling for new rows
    int pollSeconds = 5;         // pause between polls when following
    bool wait = true;            // another copy at work: wait for it (or refuse)
    int staleSeconds = 60;       // a copy silent this long is taken over
    int retries = 30;            // attempts after a lost connection or a conflict (-1: forever)
    QString operatorName;        // recorded with a skip
};

enum class Outcome {
    Done,        // everything up to the journal's end applied (or stopped on request)
    Refused,     // the central database refused a statement; see Report::message
    Busy,        // another copy is at work on the branch
    Failed,      // a connection could not be used (after the retries)
};

struct Report {
    Outcome outcome = Outcome::Done;
    qint64 applied = 0;          // statements sent and committed in this run
    qint64 reads = 0;            // read-only rows passed over in this run
    int lastId = 0;              // the branch's mark at the end
    int stoppedAt = 0;           // Refused: the journal id of the refused row
    QString message;             // Portuguese, for the operator
};

class Replayer {
public:
    Replayer(db::Connection& branch, db::Connection& central, const Settings& settings);

    // Applies what is pending; with Settings::follow, keeps polling until stop().
    Report run();
    // Skips the branch's next row (id must be the mark + 1): records it in
    // syncsalto and moves the mark past it. Returns a Portuguese message: empty
    // when the row was skipped.
    QString skip(int id);
    // Asks run() to end after the current batch (safe from a signal handler).
    void stop() { m_stop = true; }

    // Progress while a backlog is applied, and other notices (waiting for another copy...).
    std::function<void(const QString&)> onProgress;
    std::function<void(const QString&)> onNotice;

    // The central connection's parameter that lets a batch's statements go in
    // a few exchanges instead of one each: set it before opening.
    static void prepareCentral(db::Connection& central) { central.setParam(QStringLiteral("MultiStatements"), QStringLiteral("1")); }
    // The central database's tables of the replayer, made if missing.
    static void createTables(db::Connection& central);

    ~Replayer();

private:
    enum class Step { Applied, Empty, Again };
    struct Row {
        int id = 0;
        QString text;
    };
    QVector<Row> readRows(int after, int below);
    QVector<Row> takeRows();
    bool claim(QString* message);
    void release();
    Step applyBatch(Report& r);
    int markNow();
    void recordStop(int id, const QString& error);
    void notice(const QString& text);
    void showProgress(qint64 done, bool force = false);
    bool pause(int ms);

    db::Connection& m_branch;
    db::Connection& m_central;
    Settings m_settings;
    QString m_me;                // this copy's name in the mark row
    int m_mark = 0;
    int m_limit = 0;             // a refused row: the rows before it are applied first
    // The next batch, read from the branch while the central database applies this one.
    std::future<QVector<Row>> m_next;
    int m_nextAfter = -1;
    std::atomic<bool> m_stop{false};
    // catching up
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_startMs = 0;
    qint64 m_shownMs = -1;
};

// Portuguese text of a failure the operator reads: the server's code and text.
QString serverText(const db::DbError& e);

} // namespace replay
