#pragma once
#include "ui/Form.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

// Stores the quote builder's lines, optionally for a client (by card number)
// and with remarks. Shown modally, a fresh window each time, once Prepara
// gave it the quote.
class TfSalvarOrc : public Form {
    Q_OBJECT
public:
    explicit TfSalvarOrc(QWidget* parent = nullptr);

    // The quote to store: its services in line order, and the remarks offered
    // (the partner chosen and its price; empty when none is chosen).
    void Prepara(const QList<int>& servicos, const QString& observacao);

    bool vCancela = false;     // closing needs no question

    QLineEdit* JvDBComboEdit1;     // card number, with its search button
    QAction* acBuscaCliente;
    QLabel* lbNome;
    QLabel* lbCarteira;
    QLineEdit* DBEdit1;            // remarks
    QPushButton* btConcluir;
    QPushButton* btCancelar;

public slots:
    void btConcluirClick();
    void btCancelarClick();
    void JvDBComboEdit1ButtonClick();
    // Looks the card up; false (message shown, focus kept) when no client has it.
    bool JvDBComboEdit1Exit();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    QString m_carteiraAchada;      // the card the shown client was found by
    QList<int> m_servicos;
    QString m_observacao;
};
