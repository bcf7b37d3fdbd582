/*
 * Every event is dispatched inside guarded, returning QApplication's own result.
 */
#include "core/Application.h"
#include "core/Form.h"

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
