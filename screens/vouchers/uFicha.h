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
// physician per voucher), the remarks and the plan for the payment. Nothing is
// written until "Salvar", which checks the voucher, takes the payment (fPagFicha,
// opened with the voucher and handing back the accepted lines) and issues it.
//
// Other screens (quotes, clinic cases) show it and fill it through its face:
// AcrescentaItem(), FaturaCaso(), InformaCliente(), InformaObservacao(). Its
// lists are its own: read them, never write them from outside.
class TfFicha : public Form {
    Q_OBJECT
public:
    explicit TfFicha(QWidget* parent = nullptr);
    ~TfFicha() override;

    // ---- lists (in memory; completion writes them)
    db::RowSet cdsCad;         // header, one new row (carteira is shown only)
    db::RowSet cdsICad;        // items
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
    QComboBox* JvDBLookupCombo1;     // plan of the first payment line
    QPushButton* btConcluir;
    QPushButton* btCancelar;
    ReportEngine* frxRel;            // the printouts after issuing

    // ---- fields
    bool vClose = false;       // closing asks first
    bool vAbreAge = true;      // the next scheduling run shows the scheduling screen
    QString vWhe;              // voucher filter handed to the printout
    int vCliTip = 0;           // 0 none, 1 medical clinic case, 2 surgical clinic case
    int vCliEmp = 0, vCliID = 0;

    static constexpr const char* ArquivoLayout = "voucher.col";

    // The voucher on screen as a plain value (the payment once concluded).
    Ficha::Voucher Voucher() const;

    // Abandons the voucher being entered, without the closing question, and
    // closes the screen (the order list's choice to start another one).
    void Descarta();

    // ---- the face other screens fill it through (the window shown first)
    // Whether items of this partner and physician may join the voucher: none
    // yet, or the current item's own.
    bool AceitaParceiro(int parceiro, int medico) const;
    // Appends a booked item and totals the voucher; the first item names the
    // partner shown (its partner, slot, physician and second physician).
    void AcrescentaItem(const Ficha::Item& item);
    // The clinic case the voucher bills (1 medical, 2 surgical): issuing the
    // voucher stamps its barcode on the case.
    void FaturaCaso(int tipo, int empresa, int id);
    // Sets the card and looks the client up; false when not found (message shown).
    bool InformaCliente(const QString& carteira);
    // The remarks printed on the voucher.
    void InformaObservacao(const QString& texto);

    // The partner's name and the slot's address shown above the items.
    void AbreParceiro(int parceiro, int agenda, int medico, int medico2);
    void FechaParceiro();
    // Client lookup by the header card; false when not found (message shown).
    bool BuscaCliente();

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
    // Issues the voucher once the payment was concluded: writes it, prints it
    // and closes the screen. A refusal or a database error undoes the payment
    // and leaves the voucher on screen with nothing written.
    void Grava();
    // Header partner and values from the items (no items: zero).
    void TotalizaItens();
    // Drops the payment and its surcharges: the header total back to the
    // items' total, cash for the next line, both buttons enabled.
    void DesfazPagamento();
    void cdsICadNewRecord();
    void mostraTotal();
    void mostraCliente();
    void mostraParceiro();
    void recusa(const EmissaoFicha::Recusa& r);
    bool SaidaCarteira();
    QString m_carteiraBuscada;   // the card of the last lookup
    bool m_saidaPendente = false;   // the card box was left and its lookup has not run yet
    int m_pedido = 0;            // the order this voucher is made from (0: none)
    int m_plano = Pagamento::PlanoDinheiro;   // the plan picked for the first payment line
    QList<Pagamento::Linha> m_pagamentos;     // the payment concluded, until the voucher is issued
};

extern TfFicha* fFicha;
