#pragma once
#include "db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Building SQL text from values. Every value is written as a literal that the
// server reads back byte for byte in any SQL mode, with or without
// NO_BACKSLASH_ESCAPES, so a statement means the same on this workstation and
// wherever its journaled text is replayed: a text without backslashes or
// control characters goes between single quotes with its quotes doubled; any
// other text is written as a hex literal of its UTF-8 bytes with the utf8mb4
// character set (_utf8mb4 X'...').
// Numbers and money always use "." as decimal point, whatever the locale.
namespace db {

QString Q(const QString& text);
void appendQ(QString& out, const QString& text);     // out += Q(text), without the copies
inline QString Q(const char* text) { return Q(QString::fromUtf8(text)); }
QString Q(qint64 n);
inline QString Q(int n) { return Q(qint64(n)); }
QString Q(Currency c);
QString Q(double d);                   // NULL when not finite
QString Q(const QByteArray& bytes);    // X'hex' (binary data), '' when empty
QString Q(const QDate& d);             // 'yyyy-MM-dd', NULL when invalid
QString Q(const QDateTime& dt);        // 'yyyy-MM-dd hh:mm:ss', NULL when invalid
QString Q(const QVariant& v);          // by the variant's type; NULL when null

// "yyyy-MM-dd", empty when invalid.
QString dateText(const QDate& d);

// Unquoted forms, for the few statements that write numbers bare.
QString sqlNumber(double d);

// LIKE operands built from typed text, in which the LIKE characters typed
// (%, _ and \) match themselves. The backslash escapes them, and is named in an
// ESCAPE clause whenever it is used, so the pattern means the same in every
// SQL mode.
//
// "Contains these words in this order": blanks become "%", the whole wrapped
// in "%". Sets *escaped when a typed character had to be escaped.
QString containsPattern(const QString& text, bool* escaped = nullptr);
// " LIKE <pattern>" (with its ESCAPE clause when needed) for containsPattern.
QString likeContains(const QString& text);
// " LIKE <pattern>" for "begins with this text", taken literally.
QString likeBeginsWith(const QString& text);

} // namespace db

using db::Q;
