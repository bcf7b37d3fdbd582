#pragma once
#include <QString>

namespace replay {

// The progress line shown while a branch's backlog is applied:
//   "[########------------]  40% 200 000 de 500 000 linhas  12 345 linhas/s  faltam 00:24"
// done and total are journal rows; seconds is the time spent on them. The rate
// and the time left are left out until there is something to measure.
QString progressLine(qint64 done, qint64 total, double seconds, int width = 20);

// "1:02:03" style durations (hours only when needed): "00:24", "12:05", "3:00:00".
QString duration(qint64 seconds);

// A count with the Brazilian thousands separator as a blank: "500 000".
QString count(qint64 n);

} // namespace replay
