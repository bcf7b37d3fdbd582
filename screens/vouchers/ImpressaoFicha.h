#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;
class ReportEngine;
namespace db { class Connection; }

// The printouts of an issued voucher, shared by the voucher entry (right after
// issuing) and the reprint list: the voucher itself and, at company 3, the
// laboratory receipt and label (partner 1) or the clinic receipt (partner 71).
namespace ImpressaoFicha {

// One printout: the name shown while it prints and its template slot (vNomRel).
struct Impresso {
    QString rotulo;
    int slot = 0;
    bool operator==(const Impresso&) const = default;
};

// The printouts of a voucher of the partner issued by the company, in order.
QList<Impresso> Impressos(int empresa, int parceiro);

// The filter that selects the voucher for its templates (vWhe): its barcode
// and client, while it is still open (status 0).
QString Filtro(const QString& codbarras, int cliente, int empcliente);

// The value a voucher template asks for (the variables every template shares): vWhe (the filter selecting the
// voucher) and the main connection's parameters vBas, vHos, vPas, vUse; an
// invalid variant for any other name.
QVariant Variavel(const QString& nome, const QString& vWhe, const db::Connection& conn);

// Prints (or previews) each printout in turn with the report component, its
// variables answered by Variavel. rotulo is called with the printout's name
// before it prints and with an empty text at the end (also after an error).
// vNomRel are the template paths of the data module; a template that cannot
// be read throws std::runtime_error, as a report that fails throws DbError.
void Imprime(ReportEngine& rel, const QStringList& vNomRel, const QList<Impresso>& impressos, const QString& vWhe,
             bool preview, QWidget* parent = nullptr, const std::function<void(const QString&)>& rotulo = {});

} // namespace ImpressaoFicha
