#pragma once
#include "ui/Form.h"
#include "db/RowSet.h"
#include "screens/vouchers/EmissaoFicha.h"
#include "screens/vouchers/Ficha.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ReportEngine;
namespace ui { class DbGrid; }

// The voucher entry: the client by card, the booked items (one partner and
// physician per voucher), the remarks and the pending payment line. Nothing is
// written until "Salvar", which checks the voucher, takes the payment (fPagFicha)
// and hands the voucher to Grava().
//
// Other screens fill it (quotes, clinic cases): show it first, then, while the
// item list is empty, AbreParceiro(); append and post items on cdsICad (the new
// item's id and companies are filled in), then TotalizaItens(). A clinic case
// also sets vCliTip, vCliEmp, vCliID, the header carteira and runs BuscaCliente().
class TfFicha : public Form {
    Q_OBJECT
public:
    explicit TfFicha(QWidget* parent = nullptr);
    ~TfFicha() override;

    // ---- lists (in memory; completion writes them)
    db::RowSet cdsCad;         // header, one new row (carteira is shown only)
    db::RowSet cdsICad;        // items
    db::RowSet cdsPagamento;   // payment lines: accepted lines plus one pending line being typed
    db::RowSet sdsPlanPag;     // payment plans of the user's company
    db::RowSet sdsCliente;     // the client found by the card
    db::RowSet sdsParceiro;    // partner display name and slot address
    db::RowSet sdsAgenda;      // the partner's coming slots (item times)

    // ---- widgets
    QLineEdit* JvDBComboEdit1;       // card box, with its search button
    QAction* acBuscaCliente;         // the card box's button
    QLabel* lbNome;
    QLabel* lbCarteira;
    QLabel* lbPedido;
    QLabel* lbParceiro;
    QLabel* lbEndereco;
    QPushButton* btAgendamento;
    QPushButton* btRemAge;
    ui::DbGrid* JvDBGrid1;
    QLabel* lbTotal;
    QPlainTextEdit* DBMemo1;
    QComboBox* JvDBLookupCombo1;     // plan of the pending payment line
    QPushButton* btConcluir;
    QPushButton* btCancelar;
    ReportEngine* frxRel;            // the printouts after issuing

    // ---- fields
    bool vClose = false;       // closing asks first
    bool vAbreAge = true;      // the next scheduling run shows the scheduling screen
    QString vWhe;              // voucher filter handed to the printout
    bool vPostPag = false;     // the payment list may accept a line (raised only around an accept)
    bool vClosePag = false;    // the payment window ended with "Concluir"
    int vCliTip = 0;           // 0 none, 1 medical clinic case, 2 surgical clinic case
    int vCliEmp = 0, vCliID = 0;

    static constexpr const char* ArquivoLayout = "voucher.col";

    // The voucher on screen as a plain value (accepted payment lines only).
    Ficha::Voucher Voucher() const;

    // Issues the voucher once the payment was concluded: writes it, prints it
    // and closes the screen. A refusal or a database error undoes the payment
    // and leaves the voucher on screen with nothing written.
    void Grava();

    // Abandons the voucher being entered, without the closing question, and
    // closes the screen (the order list's choice to start another one).
    void Descarta();

    // ---- the filling contract and the steps other screens share
    void AbreParceiro(int parceiro, int agenda, int medico, int medico2);
    void FechaParceiro();
    // Header partner and values from the items (no items: zero).
    void TotalizaItens();
    // Client lookup by the header card; false when not found (message shown).
    bool BuscaCliente();

    // ---- payment list
    // Accepts the pending line: only with vPostPag raised, and a line of zero
    // or less is discarded instead. True when a line was accepted.
    bool AceitaPagamento();
    // Starts a pending line when none is being typed.
    void NovoPagamento(int plano = 0);
    bool temPagamentoPendente() const;
    // Sets a field of the pending line, starting one if needed (accepted lines
    // are never changed from here).
    void EditaPagamento(const QString& campo, const QVariant& valor);
    // The accepted lines, in list order.
    QList<Pagamento::Linha> Pagamentos() const;
    // Drops every payment line and the surcharges: the header total back to the
    // items' total, one pending plan-1 line, both buttons enabled.
    void DesfazPagamento();
    // Makes a combo list the plans and edit the plan of the pending line.
    void LigaPlano(QComboBox* combo);

public slots:
    void btAgendamentoClick();
    void btRemAgeClick();
    void btConcluirClick();
    void btCancelarClick();
    void JvDBComboEdit1ButtonClick();
    void JvDBComboEdit1Exit();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PreenchePedido();
    void cdsICadNewRecord();
    void mostraTotal();
    void mostraCliente();
    void mostraParceiro();
    void recusa(const EmissaoFicha::Recusa& r);
    bool SaidaCarteira();
    QString m_carteiraBuscada;   // the card of the last lookup
    bool m_saidaPendente = false;   // the card box was left and its lookup has not run yet
    int m_pedido = 0;            // the order this voucher is made from (0: none)
};

extern TfFicha* fFicha;
