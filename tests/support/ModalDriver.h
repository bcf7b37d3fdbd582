#pragma once
#include "ui/Dialogs.h"

#include <QDialog>
#include <QtTest>
#include <functional>

// Drives the modal windows that `open` shows instead of blocking on them: each
// one must be a T (another class fails the test); it is made the active window,
// as a clerk finds it, and `actions` runs on it while it is shown. Returns how
// many T windows were driven. The hook is removed afterwards, even when `open`
// throws.
//
//   QCOMPARE(driveModal<TfBusCli>([] { AbreFormModal<TfBusCli>(); },
//                                 [](TfBusCli* f) { f->btCancelar->click(); }), 1);
namespace modal {
template <class T>
int drive(const std::function<void()>& open, const std::function<void(T*)>& actions, bool activate)
{
    int driven = 0;
    Dialogs::setModalHook([&](QDialog* d) {
        auto* w = qobject_cast<T*>(d);
        QVERIFY2(w, qPrintable(QStringLiteral("unexpected modal window ") + d->metaObject()->className()));
        ++driven;
        if (activate) {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
        }
        actions(w);
    });
    struct Unhook {
        ~Unhook() { Dialogs::setModalHook({}); }
    } unhook;
    open();
    return driven;
}
} // namespace modal

template <class T>
int driveModal(const std::function<void()>& open, const std::function<void(T*)>& actions)
{
    return modal::drive<T>(open, actions, true);
}

// The same for a dialog that only hands a choice back, such as the client
// search giving a card number: it is not made the active window, so the
// window that opened it keeps its focus as the choice comes back.
//
//   answerModal<TfBusCli>([&] { f->SpeedButton1->click(); },
//                         [](TfBusCli*) { dmCon->vCartCli = "100000001001"; });
template <class T>
int answerModal(const std::function<void()>& open, const std::function<void(T*)>& actions)
{
    return modal::drive<T>(open, actions, false);
}
