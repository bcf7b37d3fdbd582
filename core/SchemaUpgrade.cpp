/*
 * Brings a database up to the program's schema by applying numbered SQL step files, loaded once
 * from the :/upgrades resources, in number order. run holds a named server lock for the database,
 * creates the schema_upgrade record table, skips the steps recorded there and applies the rest up
 * to Options::lastStep. parse splits each step into commands, and a step is recorded only after
 * all its commands succeed. ALTER statements are tried online first and retried while the table is
 * busy. missingSteps and loginRefusal only compare the record with the loaded steps.
 */
#include "core/SchemaUpgrade.h"

#include "core/SchemaUpgradeFixes.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Literals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

namespace SchemaUpgrade {

namespace {

constexpr int ErrNoSuchTable = 1146;
constexpr int ErrNotOnline = 1845;          // ER_ALTER_OPERATION_NOT_SUPPORTED
constexpr int ErrNotOnlineReason = 1846;    // ER_ALTER_OPERATION_NOT_SUPPORTED_REASON
constexpr int ErrLockWait = 1205;          // the table lock waited for too long
// Tries per command, counting the first, before a duplicate-key failure is raised even though the
// command has directives.
constexpr int DuplicateRetries = 5;
// Set as the session's lock_wait_timeout in run. With 100 attempts and the 200 ms pause, one ALTER
// can wait about 100 × 3.2 s, some five minutes, before giving up.
constexpr int TableWaitSeconds = 3;         // an ALTER's wait for the table, each time
constexpr int TableWaitAttempts = 100;

const char* const RecordTable =
    "CREATE TABLE IF NOT EXISTS `schema_upgrade` (\n"
    "  `step`    INT          NOT NULL,\n"
    "  `name`    VARCHAR(120) NOT NULL DEFAULT '',\n"
    "  `applied` DATETIME     NULL DEFAULT CURRENT_TIMESTAMP,\n"
    "  PRIMARY KEY (`step`)\n"
    ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci";

QList<Step> loadSteps()
{
    QList<Step> list;
    const QDir dir(QStringLiteral(":/upgrades"));
    // Four digits keep name order equal to number order: "0001-add-index.sql" becomes number 1 and
    // name "0001-add-index". Any other file name stops the program.
    static const QRegularExpression name(QStringLiteral("^(\\d{4})-[a-z0-9-]+\\.sql$"));
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        const auto m = name.match(file);
        if (!m.hasMatch()) qFatal("upgrade step with a bad name: %s", qPrintable(file));
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read the upgrade step %s", qPrintable(file));
        list.append({m.captured(1).toInt(), file.chopped(4), QString::fromUtf8(f.readAll())});
    }
    // The list is sorted by name, so equal numbers sit next to each other and one pass finds them.
    for (int i = 1; i < list.size(); ++i)
        if (list[i].number == list[i - 1].number) qFatal("two upgrade steps numbered %d", list[i].number);
    return list;
}

QString stepLabel(int number) { return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')); }

// Uses the Brazilian format: 1500 ms reads "1,5 s".
QString seconds(qint64 ms) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(ms / 1000.0, 'f', 1) + " s"; }

// The table a statement works on, empty when it names none.
QString tableOf(const QString& sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:ALTER|CREATE)\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?`?(\\w+)`?"),
        QRegularExpression::CaseInsensitiveOption);
    // Example: "ALTER TABLE `paciente` ADD c INT" gives paciente. An INSERT or UPDATE gives empty,
    // so no row count is shown for it.
    return re.match(sql).captured(1);
}

bool isAlter(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*ALTER\\s+TABLE\\b"), QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

void takeLock(db::Connection& conn, int waitSeconds)
{
    // The lock name is per database and stays within 64 characters: 15 for the prefix plus at most
    // 48 of the database name. get_lock answers 1 when the lock is had, 0 after the wait and NULL
    // on error, and only 1 lets the upgrade proceed.
    const QVariant got = conn.scalar(
        QStringLiteral("select get_lock(concat('schema-upgrade:', left(database(), 48)), %1)").arg(waitSeconds));
    if (got.isNull() || got.toInt() != 1)
        throw Refused(QStringLiteral("Outra atualização deste banco de dados está em andamento. "
                                     "Nada foi feito; execute de novo quando ela terminar."));
}

void releaseLock(db::Connection& conn)
{
    try {
        // Skipped on a closed or lost connection, where no statement could be sent.
        if (conn.isOpen() && !conn.isLost())
            conn.scalar(QStringLiteral("select release_lock(concat('schema-upgrade:', left(database(), 48)))"));
    } catch (const db::DbError&) {
        // The lock goes with the session anyway.
    }
}

QSet<int> recordedSteps(db::Connection& conn)
{
    QSet<int> done;
    auto rs = conn.select(QStringLiteral("select step from schema_upgrade"));
    while (rs->next()) done.insert(rs->value(0).toInt());
    return done;
}

// An online ALTER still takes the table alone for a moment at its start and
// end, after the transactions using it; while it waits, the stations' new
// statements on the table wait behind it. So it waits only a few seconds and
// then lets them pass before trying again.
void alter(db::Connection& conn, const QString& sql, const std::function<void(const QString&)>& say)
{
    for (int attempt = 1;; ++attempt) {
        try {
            conn.exec(sql);
            return;
        } catch (const db::DbError& e) {
            // Only a lock wait is retried. Any other error, or the hundredth wait, is raised to
            // the caller.
            if (e.code() != ErrLockWait || attempt >= TableWaitAttempts) throw;
            if (say && attempt == 1) say(QStringLiteral("    aguardando as estações liberarem a tabela"));
        }
        QThread::msleep(200);
    }
}

// Runs one statement of a step, online where the server allows it.
void runStatement(db::Connection& conn, const QString& sql, const std::function<void(const QString&)>& say)
{
    if (!isAlter(sql)) {
        conn.exec(sql);
        return;
    }
    try {
        alter(conn, onlineForm(sql), say);
    } catch (const db::DbError& e) {
        // The server refusing ALGORITHM=INPLACE or LOCK=NONE means the statement has no online
        // form, so the plain statement is run instead and the reason is reported.
        if (e.code() != ErrNotOnline && e.code() != ErrNotOnlineReason) throw;
        if (say) say(QStringLiteral("    sem forma online (%1): a tabela fica bloqueada para escrita durante o comando")
                         .arg(e.message()));
        alter(conn, sql, say);
    }
}

void runStep(db::Connection& conn, const Step& step, const Options& o, Result& result)
{
    QElapsedTimer stepClock;
    stepClock.start();
    if (o.progress) o.progress(QStringLiteral("etapa %1").arg(step.name));
    for (const Command& c : parse(step.text)) {
        QElapsedTimer clock;
        clock.start();
        const QString table = tableOf(c.sql);
        // The rows are looked at only when the new key meets a duplicate (a
        // search of a big table's duplicates costs as much as the key), and
        // again if a station wrote another one meanwhile.
        for (int attempt = 1;; ++attempt) {
            try {
                runStatement(conn, c.sql, o.progress);
                break;
            } catch (const db::DbError& e) {
                // Without directives a duplicate key is raised at once. With directives, each one
                // is applied in order and the command is tried again, up to five tries in all.
                if (!e.isDuplicateKey() || c.directives.isEmpty() || attempt >= DuplicateRetries) throw;
            }
            for (const QString& d : c.directives) Fixes::apply(conn, d, result);
        }
        // The count(*) costs a full count of the table, so it is made only when progress is being
        // reported.
        if (o.progress && !table.isEmpty()) {
            const qint64 rows = conn.scalar(QStringLiteral("select count(*) from `%1`").arg(table)).toLongLong();
            o.progress(QStringLiteral("  %1: %2 linhas, %3").arg(table).arg(rows).arg(seconds(clock.elapsed())));
        }
    }
    // The step is recorded only after every command succeeded. A failure leaves it unrecorded, and
    // the next run starts it again from its first command.
    conn.exec(QStringLiteral("insert into schema_upgrade (step, name) values (%1, %2)")
                  .arg(step.number)
                  .arg(Q(step.name)));
    result.applied.append(step.number);
    if (o.progress) o.progress(QStringLiteral("etapa %1 concluída em %2").arg(step.name, seconds(stepClock.elapsed())));
}

} // namespace

const QList<Step>& steps()
{
    // Loaded on first use and kept for the life of the process; a bad resource stops the program
    // at that point.
    static const QList<Step> list = loadSteps();
    return list;
}

QString command() { return QStringLiteral("/opt/clinica/bin/clinica-upgrade"); }

QList<int> missingSteps(db::Connection& conn)
{
    QSet<int> done;
    try {
        done = recordedSteps(conn);
    } catch (const db::DbError& e) {
        // A database that never ran an upgrade has no record table, so every step counts as
        // missing.
        if (e.code() != ErrNoSuchTable) throw;
    }
    QList<int> missing;
    for (const Step& s : steps())
        if (!done.contains(s.number)) missing.append(s.number);
    return missing;
}

std::optional<QString> loginRefusal(db::Connection& conn)
{
    const QList<int> missing = missingSteps(conn);
    if (missing.isEmpty()) return std::nullopt;
    QStringList numbers;
    // Labels are four digits: steps 3 and 12 read "0003, 0012".
    for (int n : missing) numbers << stepLabel(n);
    return QStringLiteral("O banco de dados ainda não foi atualizado para esta versão do programa "
                          "(faltam as etapas %1).\n\nPeça ao administrador que execute no servidor:\n%2\n\n"
                          "Nada foi gravado.")
        .arg(numbers.join(QStringLiteral(", ")), command());
}

void run(db::Connection& conn, const Options& o, Result& result)
{
    takeLock(conn, o.lockWaitSeconds);
    try {
        // Bounds each ALTER's wait for its table, which alter then retries; it is set before any
        // step runs.
        conn.exec(QStringLiteral("set session lock_wait_timeout = %1").arg(TableWaitSeconds));
        conn.exec(QString::fromLatin1(RecordTable));
        const QSet<int> done = recordedSteps(conn);
        for (const Step& s : steps()) {
            // Steps are in ascending order, so the first one beyond lastStep ends the loop. An
            // unrecorded step below it is applied even when later steps are recorded.
            if (s.number > o.lastStep) break;
            if (done.contains(s.number)) continue;
            runStep(conn, s, o, result);
        }
    } catch (...) {
        // The lock is released on any failure before the error goes on to the caller, and on
        // success below.
        releaseLock(conn);
        throw;
    }
    releaseLock(conn);
}

QString reportText(const QList<Change>& changes)
{
    QString out = QStringLiteral("tabela\tcoluna\tempresa\tvalor antigo\tvalor novo\tobservação\n");
    for (const Change& c : changes)
        out += QStringList{c.table, c.column, c.empresa, c.oldValue, c.newValue, c.note}.join(QLatin1Char('\t')) + '\n';
    return out;
}

QString onlineForm(const QString& statement)
{
    static const QRegularExpression has(QStringLiteral("\\b(ALGORITHM|LOCK)\\s*="), QRegularExpression::CaseInsensitiveOption);
    // A statement that already names ALGORITHM or LOCK, or is no ALTER at all, is returned
    // unchanged. "ALTER TABLE t ADD INDEX i (c)" gains ", ALGORITHM=INPLACE, LOCK=NONE".
    if (!isAlter(statement) || has.match(statement).hasMatch()) return statement;
    return statement + QStringLiteral(", ALGORITHM=INPLACE, LOCK=NONE");
}

QList<Command> parse(const QString& stepText)
{
    QList<Command> out;
    Command cur;
    QString sql;
    for (const QString& raw : stepText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Only whole lines starting with -- are comments.
        if (line.isEmpty() || line.startsWith(QLatin1String("--"))) continue;
        // An @ line before a statement's first line is a directive of that statement. Once SQL has
        // begun, an @ line is part of the SQL.
        if (line.startsWith(QLatin1Char('@')) && sql.isEmpty()) {
            cur.directives << line;
            continue;
        }
        sql += (sql.isEmpty() ? QString() : QStringLiteral("\n")) + raw.trimmed();
        // A command ends only at a line ending in ';', which is dropped, and a ';' inside a line
        // does not split. Example: "@d\nALTER TABLE t\n  ADD c INT;" gives directive "@d" and SQL
        // "ALTER TABLE t\nADD c INT".
        if (line.endsWith(QLatin1Char(';'))) {
            cur.sql = sql.chopped(1).trimmed();
            out.append(cur);
            cur = {};
            sql.clear();
        }
    }
    // Text or directives left without a closing ';' stop the program.
    if (!sql.trimmed().isEmpty() || !cur.directives.isEmpty())
        qFatal("upgrade step ends without \";\": %s", qPrintable(sql + cur.directives.join(' ')));
    return out;
}

} // namespace SchemaUpgrade
