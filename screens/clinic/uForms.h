#pragma once
#include "ui/Form.h"

class QLabel;
class QPushButton;

// The launcher of the two clinical paper forms: a button for the
// hospitalization sheets and one for the prescriptions, each showing a
// picture of its paper form while the pointer is over it.
class TfForms : public Form {
    Q_OBJECT
public:
    explicit TfForms(QWidget* parent = nullptr);
    ~TfForms() override;

    QPushButton* BitBtn1;     // "Ficha de Internamento"
    QPushButton* BitBtn2;     // "Prescrição Médica"
    QLabel* Image1;           // the paper hospitalization sheet
    QLabel* Image2;           // the paper prescription

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ajustaFiguras();
    QImage m_ficha, m_prescricao;
};

extern TfForms* fForms;
