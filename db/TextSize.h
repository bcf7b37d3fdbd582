#pragma once
#include "db/DbError.h"

#include <QList>
#include <QString>

namespace db {

// Characters as the server counts them in a utf8mb4 column: code points, so
// an emoji counts once (it is two UTF-16 units in a QString).
int characterCount(const QString& text);

// The refusal of a text longer than its column, naming the field:
// "O campo Lote aceita no máximo 20 caracteres (foram informados 25)."
DbError textTooLong(const QString& field, int size, int given);

// A text a unit is about to write: the name the clerk knows its field by and
// the size of its column in characters, declared beside the statement.
struct TextField {
    QString label;
    QString text;
    int size = 0;
};
// Throws textTooLong() for the first text longer than its column.
void checkTextsFit(const QList<TextField>& texts);

} // namespace db
