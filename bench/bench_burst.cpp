// Eight workstations saving back to back: client registrations and cash
// periods opened and closed. Counts what was refused, lost or doubled, checks
// that the journal's ids have no gap and follow the commit order, and times it.
// Run through scripts/bench burst [stations] [saves per station] [--no-turns | --muted]
// (8 and 150 by default). --no-turns measures the stations as they were before
// write units took turns on the journal: ids computed side by side, clashes retried.
// --muted runs the registrations only, with one of the stations going silent
// right after the COMMIT of one of its first saves (its session stays open on
// the server, nothing more comes back, as when a station's network dies), and
// times the others' saves before and after.
#include "support/CadastroEmCarga.h"
#include "support/FaultProxy.h"
#include "support/Stations.h"
#include "support/TestDb.h"

#include "core/Journal.h"

#include "db/Literals.h"
#include "screens/cash/Caixa.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <future>
#include <mutex>

namespace {

int um(db::Connection& c, const QString& sql) { return c.scalar(sql).toInt(); }

// Journal rows (of statements starting with prefix) whose first value, the id
// of the row they insert, is not larger than the previous one's: ids handed out
// in one order and committed in another.
int foraDeOrdem(db::Connection& c, const QString& prefix)
{
    static const QRegularExpression firstValue(QStringLiteral("values \\('(\\d+)'"),
                                               QRegularExpression::CaseInsensitiveOption);
    auto rs = c.select(QStringLiteral("select `sql` from logsync where origem = -1 and `sql` like ") + Q(prefix + '%')
                       + QStringLiteral(" order by id"));
    int previous = 0, out = 0;
    while (rs->next()) {
        const int id = firstValue.match(rs->value(0).toString()).captured(1).toInt();
        if (id <= previous) ++out;
        previous = id;
    }
    return out;
}

// stored: rows the units write once each; distinct: how many different units they belong to.
void report(const char* what, const RaceReport& r, int stored, int distinct, db::Connection& c, const QString& prefix)
{
    const int total = r.stations * r.perStation;
    std::printf("%-20s %5d saves: %5d saved, %4d refused (%.1f %%); %5d stored, %d lost, %d doubled; "
                "journal %d rows, gap: %s, %d out of commit order; %.1f s (%.0f saves/s)\n",
                what, total, r.saved, r.refused, 100.0 * r.refused / total, stored, qMax(0, r.saved - distinct),
                stored - distinct, um(c, QStringLiteral("select count(*) from logsync where origem = -1")),
                journalGap(c).isEmpty() ? "none" : qPrintable(journalGap(c)), foraDeOrdem(c, prefix), r.seconds,
                total / r.seconds);
    for (const QString& e : r.errors) std::printf("    %s\n", qPrintable(e.left(160)));
}

// A journal that lets write units run side by side.
class JournalWithoutTurns : public Journal {
public:
    void transactionBegun(db::Connection&) override {}
};

// Runs unit on the station's connection, watched by a journal without turns when asked.
std::function<void(db::Connection&, int, int)> asBefore(bool noTurns, std::function<void(db::Connection&, int, int)> unit)
{
    if (!noTurns) return unit;
    return [unit](db::Connection& c, int s, int i) {
        thread_local JournalWithoutTurns journal;
        c.setHook(&journal);
        unit(c, s, i);
    };
}

QString latencies(QList<qint64> ms)
{
    if (ms.isEmpty()) return QStringLiteral("none");
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("%1 saves, median %2 ms, 99th %3 ms, max %4 ms")
        .arg(ms.size()).arg(ms[ms.size() / 2]).arg(ms[qMin(ms.size() - 1, ms.size() * 99 / 100)]).arg(ms.last());
}

// stations - 1 stations race while the last one saves through a fault proxy
// that goes silent after the COMMIT of its second save.
void mutedRun(const TestDb& tdb, int stations, int each)
{
    FaultProxy proxy(tdb);
    auto c = tdb.connect();
    auto muda = std::async(std::launch::async, [&]() -> int {
        Station st(tdb, &proxy);
        st.conn().close();
        st.conn().setParam(QStringLiteral("ReadTimeout"), QStringLiteral("3600"));   // it never gives up
        st.conn().open();
        for (int i = 0;; ++i) {
            if (i == 1) proxy.freezeAfterStatement("COMMIT");
            salvaClienteComoCadastro(st.conn(), QStringLiteral("MUDA CLIENTE %1").arg(i));
            if (proxy.fired()) return i + 1;
        }
    });
    while (!proxy.fired()) QThread::msleep(5);
    std::printf("station muted after its COMMIT; its session stays open\n");

    std::mutex m;
    QList<qint64> ms;
    const RaceReport r = race(tdb, stations - 1, each, [&](db::Connection& conn, int s, int i) {
        QElapsedTimer t;
        t.start();
        salvaClienteComoCadastro(conn, QStringLiteral("ESTACAO %1 CLIENTE %2").arg(s).arg(i));
        std::lock_guard<std::mutex> lock(m);
        ms << t.elapsed();
    });
    report("registration, muted", r, um(*c, QStringLiteral("select count(*) from cliente where nome like 'ESTACAO %'")),
           um(*c, QStringLiteral("select count(distinct nome) from cliente where nome like 'ESTACAO %'")), *c,
           QStringLiteral("INSERT INTO cliente"));
    std::printf("    the others' saves: %s\n", qPrintable(latencies(ms)));
    proxy.thaw();
    const int mudas = muda.get();
    std::printf("    the muted station's saves: %d stored of %d (its last one answered once the network came back)\n",
                um(*c, QStringLiteral("select count(*) from cliente where nome like 'MUDA %'")), mudas);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int stations = argc > 1 ? std::atoi(argv[1]) : 8;
    const int each = argc > 2 ? std::atoi(argv[2]) : 150;
    const bool noTurns = argc > 3 && QByteArray(argv[3]) == "--no-turns";
    const bool muted = argc > 3 && QByteArray(argv[3]) == "--muted";
    if (muted) {
        std::printf("%d stations x %d back-to-back saves, one station muted\n", stations, each);
        TestDb tdb(QStringLiteral("bench_burst"));
        mutedRun(tdb, stations, each);
        return 0;
    }
    std::printf("%d stations x %d back-to-back saves%s\n", stations, each, noTurns ? ", write units not taking turns" : "");

    TestDb tdb(QStringLiteral("bench_burst"));
    auto c = tdb.connect();

    const RaceReport cli = race(tdb, stations, each, asBefore(noTurns, [](db::Connection& conn, int s, int i) {
        salvaClienteComoCadastro(conn, QStringLiteral("ESTACAO %1 CLIENTE %2").arg(s).arg(i));
    }));
    report("client registration", cli, um(*c, QStringLiteral("select count(*) from cliente")),
           um(*c, QStringLiteral("select count(distinct nome) from cliente")), *c, QStringLiteral("INSERT INTO cliente"));

    c->exec(QStringLiteral("delete from logsync"));
    const RaceReport cx = race(tdb, stations, each, asBefore(noTurns, [](db::Connection& conn, int s, int i) {
        const int caixa = Caixa::AbreCaixa(conn, 1, 100 + s, db::Currency::fromRaw(10000 * (i + 1)), QStringLiteral("ABERTURA"));
        if (Caixa::FechaCaixa(conn, 1, 100 + s, caixa, QStringLiteral("FECHADO")) != 1)
            throw db::DbError(0, QStringLiteral("closing changed no row"));
    }));
    report("cash open + close", cx, um(*c, QStringLiteral("select count(*) from caixas where status = 1")),
           um(*c, QStringLiteral("select count(distinct concat(c.usuario, '/', f.valor)) from caixas c join fluxocaixa f "
                                 "on f.caixa = c.id and f.empresa = c.empresa where c.status = 1")),
           *c, QStringLiteral("insert into caixas"));
    return 0;
}
