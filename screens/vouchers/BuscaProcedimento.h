#pragma once

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The procedure search of the scheduling and quote windows: the caption
// "Busca Procedimento", the field edBusPro (typed in upper case, any length)
// and the button btBusPro "Procurar". The window lays them out and wires them.
struct BuscaProcedimento {
    QLabel* rotulo;
    QLineEdit* campo;
    QPushButton* botao;
};
BuscaProcedimento MontaBuscaProcedimento(QWidget* parent);
