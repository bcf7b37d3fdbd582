#pragma once
#include <QString>
#include <QList>
#include <QStringList>

namespace db {

// Whether the text holds more than one statement: a ";" outside quoted texts,
// quoted names and comments with something other than blanks, ";" or
// comments after it. Quoted texts end as the server reads them (a doubled
// quote stays inside; a backslash escapes the next character unless
// backslashEscapes is false). The server's versioned comments ("/*!" and
// "/*M!") are read as statement text, as the server runs them. A CREATE
// statement is one statement: a trigger's or a routine's body holds ";".
bool hasSecondStatement(const QString& sql, bool backslashEscapes);

// Reading statement text: the index just past the quoted text or name whose
// quote character is at i (the whole rest when it is not closed) ...
qsizetype pastQuoted(const QString& sql, qsizetype i, bool backslashEscapes);
// ... and just past a comment starting at i, or i when none starts there (a
// versioned comment is statement text).
qsizetype pastComment(const QString& sql, qsizetype i);

// Where values go in a statement: each "?" outside quoted texts, names and comments.
QList<qsizetype> valueMarks(const QString& text, bool backslashEscapes = true);
// The text with the values (literals, as Q() writes them) at its marks, in order.
QString withValues(const QString& text, const QList<qsizetype>& marks, const QStringList& values);
QString withValues(const QString& text, const QStringList& values, bool backslashEscapes = true);

} // namespace db
