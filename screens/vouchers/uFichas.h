#pragma once
#include "screens/vouchers/uPesqCliente.h"

#include <QVariant>
#include <optional>

class QLabel;
class ReportEngine;

// The reprint list: issued vouchers of every company, newest first, searched
// by client; prints or previews the selected voucher again with the printouts
// of its issue. Only vouchers still open (status 0) are printed. Never writes.
class TfFichas : public TfPesqCliente {
    Q_OBJECT
public:
    explicit TfFichas(QWidget* parent = nullptr);
    ~TfFichas() override;

    QLabel* lbNomRel;              // names the printout while printing
    QAction* acVisualizar;         // grid menu: the same printouts in the preview
    ReportEngine* frxRel;

    static constexpr const char* ArquivoLayout = "fichas.col";

    void btPesquisarClick() override;
    void acImprimirExecute() override;
    virtual void acVisualizarExecute();
    QVariant frxRelGetValue(const QString& name) const;

    // Why a row cannot be printed (nothing selected, attended, paid,
    // cancelled); the preview words the paid case differently.
    static std::optional<QString> Recusa(bool vazia, int status, bool visualizar);

protected:
    void AbreLista() override;
    void grCadAcao() override;

private:
    void imprime(bool visualizar);
};

extern TfFichas* fFichas;
