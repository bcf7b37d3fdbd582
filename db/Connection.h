#pragma once
#include "db/DbError.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

typedef struct st_mysql MYSQL;
typedef struct st_mysql_res MYSQL_RES;

namespace db {

class Connection;

// Column description of a result.
struct FieldInfo {
    QString name;
    int type = 0;          // enum_field_types of the client library
    int length = 0;        // declared length in characters (0 when unknown)
    int decimals = 0;
    bool binary = false;
    bool notNull = false;
    bool primaryKey = false;
    bool isUnsigned = false;
    // The Qt type that value() returns for this column.
    QMetaType metaType() const;
};

// A fully fetched result of one SELECT, read forward.
class ResultSet {
public:
    explicit ResultSet(MYSQL_RES* res);
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    int fieldCount() const { return m_fields.size(); }
    const QVector<FieldInfo>& fields() const { return m_fields; }
    int indexOf(const QString& name) const;     // case-insensitive, -1 when absent
    quint64 rowCount() const;

    bool next();                 // moves to the next row; false past the last
    bool isNull(int i) const;
    QVariant value(int i) const;
    // The raw bytes of the current row's column i (nullptr for NULL).
    const char* data(int i) const;
    unsigned long size(int i) const;

private:
    MYSQL_RES* m_res;
    QVector<FieldInfo> m_fields;
    char** m_row = nullptr;
    unsigned long* m_lengths = nullptr;
};

// What the statement hook and the observer are told about each statement.
struct StatementEvent {
    QString sql;
    bool ok = false;
    bool inTransaction = false;
    unsigned errorCode = 0;
};

// Sits around every statement a connection sends. around() must call send()
// exactly once; send() throws DbError when the server refuses the statement.
// The journal uses it to record writes in the same transaction as the write.
class StatementHook {
public:
    virtual ~StatementHook() = default;
    virtual void around(Connection& conn, const QString& sql, const std::function<void()>& send) = 0;
    // Called right after a transaction began on the connection (typically to
    // keep a read for its first exchange: Connection::readWithNext). Should it
    // throw, the transaction is rolled back and begin() throws.
    virtual void transactionBegun(Connection&) {}
};

// A statement with a "?" for each of its values (literals, as Q() writes them).
struct Parametrized {
    QString text;
    QStringList values;
    QString plain() const;                  // the text with the values in place
    QString in(Connection& conn) const;     // the same, for conn to send prepared (Connection::prepared)
};

// One MySQL/MariaDB connection with the data module's named parameters:
// HostName ("host" or "host:port"), Database, User_Name, Password,
// ConnectTimeout (seconds), LocaleCode, ServerCharSet, MultiStatements. Setting
// a parameter to the empty text removes it, so the client library's default
// applies.
//
// Several statements go to the server in one exchange where the work allows
// it (MultiStatements, on unless "0"): START TRANSACTION with the first
// statement of the transaction, a batch of the transaction's statements
// (execBatch), the transaction's last writes and the last statements of the
// commit work with COMMIT (execWithCommit, sendWithCommit), the replayer's
// runs (execMany). Over a network each
// exchange costs a round trip. On a cluster node (wsrep on) the statements of
// a transaction still go one by one. exec(), select() and scalar() take one
// statement only: a text holding a second one is refused before it is sent.
// utf8mb4 throughout, READ COMMITTED sessions.
//
// A hung network or server never blocks for good: ReadTimeout and WriteTimeout
// (seconds, 30 by default) bound every wait for the server, a lock is waited
// for at most LockWaitTimeout seconds (20), and the server ends a session that
// sits idle inside a transaction for IdleTransactionTimeout seconds (5), so a
// frozen workstation releases its locks within seconds. A transaction must
// therefore never wait for the user.
//
// When the connection is lost (a cut network, a timeout, a session ended by the
// server) the statement fails and the connection closes; the next statement or
// transaction opens it again with the same parameters. A lost reply to COMMIT
// is answered on the fresh connection by the transaction's landing checks (see
// addLandingCheck): the commit either returns (the work is stored) or throws.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;
    const QMap<QString, QString>& params() const { return m_params; }

    void open();                 // throws DbError
    void close();
    bool isOpen() const { return m_mysql != nullptr; }
    // True after the connection was lost: the next statement reopens it.
    bool isLost() const { return m_lost; }

    // Runs a statement that returns no rows; returns the affected row count.
    quint64 exec(const QString& sql);
    // Rows the last statement changed (a SELECT: the rows it returned).
    quint64 affectedRows() const { return m_affected; }
    // Runs a statement and fetches all of its rows.
    std::unique_ptr<ResultSet> select(const QString& sql);
    // First column of the first row, or a null variant.
    QVariant scalar(const QString& sql);
    // Runs the statements in order and returns how many ran. With the
    // parameter MultiStatements=1 (set before opening) and no hook they go to
    // the server in one exchange; otherwise one by one. A statement the server
    // refuses ends the run: nothing after it is sent, and the refusal is put in
    // *refused. A lost connection throws DbError as exec() does.
    int execMany(const QStringList& sqls, std::optional<DbError>* refused);
    // Runs statements of the open transaction in one exchange (one by one on a
    // connection without MultiStatements): each passes the hook and the
    // observer as if sent alone, in order. A refused statement throws its
    // DbError; nothing after it ran. Returns each statement's rows, in order
    // (no columns for a statement that returns none).
    std::vector<std::unique_ptr<ResultSet>> execBatch(const QStringList& sqls);
    // The last writes of the open transaction: each passes the hook now, and
    // all go to the server with COMMIT, in the exchange that carries the
    // commit work's kept statements (sendWithCommit). The observer sees each
    // when its result comes. A refused one is thrown from commit() with the
    // transaction still open (nothing after it ran). A statement sent before
    // COMMIT sends them first. Where statements are not joined, or for a
    // delete (the hook may ask what it changed), they are sent at once.
    void execWithCommit(const QStringList& sqls);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Calls fn once when the open transaction ends: with true after a COMMIT
    // the server accepted, with false after a rollback, a COMMIT that failed or
    // the connection being closed. Listeners are called in the order they were
    // added and then forgotten; they must not throw (a rollback may run from a
    // guard's destructor). Outside a transaction the call does nothing.
    void onTransactionEnd(std::function<void(bool committed)> fn);
    // For the open transaction: tells, on a fresh connection, whether the work
    // of this transaction is in the database (typically by the ids it wrote).
    // Asked only when the reply to COMMIT was lost. If every check says yes, the
    // commit counts as done; if every one says no, commit() throws DbError with
    // code CR_SERVER_LOST (nothing was stored); otherwise, or when there is no
    // check or no way back to the server, it throws DbError::CommitUnknown.
    void addLandingCheck(std::function<bool(Connection& fresh)> check);
    // For the open transaction: fn runs when commit() is called, before COMMIT
    // is sent, in the order added; it may send statements of the transaction
    // (and add more such work). If it throws, the transaction is rolled back
    // and the error goes up from commit(). Forgotten when the transaction ends.
    void beforeCommit(std::function<void()> fn);
    // For commit work: sql is sent after all the work has run, in the same
    // exchange as COMMIT, without the hook (the observer sees it). Should the
    // server refuse it, COMMIT is not run and onRefused is given the error
    // inside the still open transaction: it returns the statement to send
    // instead, or throws to roll the transaction back. Statements so kept
    // are sent in the order given.
    void sendWithCommit(const QString& sql, std::function<QString(const DbError&)> onRefused);
    // For a hook at the start of a transaction: the read sql goes to the
    // server with the transaction's first exchange, before its statements,
    // without the hook (the observer sees it). fn gets its rows, or the
    // server's refusal; the transaction's own statements are then sent again
    // without it (a deadlock, which ends the transaction, is thrown after fn).
    // Where nothing waits to be sent, it is sent at once.
    void readWithNext(const QString& sql, std::function<void(ResultSet*, const DbError*)> fn);

    // The text with the values in place, for this connection to send: the
    // server keeps the text parsed for the session (prepared the first time,
    // in an exchange of its own) and the statement returned goes to it as a
    // run of that with the values, for as long as it is sent unchanged and
    // soon (the last few so made). The hook, the observer and errors see the
    // statement as returned. Where the server cannot keep it (not MariaDB
    // 10.2.3 or later, or a text it refused) the statement goes as text.
    QString prepared(const QString& text, const QStringList& values);

    // The hook sees every statement of exec()/select(); none by default.
    void setHook(StatementHook* hook) { m_hook = hook; }
    StatementHook* hook() const { return m_hook; }
    // Told after every statement, sent or refused.
    void setObserver(std::function<void(const StatementEvent&)> obs) { m_observer = std::move(obs); }

    // Statement exchanges with the server (each a round trip) since the object was made.
    quint64 exchanges() const { return m_exchanges; }

    bool noBackslashEscapes() const;
    QString serverVersion() const;
    MYSQL* handle() const { return m_mysql; }

private:
    bool multiStatements() const;
    bool joinsStatements() const;      // several statements of a transaction in one exchange
    void send(const QString& sql, bool wantRows, MYSQL_RES** res, quint64* affected);
    void refuseSecondStatement(const QString& sql) const;    // throws when sql holds two
    // Runs run (which sends sql and reads its result) through the hook and the observer.
    void passStatement(const QString& sql, const std::function<void()>& run);
    // The current result of the exchange (nullptr when it has no rows; fail() on a refusal).
    MYSQL_RES* storeResult(const QString& sql);
    void sendRaw(const QByteArray& sql);
    // Sends own (statements joined) after what waits for the transaction's
    // first exchange (START TRANSACTION, the reads kept by readWithNext), in
    // one exchange, and reads the waiting statements' results: own's first
    // result is then ready (its refusal thrown). False when a kept read was
    // refused: nothing of own ran.
    bool sendAfterPending(const QByteArray& own, const QString& ownFirst);
    void sendPending();
    void finishCommit(std::vector<std::function<bool(Connection&)>>& checks);
    void drainResults();
    [[noreturn]] void fail(const QString& sql);
    void endTransaction(bool committed);
    void reopenIfLost();
    void markLost();
    void endLostSession(unsigned long id);
    // What goes to the server for sql: the run of its prepared statement when
    // prepared() made it lately in this session; else its text (joined with
    // others: trimmed, without a final ";").
    QByteArray wire(const QString& sql, bool joined) const;
    void forgetPrepared();
    void commitReplyLost(const DbError& lost, const std::vector<std::function<bool(Connection&)>>& checks);

    MYSQL* m_mysql = nullptr;
    QMap<QString, QString> m_params;
    StatementHook* m_hook = nullptr;
    std::function<void(const StatementEvent&)> m_observer;
    bool m_inTransaction = false;
    bool m_beginPending = false;       // START TRANSACTION goes with the transaction's first statement
    bool m_cluster = false;            // a node of a cluster (wsrep on)
    bool m_multiStatements = false;    // the open session's
    bool m_lost = false;
    quint64 m_affected = 0;
    quint64 m_exchanges = 0;
    bool m_prepares = false;                   // the server runs prepared statements with literal values
    struct Prepared {
        QByteArray name;                       // empty: the server refused the text
        QList<qsizetype> marks;                // where the values go
    };
    QHash<QString, Prepared> m_prepared;       // this session's, by text
    struct Run {
        QString statement;                     // as prepared() returned it (its data tells it apart)
        QByteArray wire;                       // "EXECUTE name USING values"
    };
    static constexpr int RecentRuns = 32;
    std::array<Run, RecentRuns> m_runs;
    int m_runNext = 0;
    unsigned long m_lostSession = 0;   // server id of the session lost, until the next open ends it
    std::vector<std::function<void(bool)>> m_txnListeners;
    std::vector<std::function<bool(Connection&)>> m_landingChecks;
    std::vector<std::function<void()>> m_commitWork;
    struct WithCommit {
        QString sql;
        std::function<QString(const DbError&)> onRefused;
    };
    std::vector<WithCommit> m_withCommit;
    std::vector<QString> m_writesWithCommit;      // execWithCommit's, past the hook, not sent yet
    void sendWritesKeptForCommit();
    void observe(const QString& sql, const DbError* refused);
    struct WithNext {
        QString sql;
        std::function<void(ResultSet*, const DbError*)> fn;
    };
    std::vector<WithNext> m_withNext;
};

} // namespace db
