#pragma once
#include "core/Journal.h"
#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TestDb;
class FaultProxy;

// One workstation as the application has it after login: its own main
// connection, watched by its own journal. Through a fault proxy when one is
// given, straight to the test server otherwise.
class Station {
public:
    // The station-th workstation: on a cluster, stations go round its nodes.
    explicit Station(const TestDb& tdb, const FaultProxy* via = nullptr, int station = 0);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    db::Connection& conn() { return *m_conn; }

private:
    Journal m_journal;
    std::unique_ptr<db::Connection> m_conn;
};

// What race() saw.
struct RaceReport {
    int stations = 0;
    int perStation = 0;
    int saved = 0;              // units that returned normally
    int refused = 0;            // units that threw db::DbError
    double seconds = 0;         // from the barrier to the last station done
    long long redone = 0;       // whole units run again after losing to another station
    int mostRedone = 0;         // the most times one unit was run again (in this program so far)
    QStringList errors;         // the distinct error texts, with how often each came
    QString summary() const;
};

// Stations racing: n threads, each with its own Station (a journaled connection
// to the test server), wait at one barrier and then each run unit(conn, station,
// i) for i = 0 .. perStation-1 back to back, so that they really collide. A unit
// that throws db::DbError counts as refused and the station goes on with its
// next one; anything else thrown is reported as an error too. The caller then
// checks the database: nothing lost, nothing doubled.
//
//   RaceReport r = race(tdb, 8, 20, [](db::Connection& c, int s, int i) {
//       Caixa::AbreCaixa(c, 1, 100 + s, db::Currency(10), "");
//   });
//   QCOMPARE(r.refused, 0);
RaceReport race(const TestDb& tdb, int stations, int perStation,
                const std::function<void(db::Connection& conn, int station, int i)>& unit);

// The journal's ids of origin -1 run without a gap (the central system
// replays them in that order) and, on a cluster, every node holds the same
// journal. Returns the first problem found, empty when none.
QString journalGap(db::Connection& direct);

// The ids (first value) of the rows inserted into table, as the journal
// (origin -1) holds the inserts, in the journal's order: ids handed out in
// commit order rise along it.
QList<int> journalInsertIds(db::Connection& direct, const QString& table);
