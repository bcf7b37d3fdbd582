#pragma once
#include <QMetaType>
#include <QString>
#include <QtGlobal>
#include <compare>

namespace db {

// Money in reais: a fixed-point value in units of 1/10000, as the database's
// DECIMAL(18,4) money columns hold it. Sums are exact; products are rounded to
// four places, half away from zero.
class Currency {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 units) { Currency c; c.m_units = units; return c; }
    static Currency fromDouble(double v);
    static constexpr Currency fromCents(qint64 cents) { return fromRaw(cents * 100); }
    // Parses "1234.5", "-0.0001", "1.234,50" (pt-BR, when it has a comma) and "1234,5".
    // Returns false on anything else.
    static bool parse(const QString& text, Currency* out);

    constexpr qint64 raw() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    bool isZero() const { return m_units == 0; }

    // SQL form: "." as decimal point, no grouping, shortest form ("150.5", "150", "-0.0001").
    QString toSql() const;
    // Display with the pattern ",0.00": pt-BR grouping and two decimals ("1.234,50").
    QString format() const;

    // Rounded to 10^power (power -2: cents), half away from zero, exact.
    Currency rounded(int power = -2) const;

    Currency operator+(Currency o) const { return fromRaw(m_units + o.m_units); }
    Currency operator-(Currency o) const { return fromRaw(m_units - o.m_units); }
    Currency operator-() const { return fromRaw(-m_units); }
    Currency& operator+=(Currency o) { m_units += o.m_units; return *this; }
    Currency& operator-=(Currency o) { m_units -= o.m_units; return *this; }
    Currency operator*(Currency o) const;       // rounded to four places
    Currency operator*(qint64 n) const { return fromRaw(m_units * n); }
    Currency operator/(Currency o) const;       // rounded to four places
    auto operator<=>(const Currency&) const = default;

private:
    qint64 m_units = 0;
};

} // namespace db

Q_DECLARE_METATYPE(db::Currency)
