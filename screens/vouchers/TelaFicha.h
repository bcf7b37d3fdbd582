#pragma once
#include "db/Currency.h"

#include <QString>
#include <QVariant>
#include <functional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QWidget;
namespace db { class RowSet; }

// Pieces the voucher window and its payment window build alike.
namespace TelaFicha {

// A bold caption, optionally the buddy of the box it names.
QLabel* rotulo(const QString& texto, QWidget* parent, QWidget* buddy = nullptr);
// The payment plan box ("Forma de Pagamento").
QComboBox* comboPlano(QWidget* parent);
// Keeps the plan box listing the plans (name shown, id as data) each time the
// list is opened, then showing the plan `atual` gives.
void listaPlanos(QComboBox* combo, db::RowSet& planos, std::function<QVariant()> atual);
// Shows a plan in the box (none when it is not listed) without signalling.
void mostraPlano(QComboBox* combo, const QVariant& plano);
// The window from top to bottom: the fields, the grid taking the spare height, the buttons.
void empilha(QWidget* janela, QWidget* topo, QWidget* grade, QWidget* baixo);

// Enter or keypad Enter, without Ctrl or Alt.
bool ehEnter(const QKeyEvent* e);
// A money value as read from a row set or a query; empty is zero.
db::Currency moeda(const QVariant& v);

} // namespace TelaFicha
