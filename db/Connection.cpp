#include "db/Connection.h"
#include "db/Currency.h"
#include "db/Literals.h"
#include "db/StatementText.h"

#include <mysql.h>

#include <QDate>
#include <QDateTime>
#include <QThread>
#include <QTime>

#include <algorithm>

namespace db {

// ---------------------------------------------------------------- FieldInfo

QMetaType FieldInfo::metaType() const
{
    switch (type) {
    case MYSQL_TYPE_LONG:
        // an unsigned INT does not fit an int
        return isUnsigned ? QMetaType::fromType<qlonglong>() : QMetaType::fromType<int>();
    case MYSQL_TYPE_TINY: case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24: case MYSQL_TYPE_YEAR:
        return QMetaType::fromType<int>();
    case MYSQL_TYPE_LONGLONG:
        return QMetaType::fromType<qlonglong>();
    case MYSQL_TYPE_DECIMAL: case MYSQL_TYPE_NEWDECIMAL:
        if (decimals == 0) return QMetaType::fromType<qlonglong>();
        if (decimals <= 4) return QMetaType::fromType<Currency>();
        return QMetaType::fromType<double>();
    case MYSQL_TYPE_FLOAT: case MYSQL_TYPE_DOUBLE:
        return QMetaType::fromType<double>();
    case MYSQL_TYPE_DATE: case MYSQL_TYPE_NEWDATE:
        return QMetaType::fromType<QDate>();
    case MYSQL_TYPE_DATETIME: case MYSQL_TYPE_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case MYSQL_TYPE_TIME:
        return QMetaType::fromType<QTime>();
    default:
        return binary ? QMetaType::fromType<QByteArray>() : QMetaType::fromType<QString>();
    }
}

namespace {

QVariant convert(const FieldInfo& f, const char* p, unsigned long n)
{
    QMetaType mt = f.metaType();
    if (!p) return QVariant(mt);
    switch (mt.id()) {
    case QMetaType::Int: return QVariant(int(QByteArray::fromRawData(p, n).toLongLong()));
    case QMetaType::LongLong: {
        // A DECIMAL without decimals may still carry ".0" in some servers' output.
        QByteArray b = QByteArray::fromRawData(p, n);
        bool ok = false; qlonglong v = b.toLongLong(&ok);
        if (!ok) v = qlonglong(b.toDouble());
        return QVariant(v);
    }
    case QMetaType::Double: return QVariant(QByteArray::fromRawData(p, n).toDouble());
    case QMetaType::QDate: {
        QDate d = QDate::fromString(QString::fromLatin1(p, int(n)), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(mt);
    }
    case QMetaType::QDateTime: {
        // The server's own form read digit by digit; anything else through Qt's parser.
        if (n >= 19 && p[4] == '-' && p[7] == '-' && p[10] == ' ' && p[13] == ':' && p[16] == ':') {
            auto number = [p](int at, int digits) {
                int v = 0;
                for (int k = at; k < at + digits; ++k) {
                    if (p[k] < '0' || p[k] > '9') return -1;
                    v = v * 10 + (p[k] - '0');
                }
                return v;
            };
            const QDate date(number(0, 4), number(5, 2), number(8, 2));
            const QTime time(number(11, 2), number(14, 2), number(17, 2));
            if (date.isValid() && time.isValid()) {
                const QDateTime dt(date, time);
                if (dt.isValid() && dt.time() == time) return QVariant(dt);
            }
        }
        QString s = QString::fromLatin1(p, int(n));
        QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!dt.isValid()) dt = QDateTime(QDate::fromString(s.left(10), Qt::ISODate), QTime(0, 0));
        return dt.isValid() ? QVariant(dt) : QVariant(mt);
    }
    case QMetaType::QTime: return QVariant(QTime::fromString(QString::fromLatin1(p, int(n)), Qt::ISODate));
    case QMetaType::QByteArray: return QVariant(QByteArray(p, int(n)));
    case QMetaType::QString: return QVariant(QString::fromUtf8(p, int(n)));
    default:
        if (mt == QMetaType::fromType<Currency>()) {
            Currency c;
            Currency::parse(QString::fromLatin1(p, int(n)), &c);
            return QVariant::fromValue(c);
        }
        return QVariant(QString::fromUtf8(p, int(n)));
    }
}

} // namespace

// ---------------------------------------------------------------- ResultSet

ResultSet::ResultSet(MYSQL_RES* res) : m_res(res)
{
    if (!res) return;
    unsigned n = mysql_num_fields(res);
    MYSQL_FIELD* fs = mysql_fetch_fields(res);
    m_fields.reserve(int(n));
    for (unsigned i = 0; i < n; ++i) {
        FieldInfo f;
        f.name = QString::fromUtf8(fs[i].name);
        f.type = fs[i].type;
        // utf8mb4 columns report 4 bytes per character.
        f.binary = fs[i].charsetnr == 63 && (fs[i].flags & BINARY_FLAG)
                   && (fs[i].type == MYSQL_TYPE_BLOB || fs[i].type == MYSQL_TYPE_VAR_STRING
                       || fs[i].type == MYSQL_TYPE_STRING);
        f.length = int(fs[i].length / (fs[i].charsetnr == 63 ? 1 : 4));
        f.decimals = int(fs[i].decimals);
        f.notNull = fs[i].flags & NOT_NULL_FLAG;
        f.primaryKey = fs[i].flags & PRI_KEY_FLAG;
        f.isUnsigned = fs[i].flags & UNSIGNED_FLAG;
        m_fields.push_back(f);
    }
}

ResultSet::~ResultSet()
{
    if (m_res) mysql_free_result(m_res);
}

int ResultSet::indexOf(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

quint64 ResultSet::rowCount() const { return m_res ? mysql_num_rows(m_res) : 0; }

bool ResultSet::next()
{
    if (!m_res) return false;
    m_row = mysql_fetch_row(m_res);
    m_lengths = m_row ? mysql_fetch_lengths(m_res) : nullptr;
    return m_row != nullptr;
}

bool ResultSet::isNull(int i) const { return !m_row || !m_row[i]; }
const char* ResultSet::data(int i) const { return m_row ? m_row[i] : nullptr; }
unsigned long ResultSet::size(int i) const { return m_lengths ? m_lengths[i] : 0; }

QVariant ResultSet::value(int i) const
{
    if (!m_row || i < 0 || i >= m_fields.size()) return {};
    return convert(m_fields[i], m_row[i], m_lengths[i]);
}

// ---------------------------------------------------------------- Connection

Connection::Connection()
{
    m_params.insert(QStringLiteral("ConnectTimeout"), QStringLiteral("60"));
}

namespace {
unsigned seconds(const QMap<QString, QString>& params, const char* name, unsigned fallback)
{
    bool ok = false;
    const unsigned v = params.value(QString::fromLatin1(name)).toUInt(&ok);
    return ok ? v : fallback;
}
} // namespace

namespace {
// A statement's text for joining with others: a ";" of its own would make an empty statement.
QByteArray joinable(const QString& sql)
{
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';'))) s = s.chopped(1).trimmed();
    return s.toUtf8();
}
} // namespace

Connection::~Connection() { close(); }

void Connection::setParam(const QString& name, const QString& value)
{
    if (value.isEmpty()) m_params.remove(name);
    else m_params.insert(name, value);
}

QString Connection::param(const QString& name) const { return m_params.value(name); }

void Connection::open()
{
    if (m_mysql) return;
    MYSQL* my = mysql_init(nullptr);
    if (!my) throw DbError(0, QStringLiteral("Memória insuficiente para a conexão."));
    unsigned timeout = m_params.value(QStringLiteral("ConnectTimeout"), QStringLiteral("60")).toUInt();
    if (timeout) mysql_options(my, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // The library's own reconnection would silently drop an open transaction;
    // reopening is done here, between units of work (see reopenIfLost).
    my_bool reconnect = 0;
    mysql_options(my, MYSQL_OPT_RECONNECT, &reconnect);
    unsigned readTimeout = seconds(m_params, "ReadTimeout", 30);
    unsigned writeTimeout = seconds(m_params, "WriteTimeout", 30);
    if (readTimeout) mysql_options(my, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    if (writeTimeout) mysql_options(my, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    // Statements are always sent and results always read as UTF-8, so the
    // session character set is utf8mb4 whatever ServerCharSet says: another
    // client character set would store the bytes of accented text wrongly.
    mysql_options(my, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(my, MYSQL_INIT_COMMAND, "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");

    QString hostParam = m_params.value(QStringLiteral("HostName"));
    QByteArray host = hostParam.toUtf8();
    unsigned port = 0;
    int colon = hostParam.lastIndexOf(':');
    if (hostParam.startsWith('[')) {            // "[::1]:3306" or "[::1]"
        int close = hostParam.indexOf(']');
        host = hostParam.mid(1, close - 1).toUtf8();
        colon = hostParam.indexOf(':', close) == close + 1 ? close + 1 : -1;
        if (colon > 0) port = hostParam.mid(colon + 1).toUInt();
        colon = -1;
    } else if (hostParam.count(':') > 1) {
        colon = -1;                              // a bare IPv6 address carries no port
    }
    if (colon > 0) {
        bool ok = false;
        unsigned p = hostParam.mid(colon + 1).toUInt(&ok);
        if (ok) { port = p; host = hostParam.left(colon).toUtf8(); }
    }
    QByteArray user = m_params.value(QStringLiteral("User_Name")).toUtf8();
    QByteArray pass = m_params.value(QStringLiteral("Password")).toUtf8();
    QByteArray base = m_params.value(QStringLiteral("Database")).toUtf8();
    auto cstr = [](const QByteArray& b, bool keep) { return keep ? b.constData() : nullptr; };
    bool hasPass = m_params.contains(QStringLiteral("Password"));
    m_multiStatements = multiStatements();
    if (!mysql_real_connect(my, cstr(host, !host.isEmpty()), cstr(user, !user.isEmpty()),
                            cstr(pass, hasPass), cstr(base, !base.isEmpty()), port, nullptr,
                            m_multiStatements ? CLIENT_MULTI_STATEMENTS : 0)) {
        DbError e(mysql_errno(my), QString::fromUtf8(mysql_error(my)));
        mysql_close(my);
        throw e;
    }
    // A lock is waited for less long than a reply, so a lock wait fails with the
    // server's own error on a live connection; a session idle inside a
    // transaction (a frozen workstation) is ended and its locks released. A
    // server without these settings (not MariaDB) keeps its own.
    const QByteArray lockWait = "SET SESSION innodb_lock_wait_timeout = "
        + QByteArray::number(seconds(m_params, "LockWaitTimeout", 20));
    const QByteArray idle = "SET SESSION idle_transaction_timeout = "
        + QByteArray::number(seconds(m_params, "IdleTransactionTimeout", 5));
    for (const QByteArray& guard : {lockWait, idle})
        if (mysql_real_query(my, guard.constData(), guard.size()) != 0 && mysql_errno(my) != 1193) {
            DbError e(mysql_errno(my), QString::fromUtf8(mysql_error(my)), QString::fromLatin1(guard));
            mysql_close(my);
            throw e;
        }
    m_mysql = my;
    m_inTransaction = false;
    m_lost = false;
    // A new session: nothing of it prepared yet. MariaDB runs a prepared
    // statement with literal values from 10.2.3 on.
    forgetPrepared();
    m_prepares = QByteArray(mysql_get_server_info(my)).contains("MariaDB") && mysql_get_server_version(my) >= 100203;
    if (m_lostSession) {
        endLostSession(m_lostSession);
        m_lostSession = 0;
    }
    // On a cluster node the statements of a transaction go one by one: a
    // transaction aborted by another node's commit while several statements
    // are on their way is not always reported on the next of them.
    m_cluster = false;
    if (mysql_real_query(my, "SELECT @@wsrep_on", 17) == 0) {
        if (MYSQL_RES* r = mysql_store_result(my)) {
            MYSQL_ROW row = mysql_fetch_row(r);
            m_cluster = row && row[0] && (qstrcmp(row[0], "1") == 0 || qstricmp(row[0], "ON") == 0);
            mysql_free_result(r);
        }
    }
}

void Connection::endLostSession(unsigned long id)
{
    // The server may still be running the lost session's last statement (a
    // COMMIT whose reply never came, replicated to the other nodes of a
    // cluster before it returns). It is ended, and waited for, so that what
    // this connection reads next already shows all that session did.
    const QByteArray kill = "KILL CONNECTION " + QByteArray::number(qulonglong(id));
    mysql_real_query(m_mysql, kill.constData(), kill.size());   // 1094: already gone
    const QByteArray alive = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + QByteArray::number(qulonglong(id));
    for (int i = 0; i < 500; ++i) {
        if (mysql_real_query(m_mysql, alive.constData(), alive.size()) != 0) return;
        MYSQL_RES* res = mysql_store_result(m_mysql);
        if (!res) return;
        MYSQL_ROW row = mysql_fetch_row(res);
        const bool gone = !row || !row[0] || qstrcmp(row[0], "0") == 0;
        mysql_free_result(res);
        if (gone) return;
        QThread::msleep(10);
    }
}

void Connection::close()
{
    if (m_mysql) mysql_close(m_mysql);
    m_mysql = nullptr;
    forgetPrepared();
    m_lost = false;
    // The server drops an open transaction with the session.
    if (m_inTransaction) {
        m_inTransaction = false;
        m_landingChecks.clear();
        m_commitWork.clear();
        m_withCommit.clear();
        m_withNext.clear();
        m_beginPending = false;
        endTransaction(false);
    }
}

void Connection::markLost()
{
    if (m_mysql) {
        m_lostSession = mysql_thread_id(m_mysql);
        mysql_close(m_mysql);
    }
    m_mysql = nullptr;
    m_lost = true;
    if (m_inTransaction) {
        m_inTransaction = false;
        m_landingChecks.clear();
        m_commitWork.clear();
        m_withCommit.clear();
        m_withNext.clear();
        m_beginPending = false;
        endTransaction(false);
    }
}

void Connection::reopenIfLost()
{
    if (!m_mysql && m_lost) open();
}

bool Connection::noBackslashEscapes() const
{
    return m_mysql && (m_mysql->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES);
}

QString Connection::serverVersion() const
{
    return m_mysql ? QString::fromUtf8(mysql_get_server_info(m_mysql)) : QString();
}

void Connection::fail(const QString& sql)
{
    unsigned code = m_mysql ? mysql_errno(m_mysql) : 2006;
    QString msg = m_mysql ? QString::fromUtf8(mysql_error(m_mysql))
                          : QStringLiteral("Não há conexão com o banco de dados.");
    DbError e(code, msg, sql);
    if (m_mysql && e.isConnectionLost()) markLost();
    throw e;
}

QString Parametrized::plain() const { return withValues(text, values); }
QString Parametrized::in(Connection& conn) const { return conn.prepared(text, values); }

void Connection::forgetPrepared()
{
    m_prepared.clear();
    for (Run& r : m_runs) r = Run{};
    m_runNext = 0;
}

QString Connection::prepared(const QString& text, const QStringList& values)
{
    const bool escapes = !noBackslashEscapes();
    if (!m_mysql || !m_prepares) return withValues(text, values, escapes);
    auto found = m_prepared.constFind(text);
    if (found == m_prepared.cend()) {
        Prepared p{QByteArrayLiteral("clinica_") + QByteArray::number(m_prepared.size() + 1), valueMarks(text, escapes)};
        const QByteArray sql = QByteArrayLiteral("PREPARE ") + p.name + QByteArrayLiteral(" FROM ")
                               + Q(QString::fromUtf8(joinable(text))).toUtf8();
        ++m_exchanges;
        if (mysql_real_query(m_mysql, sql.constData(), sql.size()) != 0) {
            if (DbError(mysql_errno(m_mysql), {}).isConnectionLost()) fail(withValues(text, p.marks, values));
            p.name.clear();      // sent as text: refused or run as the server sees fit
        }
        found = m_prepared.insert(text, p);
    }
    QString statement = withValues(text, found->marks, values);
    if (found->name.isEmpty() || found->marks.size() != values.size()) return statement;
    Run& run = m_runs[size_t(m_runNext)];
    m_runNext = (m_runNext + 1) % RecentRuns;
    run.statement = statement;
    run.wire = QByteArrayLiteral("EXECUTE ") + found->name;
    if (!values.isEmpty()) run.wire += QByteArrayLiteral(" USING ") + values.join(QStringLiteral(", ")).toUtf8();
    return statement;
}

QByteArray Connection::wire(const QString& sql, bool joined) const
{
    // The runs hold their statement's data: while one is kept, no other
    // statement can have its address.
    for (int k = 1; k <= RecentRuns; ++k) {
        const Run& run = m_runs[size_t((m_runNext - k + RecentRuns) % RecentRuns)];
        if (run.statement.isNull()) break;
        if (run.statement.constData() == sql.constData() && run.statement.size() == sql.size()) return run.wire;
    }
    return joined ? joinable(sql) : sql.toUtf8();
}

void Connection::sendRaw(const QByteArray& sql)
{
    if (!m_mysql) fail(QString::fromUtf8(sql));
    ++m_exchanges;
    if (mysql_real_query(m_mysql, sql.constData(), sql.size()) != 0) fail(QString::fromUtf8(sql));
}

void Connection::passStatement(const QString& sql, const std::function<void()>& run)
{
    auto observed = [&] {
        StatementEvent ev;
        ev.sql = sql;
        ev.inTransaction = m_inTransaction;
        try {
            run();
            ev.ok = true;
        } catch (const DbError& e) {
            ev.errorCode = e.code();
            if (m_observer) m_observer(ev);
            throw;
        }
        if (m_observer) m_observer(ev);
    };
    if (m_hook) m_hook->around(*this, sql, observed);
    else observed();
}

MYSQL_RES* Connection::storeResult(const QString& sql)
{
    MYSQL_RES* r = mysql_store_result(m_mysql);
    if (!r && mysql_field_count(m_mysql) != 0) fail(sql);
    m_affected = mysql_affected_rows(m_mysql);
    return r;
}

void Connection::refuseSecondStatement(const QString& sql) const
{
    if (m_mysql && multiStatements() && hasSecondStatement(sql, !noBackslashEscapes()))
        throw DbError(0, QStringLiteral("O comando enviado contém mais de um comando SQL."), sql);
}

void Connection::send(const QString& sql, bool wantRows, MYSQL_RES** res, quint64* affected)
{
    reopenIfLost();
    refuseSecondStatement(sql);
    sendWritesKeptForCommit();
    passStatement(sql, [&] {
        // With what waits for the transaction's first exchange, if anything.
        const QByteArray text = wire(sql, false);
        while (!sendAfterPending(text, sql)) {}
        MYSQL_RES* r = storeResult(sql);
        if (wantRows) *res = r;
        else {
            if (r) mysql_free_result(r);
            *affected = m_affected;
        }
    });
}

quint64 Connection::exec(const QString& sql)
{
    quint64 affected = 0;
    send(sql, false, nullptr, &affected);
    return affected;
}

std::unique_ptr<ResultSet> Connection::select(const QString& sql)
{
    MYSQL_RES* res = nullptr;
    send(sql, true, &res, nullptr);
    return std::make_unique<ResultSet>(res);
}

QVariant Connection::scalar(const QString& sql)
{
    auto rs = select(sql);
    if (rs->fieldCount() == 0 || !rs->next()) return {};
    return rs->value(0);
}

void Connection::begin()
{
    if (m_inTransaction) throw DbError(0, QStringLiteral("Já existe uma transação aberta nesta conexão."));
    reopenIfLost();
    // Where the connection takes several statements at once, START TRANSACTION
    // waits for the transaction's first statement and goes with it.
    if (joinsStatements() && m_mysql) m_beginPending = true;
    else sendRaw("START TRANSACTION");
    m_inTransaction = true;
    m_landingChecks.clear();
    m_commitWork.clear();
    m_withCommit.clear();
    m_writesWithCommit.clear();
    m_withNext.clear();
    if (m_hook) {
        try {
            m_hook->transactionBegun(*this);
        } catch (...) {
            rollback();
            throw;
        }
        // The hook's own statements may have found the connection gone.
        if (!m_inTransaction)
            throw DbError(2013, QStringLiteral("A conexão com o servidor foi perdida."), QStringLiteral("START TRANSACTION"));
    }
}

void Connection::commit()
{
    if (!m_inTransaction) return;
    while (!m_commitWork.empty()) {
        std::vector<std::function<void()>> work;
        work.swap(m_commitWork);
        try {
            for (const auto& fn : work)
                if (m_inTransaction) fn();
        } catch (...) {
            rollback();
            throw;
        }
        if (!m_inTransaction)   // the work's statements found the connection gone
            throw DbError(2013, QStringLiteral("A conexão com o servidor foi perdida."), QStringLiteral("COMMIT"));
    }
    m_inTransaction = false;
    std::vector<std::function<bool(Connection&)>> checks;
    checks.swap(m_landingChecks);
    if (m_beginPending && m_withCommit.empty() && m_writesWithCommit.empty()) {
        // Nothing of the transaction reached the server.
        m_beginPending = false;
        m_withNext.clear();
        endTransaction(true);
        return;
    }
    finishCommit(checks);
}

// Sends COMMIT, with the writes and the statements kept for it (and START
// TRANSACTION when nothing was sent yet) in the same exchange. A refused write
// is thrown with the transaction open. A kept statement the server refuses is
// handed to its onRefused inside the still open transaction and the exchange
// made again from it.
void Connection::finishCommit(std::vector<std::function<bool(Connection&)>>& checks)
{
    for (;;) {
        QList<QByteArray> parts;             // the writes, the kept statements, then COMMIT
        const int writes = int(m_writesWithCommit.size());
        for (const QString& w : m_writesWithCommit) parts << wire(w, true);
        for (const WithCommit& w : m_withCommit) parts << wire(w.sql, true);
        parts << "COMMIT";
        const bool joined = joinsStatements();
        bool again = false;                  // a read sent before them was refused: send them again
        const QByteArray text = parts.join("\n;\n");
        const int count = int(parts.size());
        int refusedAt = -1;
        std::optional<DbError> refusal;
        try {
            if (!m_mysql) fail(QStringLiteral("COMMIT"));
            for (int i = 0; i < count; ++i) {
                const bool isWrite = i < writes;
                const bool isKept = !isWrite && i - writes < int(m_withCommit.size());
                const QString what = isWrite  ? m_writesWithCommit[size_t(i)]
                                     : isKept ? m_withCommit[size_t(i - writes)].sql
                                              : QStringLiteral("COMMIT");
                try {
                    if (i == 0 || !joined) {
                        if (!sendAfterPending(joined ? text : parts[i], what)) {
                            again = true;
                            break;
                        }
                    } else if (mysql_next_result(m_mysql) != 0) {
                        fail(what);
                    }
                } catch (const DbError& e) {
                    if (e.isConnectionLost()) throw;      // fail() has marked the connection lost
                    if (isWrite) {
                        // The server stopped there: the transaction stays open for the caller.
                        m_inTransaction = true;
                        observe(what, &e);
                        m_writesWithCommit.clear();
                        m_landingChecks.swap(checks);
                        throw;
                    }
                    if (isKept && m_observer) m_observer(StatementEvent{what, false, true, e.code()});
                    if (!isKept) {
                        // COMMIT refused: nothing was stored.
                        m_withCommit.clear();
                        endTransaction(false);
                        throw;
                    }
                    refusedAt = i;
                    refusal = e;
                    break;
                }
                if (MYSQL_RES* r = mysql_store_result(m_mysql)) mysql_free_result(r);
                if ((isWrite || isKept) && m_observer) m_observer(StatementEvent{what, true, true, 0});
            }
        } catch (const DbError& e) {
            if (!e.isConnectionLost()) throw;
            m_withCommit.clear();
            m_writesWithCommit.clear();
            commitReplyLost(e, checks);
            // The checks found the work stored.
            endTransaction(true);
            return;
        }
        if (again) continue;
        m_writesWithCommit.clear();         // they ran
        if (refusedAt < 0) {
            m_withCommit.clear();
            endTransaction(true);
            return;
        }
        // The server stopped at the refused statement: the transaction is open.
        m_inTransaction = true;
        m_landingChecks.swap(checks);
        m_withCommit.erase(m_withCommit.begin(), m_withCommit.begin() + (refusedAt - writes));
        try {
            m_withCommit.front().sql = m_withCommit.front().onRefused(*refusal);
        } catch (...) {
            rollback();
            throw;
        }
        m_inTransaction = false;
        checks.clear();
        checks.swap(m_landingChecks);
    }
}

// The COMMIT went out and no reply came back: it may or may not have been
// carried out. A fresh connection asks the landing checks; returns when they
// all find the work stored, throws otherwise.
void Connection::commitReplyLost(const DbError& lost, const std::vector<std::function<bool(Connection&)>>& checks)
{
    size_t yes = 0, no = 0;
    try {
        open();
        for (const auto& check : checks) (check(*this) ? yes : no)++;
    } catch (const DbError&) {
        // No way back to the server (or it failed again): the outcome stays unknown.
    }
    if (!checks.empty() && yes == checks.size()) return;
    endTransaction(false);
    if (!checks.empty() && no == checks.size()) throw lost;
    throw DbError(DbError::CommitUnknown, lost.message(), QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    if (!m_inTransaction) return;
    m_inTransaction = false;
    m_landingChecks.clear();
    m_commitWork.clear();
    m_withCommit.clear();
    m_writesWithCommit.clear();
    m_withNext.clear();
    if (m_beginPending) m_beginPending = false;     // nothing reached the server
    else if (m_mysql) {
        ++m_exchanges;
        mysql_real_query(m_mysql, "ROLLBACK", 8);
    }
    endTransaction(false);
}

void Connection::addLandingCheck(std::function<bool(Connection& fresh)> check)
{
    if (m_inTransaction && check) m_landingChecks.push_back(std::move(check));
}

void Connection::beforeCommit(std::function<void()> fn)
{
    if (m_inTransaction && fn) m_commitWork.push_back(std::move(fn));
}

void Connection::sendWithCommit(const QString& sql, std::function<QString(const DbError&)> onRefused)
{
    if (m_inTransaction) m_withCommit.push_back(WithCommit{sql, std::move(onRefused)});
}

void Connection::onTransactionEnd(std::function<void(bool committed)> fn)
{
    if (m_inTransaction && fn) m_txnListeners.push_back(std::move(fn));
}

void Connection::endTransaction(bool committed)
{
    // Taken out first: a listener may begin the next transaction and add its own.
    std::vector<std::function<void(bool)>> listeners;
    listeners.swap(m_txnListeners);
    for (const auto& fn : listeners) fn(committed);
}

// ---------------------------------------------------------------- several statements in one exchange

bool Connection::multiStatements() const
{
    // An open session keeps what it was opened with.
    if (m_mysql) return m_multiStatements;
    return m_params.value(QStringLiteral("MultiStatements")) != QLatin1String("0");
}

bool Connection::joinsStatements() const
{
    return multiStatements() && !m_cluster;
}

void Connection::sendPending()
{
    while (m_beginPending || !m_withNext.empty())
        if (sendAfterPending({}, {})) return;
}

void Connection::readWithNext(const QString& sql, std::function<void(ResultSet*, const DbError*)> fn)
{
    if (m_inTransaction && m_beginPending) {
        m_withNext.push_back(WithNext{sql, std::move(fn)});
        return;
    }
    // Nothing to join it to: sent now, past the hook.
    StatementHook* hook = m_hook;
    m_hook = nullptr;
    std::unique_ptr<ResultSet> rs;
    try {
        rs = select(sql);
    } catch (const DbError& e) {
        m_hook = hook;
        fn(nullptr, &e);
        if (e.isDeadlock() && m_inTransaction) throw;     // the server ended the transaction
        return;
    }
    m_hook = hook;
    fn(rs.get(), nullptr);
}

bool Connection::sendAfterPending(const QByteArray& own, const QString& ownFirst)
{
    if (!m_mysql) fail(ownFirst);
    const bool begin = m_beginPending;
    std::vector<WithNext> reads;
    reads.swap(m_withNext);
    QByteArray text;
    if (begin) text = "START TRANSACTION;\n";
    for (const WithNext& r : reads) text += wire(r.sql, true) + "\n;\n";
    text += own;
    m_beginPending = false;
    ++m_exchanges;
    bool failed = mysql_real_query(m_mysql, text.constData(), text.size()) != 0;
    if (begin) {
        if (failed) fail(QStringLiteral("START TRANSACTION"));
        if (reads.empty() && own.isEmpty()) return true;
        failed = mysql_next_result(m_mysql) != 0;
    }
    for (size_t k = 0; k < reads.size(); ++k) {
        if (failed) {
            DbError e(mysql_errno(m_mysql), QString::fromUtf8(mysql_error(m_mysql)), reads[k].sql);
            if (e.isConnectionLost()) {
                markLost();
                throw e;
            }
            if (m_observer) m_observer(StatementEvent{reads[k].sql, false, true, e.code()});
            // The server ran nothing after it: the later reads wait for the next exchange.
            m_withNext.assign(reads.begin() + qsizetype(k) + 1, reads.end());
            reads[k].fn(nullptr, &e);
            if (e.isDeadlock()) throw e;     // the server ended the transaction
            return false;
        }
        ResultSet rows(storeResult(reads[k].sql));
        if (m_observer) m_observer(StatementEvent{reads[k].sql, true, true, 0});
        reads[k].fn(&rows, nullptr);
        if (k + 1 < reads.size() || !own.isEmpty()) failed = mysql_next_result(m_mysql) != 0;
    }
    if (failed) fail(ownFirst);
    return true;
}

void Connection::drainResults()
{
    while (m_mysql && mysql_more_results(m_mysql)) {
        if (mysql_next_result(m_mysql) != 0) break;
        if (MYSQL_RES* r = mysql_store_result(m_mysql)) mysql_free_result(r);
    }
}

std::vector<std::unique_ptr<ResultSet>> Connection::execBatch(const QStringList& sqls)
{
    if (!m_inTransaction) throw DbError(0, QStringLiteral("Comandos em lote exigem uma transação aberta."));
    sendWritesKeptForCommit();
    std::vector<std::unique_ptr<ResultSet>> out;
    if (!joinsStatements() || sqls.size() < 2) {
        for (const QString& sql : sqls) {
            MYSQL_RES* r = nullptr;
            send(sql, true, &r, nullptr);
            out.push_back(std::make_unique<ResultSet>(r));
        }
        return out;
    }
    for (const QString& sql : sqls) refuseSecondStatement(sql);
    QByteArray text;
    for (int i = 0; i < sqls.size(); ++i) text += wire(sqls[i], true) + (i + 1 < sqls.size() ? "\n;\n" : "");
    bool sent = false;
    try {
        for (int i = 0; i < sqls.size(); ++i) {
            passStatement(sqls[i], [&] {
                if (!sent) {
                    sent = true;
                    while (!sendAfterPending(text, sqls[i])) {}
                } else if (mysql_next_result(m_mysql) != 0) {
                    fail(sqls[i]);
                }
                out.push_back(std::make_unique<ResultSet>(storeResult(sqls[i])));
            });
        }
    } catch (...) {
        if (sent) drainResults();
        throw;
    }
    return out;
}

void Connection::execWithCommit(const QStringList& sqls)
{
    if (!m_inTransaction) throw DbError(0, QStringLiteral("Comandos em lote exigem uma transação aberta."));
    const bool aDelete = std::any_of(sqls.begin(), sqls.end(), [](const QString& sql) {
        return sql.trimmed().startsWith(QLatin1String("delete"), Qt::CaseInsensitive);
    });
    if (!joinsStatements() || aDelete) {
        execBatch(sqls);
        return;
    }
    for (const QString& sql : sqls) refuseSecondStatement(sql);
    for (const QString& sql : sqls) {
        auto keep = [&] { m_writesWithCommit.push_back(sql); };
        if (m_hook) m_hook->around(*this, sql, keep);
        else keep();
    }
}

void Connection::observe(const QString& sql, const DbError* refused)
{
    if (m_observer) m_observer(StatementEvent{sql, !refused, m_inTransaction, refused ? refused->code() : 0u});
}

// Writes kept for COMMIT go before any other statement of the transaction, in
// an exchange of their own.
void Connection::sendWritesKeptForCommit()
{
    if (m_writesWithCommit.empty()) return;
    std::vector<QString> writes;
    writes.swap(m_writesWithCommit);
    QByteArray text;
    for (size_t i = 0; i < writes.size(); ++i) text += wire(writes[i], true) + (i + 1 < writes.size() ? "\n;\n" : "");
    bool sent = false;
    try {
        for (const QString& sql : writes) {
            try {
                if (!sent) {
                    sent = true;
                    while (!sendAfterPending(text, sql)) {}
                } else if (mysql_next_result(m_mysql) != 0) {
                    fail(sql);
                }
                if (MYSQL_RES* r = storeResult(sql)) mysql_free_result(r);
            } catch (const DbError& e) {
                observe(sql, &e);
                throw;
            }
            observe(sql, nullptr);
        }
    } catch (...) {
        if (sent) drainResults();
        throw;
    }
}

int Connection::execMany(const QStringList& sqls, std::optional<DbError>* refused)
{
    int done = 0;
    if (m_hook || m_observer || !multiStatements()) {
        // One by one, each through the hook and the observer.
        for (; done < sqls.size(); ++done) {
            try {
                exec(sqls[done]);
            } catch (const DbError& e) {
                if (e.isConnectionLost()) throw;
                if (refused) *refused = e;
                return done;
            }
        }
        return done;
    }
    if (sqls.isEmpty()) return 0;
    reopenIfLost();
    sendWritesKeptForCommit();
    sendPending();
    QByteArray text;
    for (const QString& sql : sqls) text += wire(sql, true) + ";\n";
    if (!m_mysql) fail(sqls.first());
    // status: whether the statement at index done was refused.
    ++m_exchanges;
    bool failed = mysql_real_query(m_mysql, text.constData(), text.size()) != 0;
    for (;;) {
        if (failed) {
            DbError e(mysql_errno(m_mysql), QString::fromUtf8(mysql_error(m_mysql)), sqls.value(done));
            if (e.isConnectionLost()) {
                markLost();
                throw e;
            }
            if (refused) *refused = e;
            return done;      // the server runs nothing after a refused statement
        }
        if (MYSQL_RES* r = mysql_store_result(m_mysql)) mysql_free_result(r);
        else if (mysql_field_count(m_mysql) != 0) {
            failed = true;
            continue;
        }
        ++done;
        const int next = mysql_next_result(m_mysql);
        if (next < 0) return done;
        failed = next > 0;
    }
}

} // namespace db
