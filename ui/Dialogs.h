#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;
class QDialog;

// The one place through which the application talks to the user outside its
// own windows: messages, Yes/No questions, the file-save dialog, opening an
// address in the browser or a file with the desktop, and modal showings.
// Tests switch it to scripted mode: nothing blocks, every message is recorded
// in order, questions and save dialogs take queued answers, and a hook drives
// each modal screen instead of a nested event loop.
namespace Dialogs {

// Plain message box with an OK button (validation failures, notices).
void info(const QString& text);
// The platform's error box (database and other errors).
void error(const QString& text);
// Yes/No question; true only when the answer is Yes. defaultYes chooses the default button.
bool confirm(const QString& text, bool defaultYes = true);
// File-save dialog; returns the chosen path, empty when cancelled.
QString saveFile(const QString& title, const QString& filter, const QString& defaultSuffix,
                 const QString& proposedName);
// Opens an address in the default browser, or a local file with its program.
bool openUrl(const QUrl& url);
// Starts a program on its own (it outlives the application); false when it cannot start.
bool startProgram(const QString& program, const QStringList& arguments);
// Shows a window modally and returns its result code.
int execModal(QDialog* dialog);

// ---- scripted mode (tests)
struct Recorded {
    QString kind;   // "info", "error", "confirm", "saveFile", "openUrl", "startProgram", "modal"
    QString text;   // message, question, dialog title, address, program and arguments
                    // (separated by blanks), or window object name
};

void setScripted(bool on);
bool scripted();
void queueAnswer(bool yes);               // next confirm() answers this; default when none queued: No
void queueSaveFile(const QString& path);  // next saveFile() returns this; default when none queued: cancel
// Called with each modal window instead of blocking; it may fill fields and
// click buttons. The window counts as closed when the hook returns (if the
// hook left it open, it is closed then).
void setModalHook(std::function<void(QDialog*)> hook);
QList<Recorded> recorded();
QStringList messages();                    // texts of info, error and confirm, in order
void clearRecorded();

} // namespace Dialogs
