#pragma once
#include "screens/clinic/CadFormulario.h"

#include "db/RowSet.h"

class QTabWidget;
namespace ui {
class DateEdit;
class DbGrid;
}

// The prescription's record window: edits the current row of the
// prescription list (the header) and keeps the prescription's lines in its
// own cache, cdsItem, written with the header when the prescription is saved.
// Created at start-up and reused.
class TfCadPreMedica : public TfCadFormulario {
    Q_OBJECT
public:
    explicit TfCadPreMedica(QWidget* parent = nullptr);
    ~TfCadPreMedica() override;

    // While false, storing a line does not stamp it as changed.
    bool vAltItem = true;

    QLineEdit* DBEdit1;            // nome
    QLineEdit* DBEdit2;            // categoria
    QLineEdit* DBEdit6;            // prontuario
    QLineEdit* DBEdit3;            // leito
    ui::DateEdit* DBEdit4;         // dthadmissao

    db::RowSet cdsItem;
    QTabWidget* pgPrescricao;
    ui::DateEdit* DBEdit5;         // dthmedicacao
    QLineEdit* DBEdit7;            // prescricao
    ui::DbGrid* grCad;

    static constexpr const char* ArquivoLayout = "itpremedica.col";

    void SpeedButton1Click();
    // The line buttons (btNEnde ... btDEnde): a new line goes on top; Salvar
    // wants a date that parses.
    void btNItemClick() override;
    void btSItemClick() override;
    void btSalvarClick() override;

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void ligaCampos(db::RowSet* rows) override;

private:
    void cdsItemNewRecord();
    bool cdsItemBeforePost();
};

extern TfCadPreMedica* fCadPreMedica;
