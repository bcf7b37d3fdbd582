#pragma once
#include "db/Currency.h"
#include "db/Query.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <functional>

// Shared routines that make numbers: next ids, card numbers, barcodes,
// rounding, the display decimal separator, digests and the password scrambler.

// The next integer id of a table: max(column) + 1 over the rows meeting the
// condition (all rows when it is empty), 1 when there is none. The query is
// closed first and closed again afterwards.
int ProximoId(const QString& table, const QString& column, db::Query& query, const QString& condition = {});

// The database server's current time, read once on the connection. A unit
// that writes "now" writes this value as a literal into each statement, so the
// journaled text replays to the same time on another server, at any later hour.
QDateTime HoraServidor(db::Connection& conn);

// Client card number: random digits (0-8, the first one 1-8) in front of the
// base number and the suffix written with at least three digits, up to the
// target length; drawn again while a client holds it, one digit longer after
// four clashes at one length.
QString GeraCarteira(int suffix, db::Query& query, int length, qint64 base, int attempt);
// Voucher barcode: the same number rule, unique among the vouchers' barcodes.
QString GeraCodBarras(int suffix, db::Query& query, int length, qint64 base, int attempt);
// The number both rules try first when it needs no random digit (the base and
// the suffix make the length already); empty when it does.
QString NumeroDireto(int suffix, int length, qint64 base);

// Rounds to a multiple of 10^power, halves away from zero, on the decimal value
// the number stands for (2.675 -> 2.68 with power -2).
double Arredonda(double value, int power);
db::Currency Arredonda(db::Currency value, int power = -2);

// The decimal separator used when numbers are shown as text ('.' or ',').
// SQL text never depends on it.
void DefineSeparadorDecimal(QChar separator);
QChar SeparadorDecimal();
// A number as text with the current separator and the given number of decimals.
QString FormataDecimal(double value, int decimals = 2);

// MD5 of the text as 7-bit ASCII ('?' for every other character), 32 upper-case
// hexadecimal digits.
QString HashMD5(const QString& text);

// Scrambles a configuration password (and unscrambles it: applying it twice
// gives the text back). Keeps the length; may produce control characters.
QString EmbaralhaSenha(const QString& text);

// The pseudo-random generator behind the random digits: seeded once at
// start-up; tests may replace it (an empty function restores the default).
void SemeiaAleatorio(quint32 seed);
void DefineGeradorAleatorio(std::function<int(int lo, int hi)> gen);
int DigitoAleatorio(int lo, int hi);    // uniform in [lo, hi]
