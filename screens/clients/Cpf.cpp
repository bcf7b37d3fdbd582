/*
 * Checks a CPF's two check digits after removing ".", "/" and "-". An empty value passes, and
 * eleven equal digits fail.
 */
#include "screens/clients/Cpf.h"

bool ValidaCPF(const QString& text)
{
    QString d = text;
    d.remove(QChar('.')).remove(QChar('/')).remove(QChar('-'));
    if (d.isEmpty()) return true;
    if (d.size() != 11) return false;
    int n[11];
    for (int i = 0; i < 11; ++i) {
        // isDigit also accepts digits from other scripts; the comparison with '9' lets only ASCII
        // 0 to 9 through.
        if (!d[i].isDigit() || d[i].unicode() > '9') return false;
        n[i] = d[i].digitValue();
    }
    bool allEqual = true;
    for (int i = 1; i < 11; ++i) allEqual = allEqual && n[i] == n[0];
    if (allEqual) return false;
    // Digit 10 is computed from the first nine digits with weights 10 down to 2, and digit 11 from
    // the first ten with weights 11 down to 2; a result of 10 counts as 0. For 111.444.777-35, the
    // sum 162 gives 3 and the sum 204 gives 5.
    for (int len = 9; len <= 10; ++len) {
        int sum = 0;
        for (int i = 0; i < len; ++i) sum += n[i] * (len + 1 - i);
        int check = (sum * 10) % 11;
        if (check == 10) check = 0;
        if (check != n[len]) return false;
    }
    return true;
}
