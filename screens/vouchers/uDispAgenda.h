#pragma once
#include "db/RowSet.h"
#include "ui/Form.h"

#include <QDateTime>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;

// Offers one new slot of a partner (or of one of its physicians) at a date,
// time and address, when none of its free slots suits the client. Shown
// modally, a fresh window each time; the opener is named by dmCon->vOrigAge
// and is told when the slot was created.
class TfDispAgenda : public Form {
    Q_OBJECT
public:
    explicit TfDispAgenda(QWidget* parent = nullptr);

    int vIDParceiro = 0;
    int vIDMedico = 0;
    int vIDMedico2 = 0;

    db::RowSet sdsEndParc;

    QLabel* lbParceiro;
    QLabel* lbTelefone;
    QDateEdit* JvDateTimePicker1;
    QTimeEdit* JvTimeEdit1;
    QComboBox* JvDBLookupCombo1;
    QPushButton* btSalvar;

    // The slot start the fields describe, and the picked address.
    QDateTime inicio() const;
    std::optional<int> endereco() const;

public slots:
    void btSalvarClick();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

};
