/*
 * Holds an amount as a whole count of units, Scale (10^4) units to one, so four decimal places are
 * exact. Text in the pt-BR or plain form is parsed into units. The value is written back out
 * either as a SQL literal or as pt-BR display text. Rounding, multiplication and division go
 * through a 128-bit intermediate and round half away from zero.
 */
#include "db/Currency.h"

#include <cmath>

namespace db {

namespace {
// Divides rounding half away from zero.
qint64 divRound(__int128 num, __int128 den)
{
    // Making the divisor positive leaves only num's sign to decide the direction of the step; C++
    // gives the remainder num's sign.
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den, r = num % den;
    if (r < 0) r = -r;
    // Example: -7/2 gives q=-3, r=1, and 2*1>=2 makes q=-4.
    if (2 * r >= den) q += (num < 0 ? -1 : 1);
    return qint64(q);
}
}

Currency Currency::fromDouble(double v)
{
    // Go through the shortest decimal text so 2.675 stays 2.675 and is not 2.67499999...
    Currency c;
    // When parse refuses the text, v is scaled and rounded directly.
    if (!parse(QString::number(v, 'g', 15), &c))
        c.m_units = qint64(std::llround(v * Scale));
    return c;
}

bool Currency::parse(const QString& input, Currency* out)
{
    QString t = input.trimmed();
    t.remove(QChar(' ')).remove(QChar(0xA0));
    if (t.startsWith(QLatin1String("R$"))) t = t.mid(2);
    if (t.isEmpty()) return false;
    // A comma marks pt-BR text, so "1.234,5" becomes "1234.5"; without one, "." is the decimal
    // mark.
    if (t.contains(QChar(','))) {          // pt-BR: "." groups thousands, "," is the decimal mark
        t.remove(QChar('.'));
        t.replace(QChar(','), QChar('.'));
    }
    bool neg = false;
    int i = 0;
    if (t[0] == '-' || t[0] == '+') { neg = t[0] == '-'; i = 1; }
    qint64 whole = 0; qint64 frac = 0; int fracDigits = 0; bool dot = false; bool any = false;
    bool roundUp = false;
    for (; i < t.size(); ++i) {
        QChar ch = t[i];
        if (ch == '.') { if (dot) return false; dot = true; continue; }
        if (!ch.isDigit()) {
            // Accept exponent forms produced by QString::number.
            if ((ch == 'e' || ch == 'E') && any) {
                bool ok = false; double d = t.toDouble(&ok);
                if (!ok) return false;
                *out = fromRaw(qint64(std::llround(d * Scale)));
                return true;
            }
            return false;
        }
        any = true;
        int d = ch.digitValue();
        if (!dot) {
            // Keeps whole*Scale within qint64, since 922337203685477 is the qint64 maximum divided
            // by 10^4.
            if (whole > (Q_INT64_C(922337203685477) - d) / 10) return false;
            whole = whole * 10 + d;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d; ++fracDigits;
        } else if (fracDigits == 4) {
            // Only the fifth fractional digit decides rounding; later digits are ignored, so
            // "0.12345" gives 1235 units.
            roundUp = d >= 5; ++fracDigits;
        }
    }
    if (!any) return false;
    while (fracDigits < 4) { frac *= 10; ++fracDigits; }
    // The rounding unit is added before the sign is applied, so it rounds away from zero.
    qint64 units = whole * Scale + frac + (roundUp ? 1 : 0);
    *out = fromRaw(neg ? -units : units);
    return true;
}

QString Currency::toSql() const
{
    qint64 a = m_units < 0 ? -m_units : m_units;
    QString s = QString::number(a / Scale);
    qint64 f = a % Scale;
    if (f) {
        // Example: 12500 units gives "1" and f=2500, so "2500" is trimmed to "25", which yields
        // "1.25".
        QString fs = QString::number(f).rightJustified(4, '0');
        while (fs.endsWith('0')) fs.chop(1);
        s += '.' + fs;
    }
    return m_units < 0 ? '-' + s : s;
}

QString Currency::format() const
{
    Currency c = rounded(-2);
    qint64 a = c.m_units < 0 ? -c.m_units : c.m_units;
    qint64 whole = a / Scale;
    qint64 cents = (a % Scale) / 100;
    QString w = QString::number(whole);
    // Example: "1234567" becomes "1.234.567".
    for (int pos = w.size() - 3; pos > 0; pos -= 3) w.insert(pos, '.');
    QString s = w + ',' + QString::number(cents).rightJustified(2, '0');
    return c.m_units < 0 ? '-' + s : s;
}

Currency Currency::rounded(int power) const
{
    // With power at most 14, step is at most 10^18 and still fits qint64.
    if (power > 14 || power < -4) return *this;
    // Scale is 10^4; rounding to 10^power means to a multiple of 10^(power+4) units.
    qint64 step = 1;
    for (int i = 0; i < power + 4; ++i) step *= 10;
    if (step <= 1) return *this;
    return fromRaw(divRound(m_units, step) * step);
}

Currency Currency::operator*(Currency o) const
{
    return fromRaw(divRound(__int128(m_units) * o.m_units, Scale));
}

Currency Currency::operator/(Currency o) const
{
    // A zero divisor yields zero instead of dividing.
    if (o.m_units == 0) return Currency();
    return fromRaw(divRound(__int128(m_units) * Scale, o.m_units));
}

} // namespace db
