/*
 * Sends every user-facing interaction through functions that first append a (kind, text) entry to
 * one shared log, then either run a real Qt dialog or, in scripted mode, return at once with a
 * queued or fixed answer. All functions share the single State reached through st(). Queued
 * answers are consumed first-in, first-out by the calls that need them, so a test queues them
 * before it triggers the code that asks. After each real dialog, runModal hands activation back to
 * the window that was active before it.
 */
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QRegularExpression>

namespace Dialogs {

namespace {
struct State {
    bool scripted = false;
    QQueue<bool> answers;
    QQueue<QString> savePaths;
    std::function<void(QDialog*)> modalHook;
    QList<Recorded> recorded;
};
// One State per process, built on first use; every function below reads or changes this same
// instance.
State& st()
{
    static State s;
    return s;
}

// The modal widget wins over the active window, so a message raised from inside an open dialog
// stacks above it; with neither, the box has no parent.
QWidget* activeParent()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

QString caption() { return QApplication::applicationName().isEmpty() ? QStringLiteral("Clínica") : QApplication::applicationName(); }

// Shows a dialog modally. When it closes, the window that was active before
// gets the activation back: without a window manager nobody else gives it,
// and the application would be left with no active window at all.
int runModal(QDialog& dialog)
{
    // QPointer turns null if that window is destroyed while the dialog runs, so a deleted window
    // is never reactivated.
    QPointer<QWidget> previous = QApplication::activeWindow();
    const int result = dialog.exec();
    if (previous && previous != &dialog && previous->isVisible()) previous->activateWindow();
    return result;
}

// Every public call records before it checks scripted mode, so the log holds the same entries
// whether dialogs were shown or not.
void record(const QString& kind, const QString& text) { st().recorded.append({kind, text}); }

// "Arquivo CSV|*.csv|Outro|*.x" → "Arquivo CSV (*.csv);;Outro (*.x)"; Qt-style filters pass through.
QString qtFilter(const QString& filter)
{
    // A trailing name with no pattern is dropped: "A|*.a|B" gives "A (*.a)".
    if (!filter.contains('|')) return filter;
    QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) out << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    return out.join(QStringLiteral(";;"));
}
}

void info(const QString& text)
{
    record(QStringLiteral("info"), text);
    if (st().scripted) return;
    QMessageBox box(QMessageBox::NoIcon, caption(), text, QMessageBox::Ok, activeParent());
    runModal(box);
}

void error(const QString& text)
{
    record(QStringLiteral("error"), text);
    if (st().scripted) return;
    QMessageBox box(QMessageBox::Critical, caption(), text, QMessageBox::Ok, activeParent());
    runModal(box);
}

bool confirm(const QString& text, bool defaultYes)
{
    record(QStringLiteral("confirm"), text);
    // Each confirm() consumes exactly one queued answer, whatever its defaultYes.
    if (st().scripted) return st().answers.isEmpty() ? false : st().answers.dequeue();
    QMessageBox box(QMessageBox::Question, caption(), text, QMessageBox::Yes | QMessageBox::No, activeParent());
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return runModal(box) == QMessageBox::Yes;
}

QString saveFile(const QString& title, const QString& filter, const QString& defaultSuffix,
                 const QString& proposedName)
{
    record(QStringLiteral("saveFile"), title);
    if (st().scripted) return st().savePaths.isEmpty() ? QString() : st().savePaths.dequeue();
    QFileDialog dlg(activeParent(), title, QString(), qtFilter(filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    QString suffix = defaultSuffix;
    // ".csv" and "csv" both end up as "csv".
    if (suffix.startsWith('.')) suffix.remove(0, 1);
    dlg.setDefaultSuffix(suffix);
    dlg.selectFile(proposedName);
    // Cancelling, or accepting with nothing selected, gives an empty string; otherwise the first
    // selected path is returned.
    if (runModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

bool openUrl(const QUrl& url)
{
    record(QStringLiteral("openUrl"), url.toString());
    if (st().scripted) return true;
    return QDesktopServices::openUrl(url);
}

bool startProgram(const QString& program, const QStringList& arguments)
{
    // The program "prog" with arguments "-a" and "b" is recorded as "prog -a b".
    record(QStringLiteral("startProgram"), (QStringList{program} + arguments).join(QLatin1Char(' ')));
    if (st().scripted) return true;
    return QProcess::startDetached(program, arguments);
}

int execModal(QDialog* dialog)
{
    record(QStringLiteral("modal"), dialog->objectName());
    if (!st().scripted) return runModal(*dialog);
    // Scripted: show without a nested loop, let the hook drive it, then close.
    // The window that was active gets the activation back, as when a modal
    // window closes on the desktop.
    QPointer<QWidget> ativa = QApplication::activeWindow();
    // The result starts at 0, so a hook that never accepts or rejects the dialog gets 0 back.
    dialog->setResult(0);
    dialog->show();
    if (st().modalHook) st().modalHook(dialog);
    if (dialog->isVisible()) dialog->close();
    // The window's own close handling may refuse close(), so hide() makes sure it is gone before
    // returning.
    if (dialog->isVisible()) dialog->hide();
    if (ativa && ativa != dialog && ativa->isVisible()) ativa->activateWindow();
    return dialog->result();
}

void setScripted(bool on) { st().scripted = on; }
bool scripted() { return st().scripted; }
void queueAnswer(bool yes) { st().answers.enqueue(yes); }
void queueSaveFile(const QString& path) { st().savePaths.enqueue(path); }
void setModalHook(std::function<void(QDialog*)> hook) { st().modalHook = std::move(hook); }
QList<Recorded> recorded() { return st().recorded; }

QStringList messages()
{
    QStringList out;
    for (const auto& r : st().recorded)
        if (r.kind == QLatin1String("info") || r.kind == QLatin1String("error") || r.kind == QLatin1String("confirm"))
            out << r.text;
    return out;
}

void clearRecorded()
{
    // Queued answers and paths are dropped too, so leftovers from one test cannot feed the next;
    // scripted mode and the modal hook stay as they were set.
    st().recorded.clear();
    st().answers.clear();
    st().savePaths.clear();
}

} // namespace Dialogs
