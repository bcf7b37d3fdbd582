#pragma once
#include "screens/clinic/CadFormulario.h"

class QPlainTextEdit;
namespace ui {
class DateEdit;
class RadioGroup;
}

// The hospitalization sheet's record window: edits the current row of the
// sheet list (put in insert or edit state by the list). Made fresh for each
// showing.
class TfCadInternamento : public TfCadFormulario {
    Q_OBJECT
public:
    explicit TfCadInternamento(QWidget* parent = nullptr);
    ~TfCadInternamento() override;

    QLineEdit* DBEdit1;            // nome
    QLineEdit* DBEdit2;            // categoria
    ui::DateEdit* JvDBDateEdit1;   // dtnasc
    QLineEdit* DBEdit4;            // rgcpf
    QLineEdit* DBEdit5;            // profissao
    QLineEdit* DBEdit6;            // prontuario
    QLineEdit* DBEdit7;            // telefone
    ui::RadioGroup* DBRadioGroup1; // sexo
    QLineEdit* DBEdit21;           // cartaosus
    QLineEdit* DBEdit8;            // estcivil
    QLineEdit* DBEdit9;            // endereco
    QLineEdit* DBEdit10;           // bairro
    QLineEdit* DBEdit11;           // cidade
    QLineEdit* DBEdit12;           // cep, 99999-999
    QLineEdit* DBEdit13;           // nomeresp
    QLineEdit* DBEdit14;           // enderecoresp
    QLineEdit* DBEdit15;           // telefoneresp
    ui::DateEdit* DBEdit3;         // dthadmissao
    QLineEdit* DBEdit16;           // medicoadmissao
    ui::DateEdit* DBEdit20;        // dthalta
    QLineEdit* DBEdit17;           // medicoalta
    QLineEdit* DBEdit18;           // diagprovisorio
    QLineEdit* DBEdit19;           // diagdefinitivo
    QPlainTextEdit* DBMemo1;       // histclinica

    void SpeedButton1Click();
    void DBMemo1Exit();
    void btSalvarClick() override;

protected:
    void FormShow() override;
    void ligaCampos(db::RowSet* rows) override;
};
