#pragma once
#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TestDb;

// A loopback TCP proxy, run by the test process, between the connections of a
// test and the test server. It reads the client side of the MySQL protocol and
// counts the client's commands (COM_QUERY, COM_PING...: every client packet
// that opens an exchange after the handshake; not COM_QUIT, which a connection
// closed earlier may still be sending when a fault is armed), so a test can
// break the network at an exact point of a unit of work:
//
//   FaultProxy proxy(tdb);
//   auto conn = proxy.connect();            // a Connection through the proxy
//   proxy.cutAfter(3);                      // the 3rd command from now reaches
//                                           // the server, its reply never comes back
//   try { work(*conn); } catch (const db::DbError&) { ... }
//
// A fault is counted from the moment it is armed, fires once, on whichever
// connection sends the command, and then the proxy forwards normally again
// (new connections through it work). Faults and counts are shared by all the
// connections going through one proxy; the connections a test uses to look at
// the database should go to the server directly (TestDb::connect()).
class FaultProxy {
public:
    explicit FaultProxy(const TestDb& target);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // "127.0.0.1:port": the HostName to give a Connection.
    QString hostName() const;
    // Configures conn like TestDb::configure, but through the proxy.
    void configure(db::Connection& conn) const;
    std::unique_ptr<db::Connection> connect() const;

    // Client commands forwarded since construction or the last resetCount().
    int commands() const;
    void resetCount();

    // The k-th command from now (1 = the next) is forwarded, then both sides of
    // its connection are closed once the server has answered it whole (every
    // statement of a command that holds several): the server has run it, the
    // client loses the reply.
    void cutAfter(int k);
    // The connection is closed as the k-th command is sent: the server never sees it.
    void cutBefore(int k);
    // The k-th command reaches the server, then nothing more passes in either
    // direction on that connection (a hung network) until thaw() or the client
    // gives up. The server side stays open.
    void freezeAfter(int k);
    // The same at the next statement (on any connection) whose text starts
    // with start, case-insensitive (in an exchange of several statements,
    // any of them): freezeAfterStatement("COMMIT") mutes a
    // station right after its COMMIT reached the server.
    void freezeAfterStatement(const QByteArray& start);
    void thaw();
    // Every command waits this long before it is forwarded (0: no delay).
    void delayEach(int ms);
    // Disarms a fault that has not fired, stops any delay.
    void clear();
    // True once the armed fault has fired.
    bool fired() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// ---------------------------------------------------------------- all or nothing

// A unit of work the cut-at-every-command check runs again and again.
struct FaultUnit {
    QString name;
    // The tables the unit writes; logsync (the journal) is always watched too.
    QStringList tables;
    // Runs the unit once on conn (a journaled connection through the proxy).
    // Returning normally means "saved"; throwing db::DbError means "not saved".
    // Anything else thrown fails the check.
    std::function<void(db::Connection& conn)> run;
    // Optional: puts the database back where the unit can run again, on a
    // direct connection, before every run.
    std::function<void(db::Connection& direct)> prepare;
};

// What cutAtEveryCommand saw.
struct FaultReport {
    int commands = 0;           // client commands of one clean run
    int runs = 0;               // runs with a cut (two per command: before and after it)
    int landed = 0;             // runs whose work was found whole in the database
    int notLanded = 0;          // runs that left nothing
    int partial = 0;            // runs that left part of the unit (must be 0)
    int journalMismatches = 0;  // journal rows not matching the work, or ids not consecutive (must be 0)
    int misreported = 0;        // "saved" reported for nothing, or a failure for work that landed (must be 0)
    int retriesFailed = 0;      // clean runs after a cut that failed (must be 0)
    QStringList problems;       // one line per fault found, for the test's message
    bool ok() const { return partial == 0 && journalMismatches == 0 && misreported == 0 && retriesFailed == 0; }
    QString summary() const;
};

// Runs the unit once cleanly to learn how many commands it sends and which
// rows it adds or changes; then, for every k from the first command to the
// last, runs it with the connection cut before the k-th command and again with
// it cut after the k-th command. After each cut it checks, on a direct
// connection, that the database holds either the whole unit with its journal
// rows or none of it and no journal row; that what the unit reported matches
// what happened (a cut after COMMIT was sent may have landed: the unit must
// then say saved); and that the unit run again on a fresh connection succeeds.
// Each run gets a fresh journaled connection through the proxy.
FaultReport cutAtEveryCommand(const TestDb& tdb, FaultProxy& proxy, const FaultUnit& unit);
