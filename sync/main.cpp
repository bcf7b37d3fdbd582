// clinica-sync: applies a branch's journal to the central database.
#include "db/Connection.h"
#include "sync/Options.h"
#include "sync/Replayer.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Points at main's Replayer so the signal handler can reach it; main sets it back to null after
// run() returns and when a DbError is caught.
replay::Replayer* g_replayer = nullptr;

// Installed for SIGINT and SIGTERM; it only sets the replayer's stop flag, so the current batch
// still finishes.
void onSignal(int)
{
    if (g_replayer) g_replayer->stop();
}

void print(FILE* f, const QString& text)
{
    // Flushed at once so a progress line drawn with \r shows immediately, even when stderr is
    // redirected.
    std::fputs(text.toUtf8().constData(), f);
    std::fflush(f);
}

void connect(db::Connection& conn, const QMap<QString, QString>& params, const QString& what)
{
    // Every parameter is set before open(). A failure to open is thrown again with the same code
    // and a Portuguese text that names which database it was.
    for (auto it = params.begin(); it != params.end(); ++it) conn.setParam(it.key(), it.value());
    try {
        conn.open();
    } catch (const db::DbError& e) {
        throw db::DbError(e.code(), QStringLiteral("Não foi possível conectar ao banco %1: %2")
                                        .arg(what, replay::serverText(e)));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString ini = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("clinica-sync.ini"));
    const replay::Options o = replay::parseOptions(app.arguments().mid(1), ini);
    if (o.help) {
        print(stdout, replay::helpText());
        return 0;
    }
    if (!o.error.isEmpty()) {
        print(stderr, o.error + QLatin1Char('\n'));
        return 1;
    }

    db::Connection branch, central;
    // On a terminal, each progress line overwrites the last one with \r; otherwise every progress
    // line is written out on its own line.
    const bool tty = isatty(fileno(stderr));
    bool progressShown = false;
    try {
        connect(branch, o.branch, QStringLiteral("da filial"));
        // Must come before connect(): the central connection's parameter has to be set before it
        // is opened.
        replay::Replayer::prepareCentral(central);
        connect(central, o.central, QStringLiteral("central"));
        replay::Replayer::createTables(central);

        replay::Replayer replayer(branch, central, o.settings);
        replayer.onNotice = [&](const QString& text) {
            // A notice after a \r progress line first ends that line, so the notice does not
            // overwrite it.
            if (progressShown && tty) print(stderr, QStringLiteral("\n"));
            progressShown = false;
            print(stderr, text + QLatin1Char('\n'));
        };
        replayer.onProgress = [&](const QString& line) {
            print(stderr, tty ? QStringLiteral("\r") + line : line + QLatin1Char('\n'));
            progressShown = true;
        };
        g_replayer = &replayer;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);

        // The skip happens before run(), so run() starts right after the skipped row. If the skip
        // is refused, the program exits with 1 and applies nothing.
        if (o.skip) {
            const QString refused = replayer.skip(*o.skip);
            if (!refused.isEmpty()) {
                print(stderr, refused + QLatin1Char('\n'));
                return 1;
            }
            print(stderr, QStringLiteral("Linha %1 do diário da filial %2 pulada por %3 (registrada em syncsalto).\n")
                              .arg(*o.skip).arg(o.settings.branch, o.settings.operatorName));
        }
        const replay::Report r = replayer.run();
        g_replayer = nullptr;
        if (progressShown && tty) print(stderr, QStringLiteral("\n"));
        print(stderr, QStringLiteral("Filial %1: %2 comandos aplicados, %3 consultas passadas; marca na linha %4.\n")
                          .arg(o.settings.branch).arg(r.applied).arg(r.reads).arg(r.lastId));
        if (!r.message.isEmpty()) print(stderr, r.message + QLatin1Char('\n'));
        // Exit codes are 0 done, 2 refused, 3 busy and 4 failed. A DbError caught below also gives
        // 4.
        switch (r.outcome) {
        case replay::Outcome::Done: return 0;
        case replay::Outcome::Refused: return 2;
        case replay::Outcome::Busy: return 3;
        case replay::Outcome::Failed: return 4;
        }
    } catch (const db::DbError& e) {
        g_replayer = nullptr;
        print(stderr, replay::serverText(e) + QLatin1Char('\n'));
        return 4;
    }
    // Reached only if the outcome is none of the four enum values.
    return 0;
}
