#pragma once
#include "db/Connection.h"

#include <QString>
#include <functional>

// A branch that has worked for five years, made up deterministically: clients
// with addresses, partners with physicians, prices and slots, vouchers with
// their items, payments (cash-flow entries and receivables), cash periods,
// orders, clinic cases, hospitalization sheets, prescriptions, dispensing rows
// and quotes. factor 1 is the full size (200 000 clients, 1 000 000 vouchers);
// a small factor gives the same shapes in miniature.
namespace scale {

// The people and the period the bench works as: user 1 of company 1, who has
// an open cash period since the day before the data was made.
constexpr int BenchUser = 1;
constexpr int BenchCompany = 1;
constexpr const char* BenchLogin = "bench";
constexpr const char* BenchPassword = "bench";

struct Counts {
    int clients, slotCount, vouchers, periods, orders, medCases, surgCases, sheets, prescriptions, dispensings, quotes;
};
Counts countsFor(double factor);

struct LoadReport {
    Counts counts;
    qint64 items = 0, cashRows = 0, receivables = 0, slotsWritten = 0;
    double generateSeconds = 0, loadSeconds = 0;
};

// Creates every table of db/schema.sql (text given) in the connection's current
// database and fills it. The data files are written to workDir, which the
// server must be able to read (it loads them with LOAD DATA INFILE).
LoadReport build(db::Connection& conn, const QString& schemaSql, const QString& workDir, double factor);

// Runs a script of statements separated by ";" at line ends (comment lines skipped).
void runScript(db::Connection& conn, const QString& script);

// Runs load with the triggers of the connection's current database dropped
// (rows loaded in bulk would fire them one by one), then builds the name
// search index for the rows present with db/indice-nomes.sql and creates the
// triggers again, in their order.
void loadWithoutTriggers(db::Connection& conn, const std::function<void()>& load);

// Fills the current database's cliente (empty, its tables made from the
// schema) with `copies` copies of the clients of database `from`: ids shifted
// by the copy, card numbers kept unique; then the name search index is built.
void multiplyClients(db::Connection& conn, const QString& from, int copies);

} // namespace scale
