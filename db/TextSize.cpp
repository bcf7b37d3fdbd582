/*
 * Counts characters as code points and turns a text longer than its column into a DbError naming
 * the field.
 */
#include "db/TextSize.h"

namespace db {

int characterCount(const QString& text)
{
    int n = 0;
    for (int i = 0; i < text.size(); ++i, ++n)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
    return n;
}

DbError textTooLong(const QString& field, int size, int given)
{
    return DbError(DbError::TextTooLong,
                   QStringLiteral("O campo %1 aceita no máximo %2 caracteres (foram informados %3).")
                       .arg(field).arg(size).arg(given));
}

void checkTextsFit(const QList<TextField>& texts)
{
    for (const TextField& t : texts) {
        const int given = characterCount(t.text);
        // A size of 0 or less means no limit; the first text too long throws, and later ones are
        // not checked.
        if (t.size > 0 && given > t.size) throw textTooLong(t.label, t.size, given);
    }
}

} // namespace db
