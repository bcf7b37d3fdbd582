#pragma once
#include "db/RowSet.h"
#include "screens/vouchers/GerGuia.h"
#include "ui/Form.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QSplitter;
namespace ui { class DbGrid; }

// The quote builder: the clerk collects services into a quote and sees every
// partner (and partner physician) of the company that performs them, with its
// price for the whole quote, how many lines it can serve, whether it has a free
// slot and when it last received a voucher. A partner and one of its slots
// (fGerGuia) turn the quote into a voucher in the voucher entry. Quotes can be
// saved and opened again (fSalvarOrc, fAbrirOrc). Writes nothing itself.
class TfOrcamento : public Form, public GerGuia::Chamador {
    Q_OBJECT
public:
    explicit TfOrcamento(QWidget* parent = nullptr);
    ~TfOrcamento() override;

    QString vSqlProc;        // the head of the service search
    QString vSqlMed;         // the partner statement as last built, without its condition
    QString vFiltro;         // the lines' quoted service ids: '12','7','12'

    db::RowSet cdsProcedimento;   // search results
    db::RowSet cdsProc;           // the quote's lines, in the order they were added
    db::RowSet sdsMedico;         // partners

    QMenuBar* menu;
    QAction* acAbrirOrc;
    QAction* acSalvarOrc;
    QLineEdit* edBusPro;
    QPushButton* btBusPro;
    QPushButton* btGerarGuia;
    ui::DbGrid* grProcedimento;
    QPushButton* btAdicionar;
    QPushButton* btRemAge;
    QLabel* lbTotal;
    QSplitter* Splitter1;
    ui::DbGrid* grOrcamento;
    ui::DbGrid* grMedico;

    static constexpr const char* LayoutProcedimentos = "orc1.col";
    static constexpr const char* LayoutLinhas = "orc2.col";
    static constexpr const char* LayoutParceiros = "orc3.col";
    static const QColor CorIncompleto;

    // The services of the lines, in order.
    QList<int> Servicos() const;
    // Searches exactly this service; false when it is not found.
    bool ProcuraServico(int servico);
    // Searches exactly this service and adds it as a line; false (nothing
    // added) when the service is not found.
    bool AdicionaServico(int servico);

    // The caller's side of the slot chooser.
    const db::RowSet* linhaParceiro() const override { return &sdsMedico; }
    QList<int> servicos() const override { return Servicos(); }

public slots:
    void btBusProClick();
    void btAdicionarClick();
    void btRemAgeClick();
    void btGerarGuiaClick();
    void acAbrirOrcExecute();
    void acSalvarOrcExecute();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;

private:
    void abreMedicos();
    void mostraTotal();
    QString arquivoLayout(const char* nome) const;
};

extern TfOrcamento* fOrcamento;
