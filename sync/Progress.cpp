/*
 * Text helpers for the replayer's progress line: digit grouping, clock-style durations and the bar
 * itself.
 */
#include "sync/Progress.h"

#include <algorithm>
#include <cmath>

namespace replay {

QString count(qint64 n)
{
    QString digits = QString::number(n < 0 ? -n : n);
    // A blank goes in every three digits from the right, so 1234567 becomes "1 234 567"; the sign
    // is added back afterwards.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(' '));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString duration(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    // 3723 seconds gives h 1, m 2 and s 3, shown as "1:02:03"; 24 seconds gives "00:24".
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString ms = QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QString::number(h) + QLatin1Char(':') + ms : ms;
}

QString progressLine(qint64 done, qint64 total, double seconds, int width)
{
    // With done 200 of 500 and width 20, part is 0.4, which gives 8 '#', 12 '-' and " 40%". The
    // time left is the rows still to go divided by the rows per second so far, rounded up.
    total = std::max(total, done);
    const double part = total > 0 ? double(done) / double(total) : 1.0;
    const int filled = int(std::floor(part * width));
    QString line = QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('-'))
        + QStringLiteral("] %1% ").arg(int(std::floor(part * 100)), 3)
        + count(done) + QStringLiteral(" de ") + count(total) + QStringLiteral(" linhas");
    if (done > 0 && seconds > 0) {
        const double rate = done / seconds;
        line += QStringLiteral("  ") + count(qint64(std::llround(rate))) + QStringLiteral(" linhas/s");
        line += QStringLiteral("  faltam ") + duration(qint64(std::ceil((total - done) / rate)));
    }
    return line;
}

} // namespace replay
