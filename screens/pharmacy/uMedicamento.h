#pragma once
#include "screens/base/uPadCad.h"
#include "screens/pharmacy/Dispensa.h"

class QCheckBox;
class QLineEdit;
namespace ui { class DateEdit; }

// The pharmacy's list of hand-outs: the user's latest 100 when shown, a search,
// "Novo" opening the hand-out window (fCadMedicamento) on a pending row of this
// list, and deleting one's own hand-out with its stock given back.
class TfMedicamento : public TfPadCad {
    Q_OBJECT
public:
    explicit TfMedicamento(QWidget* parent = nullptr);
    ~TfMedicamento() override;

    // Search panel
    QLineEdit* edNome;              // patient, CPF or card
    QLineEdit* edMedicamento;
    ui::DateEdit* edDtlanc;
    QCheckBox* cbLancamentos;       // only my own, ticked by default

    static constexpr const char* ArquivoLayout = "medicamento.col";

    void btPesquisarClick();
    // Reads the list again with the statement it was last opened with.
    void Recarrega() override;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void acNovoExecute() override;
    void acExcluirExecute() override;

private:
    void abre(const QString& sql);
    QString m_sqlAtual;
};

extern TfMedicamento* fMedicamento;
