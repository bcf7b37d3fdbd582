#pragma once
#include <QString>

// The check-digit rule of the Brazilian individual taxpayer number. The
// characters ".", "/" and "-" are ignored; an empty value is accepted; eleven
// equal digits (000.000.000-00 …) are not a valid number.
bool ValidaCPF(const QString& text);
