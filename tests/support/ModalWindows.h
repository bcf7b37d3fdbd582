#pragma once
#include "ui/Dialogs.h"

#include <QDialog>
#include <QHash>
#include <QtTest>
#include <functional>

// Drives the modal windows of a flow by object name, for as long as it lives:
// the action set for a name runs while that window is shown instead of
// blocking. A typed action gets the window made the active one first, as a
// clerk finds it (every window does when the driver activates all); a plain
// action only stands for what the window would leave behind (a choice in the
// data module, say). A window with no action returns at once, or fails the
// test when the driver is strict. The hook is removed when the driver goes.
//
//   ModalWindows janelas;
//   janelas.on<TfPagFicha>("fPagFicha", [](TfPagFicha* p) { p->btConcluir->click(); });
//   janelas.on("fBusCli", [&] { dm->vCartCli = "B456"; });
class ModalWindows {
public:
    enum Mode { Lenient, Strict };
    enum Activation { AsAsked, ActivateAll };
    explicit ModalWindows(Mode mode = Lenient, Activation activation = AsAsked)
        : m_strict(mode == Strict), m_activateAll(activation == ActivateAll)
    {
        Dialogs::setModalHook([this](QDialog* d) { drive(d); });
    }
    ~ModalWindows() { Dialogs::setModalHook({}); }
    ModalWindows(const ModalWindows&) = delete;
    ModalWindows& operator=(const ModalWindows&) = delete;

    template <class T>
    void on(const QString& name, std::function<void(T*)> action)
    {
        m_actions[name] = [action = std::move(action)](QDialog* d) {
            auto* w = qobject_cast<T*>(d);
            QVERIFY2(w, qPrintable(QStringLiteral("unexpected class of modal window ") + d->metaObject()->className()));
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            action(w);
        };
    }
    void on(const QString& name, std::function<void()> action)
    {
        m_actions[name] = [action = std::move(action)](QDialog*) { action(); };
    }
    void on(const QString& name, std::function<void(QDialog*)> action) { m_actions[name] = std::move(action); }
    void off(const QString& name) { m_actions.remove(name); }
    void clear() { m_actions.clear(); }

private:
    void drive(QDialog* d)
    {
        const auto action = m_actions.value(d->objectName());
        if (action) {
            if (m_activateAll) {
                d->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(d));
            }
            return action(d);
        }
        if (m_strict) QFAIL(qPrintable(QStringLiteral("unexpected modal window ") + d->objectName()));
    }

    bool m_strict, m_activateAll;
    QHash<QString, std::function<void(QDialog*)>> m_actions;
};
