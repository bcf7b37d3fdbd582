#pragma once
#include "core/SchemaUpgrade.h"
#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <climits>

class TestDb;

// A branch's database as it stands before its first upgrade, and the server's
// description of a database's tables, for the upgrade suites.

// Empties the test database and loads the starting tables
// (tests/upgrade/starting-schema.sql) and, when asked, their rows
// (tests/upgrade/starting-rows.sql: numbers two stations both took).
void makeStarting(TestDb& tdb, bool withRows = true);

// The rows of a statement, each as its values joined by "|", sorted.
QStringList lines(db::Connection& c, const QString& sql);

// Every table, column (type, null, default, collation), index and key of the
// connection's database, one line each, as information_schema tells them.
QStringList definition(db::Connection& c);

// The lines only in expected ("missing: ") and only in actual ("extra:   ").
QString differences(const QStringList& expected, const QStringList& actual);

// SchemaUpgrade::run with these options; the result.
SchemaUpgrade::Result upgrade(db::Connection& c, int lastStep = INT_MAX, int lockWaitSeconds = 0);
