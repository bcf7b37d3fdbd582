#pragma once
#include <QString>
#include <QStringList>

class QWidget;
namespace db { class RowSet; }

// A list that may hold thousands of rows, shown first by its first screenful:
// the row set is opened with `first` (the statement limited to `limit` rows);
// once `view` has painted them, it is opened again with `all` (the same
// statement whole) and the row the user is on stays current (found by the
// values of `keyFields`), so sorting, the row count and exports cover every row. When the
// first statement returns fewer than `limit` rows it already holds them all;
// a view not shown gets `all` at once.
// A later open of the row set with another statement drops the second read.
// A database error of the second read is shown in the error box.
void openByScreenful(db::RowSet& rows, QWidget* view, const QString& first, const QString& all, int limit,
                     const QStringList& keyFields);
