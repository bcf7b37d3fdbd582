/*
 * Base screen: an application-wide filter sends key presses meant for the visible window to
 * FormKeyDown first. Non-spontaneous shows run FormShow. Every way of closing (Esc, reject, done,
 * close) goes through closeEvent, which runs FormCloseQuery and then FormClose before
 * QDialog::done ends the showing. Each handler runs inside guarded, so an exception becomes an
 * error box instead of leaving the event loop.
 */
#include "ui/Form.h"
#include "db/DbError.h"
#include "ui/Dialogs.h"
#include "ui/ValueLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>

// DbError is caught first so its own user text is shown; exception types other than these two are
// not caught.
bool guarded(const std::function<void()>& f)
{
    try {
        f();
        return true;
    } catch (const db::DbError& e) {
        Dialogs::error(e.userText());
    } catch (const std::exception& e) {
        Dialogs::error(QString::fromUtf8(e.what()));
    }
    return false;
}

void focusAgain(QWidget* w)
{
    QPointer<QWidget> p(w);
    w->setFocus();
    // The zero timer runs after the current event processing, once the pending focus change has
    // happened. Using w as context drops the call if w is destroyed, and the QPointer check covers
    // the same case.
    QTimer::singleShot(0, w, [p] { if (p) p->setFocus(); });
}

Form::Form(QWidget* parent) : QDialog(parent)
{
    // Labels showing values are read out with their captions.
    ui::installValueLabels();
    // The object survives closing, so the same screen can be shown again with its state.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Keys reach the window before its controls.
    qApp->installEventFilter(this);
}

bool Form::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeForm();
        return true;
    }
    return false;
}

bool Form::enterMovesOn(QKeyEvent* event)
{
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QWidget* w = focusWidget();
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QRadioButton*>(w)) return false;
    focusNextChild();
    return true;
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isVisible()) {
        QWidget* w = qobject_cast<QWidget*>(watched);
        // Only keys for this window or its descendants are handled; widgets in another window,
        // including dialogs parented to this one, are left to that window.
        if (w && (w == this || isAncestorOf(w)) && w->window() == this) {
            bool handled = false;
            guarded([&] { handled = FormKeyDown(static_cast<QKeyEvent*>(event)); });
            if (handled) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool Form::closeForm()
{
    close();
    // Returns false when FormCloseQuery refused to close, leaving the window visible.
    return !isVisible();
}

void Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, do not run FormShow again.
    if (!event->spontaneous()) guarded([this] { FormShow(); });
}

void Form::closeEvent(QCloseEvent* event)
{
    // m_closing stops a close requested inside FormClose from running the handlers a second time.
    if (!m_closing) {
        bool canClose = true;
        // A FormCloseQuery that throws does not keep the window open.
        if (!guarded([&] { FormCloseQuery(canClose); })) canClose = true;
        if (!canClose) { event->ignore(); return; }
        m_closing = true;
        guarded([this] { FormClose(); });
        m_closing = false;
    }
    event->accept();
    // Ends a modal showing and hides the window, keeping the result set by done().
    QDialog::done(result());
}

void Form::reject()
{
    close();
}

void Form::done(int r)
{
    // accept()/reject() from code go through the closing handlers like Esc does.
    setResult(r);
    // The result is stored first, because closeEvent ends the showing with
    // QDialog::done(result()).
    close();
}
