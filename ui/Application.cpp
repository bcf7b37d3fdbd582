#include "ui/Application.h"
#include "ui/Form.h"

#include <QDir>
#include <QFont>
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
    bool any = false;
    for (const QString& name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        any = QFontDatabase::addApplicationFont(folder.filePath(name)) >= 0 || any;
    // The screens' text in the system's font; where the system does not have
    // the font it names (Segoe UI under Wine, say) the bundled sans serif
    // family, not whatever serif face the substitution would pick.
    const QFont system = QApplication::font();
    if (any && !QFontDatabase::families().contains(system.family(), Qt::CaseInsensitive)) {
        QFont sans(QStringLiteral("DejaVu Sans"));
        sans.setPointSizeF(system.pointSizeF() > 0 ? system.pointSizeF() : 9);
        QApplication::setFont(sans);
    }
}
