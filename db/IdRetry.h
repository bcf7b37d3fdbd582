#pragma once
#include "db/Connection.h"
#include "db/DbError.h"

#include <QString>

namespace db {

// Ids are computed by the application as max + 1; two workstations can compute
// the same one. A write that fails on the duplicate key is attempted again,
// and each attempt computes its id afresh (sessions run READ COMMITTED, so the
// other workstation's committed row is seen). attempt(n) is called with
// n = 1, 2, ... up to maxAttempts; any other error, or the last duplicate, is
// rethrown. Inside a transaction the failed statement alone is undone by the
// server, so the retry can continue the same unit of work.
// A short random pause after a key clash, growing with the attempt, so two
// writers that computed the same id in step do not keep clashing in step.
void pauseAfterClash(int attempt);

template <class F>
auto retryOnDuplicateKey(F&& attempt, int maxAttempts = 5) -> decltype(attempt(1))
{
    for (int n = 1;; ++n) {
        try {
            return attempt(n);
        } catch (const DbError& e) {
            if (!e.isDuplicateKey() || n >= maxAttempts) throw;
        }
        pauseAfterClash(n);
    }
}

// "select coalesce(max(column),0)+1 as newid from table [where condition]":
// the next id of a table, per company when the condition says so.
QString nextIdSql(const QString& table, const QString& column, const QString& condition = {});
// Runs nextIdSql on the connection.
qint64 nextId(Connection& conn, const QString& table, const QString& column, const QString& condition = {});

// The statement with the parameter :name replaced by value (a literal), where
// it stands as a parameter: never inside a quoted text or name, a comment, or a
// longer word (":idade" is not ":id").
QString bindParam(const QString& sql, const QString& name, const QString& value);

// Runs insertSql (with the parameter ":id" bound to the next id) until it is
// stored without a key clash; returns the id used.
qint64 insertWithNextId(Connection& conn, const QString& table, const QString& column,
                        const QString& condition, const QString& insertSql, int maxAttempts = 5);

} // namespace db
