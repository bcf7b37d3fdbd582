#pragma once
#include "db/RowSet.h"
#include "ui/Form.h"

#include <functional>

class QLineEdit;
class QPushButton;
namespace ui { class DateEdit; class DbGrid; class RadioGroup; }

// Lists the company's stored quotes (after purging those a month old), lets the
// clerk search, delete one, or open one: its lines are appended to the quote
// builder's through AdicionaServico. Shown modally, a fresh window each time.
class TfAbrirOrc : public Form {
    Q_OBJECT
public:
    explicit TfAbrirOrc(QWidget* parent = nullptr);

    // Appends one service to the quote being built; false when it is no longer
    // offered (the opening stops there). Set by whoever shows the window.
    std::function<bool(int servico)> AdicionaServico;

    db::RowSet cdsOrcamento;
    db::RowSet cdsItens;

    QLineEdit* edNome;
    QLineEdit* edCPF;
    QLineEdit* edCarteira;
    QLineEdit* edObs;
    QLineEdit* Edit1;              // user
    ui::RadioGroup* rgSexo;        // 0 "Ambos", 1 "Feminino", 2 "Masculino"
    ui::DateEdit* edDtCad;
    QPushButton* btPesquisar;
    ui::DbGrid* JvDBGrid1;
    ui::DbGrid* JvDBGrid2;
    QPushButton* btConcluir;
    QPushButton* btExcluir;
    QPushButton* btCancelar;

    static constexpr const char* LayoutOrcamentos = "aorc1.col";
    static constexpr const char* LayoutLinhas = "aorc2.col";
    // The quotes shown at once when the window opens; the rest of the month's
    // follow as soon as they are on the screen.
    static constexpr int PrimeiraTela = 50;

public slots:
    void btPesquisarClick();
    void btConcluirClick();
    void btExcluirClick();
    void btCancelarClick();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;

private:
    void abreLista(const QString& sql);
    void abreItens();
    QString arquivoLayout(const char* nome) const;
};
