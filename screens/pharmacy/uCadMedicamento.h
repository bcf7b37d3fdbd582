#pragma once
#include "db/RowSet.h"
#include "screens/base/uCadPadrao.h"
#include "screens/pharmacy/Dispensa.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
namespace ui { class DbGrid; }

// One hand-out at the pharmacy counter: the member by card number and the
// medicines with their quantities. The member is kept in the pending row that
// the list (vLista, the one that opened it) started; saving writes every
// medicine and every stock decrement in one transaction and reloads the list.
class TfCadMedicamento : public TfCadPadrao {
    Q_OBJECT
public:
    explicit TfCadMedicamento(QWidget* parent = nullptr);
    ~TfCadMedicamento() override;

    // Member
    QLineEdit* JvDBComboEdit1;       // card number, with the client search button
    QAction* acBuscaCliente;         // the button inside the card number
    QLabel* lbNome;
    QLabel* lbCarteira;

    // Items
    db::RowSet sdsMedicamento;       // the company's medicines, read when shown
    db::RowSet cdsItem;              // the medicines of this hand-out, in memory
    QTabWidget* pgMedicamentos;
    QComboBox* JvDBLookupCombo1;     // medicine
    QSpinBox* JvDBSpinEdit1;         // quantity
    QLabel* lbUnidade;               // the chosen medicine's unit
    ui::DbGrid* grCad;

    static constexpr const char* ArquivoLayout = "cadmedicamento.col";

    void JvDBComboEdit1ButtonClick();
    void JvDBComboEdit1Exit();
    void btSItemClick() override;    // stored: on to Novo
    void btSalvarClick() override;

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void ligaCampos(db::RowSet* rows) override;
    void cancela() override;

private:
    void cdsItemNewRecord();
    bool cdsItemBeforePost();
    void mostraUnidade();
    void limpaMembro();
    void recusa(const Dispensa::Recusa& r);
    Dispensa::Lancamento lancamento() const;
};

extern TfCadMedicamento* fCadMedicamento;
