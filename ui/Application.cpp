#include "ui/Application.h"
#include "ui/Form.h"

namespace {

std::function<void()>& encerramento()
{
    static std::function<void()> quit;
    return quit;
}

} // namespace

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

void EncerraAplicacao()
{
    if (encerramento()) encerramento()();
    else QCoreApplication::quit();
}

void DefineEncerramento(std::function<void()> quit) { encerramento() = std::move(quit); }
