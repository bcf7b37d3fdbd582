#pragma once
#include <QApplication>
#include <functional>

// The application object. Any database or other error that escapes an event
// handler is shown in the error box and the application keeps running.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Ends the program (the event loop returns). Tests replace it to observe the
// exit; an empty function restores the default.
void EncerraAplicacao();
void DefineEncerramento(std::function<void()> quit);

// Registers the fonts in dir (*.ttf): the Windows installation brings the
// DejaVu family the report templates name in its fonts folder. A missing
// folder registers nothing (on Linux the system provides the family). When the
// system lacks Segoe UI, the bundled sans serif family is the screens' font.
void LoadBundledFonts(const QString& dir);
