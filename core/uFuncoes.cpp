/*
 * Builds the numbers the program stores and shows: next ids, unique client card numbers and
 * voucher barcodes, decimal rounding of doubles and currency, separator-aware display text, an MD5
 * digest and a reversible password scramble. Card and barcode generation loops through one shared
 * routine that draws random digits from the mutex-guarded generator at the end of the file. Tests
 * can swap that generator or reseed it.
 */
#include "core/uFuncoes.h"

#include "db/IdRetry.h"
#include "db/Literals.h"

#include <QCryptographicHash>
#include <QMutex>
#include <cmath>
#include <random>

// ---------------------------------------------------------------- ids

QDateTime HoraServidor(db::Connection& conn)
{
    return conn.scalar(QStringLiteral("select current_timestamp as datahora")).toDateTime();
}

int ProximoId(const QString& table, const QString& column, db::Query& query, const QString& condition)
{
    query.close();
    query.open(db::nextIdSql(table, column, condition));
    // The statement from nextIdSql names its single result column newid.
    int id = query.field(QStringLiteral("newid")).toInt();
    query.close();
    return id;
}

// ---------------------------------------------------------------- card numbers and barcodes

namespace {

// The suffix with the pattern "#000": at least three digits.
QString suffixText(int suffix)
{
    // Widened before negating so that the lowest int does not overflow. For example, 42 gives
    // "042", -7 gives "-007" and 1234 gives "1234".
    qint64 n = suffix;
    QString digits = QString::number(n < 0 ? -n : n).rightJustified(3, QChar('0'));
    return n < 0 ? QChar('-') + digits : digits;
}

enum class Unique { Card, Barcode };

QString generateNumber(Unique kind, int suffix, db::Query& query, int length, qint64 base, int attempt)
{
    for (;;) {
        // With base 12, suffix 5 and length 8, "12005" gets three random digits in front, such as
        // "47312005". Nothing is added when base and suffix already reach the length.
        QString s = QString::number(base) + suffixText(suffix);
        while (s.size() < length) s.prepend(QChar('0' + DigitoAleatorio(0, 8)));
        // This covers a base of 0 and a zero drawn in front. With base 0, suffix 5 and length 4,
        // "0005" becomes something like "3005".
        if (s.startsWith(QChar('0'))) s[0] = QChar('0' + DigitoAleatorio(1, 8));

        bool free;
        if (kind == Unique::Card) {
            query.open(QStringLiteral("select id from cliente where carteira = ") + Q(s));
            free = query.eof();
        } else {
            query.open(QStringLiteral("select count(codbarras) as total from atendimento where codbarras = ") + Q(s));
            free = query.field(QStringLiteral("total")).toLongLong() == 0;
        }
        query.close();
        if (free) return s;

        // Four draws at one length, then one digit more. ">=" so that a caller
        // starting past 3 still gets longer numbers instead of looping forever.
        if (attempt >= 3) {
            ++length;
            attempt = 0;
        } else {
            ++attempt;
        }
    }
}

} // namespace

QString GeraCarteira(int suffix, db::Query& query, int length, qint64 base, int attempt)
{
    return generateNumber(Unique::Card, suffix, query, length, base, attempt);
}

QString GeraCodBarras(int suffix, db::Query& query, int length, qint64 base, int attempt)
{
    return generateNumber(Unique::Barcode, suffix, query, length, base, attempt);
}

QString NumeroDireto(int suffix, int length, qint64 base)
{
    // With base 123456, suffix 7 and length 8, the result is "123456007". With length 10 it is
    // empty.
    const QString s = QString::number(base) + suffixText(suffix);
    return s.size() >= length && !s.startsWith(QChar('0')) ? s : QString();
}

// ---------------------------------------------------------------- rounding

double Arredonda(double value, int power)
{
    // Zero, NaN and infinities are returned unchanged.
    if (!std::isfinite(value) || value == 0) return value;
    // Work on the shortest decimal text that reads back as this double, so the
    // value rounded is the one written in the program or typed by the user
    // (2.675, not 2.67499999999999982236431605997495353221893310546875).
    QString t = QString::number(value, 'e', QLocale::FloatingPointShortest);   // "-2.675e+00"
    bool neg = t.startsWith(QChar('-'));
    if (neg) t.remove(0, 1);
    int ePos = t.indexOf(QChar('e'));
    int exp10 = t.mid(ePos + 1).toInt();
    QString digits = t.left(ePos).remove(QChar('.'));
    // value = 0.d1d2d3... * 10^(exp10 + 1); the digit at index i has weight 10^(exp10 - i).
    int lastWeight = exp10 - (digits.size() - 1);
    if (lastWeight >= power) return value;                  // already a multiple of 10^power
    // Here keep is always below digits.size(), because lastWeight < power. For 2.675 with power
    // -2: digits "2675", exp10 0, keep 3, digits[3] is '5', so "267" becomes "268" and then
    // "268e-2" gives 2.68.
    int keep = exp10 - power + 1;                            // digits with weight >= 10^power
    if (keep < 0) return neg ? -0.0 : 0.0;                   // less than half a unit
    bool up = digits[keep].unicode() >= '5';
    QString kept = digits.left(keep);
    // For 0.004 with power -2, keep is 0 and the result is "0e-2", which is 0. For 0.006 it
    // becomes "1e-2".
    if (kept.isEmpty()) kept = QStringLiteral("0");
    if (up) {
        int i = kept.size() - 1;
        while (i >= 0 && kept[i] == QChar('9')) kept[i--] = QChar('0');
        if (i < 0) kept.prepend(QChar('1'));
        else kept[i] = QChar(kept[i].unicode() + 1);
    }
    QString out = kept + QChar('e') + QString::number(power);
    double r = out.toDouble();
    return neg ? -r : r;
}

db::Currency Arredonda(db::Currency value, int power)
{
    // Money carries four decimals: rounding finer than that changes nothing.
    if (power <= -4) return value;
    // The step is 10^(power+4) raw units, so 100 for cents. Raw 26750 (2.675) gives
    // (26750+50)/100*100 = 26800. The cap keeps huge powers from overflowing __int128.
    __int128 step = 1;
    for (int i = 0; i < power + 4 && step < (__int128(1) << 100); ++i) step *= 10;
    __int128 v = value.raw();
    __int128 a = v < 0 ? -v : v;
    __int128 q = (a + step / 2) / step * step;
    if (q > std::numeric_limits<qint64>::max()) q = a;       // out of range: leave as is
    return db::Currency::fromRaw(qint64(v < 0 ? -q : q));
}

// ---------------------------------------------------------------- decimal separator

namespace {
QChar g_separator = QChar(',');
}

void DefineSeparadorDecimal(QChar separator)
{
    g_separator = separator;
}

QChar SeparadorDecimal()
{
    return g_separator;
}

QString FormataDecimal(double value, int decimals)
{
    // Rounds first so that halves go away from zero before fixed formatting: 2.675 becomes "2.68"
    // and then "2,68".
    QString t = QString::number(Arredonda(value, -decimals), 'f', decimals);
    if (g_separator != QChar('.')) t.replace(QChar('.'), g_separator);
    return t;
}

// ---------------------------------------------------------------- digests and scrambling

QString HashMD5(const QString& text)
{
    QByteArray bytes;
    // Works per code point, so a character outside the BMP yields a single '?' rather than two.
    const QList<uint> codes = text.toUcs4();
    bytes.reserve(codes.size());
    for (uint c : codes) bytes.append(c < 0x80 ? char(c) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QString EmbaralhaSenha(const QString& text)
{
    static const char key[] = "7E0B93D4C6A1F2580D3E9B7A46C1E2F9";
    QString s = text;
    for (int k = 0; k < 32; ++k) {
        const ushort kc = ushort(key[k]);
        for (qsizetype j = 0; j < s.size(); ++j) s[j] = QChar(ushort(s[j].unicode() ^ kc));
    }
    return s;
}

// ---------------------------------------------------------------- random digits

namespace {
// One lock covers both the engine and the replacement generator, so reseeding or swapping never
// races a draw.
QMutex g_randomLock;
std::mt19937& engine()
{
    // Seeded from random_device on first use unless SemeiaAleatorio seeds it.
    static std::mt19937 e{std::random_device{}()};
    return e;
}
std::function<int(int, int)> g_generator;
}

void SemeiaAleatorio(quint32 seed)
{
    QMutexLocker lock(&g_randomLock);
    engine().seed(seed);
}

void DefineGeradorAleatorio(std::function<int(int lo, int hi)> gen)
{
    QMutexLocker lock(&g_randomLock);
    g_generator = std::move(gen);
}

int DigitoAleatorio(int lo, int hi)
{
    QMutexLocker lock(&g_randomLock);
    // An installed generator overrides the engine, and its results are returned unchecked.
    if (g_generator) return g_generator(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(engine());
}
