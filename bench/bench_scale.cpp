// The scale yardstick: a branch's five years of data (bench/scale/ScaleData),
// every built screen driven offscreen against it with its statements timed
// (bench/scale/ScreenBench), the cold start to the login window and the memory
// held after login and after a 5 000-row client search.
// Run through scripts/bench scale (it keeps the database under the build tree).
//
//   bench_scale [--factor F] [--runs N] [--workdir DIR] [--figures] [--no-process]
//   bench_scale --process-only ...         (only the start-up and memory of the
//                                           application process, no screens)
//   bench_scale --growth [--factor F] ...  (children at 0.1, 0.5 and 1 of F: every
//                                           statement's time and rows at each size)
//   bench_scale --names N [--factor F]     (the name search over N clients: the
//                                           data set's clients copied)
//   bench_scale --startup DIR              (child: start-up to the login window)
//   bench_scale --memory DIR WORD          (child: log in, idle, search WORD)
#include "bench/scale/AppLogin.h"
#include "bench/scale/ScaleData.h"
#include "bench/scale/ScreenBench.h"
#include "core/IniFile.h"
#include "core/dCon.h"
#include "core/uFuncoes.h"
#include "db/Literals.h"
#include "db/RowSet.h"
#include "screens/cash/Caixa.h"
#include "screens/clients/ClienteSql.h"
#include "screens/partners/ParceiroSql.h"
#include "screens/clients/uCliente.h"
#include "screens/main/Startup.h"
#include "screens/main/uLogin.h"
#include "screens/main/uPrincipal.h"
#include "ui/AbreForm.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>

namespace {

// An empty variable counts as unset and gives the fallback.
QString env(const char* name, const char* fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(v);
}

// CLOCK_MONOTONIC is shared by every process on the machine, so a child's printed reading can be
// subtracted from the parent's reading taken before the child was started.
qint64 monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A line of /proc/self/status in kB ("VmRSS", "RssAnon", "RssFile", "RssShmem").
qint64 statusKb(const QByteArray& name)
{
    // A matching line reads like "VmRSS:   51234 kB": the text after the colon is trimmed and its
    // first space-separated token, 51234, is returned. It returns 0 when the file cannot be read
    // or the field is absent.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

qint64 residentKb() { return statusKb("VmRSS"); }

// Where the resident memory is, for the parent's breakdown line.
void printParts(const char* when)
{
    // Prints "parts WHEN anon file shmem", in kB, which the parent's measureProcess parses into
    // its breakdown text.
    std::printf("parts %s %lld %lld %lld\n", when, (long long)statusKb("RssAnon"), (long long)statusKb("RssFile"),
                (long long)statusKb("RssShmem"));
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    // Keeps the 1, 5 and 15 minute averages and drops the run-queue and last-pid fields; the
    // result is empty when the file cannot be read.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

QString readSource(const QString& rel)
{
    // Paths are relative to the source tree compiled in as CLINICA_SOURCE_DIR; a missing file
    // stops the program with qFatal.
    QFile f(QStringLiteral(CLINICA_SOURCE_DIR) + '/' + rel);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

void waitEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    // Events are run in 20 ms slices with short sleeps until at least ms milliseconds have passed,
    // so queued and timer work posted by the screens gets done before a measure is taken.
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// ---- children: the application as main() starts it (bench/scale/AppLogin)

// Prints the monotonic clock when the login window has been painted.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Only the first paint counts. The filter is installed on the login window only, so a
        // paint on any other object never reaches it.
        if (e->type() == QEvent::Paint && !done) {
            done = true;
            std::printf("painted %lld\n", (long long)monotonicNs());
            // The flush is needed because the process ends with _Exit, which does not flush stdio
            // buffers.
            std::fflush(stdout);
            // Exiting is queued rather than done inside the filter, so the paint event in progress
            // completes first.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        // Returning false lets the window paint normally.
        return false;
    }
    bool done = false;
};

int childStartup(int argc, char** argv, const QString& dir)
{
    Application app(argc, argv);
    QTranslator qtTexts;
    // The application is brought up through the same start-up path as main(), reading the ini file
    // in dir.
    scale::startLikeMain(app, dir, qtTexts);
    FirstPaint watch;
    // When there is no login window the filter is never installed, and only the 10 s timer below
    // ends the process, with status 1.
    if (fLogin) fLogin->installEventFilter(&watch);
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(1); });
    const int status = app.exec();
    // The exit status goes back to the parent; measureProcess reads only stdout and drops runs
    // with no "painted" line.
    std::_Exit(status);   // the measure is taken; skip the teardown
}

int childMemory(int argc, char** argv, const QString& dir, const QString& word)
{
    Application app(argc, argv);
    QTranslator qtTexts;
    Dialogs::setScripted(true);   // a refusal must not block the bench
    scale::startLikeMain(app, dir, qtTexts);
    // Gives the start-up's queued work time to run before logging in.
    waitEvents(300);
    // Login counts only if logIn succeeds and the data module then holds the bench user's id.
    if (!scale::logIn(QString::fromLatin1(scale::BenchLogin), QString::fromLatin1(scale::BenchPassword))
        || dmCon->vIdUser != scale::BenchUser) {
        std::printf("login failed: %s\n", qPrintable(Dialogs::messages().join(QStringLiteral(" | "))));
        std::_Exit(1);
    }
    // Memory is sampled two seconds after login, once the main window has settled.
    waitEvents(2000);
    std::printf("idle %lld\n", (long long)residentKb());
    printParts("idle");
    AbreForm(fCliente);
    waitEvents(200);
    // The search is driven the way a clerk would: the name is typed into the field and the search
    // button's handler is called directly.
    fCliente->edNome->setText(word);
    fCliente->btPesquisarClick();
    waitEvents(1000);
    // Prints "search KB ROWS": resident kB after the search and the rows the client grid's dataset
    // holds.
    std::printf("search %lld %d\n", (long long)residentKb(), fCliente->cdsCad.rowCount());
    printParts("search");
    std::fflush(stdout);
    std::_Exit(0);
}

// ---- the parent

struct Figures {
    // -1 marks a figure the children never reported; every goal treats a negative value as missed.
    double startupMs = -1;
    double idleMb = -1, searchMb = -1;
    int searchRows = 0;
    QStringList parts;   // where the memory is, idle and after the search
};

// A real X display for the children: Xvfb on a display it picks itself.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        // -displayfd 1 makes Xvfb choose a free display itself and write its number as a line on
        // fd 1, its stdout, which is read below; -nolisten tcp keeps it to local connections.
        m_x.setProgram(QStringLiteral("Xvfb"));
        m_x.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        m_x.start();
        // If Xvfb cannot start, the display stays empty, and that is how callers detect failure.
        if (!m_x.waitForStarted(5000)) return;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && !m_x.canReadLine()) m_x.waitForReadyRead(200);
        const QByteArray n = m_x.readLine().trimmed();
        if (!n.isEmpty()) m_display = QStringLiteral(":") + QString::fromLatin1(n);
    }
    ~VirtualDisplay()
    {
        // Xvfb is asked to stop first and is killed only if it has not exited after 3 s.
        m_x.terminate();
        if (!m_x.waitForFinished(3000)) { m_x.kill(); m_x.waitForFinished(); }
    }
    QString display() const { return m_display; }

private:
    QProcess m_x;
    QString m_display;
};

// The children on the platform given ("offscreen", or "xcb" on the display).
QProcessEnvironment platformEnv(const QString& platform, const QString& display)
{
    // QT_QPA_PLATFORM selects the Qt platform plugin for the child; DISPLAY is only set for the
    // xcb case.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!display.isEmpty()) e.insert(QStringLiteral("DISPLAY"), display);
    return e;
}

// Runs runs + 1 start-up children and one memory child. Start-up time is the child's first-paint
// clock minus the parent's clock just before start(); children that time out or print no "painted"
// line are skipped. The median is taken from the sorted survivors, upper middle on an even count.
Figures measureProcess(const QString& self, const QString& dir, const QString& word, int runs,
                       const QProcessEnvironment& env)
{
    Figures f;
    std::vector<double> starts;
    for (int k = 0; k < runs + 1; ++k) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProgram(self);
        p.setArguments({QStringLiteral("--startup"), dir});
        const qint64 t0 = monotonicNs();
        p.start();
        if (!p.waitForFinished(20000)) { p.kill(); p.waitForFinished(); continue; }
        const QByteArray out = p.readAllStandardOutput();
        const int at = out.indexOf("painted ");
        if (at < 0) continue;
        // Skips the 8 characters of "painted " and reads the number up to the end of that line.
        const qint64 t1 = out.mid(at + 8).trimmed().split('\n').value(0).toLongLong();
        if (k > 0) starts.push_back((t1 - t0) / 1e6);   // the first run fills the file cache
    }
    if (!starts.empty()) {
        std::sort(starts.begin(), starts.end());
        f.startupMs = starts[starts.size() / 2];
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(self);
    p.setArguments({QStringLiteral("--memory"), dir, word});
    p.start();
    // A single memory child, given two minutes for login, the idle wait and the search.
    if (!p.waitForFinished(120000)) { p.kill(); p.waitForFinished(); }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        // The child reports kB; dividing by 1024 gives MB, so 81920 kB becomes 80.0 MB.
        if (w.value(0) == "idle") f.idleMb = w.value(1).toLongLong() / 1024.0;
        if (w.value(0) == "search") {
            f.searchMb = w.value(1).toLongLong() / 1024.0;
            f.searchRows = w.value(2).toInt();
        }
        if (w.value(0) == "parts")
            f.parts << QStringLiteral("%1 %2 MB heap and anonymous, %3 MB libraries and files, %4 MB shared (window buffers)")
                           .arg(QString::fromLatin1(w.value(1)))
                           .arg(w.value(2).toLongLong() / 1024.0, 0, 'f', 1)
                           .arg(w.value(3).toLongLong() / 1024.0, 0, 'f', 1)
                           .arg(w.value(4).toLongLong() / 1024.0, 0, 'f', 1);
        // Passes a failed login message on to the parent's output.
        if (line.startsWith("login failed")) std::printf("memory: %s\n", line.constData());
    }
    return f;
}

// ---- the known offenders: the plain form against the faster one the screen sends

using Rows = QList<QStringList>;

Rows rowsOf(db::RowSet& rs)
{
    // Every cell is turned into text, so rows from the plain and fast statements can be compared
    // with QStringList equality.
    Rows out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList row;
        for (int f = 0; f < rs.fieldCount(); ++f) row << rs.value(r, f).toString();
        out << row;
    }
    return out;
}

// A statement opened runs + 1 times (the first warms the cache): the median
// time of the others, and the rows of the last.
struct TimedOpen {
    double ms = 0;
    Rows rows;
};
// Each open uses a fresh row set, and only open() is inside the clock, not prepare. The runs timed
// opens leave t non-empty because main keeps runs at 1 or more, and the median is t[runs / 2].
TimedOpen timeOpen(db::Connection* conn, int runs, const std::function<void(db::RowSet&)>& prepare)
{
    TimedOpen out;
    std::vector<double> t;
    for (int run = 0; run <= runs; ++run) {
        db::RowSet r(conn);
        prepare(r);
        QElapsedTimer clock;
        clock.start();
        r.open();
        if (run > 0) t.push_back(clock.nsecsElapsed() / 1e6);
        if (run == runs) out.rows = rowsOf(r);
    }
    std::sort(t.begin(), t.end());
    out.ms = t[t.size() / 2];
    return out;
}

// The same rows, with the same sequence of sort keys (rows of one key may come in any order).
bool sameRows(Rows a, Rows b, int keyColumn, bool partnerKey)
{
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i) {
        QString ka = a[i].value(keyColumn), kb = b[i].value(keyColumn);
        if (partnerKey) { ka = ka.section(QStringLiteral(" - "), 0, 0); kb = kb.section(QStringLiteral(" - "), 0, 0); }
        if (ka.toUpper() != kb.toUpper()) return false;
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

struct Offender {
    QString name;
    // Each of the two functions sets up a row set with one of the two forms of the same statement.
    std::function<void(db::RowSet&)> plain, fast;   // prepare the row set
    // The column whose order must agree between the two forms, as used by sameRows.
    int keyColumn;
    bool partnerKey;
};

// For each offender both forms are opened through timeOpen. It prints their median times, the
// speed-up plain/faster, the row count of the fast form and whether both forms return the same
// rows.
void compareOffenders(db::Connection& conn, int runs, const scale::SearchWords& w)
{
    // The bench user's open cash sessions (status 0), lowest id first. With none, caixa is 0 and
    // the opening time is null.
    auto rs = conn.select(QStringLiteral("select id, dthabertura from caixas where usuario = %1 and empresa = %2 and "
                                         "status = 0 order by id").arg(scale::BenchUser).arg(scale::BenchCompany));
    const int caixa = rs->next() ? rs->value(0).toInt() : 0;
    const QDateTime abertura = caixa ? rs->value(1).toDateTime() : QDateTime();
    // Both forms use the same search condition; the fast form also passes the name, while the
    // plain form gets the condition alone.
    auto search = [](const QString& nome, bool fast) {
        return [nome, fast](db::RowSet& r) {
            const QString cond = ClienteSql::condicaoPesquisa(nome, {}, {}, 0);
            r.setSql(fast ? ClienteSql::pesquisa(cond, nome) : ClienteSql::pesquisa(cond));
        };
    };
    auto takings = [caixa, abertura](bool fast) {
        return [=](db::RowSet& r) {
            Caixa::PreparaFormaPag(r, caixa, abertura, scale::BenchUser, scale::BenchCompany);
            // The fast form is exactly what PreparaFormaPag sets; the plain form then puts
            // Caixa::SqlFormaPagPorPlano in as the statement.
            if (!fast) r.setSql(Caixa::SqlFormaPagPorPlano);
        };
    };
    const QList<Offender> list = {
        {QStringLiteral("client search ") + w.rare, search(w.rare, false), search(w.rare, true), 2, false},
        {QStringLiteral("client search ") + w.rareTwo, search(w.rareTwo, false), search(w.rareTwo, true), 2, false},
        {QStringLiteral("partner list opening"),
         [](db::RowSet& r) { r.setSql(ParceiroSql::juncao(scale::BenchCompany, {})); },
         [](db::RowSet& r) { r.setSql(ParceiroSql::lista(scale::BenchCompany, {})); }, 1, true},
        {QStringLiteral("takings per plan"), takings(false), takings(true), 0, false},
    };
    for (const Offender& o : list) {
        double ms[2] = {0, 0};
        Rows rows[2];
        for (int form = 0; form < 2; ++form) {
            // Index 0 is always the plain form and 1 the fast one, for the printout below.
            TimedOpen timed = timeOpen(&conn, runs, form ? o.fast : o.plain);
            ms[form] = timed.ms;
            rows[form] = std::move(timed.rows);
        }
        std::printf("offender %s: plain %.1f ms, faster %.1f ms (%.1fx), %lld rows, same rows in the same order: %s\n",
                    qPrintable(o.name), ms[0], ms[1], ms[1] > 0 ? ms[0] / ms[1] : 0.0, (long long)rows[1].size(),
                    sameRows(rows[0], rows[1], o.keyColumn, o.partnerKey) ? "yes" : "NO");
    }
    // What a '%...%' name search cannot go below: the server's test of every
    // name in the index, counted, no row fetched.
    for (const QString& nome : {w.rare, w.rareTwo}) {
        // likeContains builds the contains-match text after "nome", so only the name test is left
        // in the statement.
        const QString sql = QStringLiteral("select count(*) from cliente where nome")
            + db::likeContains(nome);
        std::vector<double> t;
        for (int run = 0; run <= runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            // The first of the runs + 1 counts warms the cache and is not timed.
            conn.scalar(sql);
            if (run > 0) t.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::sort(t.begin(), t.end());
        std::printf("floor name test %s alone (counted over the name index): %.1f ms\n", qPrintable(nome),
                    t[t.size() / 2]);
    }
}

QString oneLine(QString sql)
{
    sql = sql.simplified();
    // Whitespace runs collapse to single spaces; long statements are cut to 157 characters plus
    // "...", which makes 160.
    return sql.size() > 160 ? sql.left(157) + QStringLiteral("...") : sql;
}

struct GoalLine { QString name; bool met; QString text; };

GoalLine statementGoal(const QString& name, scale::Goal goal, double ms, const QString& failure)
{
    const double target = scale::targetMs(goal);
    // A goal is met only when the action did not fail and its time is within the target for its
    // kind.
    return GoalLine{name, failure.isEmpty() && ms <= target,
                    QStringLiteral("%1 ms vs %2 ms%3%4")
                        .arg(ms, 0, 'f', 1)
                        .arg(target)
                        .arg(goal == scale::Goal::Each20 ? QStringLiteral(", slowest statement") : QString())
                        .arg(failure.isEmpty() ? QString() : QStringLiteral(", failed"))};
}

// Lists and searches are held to 100 ms in the window, grid painted.
std::optional<GoalLine> windowGoal(const QString& name, scale::Goal goal, double ms, const QString& failure)
{
    // Only these five kinds have a window goal; every other kind gets no window line at all.
    if (goal != scale::Goal::Opening && goal != scale::Goal::Search && goal != scale::Goal::WideSearch
        && goal != scale::Goal::Reprint && goal != scale::Goal::Ranking)
        return std::nullopt;
    // Rankings get 200 ms, every other kind 100 ms.
    const double target = goal == scale::Goal::Ranking ? 200 : 100;
    return GoalLine{name + QStringLiteral(" in the window"), failure.isEmpty() && ms <= target,
                    QStringLiteral("%1 ms vs %2 ms, grid painted").arg(ms, 0, 'f', 1).arg(target)};
}

// ---- growth: the same measures at 0.1, 0.5 and 1 of the data, each size a child

int growth(const QString& self, double base, int runs, const QString& workDir)
{
    // One child per fraction of base, so with base 2 the children run at factors 0.2, 1 and 2.
    const double fractions[3] = {0.1, 0.5, 1.0};
    // rows: returned; answer: what the time is held to (the rows summed where the action sums).
    struct Stmt { QString sql; double ms[3] = {-1, -1, -1}; qint64 rows[3] = {0, 0, 0}, answer[3] = {0, 0, 0}; };
    struct Act { int goal = 0; double measured[3] = {-1, -1, -1}, window[3] = {-1, -1, -1}; QString failure; };
    QStringList stmtOrder, actOrder;
    QHash<QString, Stmt> stmts;
    QHash<QString, Act> acts;
    QStringList processGoals;
    for (int k = 0; k < 3; ++k) {
        const double f = base * fractions[k];
        // --figures makes each child print tab-separated "figure" lines, which are the only lines
        // parsed below.
        QStringList a{QStringLiteral("--factor"), QString::number(f), QStringLiteral("--runs"), QString::number(runs),
                      QStringLiteral("--workdir"), workDir, QStringLiteral("--figures")};
        // Only the full-size child starts the application processes, so cold start and memory
        // goals come from it alone.
        if (k < 2) a << QStringLiteral("--no-process");
        QProcess p;
        // Child errors go straight to this process's stderr, while stdout is collected for
        // parsing.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(self, a);
        // The wait has no time limit, since building the data for a size can take minutes.
        p.waitForFinished(-1);
        for (const QByteArray& raw : p.readAllStandardOutput().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            // Progress and summary lines from each child are echoed, tagged with that child's
            // factor.
            if (line.startsWith(QLatin1String("data:")) || line.startsWith(QLatin1String("load average"))
                || line.startsWith(QLatin1String("making")) || line.startsWith(QLatin1String("offender"))
                || line.startsWith(QLatin1String("floor")))
                std::printf("[%g] %s\n", f, qPrintable(line));
            const QStringList w = line.split(QLatin1Char('\t'));
            if (w.value(0) != QLatin1String("figure")) continue;
            if (w.value(1) == QLatin1String("statement")) {
                // A statement is keyed by "screen/action #index". The first time a key is seen
                // fixes its place in the report.
                const QString key = w.value(2) + QStringLiteral(" #") + w.value(3);
                if (!stmts.contains(key)) stmtOrder << key;
                Stmt& s = stmts[key];
                s.sql = w.value(6);
                s.ms[k] = w.value(4).toDouble();
                s.rows[k] = w.value(5).toLongLong();
                // answer takes the larger of the rows returned and the rows the action sums, so a
                // statement is judged against the work it feeds.
                s.answer[k] = std::max(s.rows[k], w.value(7).toLongLong());
            } else if (w.value(1) == QLatin1String("action")) {
                if (!acts.contains(w.value(2))) actOrder << w.value(2);
                Act& x = acts[w.value(2)];
                x.goal = w.value(3).toInt();
                x.measured[k] = w.value(4).toDouble();
                x.window[k] = w.value(5).toDouble();
                // A failure at any size is kept, so the action counts as failed.
                if (!w.value(7).isEmpty()) x.failure = w.value(7);
            } else if (w.value(1) == QLatin1String("goal") && k == 2
                       && (w.value(2).startsWith(QLatin1String("cold start")) || w.value(2).startsWith(QLatin1String("memory")))) {
                processGoals << QStringLiteral("goal %1: %2 (%3)").arg(w.value(2), w.value(3) == QLatin1String("1")
                                                                           ? QStringLiteral("met") : QStringLiteral("missed"),
                                                                       w.value(4));
            }
        }
    }
    std::printf("\ngrowth of every statement from %g to %g of the data (time and rows at %g / %g / %g; "
                "FASTER: time grows over three times as fast as the rows returned, or summed where the action sums, by more "
                "than 2 ms)\n",
                base * 0.1, base, base * 0.1, base * 0.5, base);
    int flagged = 0;
    for (const QString& key : stmtOrder) {
        const Stmt& s = stmts[key];
        // Time growth from the smallest to the full size. The floor of 0.05 ms keeps a near-zero
        // first time from blowing up the ratio.
        const double tg = s.ms[2] / std::max(s.ms[0], 0.05);
        // Answer growth, with each side raised to at least 1; for example 100 rows growing to 1000
        // gives 10.
        const double rg = double(std::max<qint64>(s.answer[2], 1)) / double(std::max<qint64>(s.answer[0], 1));
        // Flagged when time grows over three times faster than the answer and by more than 2 ms.
        // For example, 1 ms to 8 ms with 100 to 100 rows is flagged (8 > 3), while 1 ms to 8 ms
        // with 100 to 1000 rows is not (8 < 30). A statement missing at either end is never
        // flagged.
        const bool faster = s.ms[0] >= 0 && s.ms[2] >= 0 && tg > 3 * std::max(rg, 1.0) && s.ms[2] - s.ms[0] > 2.0;
        flagged += faster;
        // When the answer exceeds the rows returned, the figure shown is the summed one.
        const bool sums = s.answer[2] > s.rows[2];
        std::printf("%-58s %8.2f %8.2f %8.2f ms  %7lld %7lld %7lld rows %s time x%-6.1f rows x%-6.1f %s %s\n",
                    qPrintable(key.left(58)), s.ms[0], s.ms[1], s.ms[2], (long long)s.answer[0], (long long)s.answer[1],
                    (long long)s.answer[2], sums ? "summed  " : "returned", tg, rg, faster ? "FASTER" : "      ",
                    qPrintable(s.sql.left(60)));
    }
    std::printf("%d statements grow faster than their answer\n\n", flagged);

    int met = 0, total = 0;
    // Formats the three sizes' times, smallest first.
    auto sizes = [](const double v[3]) {
        return QStringLiteral("%1 / %2 / %3 ms").arg(v[0], 0, 'f', 1).arg(v[1], 0, 'f', 1).arg(v[2], 0, 'f', 1);
    };
    for (const QString& name : actOrder) {
        const Act& x = acts[name];
        const auto goal = scale::Goal(x.goal);
        // A size that was never measured (-1) fails this check, so every size must report a time
        // within target.
        auto all = [](const double v[3], double target) { return v[0] >= 0 && v[0] <= target && v[1] >= 0
                                                                  && v[1] <= target && v[2] >= 0 && v[2] <= target; };
        // Wide searches have no statement goal; they can only be judged on the window.
        if (goal != scale::Goal::WideSearch) {
            const double target = scale::targetMs(goal);
            const bool ok = x.failure.isEmpty() && all(x.measured, target);
            ++total;
            met += ok;
            std::printf("goal %s: %s (%s vs %g ms at every size%s)\n", qPrintable(name), ok ? "met" : "missed",
                        qPrintable(sizes(x.measured)), target, x.failure.isEmpty() ? "" : ", failed");
        }
        // windowGoal is only used here to decide whether a window goal applies and to name it; the
        // window times are checked at all three sizes below.
        if (const auto w = windowGoal(name, goal, x.window[2], x.failure)) {
            const double target = goal == scale::Goal::Ranking ? 200 : 100;
            const bool ok = x.failure.isEmpty() && all(x.window, target);
            ++total;
            met += ok;
            std::printf("goal %s: %s (%s vs %g ms at every size, grid painted)\n", qPrintable(w->name),
                        ok ? "met" : "missed", qPrintable(sizes(x.window)), target);
        }
    }
    for (const QString& g : processGoals) {
        ++total;
        // Each process goal counts as met if the child printed it as met.
        met += g.contains(QLatin1String(": met"));
        std::printf("%s\n", qPrintable(g));
    }
    std::printf("load average after: %s (2 cores shared: figures grow with it)\n", qPrintable(loadAverage()));
    std::printf("scale growth: %d of %d goals met, %d statements flagged\n", met, total, flagged);
    std::fflush(stdout);
    return 0;
}

// ---- the name search at many clients: the clients of the data set copied
// until there are `target` of them, in a database of their own

int measureNames(db::Connection& admin, const QString& from, const QString& stamp, qint64 target, int runs)
{
    // The number of clients in the source data set, which are copied.
    const qint64 have = admin.scalar(QStringLiteral("select count(*) from `%1`.cliente").arg(from)).toLongLong();
    // Rounds the copy count up, with at least one copy. For example, 30000 clients and a target of
    // 100000 give (100000 + 29999) / 30000 = 4 copies, 120000 clients.
    const int copies = int(std::max<qint64>(1, (target + have - 1) / have));
    const QString name = QStringLiteral("scale_names");
    // The stamp hashes the source data's stamp together with the copy count, so the copy is
    // rebuilt when either one changes.
    const QString want = QString::fromLatin1(
        QCryptographicHash::hash((stamp + QStringLiteral("x") + QString::number(copies)).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
    auto row = admin.select(QStringLiteral("select stamp from scale_meta.stamp where db = '%1'").arg(name));
    // The copy is rebuilt when no stamp row matches.
    if (!(row->next() && row->value(0).toString() == want)) {
        std::printf("making %d copies of the %lld clients of %s ...\n", copies, (long long)have, qPrintable(from));
        std::fflush(stdout);
        QElapsedTimer t;
        t.start();
        // The old stamp is removed before dropping the database, so an interrupted build leaves no
        // matching stamp and is redone next time.
        admin.exec(QStringLiteral("DELETE FROM scale_meta.stamp WHERE db = '%1'").arg(name));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        admin.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name));
        admin.exec(QStringLiteral("USE `%1`").arg(name));
        scale::runScript(admin, readSource(QStringLiteral("db/schema.sql")));
        scale::multiplyClients(admin, from, copies);
        // Stores the build time in the load_s column, with 0 for generation.
        admin.exec(QStringLiteral("INSERT INTO scale_meta.stamp VALUES ('%1', '%2', now(), 0, %3)")
                       .arg(name, want).arg(t.elapsed() / 1000.0));
    }
    admin.exec(QStringLiteral("USE `%1`").arg(name));
    const qint64 clients = admin.scalar(QStringLiteral("select count(*) from cliente")).toLongLong();
    std::printf("names: %lld clients, %lld words indexed, %lld word pieces; load average %s\n", (long long)clients,
                admin.scalar(QStringLiteral("select count(*) from cliente_palavra")).toLongLong(),
                admin.scalar(QStringLiteral("select count(*) from palavra_trigrama")).toLongLong(),
                qPrintable(loadAverage()));

    // The statements: the index form against the plain scan, the same rows.
    dmCon->SQLConexao.exec(QStringLiteral("USE `%1`").arg(name));
    scale::SearchWords words;
    // The search words are chosen from this copied data set, not the source one.
    scale::rareWords(dmCon->SQLConexao, words);
    QList<GoalLine> goals;
    for (const QString& nome : {words.rare, words.rareTwo, words.medium}) {
        const QString cond = ClienteSql::condicaoPesquisa(nome, {}, {}, 0);
        double ms[2] = {0, 0};
        Rows rows[2];
        for (int form = 0; form < 2; ++form) {
            const QString sql = form ? ClienteSql::pesquisa(cond, nome) : ClienteSql::pesquisa(cond);
            TimedOpen timed = timeOpen(&dmCon->SQLConexao, runs, [&sql](db::RowSet& r) { r.setSql(sql); });
            ms[form] = timed.ms;
            rows[form] = std::move(timed.rows);
        }
        std::printf("name search %s at %lld clients: plain scan %.1f ms, by the index %.1f ms, %lld rows, same rows "
                    "in the same order: %s\n",
                    qPrintable(nome), (long long)clients, ms[0], ms[1], (long long)rows[1].size(),
                    sameRows(rows[0], rows[1], 2, false) ? "yes" : "NO");
        // Skips the goal for the medium word, which returns hundreds to thousands of rows and is
        // only judged in the window.
        if (nome == words.medium) continue;     // hundreds to thousands of rows: the window's goal only
        // The index form must answer within 10 ms and return the same rows as the plain scan.
        goals << GoalLine{QStringLiteral("name search %1 at %2 clients").arg(nome).arg(clients),
                          ms[1] <= 10 && sameRows(rows[0], rows[1], 2, false),
                          QStringLiteral("%1 ms vs 10 ms, %2 rows").arg(ms[1], 0, 'f', 1).arg(rows[1].size())};
    }
    // In the window, grid painted.
    std::vector<scale::Step> table;
    // Keeps only the client screen's name searches; searches by CPF or card number are left out.
    for (const scale::Step& st : scale::steps(words))
        if (st.screen == QLatin1String("fCliente") && st.action.startsWith(QLatin1String("pesquisa"))
            && (st.goal == scale::Goal::Search || st.goal == scale::Goal::WideSearch)
            && !st.action.contains(QLatin1String("CPF"))
            && !st.action.contains(QLatin1String("carteira")))
            table.push_back(st);
    for (const scale::ActionResult& r : scale::measure(dmCon->SQLConexao, table, runs)) {
        // Actions without a goal add no line.
        if (r.goal == scale::Goal::None) continue;
        if (const auto w = windowGoal(r.screen + '/' + r.action + QStringLiteral(" at %1 clients").arg(clients), r.goal,
                                      r.windowMs, r.failure))
            goals << *w;
    }
    for (const GoalLine& g : goals)
        std::printf("goal %s: %s (%s)\n", qPrintable(g.name), g.met ? "met" : "missed", qPrintable(g.text));
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);
    // Ends the process without teardown, as the main path does.
    std::_Exit(0);
}

} // namespace

// The offscreen platform's notes about raise() and size hints say nothing about the bench.
void quietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // Messages starting with this text are dropped; every other message goes to stderr, and
    // warnings get a "warning: " prefix.
    if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
    std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(msg));
}

int main(int argc, char** argv)
{
    // The handler is installed before anything else, so child processes filter their messages the
    // same way.
    qInstallMessageHandler(quietOffscreen);
    // Child modes are dispatched before any Application exists, because each child builds its own
    // Application.
    if (argc >= 3 && QByteArray(argv[1]) == "--startup") return childStartup(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 4 && QByteArray(argv[1]) == "--memory")
        return childMemory(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    Application app(argc, argv);
    double factor = 1.0;
    int runs = 5;
    QString workDir = QDir::tempPath() + QStringLiteral("/clinica-scale");
    const QStringList args = app.arguments();
    // A flag is only read when a value follows it, since the loop stops one item before the end.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--factor")) factor = args[i + 1].toDouble();
        // At least one run is kept, which the median picks in timeOpen rely on.
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--workdir")) workDir = args[i + 1];
    }
    const bool figures = args.contains(QStringLiteral("--figures"));
    const bool noProcess = args.contains(QStringLiteral("--no-process"));
    const bool processOnly = args.contains(QStringLiteral("--process-only"));
    const int namesIndex = args.indexOf(QStringLiteral("--names"));
    // The target is 0 when --names is missing, and also when its value is missing or not a number;
    // 0 means no names mode.
    const qint64 namesTarget = namesIndex > 0 ? args.value(namesIndex + 1).toLongLong() : 0;
    // Growth only launches children, so it needs neither the locale nor a database connection.
    if (args.contains(QStringLiteral("--growth"))) return growth(QCoreApplication::applicationFilePath(), factor, runs, workDir);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // A non-default factor gets its own database, so factor 0.5 uses scale_0_5.
    const QString dbName = factor == 1.0 ? QStringLiteral("scale")
                                         : QStringLiteral("scale_") + QString::number(factor).replace('.', '_');

    db::Connection admin;
    admin.setParam(QStringLiteral("HostName"), env("CLINICA_TEST_HOST", "127.0.0.1") + ':' + env("CLINICA_TEST_PORT", "33061"));
    admin.setParam(QStringLiteral("User_Name"), env("CLINICA_TEST_USER", "clinica"));
    admin.setParam(QStringLiteral("Password"), env("CLINICA_TEST_PASSWORD", "clinica"));
    // Loading and indexing the data takes minutes per statement on a busy machine.
    admin.setParam(QStringLiteral("ReadTimeout"), QStringLiteral("0"));
    admin.setParam(QStringLiteral("WriteTimeout"), QStringLiteral("0"));
    admin.open();

    // The data is made again only when the tables or the generator changed.
    const QString schema = readSource(QStringLiteral("db/schema.sql"));
    // The stamp covers the schema, the generator's source and the factor, so a change in any of
    // them makes the stored data stale.
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(schema.toUtf8());
    h.addData(readSource(QStringLiteral("bench/scale/ScaleData.cpp")).toUtf8());
    h.addData(QByteArray::number(factor));
    const QString stamp = QString::fromLatin1(h.result().toHex());
    admin.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS scale_meta"));
    admin.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS scale_meta.stamp (db VARCHAR(64) PRIMARY KEY, stamp VARCHAR(64), "
                              "made DATETIME, generate_s DOUBLE, load_s DOUBLE)"));
    auto row = admin.select(QStringLiteral("select stamp, made, generate_s, load_s from scale_meta.stamp where db = '%1'").arg(dbName));
    // The data is reused only when the stored stamp matches this one.
    const bool fresh = row->next() && row->value(0).toString() == stamp;
    double genS = 0, loadS = 0;
    QString made;
    if (fresh) {
        made = row->value(1).toString();
        genS = row->value(2).toDouble();
        loadS = row->value(3).toDouble();
    } else {
        std::printf("making the data (factor %g) ...\n", factor);
        std::fflush(stdout);
        // The stamp row is deleted before dropping the database, so an interrupted build is redone
        // on the next start.
        admin.exec(QStringLiteral("DELETE FROM scale_meta.stamp WHERE db = '%1'").arg(dbName));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(dbName));
        admin.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(dbName));
        admin.exec(QStringLiteral("USE `%1`").arg(dbName));
        const scale::LoadReport rep = scale::build(admin, schema, workDir, factor);
        genS = rep.generateSeconds;
        loadS = rep.loadSeconds;
        admin.exec(QStringLiteral("INSERT INTO scale_meta.stamp VALUES ('%1', '%2', now(), %3, %4)")
                       .arg(dbName, stamp).arg(genS).arg(loadS));
        made = QStringLiteral("now");
    }
    admin.exec(QStringLiteral("USE `%1`").arg(dbName));
    // MariaDB's InnoDB tablespace list names tables "db/table"; summing their file sizes and
    // integer-dividing by 1048576 gives whole MB.
    const double sizeMb = admin.scalar(QStringLiteral(
        "select cast(sum(file_size) div 1048576 as signed) from information_schema.innodb_sys_tablespaces "
        "where name like '%1/%'")
                                           .arg(dbName)).toDouble();
    std::printf("data: database %s made %s, generated in %.1f s, loaded in %.1f s, %.0f MB; %lld clients, %lld vouchers, "
                "%lld items\n",
                qPrintable(dbName), qPrintable(made), genS, loadS, sizeMb,
                admin.scalar(QStringLiteral("select count(*) from cliente")).toLongLong(),
                admin.scalar(QStringLiteral("select count(*) from atendimento")).toLongLong(),
                admin.scalar(QStringLiteral("select count(*) from iatendimento")).toLongLong());
    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);

    // ---- the screens, as the bench user after login
    QTemporaryDir home;
    // Scripted dialogs record messages instead of waiting for a user, so the screens can run
    // unattended.
    Dialogs::setScripted(true);
    dmCon = new TdmCon;
    // The data module's files go to a temporary directory, which is removed along with this
    // object.
    dmCon->SetPaths(home.path() + '/', QStringLiteral("Clinica"));
    // The screens' connection copies the admin connection's host and credentials, but not its
    // timeouts.
    for (const QString& p : {QStringLiteral("HostName"), QStringLiteral("User_Name"), QStringLiteral("Password")})
        dmCon->SQLConexao.setParam(p, admin.param(p));
    dmCon->SQLConexao.setParam(QStringLiteral("Database"), dbName);
    dmCon->SQLConexao.open();
    // The bench user's identity is set directly, without going through the login window.
    dmCon->vIdUser = scale::BenchUser;
    dmCon->vEmpUser = scale::BenchCompany;
    dmCon->vNomUser = QStringLiteral("OPERADOR DE BANCADA");

    // The names mode only needs the admin connection and the screens' connection opened above; it
    // never returns, because it ends in _Exit.
    if (namesTarget > 0) return measureNames(admin, dbName, stamp, namesTarget, runs);

    const scale::SearchWords words = scale::chooseWords(dmCon->SQLConexao);
    const QList<scale::ActionResult> results =
        processOnly ? QList<scale::ActionResult>{} : scale::measure(dmCon->SQLConexao, scale::steps(words), runs);
    // The first statement of the first action is the yardstick: every statement's time is also
    // printed as a multiple of it. With no results it is 0, and the multiple prints as 0.
    const double floorMs = results.value(0).statements.value(0).ms;

    int statements = 0;
    for (const scale::ActionResult& r : results) {
        if (!r.failure.isEmpty()) std::printf("%-10s %-36s FAILED: %s\n", qPrintable(r.screen), qPrintable(r.action),
                                              qPrintable(r.failure));
        for (int i = 0; i < r.statements.size(); ++i) {
            const scale::Statement& s = r.statements[i];
            ++statements;
            std::printf("%-10s %-36s %9.2f ms %8lld rows  x%7.1f  %s%s\n", qPrintable(r.screen), qPrintable(r.action), s.ms,
                        (long long)s.rows, floorMs > 0 ? s.ms / floorMs : 0.0, qPrintable(oneLine(s.sql)),
                        s.ok ? "" : qPrintable(QStringLiteral("  [error: ") + s.error + ']'));
            // The tab-separated statement line parsed by growth(): key, index, ms, rows, SQL,
            // summed rows.
            if (figures)
                std::printf("figure\tstatement\t%s/%s\t%d\t%.3f\t%lld\t%s\t%lld\n", qPrintable(r.screen),
                            qPrintable(r.action), i, s.ms, (long long)s.rows, qPrintable(oneLine(s.sql).left(90)),
                            (long long)r.summedRows);
        }
    }
    // What the clerk sees: key press to the windows painted, beside the statements.
    for (const scale::ActionResult& r : results) {
        if (r.goal == scale::Goal::None) continue;
        std::printf("window %-16s %-36s statements %8.2f ms, window painted %8.2f ms, all rows in %8.2f ms\n",
                    qPrintable(r.screen), qPrintable(r.action), r.total(), r.windowMs, r.completeMs);
        // The tab-separated action line parsed by growth(): key, goal, measured, window, last
        // rows, failure.
        if (figures)
            std::printf("figure\taction\t%s/%s\t%d\t%.3f\t%.3f\t%lld\t%s\n", qPrintable(r.screen), qPrintable(r.action),
                        int(r.goal), r.measured(), r.windowMs,
                        r.statements.isEmpty() ? 0LL : (long long)r.statements.last().rows, qPrintable(r.failure));
    }

    // Offenders are compared only when the full process measures run, which in growth means only
    // at full size.
    if (!noProcess && !processOnly) compareOffenders(dmCon->SQLConexao, runs, words);

    // ---- the application process: start-up and memory, offscreen and on a real X display
    struct Platform { QString name; Figures fig; };
    QList<Platform> platforms;
    if (!noProcess) {
        // The ini file written here is what the start-up children read from home.
        dmCon->SQLConexao.setParam(QStringLiteral("Database"), dbName);
        scale::writeIni(home.path(), dmCon->SQLConexao);
        const QString self = QCoreApplication::applicationFilePath();
        // Offscreen is always measured; the Xvfb figures are added only if the virtual display
        // started.
        platforms << Platform{QStringLiteral("offscreen"),
                              measureProcess(self, home.path(), words.fiveThousand, runs,
                                             platformEnv(QStringLiteral("offscreen"), {}))};
        // The display lives until the end of this block, after both memory and start-up children
        // have finished.
        VirtualDisplay x;
        if (x.display().isEmpty()) std::printf("note: Xvfb did not start; no figures under X\n");
        else
            platforms << Platform{QStringLiteral("Xvfb"),
                                  measureProcess(self, home.path(), words.fiveThousand, runs,
                                                 platformEnv(QStringLiteral("xcb"), x.display()))};
        for (const Platform& pl : platforms)
            for (const QString& part : pl.fig.parts) std::printf("memory (%s) %s\n", qPrintable(pl.name), qPrintable(part));
    }

    // ---- goals
    QList<GoalLine> goals;
    for (const scale::ActionResult& r : results) {
        if (r.goal == scale::Goal::None) continue;
        const QString name = r.screen + '/' + r.action;
        // Wide searches print a note instead of a statement goal but can still get a window goal.
        if (r.goal == scale::Goal::WideSearch) {
            std::printf("note %s: %.1f ms for %lld rows ('%%...%%' over more than 500 rows: no statement goal)\n",
                        qPrintable(name), r.total(), r.statements.isEmpty() ? 0LL : (long long)r.statements.last().rows);
        } else {
            goals << statementGoal(name, r.goal, r.measured(), r.failure);
        }
        if (const auto w = windowGoal(name, r.goal, r.windowMs, r.failure)) goals << *w;
    }
    for (const Platform& pl : platforms) {
        const Figures& fig = pl.fig;
        const QString on = QStringLiteral(" (") + pl.name + ')';
        // Each platform has its own start-up and memory goals: 150 ms to the first paint of the
        // login window, and 80 MB resident both idle and after the search.
        goals << GoalLine{QStringLiteral("cold start to the login window") + on,
                          fig.startupMs >= 0 && fig.startupMs <= 150,
                          QStringLiteral("%1 ms vs 150 ms").arg(fig.startupMs, 0, 'f', 1)};
        goals << GoalLine{QStringLiteral("memory idle after login") + on, fig.idleMb >= 0 && fig.idleMb <= 80,
                          QStringLiteral("%1 MB vs 80 MB").arg(fig.idleMb, 0, 'f', 1)};
        goals << GoalLine{QStringLiteral("memory after a %1-row client search").arg(fig.searchRows) + on,
                          fig.searchMb >= 0 && fig.searchMb <= 80,
                          QStringLiteral("%1 MB vs 80 MB").arg(fig.searchMb, 0, 'f', 1)};
    }
    int met = 0;
    for (const GoalLine& g : goals) {
        met += g.met;
        std::printf("goal %s: %s (%s)\n", qPrintable(g.name), g.met ? "met" : "missed", qPrintable(g.text));
        // The tab-separated goal line; growth() keeps only the cold start and memory goals from
        // it.
        if (figures) std::printf("figure\tgoal\t%s\t%d\t%s\n", qPrintable(g.name), int(g.met), qPrintable(g.text));
    }
    std::printf("load average after: %s (2 cores shared: figures grow with it)\n", qPrintable(loadAverage()));
    std::printf("scale: %d statements, %d of %lld goals met\n", statements, met, (long long)goals.size());
    std::fflush(stdout);
    std::_Exit(0);   // the screens and the data module go with the process
}
