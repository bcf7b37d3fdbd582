#pragma once
#include "screens/clinic/CadFormulario.h"
#include "screens/clinic/CasoClinico.h"
#include "screens/vouchers/GerGuia.h"

#include "db/RowSet.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
namespace ui {
class CalcEdit;
class DateEdit;
class DbGrid;
class RadioGroup;
}

// The record of a clinic case (medical or surgical, as its Tipo says): edits
// the current row of its case list and keeps the case's items in its own
// cache, cdsItem, written with the case when it is saved. Once a voucher was
// issued for the case (codbarras) it can no longer be saved. "Gerar Voucher"
// bills a saved case through the voucher entry screen; the slot chooser
// (fGerGuia) reads the case's partner and physicians from the list's row and
// hands the chosen slot back in vIDAgenda with vGerGuia raised.
class TfCadCliCaso : public TfCadFormulario, public GerGuia::Chamador {
    Q_OBJECT
public:
    explicit TfCadCliCaso(const CasoClinico::Tipo& tipo, QWidget* parent = nullptr);
    ~TfCadCliCaso() override;

    // The record window of a kind, created when first needed.
    static TfCadCliCaso* De(const CasoClinico::Tipo& tipo);

    const CasoClinico::Tipo& tipo() const { return m_tipo; }

    const db::RowSet* linhaParceiro() const override { return cdsCad(); }
    const db::RowSet* linhaExibicao() const override { return &sdsParceiro; }

    // ---- header
    QLineEdit* JvDBComboEdit1;          // card number (SpeedButton1 searches)
    QLabel* DBText3;                    // client name
    QLabel* DBText4;                    // card number
    QLineEdit* JvDBComboEdit2;          // partner id, never edited
    QLabel* Label6;                     // partner name
    ui::RadioGroup* DBRadioGroup1;      // accommodation
    ui::DateEdit* JvDBDateEdit1;        // dtint
    ui::DateEdit* JvDBDateEdit2;        // dtalta
    QLabel* DBText5;                    // codbarras
    QComboBox* JvDBLookupCombo1;        // medico
    QComboBox* lkMedico2Caso;           // medico2, physicians of the chosen partner
    QComboBox* lkProcedimento = nullptr;   // surgical: the case's servico
    QPushButton* btGerarGuia;
    QLabel* DBText1;                    // total
    QLabel* DBText2;                    // id
    QPlainTextEdit* DBMemo1;            // observacao

    // ---- items
    QTabWidget* pgItens;
    ui::RadioGroup* DBRadioGroup2;      // item type
    QLabel* lbOutros;
    QLineEdit* edOutros;                // descricao
    QLabel* lbMedico;
    QComboBox* lkMedico;
    QLabel* lbMedico2;
    QComboBox* lkMedico2;
    QLabel* lbServico = nullptr;
    QComboBox* lkServico = nullptr;     // medical only
    QLabel* lbValor;
    ui::CalcEdit* edValor;
    ui::DbGrid* JvDBGrid1;

    db::RowSet cdsItem;
    db::RowSet sdsMedico, sdsMedico2, sdsMedico3, sdsMedico4, sdsMedico5, sdsMedico6;
    db::RowSet sdsServico, sdsServico2, sdsParceiro, sdsCliente;

    void JvDBComboEdit1ButtonClick();
    bool JvDBComboEdit1Exit();
    void JvDBComboEdit2Exit();
    // The item buttons: a new item only in a case that shows its items, stored
    // once its amount parses, edited with the cursor on its type.
    void btNItemClick() override;
    void btSItemClick() override;
    void btEItemClick() override;
    void btSalvarClick() override;
    void btGerarGuiaClick();

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void ligaCampos(db::RowSet* rows) override;

private:
    void montaCabecalho();
    void montaItens();
    void declaraItens();
    void cdsItemNewRecord();
    bool cdsItemBeforePost();
    void cdsItemAfterPost();
    void DBRadioGroup2Click();
    void dsItemDataChange();
    void lkServicoExit();
    void mostraTotal();
    void recusa(const CasoClinico::Recusa& r);
    void restringeMedicos(db::RowSet& lista, const QVariant& parceiro, QVariant& atual);

    const CasoClinico::Tipo& m_tipo;
    QGridLayout* m_cabecalho = nullptr;
    QVariant m_parceiroCaso, m_parceiroItem;   // the partners whose physicians are listed
};

// The medical record window (CasoClinico::Medica) and the surgical one (Cirurgica).
extern TfCadCliCaso* fCadCliMed;
extern TfCadCliCaso* fCadCliCir;
