#pragma once
#include <QString>

#include <initializer_list>
#include <utility>

class QWidget;

namespace Tela {

// Why an action stops, and where the cursor goes back to. Each unit names its
// own fields in an enum whose first value (Nenhum) is no field at all, and
// declares `using Recusa = Tela::Recusa<Campo>;`.
template <typename Campo>
struct Recusa {
    QString mensagem;
    Campo foco{};
    int linha = -1;     // a field repeated on every row of a list: the row; -1 otherwise
};

// Shows the message (an OK box) and puts the cursor on foco, when there is one.
void MostraRecusa(const QString& mensagem, QWidget* foco);

// The widget a window shows each field in, looked up in campos; outro for a
// field that is not listed (none: the cursor stays where it is).
template <typename Campo>
QWidget* WidgetDo(Campo foco, std::initializer_list<std::pair<Campo, QWidget*>> campos, QWidget* outro = nullptr)
{
    for (const auto& [campo, widget] : campos)
        if (campo == foco) return widget;
    return outro;
}

// The refusal shown by a window: its message, then the cursor on its field's widget.
template <typename Campo>
void MostraRecusa(const Recusa<Campo>& r, std::initializer_list<std::pair<Campo, QWidget*>> campos,
                  QWidget* outro = nullptr)
{
    MostraRecusa(r.mensagem, WidgetDo(r.foco, campos, outro));
}

} // namespace Tela
