#pragma once
#include "ui/BoundEditors.h"
#include "ui/Form.h"
#include "db/RowSet.h"
#include "screens/pharmacy/Dispensa.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TfMedicamento;
namespace ui { class DbGrid; }

// One hand-out at the pharmacy counter: the member by card number and the
// medicines with their quantities. The member is kept in the pending row that
// the list (fMedicamento) started; saving writes every medicine and every stock
// decrement in one transaction and reloads the list.
class TfCadMedicamento : public Form {
    Q_OBJECT
public:
    explicit TfCadMedicamento(QWidget* parent = nullptr);
    ~TfCadMedicamento() override;

    // The list whose pending row holds the member (fMedicamento unless set).
    QPointer<TfMedicamento> vLista;
    db::RowSet* cdsCad() const;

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
    QPushButton* btNItem;
    QPushButton* btSItem;
    QPushButton* btEItem;
    QPushButton* btCItem;
    QPushButton* btDItem;
    ui::DbGrid* grCad;

    QPushButton* btSalvar;
    QPushButton* btCancelar;

    // True while closing would abandon work.
    bool vClose = false;

    static constexpr const char* ArquivoLayout = "cadmedicamento.col";

    void JvDBComboEdit1ButtonClick();
    void JvDBComboEdit1Exit();
    void btNItemClick();
    void btSItemClick();
    void btEItemClick();
    void btCItemClick();
    void btDItemClick();
    void btSalvarClick();
    void btCancelarClick();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void ligaMembro();
    void cdsItemNewRecord();
    bool cdsItemBeforePost();
    void pControla();
    void mostraUnidade();
    void limpaMembro();
    void cancela();
    void recusa(const Dispensa::Recusa& r);
    Dispensa::Lancamento lancamento() const;

    ui::BindingSet m_ligacoes;
};

extern TfCadMedicamento* fCadMedicamento;
