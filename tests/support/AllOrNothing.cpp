// The cut-at-every-command check of FaultProxy.h.
#include "support/FaultProxy.h"
#include "support/Stations.h"
#include "support/TestDb.h"

#include <QMap>

namespace {

// The rows of the watched tables, each row as one text.
using Snapshot = QMap<QString, QMap<QString, int>>;

// Rows added and removed per table between two snapshots (a changed row is
// one removed and one added).
struct Change {
    // For each table, first is the count of rows added and second the count of rows removed, as
    // diff fills them.
    QMap<QString, QPair<int, int>> perTable;
    // True when every listed table has zero added and zero removed; a table with no entry at all
    // also counts as unchanged.
    bool empty() const
    {
        for (const auto& p : perTable)
            if (p.first || p.second) return false;
        return true;
    }
    QString text() const
    {
        QStringList parts;
        for (auto it = perTable.cbegin(); it != perTable.cend(); ++it)
            if (it->first || it->second) parts << QStringLiteral("%1 +%2/-%3").arg(it.key()).arg(it->first).arg(it->second);
        return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(", "));
    }
};

// Reads every row of each table on the direct connection and turns it into one text of its columns
// joined by a separator, with nulls as a fixed marker. Each text maps to its number of copies, so
// duplicate rows are counted rather than merged.
Snapshot snapshot(db::Connection& direct, const QStringList& tables)
{
    Snapshot s;
    for (const QString& t : tables) {
        auto rs = direct.select(QStringLiteral("select * from ") + t);
        QMap<QString, int>& rows = s[t];
        while (rs->next()) {
            QStringList cols;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cols << (rs->isNull(i) ? QStringLiteral("\x01NULL") : QString::fromUtf8(rs->data(i), int(rs->size(i))));
            ++rows[cols.join(QChar(0x1F))];
        }
    }
    return s;
}

// Per table of after: added sums how many more copies of each row text after holds than before,
// removed the reverse. Example: row x once before and twice after gives +1/-0. A row with one
// column changed gives +1/-1.
Change diff(const Snapshot& before, const Snapshot& after)
{
    Change c;
    for (auto t = after.cbegin(); t != after.cend(); ++t) {
        const QMap<QString, int> old = before.value(t.key());
        int added = 0, removed = 0;
        for (auto r = t->cbegin(); r != t->cend(); ++r) added += qMax(0, r.value() - old.value(r.key()));
        for (auto r = old.cbegin(); r != old.cend(); ++r) removed += qMax(0, r.value() - t->value(r.key()));
        c.perTable[t.key()] = {added, removed};
    }
    return c;
}

// The change without the journal's table, and the journal's alone.
Change dataPart(const Change& c)
{
    // Only logsync is dropped, so the comparisons below look at the unit's own tables alone.
    Change d = c;
    d.perTable.remove(QStringLiteral("logsync"));
    return d;
}
// A missing logsync entry gives (0, 0).
QPair<int, int> journalPart(const Change& c) { return c.perTable.value(QStringLiteral("logsync")); }

} // namespace

QString FaultReport::summary() const
{
    return QStringLiteral("%1 commands, %2 cut runs: %3 landed, %4 left nothing, %5 partial, %6 journal "
                          "mismatches, %7 misreported, %8 failed retries")
        .arg(commands).arg(runs).arg(landed).arg(notLanded).arg(partial).arg(journalMismatches)
        .arg(misreported).arg(retriesFailed)
        + (problems.isEmpty() ? QString() : QStringLiteral("\n  ") + problems.join(QStringLiteral("\n  ")));
}

FaultReport cutAtEveryCommand(const TestDb& tdb, FaultProxy& proxy, const FaultUnit& unit)
{
    FaultReport report;
    QStringList tables = unit.tables;
    // logsync is always watched, even when the unit does not list it.
    if (!tables.contains(QStringLiteral("logsync"))) tables << QStringLiteral("logsync");
    auto direct = tdb.connect();
    // Disarms any fault or delay left from earlier use of the proxy.
    proxy.clear();

    // One clean run: its commands and its change are the reference.
    if (unit.prepare) unit.prepare(*direct);
    Snapshot before = snapshot(*direct, tables);
    {
        Station st(tdb, &proxy);
        // The count is reset after the station is built, as the cut runs arm after building
        // theirs. In both runs k therefore counts from the unit's first command.
        proxy.resetCount();
        unit.run(st.conn());
        report.commands = proxy.commands();
    }
    const Change whole = diff(before, snapshot(*direct, tables));
    // A clean run with no data change would make every cut run look like "left nothing", so the
    // check would prove nothing.
    if (dataPart(whole).empty())
        report.problems << QStringLiteral("%1: a clean run changed nothing").arg(unit.name);

    for (int k = 1; k <= report.commands; ++k) {
        // Cut before: the server never sees command k. Cut after: the server runs it and the
        // client loses the reply.
        for (bool after : {false, true}) {
            const QString where = QStringLiteral("%1, cut %2 command %3").arg(unit.name, after ? "after" : "before").arg(k);
            if (unit.prepare) unit.prepare(*direct);
            before = snapshot(*direct, tables);
            bool saidSaved = false;
            QString said;
            {
                Station st(tdb, &proxy);
                if (after) proxy.cutAfter(k);
                else proxy.cutBefore(k);
                try {
                    unit.run(st.conn());
                    saidSaved = true;
                } catch (const db::DbError& e) {
                    said = QStringLiteral("%1 %2").arg(e.code()).arg(e.message());
                } catch (const std::exception& e) {
                    said = QStringLiteral("not a database error: ") + QString::fromUtf8(e.what());
                    report.problems << where + QStringLiteral(": ") + said;
                    ++report.misreported;
                }
                // Disarms a fault that did not fire, for instance when this run sent fewer
                // commands, so it cannot fire during the retry.
                proxy.clear();
            }
            ++report.runs;
            const Change got = diff(before, snapshot(*direct, tables));
            const bool dataNone = dataPart(got).empty();
            // Compares per-table added and removed counts with the clean run, not the row contents
            // themselves.
            const bool dataAll = dataPart(got).perTable == dataPart(whole).perTable;
            const QPair<int, int> j = journalPart(got);
            // Neither nothing nor everything: a partial write. The journal and report checks are
            // skipped for this run.
            if (!dataNone && !dataAll) {
                ++report.partial;
                report.problems << where + QStringLiteral(": partial write (%1; a whole run: %2)").arg(got.text(), whole.text());
            } else {
                if (dataAll) ++report.landed;
                else ++report.notLanded;
                // Work that landed needs the same logsync movement as the clean run; nothing
                // landed needs no logsync movement at all.
                const bool journalMatches = dataAll ? j == journalPart(whole) : j == QPair<int, int>(0, 0);
                if (!journalMatches) {
                    ++report.journalMismatches;
                    report.problems << where + QStringLiteral(": journal does not match the work (%1)").arg(got.text());
                }
                // A unit that returned normally must have landed, and one that landed must have
                // returned normally; a cut after COMMIT may land and must then be reported as
                // saved.
                if (saidSaved != dataAll) {
                    ++report.misreported;
                    report.problems << where + (saidSaved ? QStringLiteral(": reported saved, nothing landed")
                                                         : QStringLiteral(": landed, reported ") + said);
                }
            }
            // Runs after every cut, partial or not; any text it returns is counted as a journal
            // mismatch.
            const QString gap = journalGap(*direct);
            if (!gap.isEmpty()) {
                ++report.journalMismatches;
                report.problems << where + QStringLiteral(": ") + gap;
            }

            // The same work again, on a fresh connection, with nothing in the way.
            if (unit.prepare) unit.prepare(*direct);
            try {
                Station st(tdb, &proxy);
                unit.run(st.conn());
            } catch (const std::exception& e) {
                ++report.retriesFailed;
                report.problems << where + QStringLiteral(": the retry failed: ") + QString::fromUtf8(e.what());
            }
        }
    }
    return report;
}
