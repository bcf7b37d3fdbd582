/*
 * Writes values as SQL literal text. Text goes through appendQ, which picks either the quoted form
 * with doubled quotes or a utf8mb4 hex literal. Integers, dates and date-times are assembled right
 * to left into a stack buffer by digitsBefore. The QVariant overload sends each type to its own
 * overload. The LIKE helpers escape typed wildcard characters and add an ESCAPE clause only when
 * an escape was inserted.
 */
#include "db/Literals.h"

#include <QLocale>

#include <cmath>

namespace db {

namespace {
// Characters whose meaning inside quotes depends on the server's mode, and
// control characters, which a journal line should not carry raw.
bool needsHex(const QString& text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u < 0x20 || u == 0x7F) return true;
    }
    return false;
}
} // namespace

void appendQ(QString& out, const QString& text)
{
    if (needsHex(text)) {
        const QByteArray utf8 = text.toUtf8();
        out += QLatin1StringView("_utf8mb4 X'");
        qsizetype at = out.size();
        // The buffer is sized once: two hex digits per UTF-8 byte plus the closing quote. For
        // example, "a\b" (three bytes) becomes _utf8mb4 X'615c62'.
        out.resize(at + 2 * utf8.size() + 1);
        QChar* p = out.data() + at;
        static constexpr char digits[] = "0123456789abcdef";
        for (const char c : utf8) {
            const uchar b = uchar(c);
            *p++ = QLatin1Char(digits[b >> 4]);
            *p++ = QLatin1Char(digits[b & 15]);
        }
        *p = QLatin1Char('\'');
        return;
    }
    out += QLatin1Char('\'');
    // Copied in runs; each quote doubled.
    qsizetype from = 0;
    // Each pass appends the text up to and including the quote found, then one more quote, so it's
    // becomes 'it''s'.
    for (qsizetype i = text.indexOf(QLatin1Char('\'')); i >= 0; i = text.indexOf(QLatin1Char('\''), i + 1)) {
        out += QStringView(text).mid(from, i + 1 - from);
        out += QLatin1Char('\'');
        from = i + 1;
    }
    out += QStringView(text).mid(from);
    out += QLatin1Char('\'');
}

QString Q(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    appendQ(out, text);
    return out;
}

namespace {
// Writes the digits of n ending just before end; returns where they start.
char16_t* digitsBefore(char16_t* end, quint64 n, int atLeast = 1)
{
    int written = 0;
    // At least one digit is always written, so zero yields "0". Leading zeros pad the result to
    // atLeast, so month 3 with atLeast 2 gives "03".
    do {
        *--end = char16_t(u'0' + n % 10);
        n /= 10;
        ++written;
    } while (n != 0 || written < atLeast);
    return end;
}
} // namespace

QString Q(qint64 n)
{
    char16_t text[24];
    char16_t* end = text + 23;
    *end = u'\'';
    // The magnitude is taken in unsigned arithmetic so the smallest qint64 negates without
    // overflow. Its 19 digits, the sign and two quotes fit in the 24-slot buffer.
    const quint64 magnitude = n < 0 ? 0 - quint64(n) : quint64(n);
    char16_t* start = digitsBefore(end, magnitude);
    if (n < 0) *--start = u'-';
    *--start = u'\'';
    return QString(reinterpret_cast<const QChar*>(start), end + 1 - start);
}
QString Q(Currency c) { return '\'' + c.toSql() + '\''; }
QString Q(double d)
{
    if (!std::isfinite(d)) return QStringLiteral("NULL");
    return '\'' + sqlNumber(d) + '\'';
}

QString Q(const QByteArray& bytes)
{
    // A hex literal reads back byte for byte whatever the server's escaping mode.
    if (bytes.isEmpty()) return QStringLiteral("''");
    return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + '\'';
}

QString dateText(const QDate& d)
{
    if (!d.isValid()) return {};
    // Years without exactly four digits fall back to QDate::toString, because the fast path below
    // fills exactly ten characters.
    if (d.year() < 1000 || d.year() > 9999) return d.toString(QStringLiteral("yyyy-MM-dd"));
    char16_t text[10];
    char16_t* p = text + 10;
    // Built from the end: day, dash, month, dash, then the four-digit year, which fills the first
    // slot of the buffer.
    p = digitsBefore(p, quint64(d.day()), 2);
    *--p = u'-';
    p = digitsBefore(p, quint64(d.month()), 2);
    *--p = u'-';
    digitsBefore(p, quint64(d.year()), 4);
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString Q(const QDate& d)
{
    return d.isValid() ? '\'' + dateText(d) + '\'' : QStringLiteral("NULL");
}

QString Q(const QDateTime& dt)
{
    if (!dt.isValid()) return QStringLiteral("NULL");
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (d.year() < 1000 || d.year() > 9999)
        return '\'' + dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + '\'';
    // 'yyyy-MM-dd hh:mm:ss', written from the end.
    char16_t text[21];
    // 21 slots: 19 for yyyy-MM-dd hh:mm:ss plus the two quotes, filled from the end, so p finishes
    // at the first slot.
    char16_t* p = text + 21;
    *--p = u'\'';
    p = digitsBefore(p, quint64(t.second()), 2);
    *--p = u':';
    p = digitsBefore(p, quint64(t.minute()), 2);
    *--p = u':';
    p = digitsBefore(p, quint64(t.hour()), 2);
    *--p = u' ';
    p = digitsBefore(p, quint64(d.day()), 2);
    *--p = u'-';
    p = digitsBefore(p, quint64(d.month()), 2);
    *--p = u'-';
    p = digitsBefore(p, quint64(d.year()), 4);
    *--p = u'\'';
    return QString(reinterpret_cast<const QChar*>(p), text + 21 - p);
}

QString Q(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return QStringLiteral("NULL");
    // Checked before the switch because Currency is a user type that none of the switch's cases
    // match.
    if (v.userType() == qMetaTypeId<Currency>()) return Q(v.value<Currency>());
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::Bool:
        return Q(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float: return Q(v.toDouble());
    case QMetaType::QDate: return Q(v.toDate());
    case QMetaType::QDateTime: return Q(v.toDateTime());
    case QMetaType::QByteArray: return Q(v.toByteArray());
    default: return Q(v.toString());
    }
}

QString sqlNumber(double d)
{
    // Shortest text that reads back as the same double.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

namespace {

bool isLikeCharacter(QChar c)
{
    return c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\');
}

QString likeOf(const QString& pattern, bool escaped)
{
    QString s = QStringLiteral(" LIKE ") + Q(pattern);
    // The backslash is LIKE's escape character only when the server treats it
    // as one; naming it makes the pattern mean the same in every SQL mode.
    if (escaped) s += QStringLiteral(" ESCAPE ") + Q(QStringLiteral("\\"));
    return s;
}

} // namespace

QString containsPattern(const QString& text, bool* escaped)
{
    // Blanks are the wildcard the counter types between words.
    QString out = QStringLiteral("%");
    // esc records whether any escape was inserted, so likeOf adds the ESCAPE clause only then.
    bool esc = false;
    for (QChar c : text) {
        if (c == QLatin1Char(' ')) {
            // Each blank adds its own %, so two blanks give %%, which matches the same as one.
            out += QLatin1Char('%');
            continue;
        }
        if (isLikeCharacter(c)) {
            out += QLatin1Char('\\');
            esc = true;
        }
        out += c;
    }
    out += QLatin1Char('%');
    if (escaped) *escaped = esc;
    return out;
}

QString likeContains(const QString& text)
{
    bool esc = false;
    const QString p = containsPattern(text, &esc);
    return likeOf(p, esc);
}

QString likeBeginsWith(const QString& text)
{
    QString p;
    bool esc = false;
    for (QChar c : text) {
        if (isLikeCharacter(c)) {
            p += QLatin1Char('\\');
            esc = true;
        }
        p += c;
    }
    // Unlike containsPattern, blanks stay literal and only a trailing % is added: "50% a" becomes
    // the pattern 50\% a% with an ESCAPE clause.
    return likeOf(p + QLatin1Char('%'), esc);
}

} // namespace db
