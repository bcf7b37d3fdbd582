#pragma once
#include "ui/Form.h"
#include "db/Currency.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class TfFicha;
namespace ui { class CalcEdit; class DbGrid; }

// The payment of the voucher on screen: splits the amount due over payment
// plans, adds each plan's surcharge, shows the change and, on "Concluir", takes
// the change out of the cash line. It keeps nothing of its own: it works on the
// voucher screen's payment list, plan list and header. Shown modally by the
// voucher screen's "Salvar" with vTotServ holding the items' total in cents.
class TfPagFicha : public Form {
    Q_OBJECT
public:
    explicit TfPagFicha(QWidget* parent = nullptr);
    ~TfPagFicha() override;

    // The voucher it works for; the global fFicha when none was set.
    void setFicha(TfFicha* ficha) { m_ficha = ficha; }
    TfFicha* ficha() const;

    QComboBox* JvDBLookupCombo1;     // plan of the pending line
    ui::CalcEdit* JvDBCalcEdit1;     // value of the pending line
    QPushButton* btAddPag;
    QPushButton* btRemPag;
    ui::DbGrid* JvDBGrid1;
    QLabel* lbTotal;
    QLabel* lbRecebido;
    QFrame* pnTroco;
    QLabel* lbTroco;
    QPushButton* btConcluir;

    static constexpr const char* ArquivoLayout = "vpag.col";

public slots:
    void btAddPagClick();
    void btRemPagClick();
    void btConcluirClick();

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void liga(TfFicha* f);
    db::Currency totalItens() const;
    void defineTotal(db::Currency total);
    void mostraTroco(bool haLinhas, db::Currency recebido, db::Currency total);
    void mostraValores();
    void mostraValorPendente();
    TfFicha* m_ficha = nullptr;
    TfFicha* m_ligada = nullptr;
    bool m_digitando = false;
};

extern TfPagFicha* fPagFicha;
