#pragma once
#include <functional>

class QWidget;

// Runs the action once, on the event loop's next turn after the widget's
// first paint from now on: what the user sees first is on the screen before
// slower work begins. Dropped if the widget goes first.
void AposPrimeiraPintura(QWidget* widget, std::function<void()> acao);
