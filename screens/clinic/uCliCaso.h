#pragma once
#include "screens/base/uPadCad.h"
#include "screens/clinic/CasoClinico.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
namespace ui { class DateEdit; }

// A list of clinic cases (medical or surgical, as its Tipo says): the
// company's 20 newest, the search, cases with a voucher in green, and Novo and
// Editar opening the case record on the current row. Its rows are the record
// window's row source.
class TfCliCaso : public TfPadCad {
    Q_OBJECT
public:
    explicit TfCliCaso(const CasoClinico::Tipo& tipo, QWidget* parent = nullptr);
    ~TfCliCaso() override;

    const CasoClinico::Tipo& tipo() const { return m_tipo; }

    QLineEdit* edID;
    QLineEdit* edNome;
    QComboBox* edTipo;
    ui::DateEdit* edDtInt;
    ui::DateEdit* edDtAlta;
    QLineEdit* edVoucher;
    QFrame* Panel2;
    QLabel* Label7;

    // Raised by voucher generation: the list closes once the record window returns.
    bool vClose = false;
    void FechaAoVoltar() override { vClose = true; }

    void btPesquisarClick();
    CasoClinico::Criterios criterios() const;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void acNovoExecute() override;
    void acEditarExecute() override;

private:
    void abreCadastro();
    const CasoClinico::Tipo& m_tipo;
};

// The medical list (CasoClinico::Medica) and the surgical one (Cirurgica).
extern TfCliCaso* fCliMed;
extern TfCliCaso* fCliCir;
