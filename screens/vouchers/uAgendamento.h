#pragma once
#include "db/RowSet.h"
#include "ui/Form.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
namespace ui { class DbGrid; }

// The three-step chooser behind a hand-picked voucher item: a procedure, the
// partner (or partner physician) that has waited longest since a referral, one
// of its free slots. Shown modally; on confirmation the choice is handed back in
// the data module's vIDAgenda, vIDParc, vIDMedico, vIDServ, vVlrServ, vComServ
// and vTotServ; vIDAgenda stays -1 when nothing was chosen. Writes nothing.
class TfAgendamento : public Form {
    Q_OBJECT
public:
    explicit TfAgendamento(QWidget* parent = nullptr);
    ~TfAgendamento() override;

    QString vSqlProc;
    bool Ascending = false;     // sort direction of the procedure grid, kept between showings
    bool vAgenda = false;       // raised by availability entry when it created a slot

    db::RowSet cdsProcedimento;
    db::RowSet cdsParceiro;
    db::RowSet cdsAgenda;

    // Header
    QLabel* lbProcedimento;
    QLabel* lbParceiro;
    QLabel* lbValor;
    QLabel* lbAgendamento;
    // Pages
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QLineEdit* edBusPro;
    QPushButton* btBusPro;
    ui::DbGrid* grProcedimento;
    QFrame* Panel5;
    QPushButton* btDispAgenda;
    ui::DbGrid* grParceiro;
    ui::DbGrid* grAgendamento;
    // Bottom
    QPushButton* btCancelar;
    QPushButton* btSalvar;
    QPushButton* btProximo;

    static constexpr const char* LayoutProcedimentos = "agpr.col";
    static constexpr const char* LayoutParceiros = "agpa.col";
    static constexpr const char* LayoutAgenda = "agag.col";

public slots:
    void btBusProClick();
    void btProximoClick();
    void btSalvarClick();
    void btCancelarClick();
    void btDispAgendaClick();
    void grProcedimentoTitleClick(const QString& field);
    // Entering the partner page: reloads the partners when the procedure changed.
    void grParceiroEnter();
    // Entering the slot page: reloads the slots of the current partner row.
    void grAgendamentoEnter();

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PageControl1Change(int index);
    void abreParceiros(int servico);
    void abreAgenda();
    void mostraCabecalho();
    int procedimentoAtual() const;
    QString arquivoLayout(const char* nome) const;

    int m_empresa = 0;          // the partner list's company, set at show
    bool m_entrando = false;
};

// The screen variable: created at start-up.
extern TfAgendamento* fAgendamento;
