/*
 * Supports concurrency tests. A Station is one journaled connection, and race runs units on many
 * stations in threads released together, tallying outcomes under one mutex. The journal readers
 * then look at logsync rows of origin -1 for gaps, for differences between cluster nodes and for
 * insert order.
 */
#include "support/Stations.h"

#include "support/FaultProxy.h"
#include "support/TestDb.h"

#include "db/IdRetry.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>

#include <barrier>
#include <mutex>
#include <thread>

Station::Station(const TestDb& tdb, const FaultProxy* via, int station) : m_conn(std::make_unique<db::Connection>())
{
    // With a proxy, the proxy sets the parameters; otherwise the test database picks the host for
    // this station number.
    if (via) via->configure(*m_conn);
    else tdb.configureStation(*m_conn, station);
    // The journal is hooked before open, so it is in place for the first statement sent.
    m_conn->setHook(&m_journal);
    m_conn->open();
    // A cluster node applies what the others committed a moment later: the
    // station starts once its node has caught up (the test's tables included).
    if (!TestDb::nodes().isEmpty()) {
        m_conn->exec(QStringLiteral("set session wsrep_sync_wait = 1"));
        // This select is the read that waits for the node; sync wait is then switched off so the
        // station's own reads do not wait.
        m_conn->scalar(QStringLiteral("select 1"));
        m_conn->exec(QStringLiteral("set session wsrep_sync_wait = 0"));
    }
}

Station::~Station()
{
    // The connection goes first: closing it may still tell the journal.
    m_conn.reset();
}

QString RaceReport::summary() const
{
    // For example: "8 stations x 20 units: 158 saved, 2 refused in 1.37 s; 3 redone (at most 2 for
    // one)", with seconds to two decimals.
    QString s = QStringLiteral("%1 stations x %2 units: %3 saved, %4 refused in %5 s; %6 redone (at most %7 for one)")
                    .arg(stations).arg(perStation).arg(saved).arg(refused).arg(seconds, 0, 'f', 2)
                    .arg(redone).arg(mostRedone);
    for (const QString& e : errors) s += QStringLiteral("\n  ") + e;
    return s;
}

RaceReport race(const TestDb& tdb, int stations, int perStation,
                const std::function<void(db::Connection&, int, int)>& unit)
{
    RaceReport report;
    report.stations = stations;
    report.perStation = perStation;
    std::mutex m;
    QMap<QString, int> errors;
    // Counts every station plus the main thread, so the clock starts only once all stations have
    // connected or failed to connect.
    std::barrier start(stations + 1);
    QElapsedTimer clock;

    std::vector<std::thread> threads;
    for (int s = 0; s < stations; ++s) {
        threads.emplace_back([&, s] {
            std::unique_ptr<Station> st;
            QString failure;
            try {
                st = std::make_unique<Station>(tdb, nullptr, s);
            } catch (const db::DbError& e) {
                failure = QStringLiteral("connect: ") + e.message();
            }
            start.arrive_and_wait();
            // A station that could not connect still passed the barrier, which the others need; it
            // then counts all its units as refused under its connect error.
            if (!st) {
                std::lock_guard<std::mutex> lock(m);
                report.refused += perStation;
                errors[failure] += perStation;
                return;
            }
            for (int i = 0; i < perStation; ++i) {
                QString error;
                try {
                    unit(st->conn(), s, i);
                } catch (const db::DbError& e) {
                    error = QStringLiteral("%1 %2").arg(e.code()).arg(e.message());
                } catch (const std::exception& e) {
                    error = QStringLiteral("exception: ") + QString::fromUtf8(e.what());
                }
                // Identical error texts share one key, so three alike end up as one line "3 x
                // <code> <message>".
                std::lock_guard<std::mutex> lock(m);
                if (error.isEmpty()) {
                    ++report.saved;
                } else {
                    ++report.refused;
                    ++errors[error];
                }
            }
        });
    }
    start.arrive_and_wait();
    clock.start();
    // Read before and after the joins, so redone is this race's share only; most is not reset and
    // covers the whole program.
    const long long redoneBefore = db::unitsRedone().redone;
    for (auto& t : threads) t.join();
    report.seconds = clock.elapsed() / 1000.0;
    report.redone = db::unitsRedone().redone - redoneBefore;
    report.mostRedone = db::unitsRedone().most;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        report.errors << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key());
    return report;
}

QString journalGap(db::Connection& direct)
{
    auto rs = direct.select(QStringLiteral(
        "select count(*), coalesce(min(id), 1), coalesce(max(id), 0) from logsync where origem = -1"));
    rs->next();
    const qint64 n = rs->value(0).toLongLong(), lo = rs->value(1).toLongLong(), hi = rs->value(2).toLongLong();
    if (n == 0) return {};
    // The ids have no gap when the span equals the count: 5 rows from 3 to 7 pass, 5 rows from 3
    // to 8 do not.
    if (hi - lo + 1 != n)
        return QStringLiteral("journal ids of origin -1: %1 rows from %2 to %3").arg(n).arg(lo).arg(hi);

    // On a cluster every node holds the same journal (read once the node has
    // applied everything committed before the read).
    const QString digest = QStringLiteral(
        "select concat(count(*), '/', coalesce(max(id), 0), '/', coalesce(sum(crc32(concat(id, `sql`))), 0)) "
        "from logsync where origem = -1");
    const QString here = direct.scalar(digest).toString();
    for (const QString& node : TestDb::nodes()) {
        db::Connection c;
        // Each node gets the same database, user and password, with only the host changed.
        for (const char* p : {"Database", "User_Name", "Password"})
            c.setParam(QLatin1String(p), direct.param(QLatin1String(p)));
        c.setParam(QStringLiteral("HostName"), node);
        c.open();
        c.exec(QStringLiteral("set session wsrep_sync_wait = 1"));
        const QString there = c.scalar(digest).toString();
        if (there != here) return QStringLiteral("journal on %1: %2, here: %3").arg(node, there, here);
    }
    return {};
}

QList<int> journalInsertIds(db::Connection& direct, const QString& table)
{
    // The id is taken as the first quoted digits after "values (". A row that does not match gives
    // 0, since an empty capture converts to 0.
    static const QRegularExpression firstValue(QStringLiteral("values \\('(\\d+)'"),
                                               QRegularExpression::CaseInsensitiveOption);
    auto rs = direct.select(QStringLiteral("select `sql` from logsync where origem = -1 and `sql` like 'insert into ")
                            + table + QStringLiteral(" %' order by id"));
    QList<int> ids;
    while (rs->next()) ids << firstValue.match(rs->value(0).toString()).captured(1).toInt();
    return ids;
}
