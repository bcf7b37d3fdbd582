#include "ui/Application.h"
#include "ui/Form.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

std::function<void()>& encerramento()
{
    static std::function<void()> quit;
    return quit;
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
#if defined(__GLIBC__)
    // Large blocks (pictures, window buffers) get pages of their own that go
    // back to the system when freed. Left to itself the C library raises this
    // limit after the first large block is freed, and the start-up's pictures
    // would leave megabytes behind in the heap for the whole run.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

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
    // Where the program brings its fonts (Windows), the screens' text is in
    // Segoe UI, Windows' own interface face, as 9 points; where the system has
    // no Segoe UI (under Wine the default face resolves to whatever it finds,
    // a serif or a mathematical one), in the bundled sans serif family.
    if (!any) return;
    QFont face(QStringLiteral("Segoe UI"), 9);
    if (QFontInfo(face).family().compare(face.family(), Qt::CaseInsensitive) != 0)
        face = QFont(QStringLiteral("DejaVu Sans"), 9);
    QApplication::setFont(face);
}
