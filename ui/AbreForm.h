#pragma once
#include "ui/Dialogs.h"

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <memory>

// The window every screen is parented to (the main window once it exists), so
// screens stay over it and are centred on it.
QWidget* FormParent();
void SetFormParent(QWidget* parent);

// Shows a screen non-modally. The first use creates it and stores it in the
// variable; later uses show the same screen and bring it forward. Either way it
// is restored to its normal window state and asked for the keyboard focus once
// the current event has finished.
template <class T>
void AbreForm(T*& var)
{
    if (!var) var = new T(FormParent());
    var->setWindowState(var->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    var->show();
    var->raise();
    var->activateWindow();
    QPointer<QWidget> w(var);
    // The window's own field keeps the focus (the one its show handler chose);
    // focusing the bare window would take it away from there.
    QMetaObject::invokeMethod(
        var,
        [w] {
            if (!w) return;
            if (QWidget* f = w->focusWidget()) f->setFocus();
            else w->setFocus();
        },
        Qt::QueuedConnection);
}

// Shows a screen modally. With no instance, a fresh one is made for this showing
// and disposed of afterwards; the screen is set back to the normal state after.
template <class T>
int AbreFormModal(T* instance = nullptr)
{
    std::unique_ptr<T> owned;
    if (!instance) {
        owned = std::make_unique<T>(FormParent());
        instance = owned.get();
    }
    int r = Dialogs::execModal(instance);
    instance->setWindowState(Qt::WindowNoState);
    return r;
}
