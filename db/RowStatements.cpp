/*
 * Builds the INSERT, UPDATE and DELETE texts for a table, quoting each column name with ident()
 * and writing each value with Q(). UPDATE and DELETE share whereKeys() for the WHERE part, which
 * throws when no key is given, so neither can be built without naming its row. nonNull() picks the
 * columns an insert would give.
 */
#include "db/RowStatements.h"

#include "db/DbError.h"
#include "db/Literals.h"

#include <QStringList>

namespace db {

namespace {

QString ident(const QString& name)
{
    QString n = name;
    // A backtick inside a name is doubled so the name stays one quoted identifier: a`b becomes
    // `a``b`.
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

} // namespace

QString insertStatement(const QString& table, const Columns& columns)
{
    QStringList cols, vals;
    for (const Column& c : columns) {
        cols << ident(c.name);
        vals << Q(c.value);
    }
    // With an empty list this gives "INSERT INTO t () VALUES ()"; nothing here refuses it.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
}

Columns nonNull(const Columns& columns)
{
    Columns out;
    for (const Column& c : columns)
        if (!c.value.isNull()) out << c;
    return out;
}

QString whereKeys(const Columns& keys)
{
    QStringList parts;
    for (const Column& k : keys)
        parts << (k.value.isNull() ? ident(k.name) + QStringLiteral(" IS NULL")
                                   : ident(k.name) + QStringLiteral(" = ") + Q(k.value));
    if (parts.isEmpty()) throw DbError(0, QStringLiteral("Nenhum campo chave definido para gravar as alterações."));
    return parts.join(QStringLiteral(" AND "));
}

QString updateStatement(const QString& table, const Columns& sets, const Columns& keys)
{
    QStringList parts;
    for (const Column& c : sets) parts << ident(c.name) + QStringLiteral(" = ") + Q(c.value);
    // An empty sets list returns before whereKeys() runs, so missing keys do not throw in that
    // case.
    if (parts.isEmpty()) return {};
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, parts.join(QStringLiteral(", ")), whereKeys(keys));
}

QString deleteStatement(const QString& table, const Columns& keys)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, whereKeys(keys));
}

} // namespace db
