#pragma once
#include "screens/base/uPadCad.h"

class QLabel;
namespace ui { class DateEdit; }

// The company's closed register periods in a range of closing dates, each with
// the sums of its count (expected, counted, difference), and the totals of the
// range below the list: shortages seen as a pattern. Opened from the daily
// cash summary; read-only; the list's exports work on it.
class TfCaiFec : public TfPadCad {
    Q_OBJECT
public:
    explicit TfCaiFec(QWidget* parent = nullptr);
    ~TfCaiFec() override;

    ui::DateEdit* edDe;
    ui::DateEdit* edAte;
    QLabel* lbTotais;

    static constexpr const char* ArquivoLayout = "caixasfechados.col";

    void btPesquisarClick();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    void mostraTotais();
};

extern TfCaiFec* fCaiFec;
