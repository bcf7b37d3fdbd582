#pragma once
#include <QString>

namespace db {

// Whether the text holds more than one statement: a ";" outside quoted texts,
// quoted names and comments with something other than blanks, ";" or
// comments after it. Quoted texts end as the server reads them (a doubled
// quote stays inside; a backslash escapes the next character unless
// backslashEscapes is false). The server's versioned comments ("/*!" and
// "/*M!") are read as statement text, as the server runs them. A CREATE
// statement is one statement: a trigger's or a routine's body holds ";".
bool hasSecondStatement(const QString& sql, bool backslashEscapes);

} // namespace db
