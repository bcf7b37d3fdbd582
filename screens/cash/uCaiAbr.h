#pragma once
#include "ui/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class GradeContagem;
class ResumoCaixa;
namespace ui { class CalcEdit; }

// Opens a cash register period with its initial balance, or closes the current
// one. Shown modally from the daily cash summary, whose current-period row,
// balance and report component it uses; one page or the other, never both.
class TfCaiAbr : public Form {
    Q_OBJECT
public:
    explicit TfCaiAbr(QWidget* parent = nullptr);

    // The summary it works for (the one that opens it).
    void setResumo(ResumoCaixa* resumo) { m_resumo = resumo; }

    QTabWidget* JvPageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    // Opening page
    ui::CalcEdit* JvCalcEdit1;
    QLineEdit* Edit1;
    QPushButton* btAbrir;
    QPushButton* btCanAbr;
    // Closing page
    QLineEdit* edSaldoAtual;
    QLabel* lbAbertura;
    GradeContagem* grContagem;    // the drawer counted, per payment plan
    QGroupBox* GroupBox1;
    QPlainTextEdit* JvMemo1;
    QPushButton* btCancelar;
    QPushButton* btFechar;

public slots:
    void btAbrirClick();
    void btFecharClick();
    void btCanAbrClick();
    void btCancelarClick();
    void JvCalcEdit1Exit();
    void Edit1Exit();

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The balance as the summary has it.
    void mostraSaldo();
    // The count's rows read again from the period (counts typed kept).
    void carregaContagem(bool keepTyped);
    ResumoCaixa* m_resumo = nullptr;
};

// The screen variable: null until the screen is created.
extern TfCaiAbr* fCaiAbr;
