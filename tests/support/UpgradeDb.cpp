/*
 * Helpers for the schema-upgrade suites. makeStarting wipes every view and table of the test
 * database and reloads the starting schema and, optionally, its rows. lines turns any query into
 * sorted, pipe-joined text rows, and definition joins four such queries over information_schema
 * into one comparable description. differences reports, as text, the lines found in only one of
 * two such descriptions. upgrade runs SchemaUpgrade with only the last step and lock wait set.
 */
#include "support/UpgradeDb.h"

#include "support/TestDb.h"

#include <QSet>

void makeStarting(TestDb& tdb, bool withRows)
{
    auto c = tdb.connect();
    // Views are listed and dropped in the first pass, so the second pass finds only base tables.
    for (const QString& kind : {QStringLiteral("VIEW"), QStringLiteral("BASE TABLE")}) {
        auto rs = c->select(QStringLiteral("select table_name from information_schema.tables where table_schema = "
                                           "database() and table_type = '%1'").arg(kind));
        QStringList names;
        while (rs->next()) names << QLatin1Char('`') + rs->value(0).toString() + QLatin1Char('`');
        // An empty list is skipped because a bare "drop view " or "drop table " would be a syntax
        // error.
        if (!names.isEmpty())
            c->exec((kind == QLatin1String("VIEW") ? QStringLiteral("drop view ") : QStringLiteral("drop table "))
                    + names.join(QStringLiteral(", ")));
    }
    tdb.loadFile(TestDb::sourcePath(QStringLiteral("tests/upgrade/starting-schema.sql")));
    if (withRows) tdb.loadFile(TestDb::sourcePath(QStringLiteral("tests/upgrade/starting-rows.sql")));
}

QStringList lines(db::Connection& c, const QString& sql)
{
    QStringList out;
    auto rs = c.select(sql);
    while (rs->next()) {
        QStringList v;
        // NULL becomes the text NULL, so a row (1, NULL, 'a') gives "1|NULL|a", the same line a
        // stored string 'NULL' would give.
        for (int i = 0; i < rs->fieldCount(); ++i) v << (rs->isNull(i) ? QStringLiteral("NULL") : rs->value(i).toString());
        out << v.join(QLatin1Char('|'));
    }
    // Sorting makes the result independent of the order the server returns rows in.
    out.sort();
    return out;
}

// The definition of every table of the connection's database, as the server
// describes it.
QStringList definition(db::Connection& c)
{
    // The first three queries get this filter appended; the constraints query carries its own
    // filter on constraint_schema.
    const QString here = QStringLiteral(" where table_schema = database()");
    return lines(c, QStringLiteral("select 'table', table_name, engine, table_collation from information_schema.tables") + here)
           + lines(c, QStringLiteral("select 'column', table_name, column_name, ordinal_position, column_type, is_nullable, "
                                     "column_default, collation_name, extra from information_schema.columns") + here)
           + lines(c, QStringLiteral("select 'index', table_name, index_name, non_unique, seq_in_index, column_name, "
                                     "sub_part, index_type from information_schema.statistics") + here)
           + lines(c, QStringLiteral("select 'constraint', table_name, constraint_name, constraint_type "
                                     "from information_schema.table_constraints where constraint_schema = database()"));
}

QString differences(const QStringList& expected, const QStringList& actual)
{
    // Sets serve only for lookup, so duplicates are not counted: a line twice in expected and once
    // in actual gives no difference. Missing lines come first, in expected's order, then extras.
    const QSet<QString> e(expected.cbegin(), expected.cend()), a(actual.cbegin(), actual.cend());
    QStringList out;
    for (const QString& l : expected) if (!a.contains(l)) out << QStringLiteral("missing: ") + l;
    for (const QString& l : actual) if (!e.contains(l)) out << QStringLiteral("extra:   ") + l;
    return out.join(QLatin1Char('\n'));
}

// Options not set here keep their defaults; run fills r, which is returned whatever it holds.
SchemaUpgrade::Result upgrade(db::Connection& c, int lastStep, int lockWait)
{
    SchemaUpgrade::Options o;
    o.lastStep = lastStep;
    o.lockWaitSeconds = lockWait;
    SchemaUpgrade::Result r;
    SchemaUpgrade::run(c, o, r);
    return r;
}
