/*
 * Watches fields through an event filter and calls the callback with the field being left when
 * focus goes out, except on window activation or popup reasons and while the callback is still
 * running.
 */
#include "ui/FieldExit.h"

#include <QFocusEvent>
#include <QWidget>

namespace ui {

FieldExit::FieldExit(QObject* parent, std::function<void(QObject*)> onExit)
    : QObject(parent), m_onExit(std::move(onExit))
{
}

void FieldExit::watch(QWidget* field)
{
    field->installEventFilter(this);
}

bool FieldExit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_running) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_running = true;
            m_onExit(watched);
            m_running = false;
        }
    }
    // The event is never consumed, so the field still handles its own focus-out.
    return false;
}

} // namespace ui
