/*
 * Chooses the printouts of a voucher by company and partner, builds the filter the templates
 * select the voucher by, and runs each printout through the report component in turn. Imprime sets
 * the engine's value callback before loading any template, so every printout answers its variables
 * through Variavel with the same filter and the engine's connection.
 */
#include "screens/vouchers/ImpressaoFicha.h"

#include "db/Connection.h"
#include "db/Literals.h"
#include "report/ReportEngine.h"
#include "report/ReportVariables.h"


namespace ImpressaoFicha {

namespace {
constexpr int SlotVoucher = 1, SlotReciboLab = 4, SlotEtiquetaLab = 5, SlotReciboCliMed = 6;
constexpr int EmpresaRecibos = 3, ParceiroLaboratorio = 1, ParceiroClinica = 71;
}

QList<Impresso> Impressos(int empresa, int parceiro)
{
    QList<Impresso> lista{{QStringLiteral("Voucher"), SlotVoucher}};
    // Only company 3 adds receipts: company 3 with partner 1 gives Voucher, Recibo (slot 4) and
    // Etiqueta (slot 5).
    if (empresa != EmpresaRecibos) return lista;
    if (parceiro == ParceiroLaboratorio)
        lista << Impresso{QStringLiteral("Recibo"), SlotReciboLab} << Impresso{QStringLiteral("Etiqueta"), SlotEtiquetaLab};
    else if (parceiro == ParceiroClinica)
        lista << Impresso{QStringLiteral("Recibo"), SlotReciboCliMed};
    return lista;
}

QString Filtro(const QString& codbarras, int cliente, int empcliente)
{
    return QStringLiteral(" where a.codbarras = ") + Q(codbarras) + QStringLiteral(" and a.cliente = ") + Q(cliente)
        + QStringLiteral(" and a.empcliente = ") + Q(empcliente) + QStringLiteral(" and a.status = '0' ");
}

QVariant Variavel(const QString& nome, const QString& vWhe, const db::Connection& conn)
{
    return report::VariavelComum(nome, conn, vWhe);
}

void Imprime(ReportEngine& rel, const QStringList& vNomRel, const QList<Impresso>& impressos, const QString& vWhe,
             bool preview, QWidget* parent, const std::function<void(const QString&)>& rotulo)
{
    // The guard's destructor sends the empty label both on normal exit and when an exception
    // leaves the loop.
    struct Limpa {
        const std::function<void(const QString&)>& f;
        ~Limpa() { if (f) f(QString()); }
    } limpa{rotulo};
    // vWhe is captured by value, so the callback does not depend on the caller's string once
    // Imprime returns.
    rel.OnGetValue = [&rel, vWhe](const QString& nome) {
        return rel.connection() ? Variavel(nome, vWhe, *rel.connection()) : QVariant();
    };
    for (const Impresso& i : impressos) {
        if (rotulo) rotulo(i.rotulo);
        // value() gives an empty path for a slot beyond the end of vNomRel.
        rel.LoadTemplate(vNomRel.value(i.slot));
        rel.PrepareReport();
        if (preview) rel.ShowPreview(parent);
        else rel.Print();
    }
}

} // namespace ImpressaoFicha
