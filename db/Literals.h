#pragma once
#include "db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Building SQL text from values. Every value is written as a quoted literal that
// the server reads back byte for byte: single quotes are doubled, and backslash
// and NUL are escaped unless the server runs with NO_BACKSLASH_ESCAPES (then a
// backslash is an ordinary character and only quotes need doubling). The mode
// is the one last reported by an open connection (see Connection).
// Numbers and money always use "." as decimal point, whatever the locale.
namespace db {

void setNoBackslashEscapes(bool on);
bool noBackslashEscapes();

// The text escaped for use between single quotes (no quotes added).
QString escapeText(const QString& text);

QString Q(const QString& text);
inline QString Q(const char* text) { return Q(QString::fromUtf8(text)); }
QString Q(qint64 n);
inline QString Q(int n) { return Q(qint64(n)); }
QString Q(Currency c);
QString Q(double d);                   // NULL when not finite
QString Q(const QByteArray& bytes);    // X'hex' (binary data), '' when empty
QString Q(const QDate& d);             // 'yyyy-MM-dd', NULL when invalid
QString Q(const QDateTime& dt);        // 'yyyy-MM-dd hh:mm:ss', NULL when invalid
QString Q(const QVariant& v);          // by the variant's type; NULL when null

// Unquoted forms, for the few statements that write numbers bare.
QString sqlNumber(double d);

} // namespace db

using db::Q;
