#include "db/IdRetry.h"
#include "db/Literals.h"

#include <QRandomGenerator>
#include <chrono>
#include <thread>

namespace db {

void pauseAfterClash(int attempt)
{
    const int ceilingMs = qMin(2 + 3 * attempt, 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(1, ceilingMs)));
}

QString nextIdSql(const QString& table, const QString& column, const QString& condition)
{
    QString sql = QStringLiteral("select coalesce(max(") + column + QStringLiteral("),0)+1 as newid from ") + table;
    if (!condition.isEmpty()) sql += QStringLiteral(" where ") + condition;
    return sql;
}

qint64 nextId(Connection& conn, const QString& table, const QString& column, const QString& condition)
{
    return conn.scalar(nextIdSql(table, column, condition)).toLongLong();
}

qint64 insertWithNextId(Connection& conn, const QString& table, const QString& column,
                        const QString& condition, const QString& insertSql, int maxAttempts)
{
    return retryOnDuplicateKey([&](int) {
        qint64 id = nextId(conn, table, column, condition);
        QString sql = insertSql;
        sql.replace(QStringLiteral(":id"), Q(id));
        conn.exec(sql);
        return id;
    }, maxAttempts);
}

} // namespace db
