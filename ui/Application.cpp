#include "ui/Application.h"
#include "ui/Form.h"

#include <QDir>
#include <QFontDatabase>

namespace {

std::function<void()>& encerramento()
{
    static std::function<void()> quit;
    return quit;
}

} // namespace

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

void EncerraAplicacao()
{
    if (encerramento()) encerramento()();
    // exit(), not quit(): quit() asks every open window whether it may close,
    // so the main window would put the exit question a second time, and a
    // "Não" there would keep the program running with nobody logged in.
    else QCoreApplication::exit(0);
}

void DefineEncerramento(std::function<void()> quit) { encerramento() = std::move(quit); }

void LoadBundledFonts(const QString& dir)
{
    const QDir folder(dir);
    for (const QString& name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(folder.filePath(name));
}
