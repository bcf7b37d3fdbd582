#pragma once
#include <QApplication>

// The application object. Any database or other error that escapes an event
// handler is shown in the error box and the application keeps running.
class Application : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
