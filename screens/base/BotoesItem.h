#pragma once
#include <QString>
#include <QStyle>

#include <tuple>

class QBoxLayout;
class QPushButton;
class QWidget;
namespace db { class RowSet; }

// The row of buttons under the item grid of a registration window (its
// addresses, medicines, procedures or prescriptions): Novo, Salvar, Editar,
// Cancelar, Excluir.
namespace BotoesItem {

// A button with a standard picture, at least 88 px wide.
QPushButton* botao(const char* nome, const QString& texto, QStyle::StandardPixmap icone, QWidget* parent);

// The five buttons, named bt<N|S|E|C|D><sufixo>, in a row added to destino.
// enterPressiona false: Enter on a focused button is left to the window's keys.
std::tuple<QPushButton*, QPushButton*, QPushButton*, QPushButton*, QPushButton*>
monta(QWidget* aba, QBoxLayout* destino, const char* sufixo, bool enterPressiona = true);

// While an item is being typed only Salvar and Cancelar; otherwise Novo, Editar and Excluir.
void habilita(bool editando, QPushButton* novo, QPushButton* salvar, QPushButton* editar,
              QPushButton* cancelar, QPushButton* excluir);

// Excluir: "Nenhum registro selecionado!" on an empty list, else asks pergunta
// and removes the current item (dropping what was being typed).
void exclui(db::RowSet& itens, const QString& pergunta);

} // namespace BotoesItem
