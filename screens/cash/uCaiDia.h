#pragma once
#include "db/RowSet.h"
#include "screens/cash/ResumoCaixa.h"
#include "ui/Form.h"

#include <QColor>
#include <QVariant>
#include <optional>

namespace ui { class DbGrid; }
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class ReportEngine;

// The counter user's own cash register: whether a period is open and since
// when, its balance, the takings per payment plan, the vouchers issued since the
// opening, the period's cash-flow entries and a recap of the last closed period.
// Shows the logged-in user's data in the logged-in company only; reloaded on
// every showing and refresh, it writes nothing itself.
class TfCaiDia : public Form, public ResumoCaixa {
    Q_OBJECT
public:
    explicit TfCaiDia(QWidget* parent = nullptr);
    ~TfCaiDia() override;

    // The datasets, all on the main connection.
    db::RowSet sqlCaixa;          // the current period (first row)
    db::RowSet sdsFluxoCaixa;
    db::RowSet sdsMovimento;
    db::RowSet sdsFormaPag;
    db::RowSet sdsSaldoAtual;
    db::RowSet sdsUltCaixa;
    db::RowSet sdsUltContagem;    // the drawer counted when the last period closed
    ReportEngine* frxRel;

    // Top panel
    QPushButton* btCaixa;
    QPushButton* btFechados;      // the company's closed periods and their differences
    QLabel* Label1;
    QToolButton* SpeedButton1;
    // Pages
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QGroupBox* gbCaixaAtual;
    QLabel* lbSaldoAtual;
    QLabel* Label7;
    ui::DbGrid* JvDBGrid1;
    QGroupBox* gbUltimoCaixa;
    QLabel* lbUltAbertura;
    QLabel* lbUltFechamento;
    QLabel* lbUltSaldoInicial;
    QLabel* lbUltSaldoFinal;
    ui::DbGrid* grUltContagem;
    QLabel* lbUltDiferenca;
    QPushButton* btImprimir;
    ui::DbGrid* JvDBGrid2;
    ui::DbGrid* JvDBGrid3;

    // Whether a period is open (the current-period query returned a row).
    bool caixaAberto() const override;
    int caixaAtual() const override;              // its id, 0 when none
    QDateTime aberturaAtual() const override;     // its opening time
    QVariant saldoAtual() const override;         // the balance row's value

    // Reloads everything from the database.
    void Carrega() override;
    // Prints the cash report (Caixa.fr3) with the variables below.
    void ImprimeCaixa() override;
    // The report's variables: vWhe, vBas, vHos, vPas, vUse.
    QVariant frxRelGetValue(const QString& name) const;
    // Text colour of a cell of the cash-flow grid: credit green, debit red.
    static std::optional<QColor> JvDBGrid3DrawColumnCell(const QString& field, const QVariant& value);

public slots:
    void btCaixaClick();
    void btImprimirClick();
    void btFechadosClick();
    void SpeedButton1Click();

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void fechaDatasets();
    void mostraValores();
    QString arquivoLayout(const QString& nome) const;
};

// The screen variable: null until the screen is created.
extern TfCaiDia* fCaiDia;
