#pragma once
#include <QDateTime>
#include <QVariant>

// What the drawer window (opening and closing) asks of the day's cash summary
// that opened it: the period it shows, its balance, a reload and the report.
// The summary window implements it; the drawer window needs no more of it.
class ResumoCaixa {
public:
    virtual ~ResumoCaixa() = default;
    virtual bool caixaAberto() const = 0;       // a period is open
    virtual int caixaAtual() const = 0;         // its id, 0 when none
    virtual QDateTime aberturaAtual() const = 0; // its opening time
    virtual QVariant saldoAtual() const = 0;    // its balance, null when unknown
    virtual void Carrega() = 0;                 // everything read again
    virtual void ImprimeCaixa() = 0;            // the cash report printed
};
