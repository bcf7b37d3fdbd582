#include "db/Literals.h"

#include <QLocale>

#include <atomic>
#include <cmath>

namespace db {

namespace { std::atomic<bool> g_noBackslashEscapes{false}; }

void setNoBackslashEscapes(bool on) { g_noBackslashEscapes = on; }
bool noBackslashEscapes() { return g_noBackslashEscapes; }

QString escapeText(const QString& text)
{
    const bool plain = g_noBackslashEscapes;
    QString out;
    out.reserve(text.size() + 8);
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '\'': out += QLatin1String("''"); break;
        case '\\': out += plain ? QLatin1String("\\") : QLatin1String("\\\\"); break;
        case 0: out += plain ? QString(QChar(0)) : QStringLiteral("\\0"); break;
        case 0x1A: out += plain ? QString(QChar(0x1A)) : QStringLiteral("\\Z"); break;
        default: out += ch;
        }
    }
    return out;
}

QString Q(const QString& text) { return '\'' + escapeText(text) + '\''; }
QString Q(qint64 n) { return '\'' + QString::number(n) + '\''; }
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

QString Q(const QDate& d)
{
    return d.isValid() ? '\'' + d.toString(QStringLiteral("yyyy-MM-dd")) + '\'' : QStringLiteral("NULL");
}

QString Q(const QDateTime& dt)
{
    return dt.isValid() ? '\'' + dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + '\''
                        : QStringLiteral("NULL");
}

QString Q(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return QStringLiteral("NULL");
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

} // namespace db
