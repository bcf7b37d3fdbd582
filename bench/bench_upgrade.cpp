// The upgrade of a big branch: the scale yardstick's five years of data
// (bench/scale/ScaleData, a million vouchers at factor 1) loaded into the
// tables as a branch starts with them (tests/upgrade/starting-schema.sql), then
// every upgrade step applied while stations keep saving clients and opening
// cash periods. Prints the upgrade's progress lines, its time, and what the
// stations saw: saved, refused, lost, and how long their saves took meanwhile.
// Run through scripts/bench upgrade [--factor F] [--stations N].
#include "bench/scale/ScaleData.h"
#include "core/Journal.h"
#include "core/SchemaUpgrade.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "screens/cash/Caixa.h"
#include "support/CadastroEmCarga.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// Reads an environment variable; when it is unset or empty the fallback is used as Latin-1,
// otherwise the value is decoded with the local 8-bit codec.
QString env(const char* name, const char* fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(v);
}

// The host and port go together as "host:port". An empty database leaves the Database parameter
// unset, as the admin connection needs in order to drop and create the bench database.
void configure(db::Connection& c, const QString& database = {})
{
    c.setParam(QStringLiteral("HostName"), env("CLINICA_TEST_HOST", "127.0.0.1") + ':' + env("CLINICA_TEST_PORT", "33061"));
    c.setParam(QStringLiteral("User_Name"), env("CLINICA_TEST_USER", "clinica"));
    c.setParam(QStringLiteral("Password"), env("CLINICA_TEST_PASSWORD", "clinica"));
    if (!database.isEmpty()) c.setParam(QStringLiteral("Database"), database);
}

// Each station writes only its own tally, and main reads them only after joining every thread, so
// no lock guards them.
struct StationTally {
    int saved = 0, refused = 0;
    std::vector<double> ms[3];   // save times before, during and after the upgrade (whole saves in one phase)
    QStringList errors;
};

// Takes the vector by value because it sorts it.
QString spread(std::vector<double> ms)
{
    if (ms.empty()) return QStringLiteral("no saves");
    std::sort(ms.begin(), ms.end());
    // The index is p times the count, clamped to the last element: for 20 saves the median is
    // element 10 and p95 element 19, the maximum.
    auto pct = [&](double p) { return ms[std::min(ms.size() - 1, size_t(p * ms.size()))]; };
    return QStringLiteral("%1 saves, median %2 ms, p95 %3 ms, max %4 ms")
        .arg(ms.size())
        .arg(pct(0.5), 0, 'f', 0)
        .arg(pct(0.95), 0, 'f', 0)
        .arg(ms.back(), 0, 'f', 0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double factor = 1.0;
    int stations = 4;
    QString workDir = QDir::tempPath() + QStringLiteral("/clinica-upgrade-bench");
    const QStringList args = app.arguments();
    // Each flag takes the argument after it; the loop stops one short of the end, so a final flag
    // without a value is ignored, as are unknown arguments.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--factor")) factor = args[i + 1].toDouble();
        if (args[i] == QLatin1String("--stations")) stations = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--workdir")) workDir = args[i + 1];
    }
    QDir().mkpath(workDir);
    const QString dbName = QStringLiteral("upgrade_bench");

    QFile f(QStringLiteral(CLINICA_SOURCE_DIR "/tests/upgrade/starting-schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(f.fileName()));
    const QString starting = QString::fromUtf8(f.readAll());

    db::Connection admin;
    configure(admin);
    admin.open();
    // The database is rebuilt on every run, so rows left by an aborted run do not enter the
    // counts.
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(dbName));
    admin.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(dbName));
    admin.exec(QStringLiteral("USE `%1`").arg(dbName));
    std::printf("making a branch's data in the starting tables (factor %g) ...\n", factor);
    std::fflush(stdout);
    // The admin connection is already using the bench database, so build's schema script and load
    // land there.
    const scale::LoadReport rep = scale::build(admin, starting, workDir, factor);
    std::printf("data: generated in %.1f s, loaded in %.1f s; %lld clients, %lld vouchers, %lld items\n",
                rep.generateSeconds, rep.loadSeconds,
                admin.scalar(QStringLiteral("select count(*) from cliente")).toLongLong(),
                admin.scalar(QStringLiteral("select count(*) from atendimento")).toLongLong(),
                admin.scalar(QStringLiteral("select count(*) from iatendimento")).toLongLong());
    // Counted after the load; the rows added later are compared with the stations' saves.
    const qint64 clientsBefore = admin.scalar(QStringLiteral("select count(*) from cliente")).toLongLong();
    const qint64 periodsBefore = admin.scalar(QStringLiteral("select count(*) from caixas")).toLongLong();
    std::fflush(stdout);

    // ---- stations saving from before the upgrade starts until after it ends
    std::atomic<int> phase{0};   // 0 before, 1 upgrading, 2 after
    // Counts stations whose connection is open; main starts the 20-second warm-up only when all
    // are.
    std::atomic<int> ready{0};
    std::vector<StationTally> tallies(stations);
    std::vector<std::thread> threads;
    for (int s = 0; s < stations; ++s) {
        // s is captured by value, the rest by reference; tallies is sized before any thread starts
        // and never resized, so each reference stays valid.
        threads.emplace_back([&, s] {
            StationTally& t = tallies[s];
            Journal journal;
            db::Connection conn;
            configure(conn, dbName);
            conn.open();
            conn.setHook(&journal);
            ready++;
            int afterDone = 0;
            // Each station keeps going until ten attempts have begun after the upgrade, refused
            // ones included.
            for (int i = 0; afterDone < 10; ++i) {
                // The phase is read before the save and again after it; a save that crosses a
                // phase change counts as saved but gets no time.
                const int was = phase.load();
                QElapsedTimer clock;
                clock.start();
                try {
                    // Every third attempt (i = 2, 5, 8, ...) opens a cash period, the others save
                    // a client; 100000 * (s + 1) + i keeps that argument distinct, e.g. 100002 for
                    // station 0 and 200002 for station 1 at i = 2.
                    if (i % 3 == 2)
                        Caixa::AbreCaixa(conn, 1, 100000 * (s + 1) + i, db::Currency::fromCents(1000),
                                         QStringLiteral("SALDO INICIAL"));
                    else
                        salvaClienteComoCadastro(conn, QStringLiteral("ESTACAO %1 CLIENTE %2").arg(s).arg(i));
                    ++t.saved;
                    if (phase.load() == was) t.ms[was].push_back(clock.nsecsElapsed() / 1e6);
                } catch (const db::DbError& e) {
                    // Only DbError counts as refused, and only the first five messages per station
                    // are kept; any other exception escaping a thread ends the program.
                    ++t.refused;
                    if (t.errors.size() < 5) t.errors << e.message();
                }
                if (was == 2) ++afterDone;
            }
        });
    }
    while (ready.load() < stations) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Twenty seconds of saves before the upgrade fill the first phase's timings.
    std::this_thread::sleep_for(std::chrono::seconds(20));

    db::Connection up;
    configure(up, dbName);
    // A large read timeout for the upgrade connection, whose single statements can run long on
    // tables of this size.
    up.setParam(QStringLiteral("ReadTimeout"), QStringLiteral("86400"));
    up.open();
    SchemaUpgrade::Options o;
    QElapsedTimer total;
    // Prints each progress line with the seconds since total started, just before the upgrade
    // runs.
    o.progress = [&](const QString& line) {
        std::printf("  [%7.1f s] %s\n", total.nsecsElapsed() / 1e9, qPrintable(line));
        std::fflush(stdout);
    };
    SchemaUpgrade::Result result;
    // The phase changes before the clock and the run start, so every save begun from here on
    // counts as during the upgrade.
    phase = 1;
    total.start();
    QString failure;
    try {
        SchemaUpgrade::run(up, o, result);
    } catch (const SchemaUpgrade::Refused& e) {
        failure = e.text();
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    const double upgradeS = total.nsecsElapsed() / 1e9;
    // After this each station makes ten more attempts and returns, which the joins wait for.
    phase = 2;
    for (auto& t : threads) t.join();

    int saved = 0, refused = 0;
    std::vector<double> ms[3];
    QStringList errors;
    for (const auto& t : tallies) {
        saved += t.saved;
        refused += t.refused;
        for (int p = 0; p < 3; ++p) ms[p].insert(ms[p].end(), t.ms[p].begin(), t.ms[p].end());
        errors += t.errors;
    }
    const qint64 clientsAfter = up.scalar(QStringLiteral("select count(*) from cliente")).toLongLong();
    const qint64 periodsAfter = up.scalar(QStringLiteral("select count(*) from caixas")).toLongLong();
    // Each successful save should add one client or one cash period, so saved minus stored is
    // printed as lost: 900 saves and 897 new rows show 3 lost.
    const qint64 stored = (clientsAfter - clientsBefore) + (periodsAfter - periodsBefore);

    std::printf("upgrade: %s in %.1f s (%d steps, %d rows changed)%s\n", failure.isEmpty() ? "done" : "FAILED", upgradeS,
                int(result.applied.size()), int(result.changes.size()),
                failure.isEmpty() ? "" : qPrintable(QStringLiteral(": ") + failure));
    std::printf("stations: %d, %d saves, %d refused, %lld stored, %lld lost\n", stations, saved, refused, stored,
                qint64(saved) - stored);
    const char* phases[] = {"before the upgrade", "during the upgrade", "after the upgrade"};
    for (int p = 0; p < 3; ++p) std::printf("  %s: %s\n", phases[p], qPrintable(spread(ms[p])));
    // The first three fields of /proc/loadavg; empty when that file cannot be opened.
    std::printf("load average: %s\n", qPrintable([] {
                    QFile l(QStringLiteral("/proc/loadavg"));
                    return l.open(QIODevice::ReadOnly) ? QString::fromLatin1(l.readAll()).section(' ', 0, 2) : QString();
                }()));
    for (const QString& e : errors) std::printf("  refused: %s\n", qPrintable(e));
    const QStringList missing = [&] {
        QStringList m;
        // The steps the upgrade still reports as missing on the upgraded database.
        for (int n : SchemaUpgrade::missingSteps(up)) m << QString::number(n);
        return m;
    }();
    std::printf("steps missing after: %s\n", missing.isEmpty() ? "none" : qPrintable(missing.join(", ")));
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(dbName));
    // Exits 0 only when the upgrade finished, no save was refused and every save is found in the
    // tables.
    return failure.isEmpty() && refused == 0 && stored == saved ? 0 : 1;
}
