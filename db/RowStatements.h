#pragma once
#include <QList>
#include <QString>
#include <QVariant>

namespace db {

// The statements with which a row set writes its changes (RowSet::applyUpdates),
// for code that writes rows itself and must send exactly the text a row set
// would: the journal records statements as they were sent.
//
// Column names are quoted with backticks, values with Q() by their type (so
// they must have the type the row set's field holds: QDate for a date, Currency
// for money...); the table name is used as given.
struct Column {
    QString name;
    QVariant value;
};
using Columns = QList<Column>;

// "INSERT INTO t (`a`, `b`) VALUES ('1', 'x')" with every column given; a row
// set gives the columns of its non-null fields, in field order (nonNull()).
QString insertStatement(const QString& table, const Columns& columns);
// "UPDATE t SET `a` = '2' WHERE `id` = '1' AND `empresa` = '3'"; empty when
// nothing is set. A null key value is matched with IS NULL.
QString updateStatement(const QString& table, const Columns& sets, const Columns& keys);
// "DELETE FROM t WHERE `id` = '1' AND `empresa` = '3'".
QString deleteStatement(const QString& table, const Columns& keys);
// Throws DbError when there are no keys: a write must name its row.

// The columns whose value is not null, in their order.
Columns nonNull(const Columns& columns);

// The WHERE part of the two above.
QString whereKeys(const Columns& keys);

} // namespace db
