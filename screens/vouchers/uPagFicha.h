#pragma once
#include "ui/Form.h"
#include "db/Currency.h"
#include "db/RowSet.h"
#include "screens/vouchers/Ficha.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
namespace ui { class CalcEdit; class DbGrid; }

// The payment of a voucher: splits the amount due over payment plans, adds
// each plan's surcharge, shows the change and, on "Concluir", takes the change
// out of the cash line. It holds its own payment model, made from the voucher
// it is given (Prepara): the plans of the voucher's company, the lines (the
// accepted ones and the one being typed) and the amount due. When it closes,
// vClosePag tells whether the payment was concluded; then Pagamentos() and
// Total() are the payment the voucher takes.
class TfPagFicha : public Form {
    Q_OBJECT
public:
    explicit TfPagFicha(QWidget* parent = nullptr);
    ~TfPagFicha() override;

    // The voucher to be paid: its total (brought to cents, the items' total),
    // its company, the plan preselected for the first line and the lines
    // accepted earlier, if any.
    void Prepara(const Ficha::Voucher& v);

    // ---- the payment model
    db::RowSet cdsPagamento;   // the accepted lines plus one line being typed
    db::RowSet sdsPlanPag;     // payment plans of the voucher's company
    bool vPostPag = false;     // a line may be accepted (raised only around an accept)
    bool vClosePag = false;    // the window ended with "Concluir"

    // The accepted lines, in list order.
    QList<Pagamento::Linha> Pagamentos() const;
    // The amount due: the voucher's total plus the surcharges.
    db::Currency Total() const { return m_total; }
    bool temPagamentoPendente() const;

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

signals:
    // The amount due changed (shown by the voucher while the payment is taken).
    void TotalAlterado(db::Currency total);

public slots:
    void btAddPagClick();
    void btRemPagClick();
    void btConcluirClick();

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    // Accepts the line being typed: only with vPostPag raised, and a line of
    // zero or less is discarded instead. True when a line was accepted.
    bool AceitaPagamento();
    // Starts a line being typed when none is.
    void NovoPagamento(int plano = 0);
    // Sets a field of the line being typed, starting one if needed (accepted
    // lines are never changed from here).
    void EditaPagamento(const QString& campo, const QVariant& valor);
    void defineTotal(db::Currency total);
    void recusa(const Pagamento::Recusa& r);
    void mostraTroco(bool haLinhas, db::Currency recebido, db::Currency total);
    void mostraValores();
    void mostraValorPendente();
    db::Currency m_totalItens;   // T: the voucher's total in cents, before surcharges
    db::Currency m_total;        // the amount due
    int m_empresa = 0;
    bool m_digitando = false;
};

extern TfPagFicha* fPagFicha;
