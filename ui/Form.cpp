#include "ui/Form.h"
#include "db/DbError.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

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

Form::Form(QWidget* parent) : QDialog(parent)
{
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

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isVisible()) {
        QWidget* w = qobject_cast<QWidget*>(watched);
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
    return !isVisible();
}

void Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) guarded([this] { FormShow(); });
}

void Form::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        bool canClose = true;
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
    close();
}
