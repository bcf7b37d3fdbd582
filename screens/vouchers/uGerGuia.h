#pragma once
#include "db/RowSet.h"
#include "ui/Form.h"

class QLabel;
class QPushButton;
namespace ui { class DbGrid; }

// The slot chooser of a voucher made from prepared work (a quote, a clinic
// case): the partner and physician are fixed by the caller (dmCon's
// vOrigGerVoucher names it, see GerGuia::Chamador), so it lists only their free
// slots, lets the clerk offer a new one, and hands the chosen slot back in the
// caller's vIDAgenda with its vGerGuia raised. Created at start-up, shown
// modally. Writes nothing itself.
class TfGerGuia : public Form {
    Q_OBJECT
public:
    explicit TfGerGuia(QWidget* parent = nullptr);
    ~TfGerGuia() override;

    bool vAgenda = false;       // raised by availability entry when it created a slot

    db::RowSet sdsAgenda;

    QLabel* lbParceiro;         // whose slots these are
    ui::DbGrid* grAgenda;
    QPushButton* btCancelar;
    QPushButton* btConcluir;
    QPushButton* btDispAgenda;

    static constexpr const char* Layout = "gvou.col";

public slots:
    void btConcluirClick();
    void btCancelarClick();
    void btDispAgendaClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void abreAgenda();
    void grAgendaEnter();
    QString arquivoLayout() const;
};

// The screen variable: created at start-up.
extern TfGerGuia* fGerGuia;
