#pragma once
#include "screens/base/uPadCad.h"

class QLineEdit;

// Read-only list of the partners working for the logged-in company, one row
// per physician (or the partner alone when it has none), searchable by name
// and speciality.
class TfLisPar : public TfPadCad {
    Q_OBJECT
public:
    explicit TfLisPar(QWidget* parent = nullptr);
    ~TfLisPar() override;

    QLineEdit* edBusca;

    static constexpr const char* ArquivoLayout = "listaparceiro.col";

    void btPesquisarClick();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
};

extern TfLisPar* fLisPar;
