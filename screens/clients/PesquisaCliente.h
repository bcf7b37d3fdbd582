#pragma once
#include <functional>

class QLineEdit;
class TfPadCad;
namespace ui { class RadioGroup; }

// The client search boxes of a list screen (name, CPF, card and sex), laid out
// in the screen's search panel. Enter in a box or the search button runs the
// search; Tab goes name, CPF, card, sex, search button, grid. A list screen
// inherits it (as a form inherits its designer-made widgets) and builds it in
// its constructor.
struct PesquisaCliente {
    QLineEdit* edNome = nullptr;
    QLineEdit* edCPF = nullptr;
    QLineEdit* edCarteira = nullptr;
    ui::RadioGroup* rgSexo = nullptr;   // 0 "Ambos", 1 "Feminino", 2 "Masculino"

    // Builds the boxes into tela's Panel1 and loPesquisa.
    void montaPesquisa(TfPadCad& tela, const std::function<void()>& pesquisa);
    // Empty boxes and "Ambos" again.
    void limpaPesquisa() const;
};
