#pragma once
#include "db/Connection.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

// Drives the built screens offscreen against a database and times every
// statement they send, as captured on the main connection. One table entry per
// screen action: add a screen by adding its entries to steps().
namespace scale {

// What an action is held to.
enum class Goal {
    None,        // reported only
    Opening,     // a list's opening: all its statements together <= 100 ms
    Search,      // a search: <= 100 ms
    WideSearch,  // a '%...%' name search returning more than 500 rows: reported, no goal
    Reprint,     // the reprint list's opening: <= 5 ms
    Ranking,     // the partner ranking: <= 200 ms
    Each20,      // slot lists, voucher issue and cash statements: each statement <= 20 ms
};
double targetMs(Goal g);

struct Step {
    QString screen;                   // "fCliente"
    QString action;                   // "pesquisa RUBENS"
    Goal goal = Goal::None;
    std::function<void()> prepare;    // not measured: fills fields, resets state (may be empty)
    std::function<void()> run;        // measured: what the clerk's key press does
    // For an action whose statements sum rows (a period's takings): how many
    // rows they sum. The growth check holds their time to that, not to the
    // few rows of the sums (may be empty).
    std::function<qint64()> summed = {};
};

// Words the searches use, chosen from the data at hand.
struct SearchWords {
    QString rare = QStringLiteral("TEODORICO");         // a rare first name (tens at two million clients)
    QString rareTwo = QStringLiteral("RUBENS SILVA");   // two words, few rows (see rareWords)
    QString medium = QStringLiteral("RUBENS");          // about 0.2 % of the clients
    QString wide = QStringLiteral("MARIA");             // thousands of rows
    QString fiveThousand = QStringLiteral("FRANCISCO"); // about 5 000 rows
    QString card;                                       // an existing card number
    QString cpfPrefix = QStringLiteral("123");
    QString partner = QStringLiteral("CARDIO");
    QList<int> quote;                                   // the two services most partners price
    int service = 0;                                    // the service with the most voucher items
    QString serviceName;
};
// Looks the words up in the database of dmCon's main connection (a few counts).
SearchWords chooseWords(db::Connection& conn);
// The two-word rare search: the rare name and the last word of the name of a
// client who has it (RUBENS SILVA when nobody has). Counts through the index.
void rareWords(db::Connection& conn, SearchWords& w);

// The screens' actions. dmCon must be connected as the bench user.
std::vector<Step> steps(const SearchWords& w);

struct Statement {
    QString sql;
    double ms = 0;          // median over the measured runs
    qint64 rows = 0;        // rows returned (or changed) in the last run
    bool ok = true;
    QString error;
};
struct ActionResult {
    QString screen, action;
    Goal goal = Goal::None;
    QList<Statement> statements;
    QString failure;        // what went wrong while driving, if anything
    double windowMs = 0;    // key press to the window painted with its first rows (median), statements included
    double completeMs = 0;  // key press to the window painted after the work it left for later
    qint64 summedRows = -1; // Step::summed after the runs (-1: none)
    double total() const;
    double slowest() const;
    // The figure the goal is judged on: the slowest statement for Each20, else the total.
    double measured() const;
};

// Runs every step once to warm up, then `runs` times measured; statements are
// matched by their position within the action. SELECT 1 is the first entry.
QList<ActionResult> measure(db::Connection& conn, const std::vector<Step>& table, int runs,
                            const std::function<void(const QString&)>& progress = {});

} // namespace scale
