// The scale yardstick: a branch's five years of data (bench/scale/ScaleData),
// every built screen driven offscreen against it with its statements timed
// (bench/scale/ScreenBench), the cold start to the login window and the memory
// held after login and after a 5 000-row client search.
// Run through scripts/bench scale (it keeps the database under the build tree).
//
//   bench_scale [--factor F] [--runs N] [--workdir DIR]
//   bench_scale --startup DIR              (child: start-up to the login window)
//   bench_scale --memory DIR WORD          (child: log in, idle, search WORD)
#include "bench/scale/ScaleData.h"
#include "bench/scale/ScreenBench.h"
#include "core/IniFile.h"
#include "core/dCon.h"
#include "core/uFuncoes.h"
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

namespace {

QString env(const char* name, const char* fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(v);
}

qint64 monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

QString readSource(const QString& rel)
{
    QFile f(QStringLiteral(CLINICA_SOURCE_DIR) + '/' + rel);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

void waitEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// ---- children: the application as main() starts it

void startLikeMain(Application& app, const QString& dir, QTranslator& qtTexts)
{
    if (qtTexts.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    dmCon = new TdmCon;
    SemeiaAleatorio(1);
    IniciaAplicacao(dir + QStringLiteral("/Clinica"));
}

// Prints the monotonic clock when the login window has been painted.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !done) {
            done = true;
            std::printf("painted %lld\n", (long long)monotonicNs());
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
    bool done = false;
};

int childStartup(int argc, char** argv, const QString& dir)
{
    Application app(argc, argv);
    QTranslator qtTexts;
    startLikeMain(app, dir, qtTexts);
    FirstPaint watch;
    if (fLogin) fLogin->installEventFilter(&watch);
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(1); });
    const int status = app.exec();
    std::_Exit(status);   // the measure is taken; skip the teardown
}

int childMemory(int argc, char** argv, const QString& dir, const QString& word)
{
    Application app(argc, argv);
    QTranslator qtTexts;
    Dialogs::setScripted(true);   // a refusal must not block the bench
    startLikeMain(app, dir, qtTexts);
    waitEvents(300);
    fLogin->edUsuario->setText(QString::fromLatin1(scale::BenchLogin));
    fLogin->edSenha->setText(QString::fromLatin1(scale::BenchPassword));
    fLogin->btEntrarClick();
    if (dmCon->vIdUser != scale::BenchUser) {
        std::printf("login failed: %s\n", qPrintable(Dialogs::messages().join(QStringLiteral(" | "))));
        std::_Exit(1);
    }
    waitEvents(2000);
    std::printf("idle %lld\n", (long long)residentKb());
    AbreForm(fCliente);
    waitEvents(200);
    fCliente->edNome->setText(word);
    fCliente->btPesquisarClick();
    waitEvents(1000);
    std::printf("search %lld %d\n", (long long)residentKb(), fCliente->cdsCad.rowCount());
    std::fflush(stdout);
    std::_Exit(0);
}

// ---- the parent

struct Figures {
    double startupMs = -1;
    double idleMb = -1, searchMb = -1;
    int searchRows = 0;
};

void writeIni(const QString& dir, const db::Connection& c)
{
    IniFile ini(dir + QStringLiteral("/Clinica.ini"));
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("NOME"), QStringLiteral("ESCALA"));
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("BASE"), c.param(QStringLiteral("Database")));
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("HOST"), c.param(QStringLiteral("HostName")));
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("USUARIO"), c.param(QStringLiteral("User_Name")));
    ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("SENHA"), EmbaralhaSenha(c.param(QStringLiteral("Password"))));
}

Figures measureProcess(const QString& self, const QString& dir, const QString& word, int runs)
{
    Figures f;
    std::vector<double> starts;
    for (int k = 0; k < runs + 1; ++k) {
        QProcess p;
        p.setProgram(self);
        p.setArguments({QStringLiteral("--startup"), dir});
        const qint64 t0 = monotonicNs();
        p.start();
        if (!p.waitForFinished(20000)) { p.kill(); p.waitForFinished(); continue; }
        const QByteArray out = p.readAllStandardOutput();
        const int at = out.indexOf("painted ");
        if (at < 0) continue;
        const qint64 t1 = out.mid(at + 8).trimmed().split('\n').value(0).toLongLong();
        if (k > 0) starts.push_back((t1 - t0) / 1e6);   // the first run fills the file cache
    }
    if (!starts.empty()) {
        std::sort(starts.begin(), starts.end());
        f.startupMs = starts[starts.size() / 2];
    }
    QProcess p;
    p.setProgram(self);
    p.setArguments({QStringLiteral("--memory"), dir, word});
    p.start();
    if (!p.waitForFinished(120000)) { p.kill(); p.waitForFinished(); }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.value(0) == "idle") f.idleMb = w.value(1).toLongLong() / 1024.0;
        if (w.value(0) == "search") {
            f.searchMb = w.value(1).toLongLong() / 1024.0;
            f.searchRows = w.value(2).toInt();
        }
        if (line.startsWith("login failed")) std::printf("memory: %s\n", line.constData());
    }
    return f;
}

// ---- the known offenders: the plain form against the faster one the screen sends

using Rows = QList<QStringList>;

Rows rowsOf(db::RowSet& rs)
{
    Rows out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList row;
        for (int f = 0; f < rs.fieldCount(); ++f) row << rs.value(r, f).toString();
        out << row;
    }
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
    std::function<void(db::RowSet&)> plain, fast;   // prepare the row set
    int keyColumn;
    bool partnerKey;
};

void compareOffenders(db::Connection& conn, int runs, const scale::SearchWords& w)
{
    auto rs = conn.select(QStringLiteral("select id, dthabertura from caixas where usuario = %1 and empresa = %2 and "
                                         "status = 0 order by id").arg(scale::BenchUser).arg(scale::BenchCompany));
    const int caixa = rs->next() ? rs->value(0).toInt() : 0;
    const QDateTime abertura = caixa ? rs->value(1).toDateTime() : QDateTime();
    auto search = [](const QString& nome, bool fast) {
        return [nome, fast](db::RowSet& r) {
            const QString cond = ClienteSql::condicaoPesquisa(nome, {}, {}, 0);
            r.setSql(fast ? ClienteSql::pesquisa(cond, nome) : ClienteSql::pesquisa(cond));
        };
    };
    auto takings = [caixa, abertura](bool fast) {
        return [=](db::RowSet& r) {
            Caixa::PreparaFormaPag(r, caixa, abertura, scale::BenchUser, scale::BenchCompany);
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
            std::vector<double> t;
            for (int run = 0; run <= runs; ++run) {
                db::RowSet r(&conn);
                (form ? o.fast : o.plain)(r);
                QElapsedTimer clock;
                clock.start();
                r.open();
                if (run > 0) t.push_back(clock.nsecsElapsed() / 1e6);
                if (run == runs) rows[form] = rowsOf(r);
            }
            std::sort(t.begin(), t.end());
            ms[form] = t[t.size() / 2];
        }
        std::printf("offender %s: plain %.1f ms, faster %.1f ms (%.1fx), %lld rows, same rows in the same order: %s\n",
                    qPrintable(o.name), ms[0], ms[1], ms[1] > 0 ? ms[0] / ms[1] : 0.0, (long long)rows[1].size(),
                    sameRows(rows[0], rows[1], o.keyColumn, o.partnerKey) ? "yes" : "NO");
    }
    // What a '%...%' name search cannot go below: the server's test of every
    // name in the index, counted, no row fetched.
    for (const QString& nome : {w.rare, w.rareTwo}) {
        const QString sql = QStringLiteral("select count(*) from cliente where nome")
            + ClienteSql::likeContem(nome);
        std::vector<double> t;
        for (int run = 0; run <= runs; ++run) {
            QElapsedTimer clock;
            clock.start();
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
    return sql.size() > 160 ? sql.left(157) + QStringLiteral("...") : sql;
}

} // namespace

// The offscreen platform's notes about raise() and size hints say nothing about the bench.
void quietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
    std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(msg));
}

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietOffscreen);
    if (argc >= 3 && QByteArray(argv[1]) == "--startup") return childStartup(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 4 && QByteArray(argv[1]) == "--memory")
        return childMemory(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    Application app(argc, argv);
    double factor = 1.0;
    int runs = 5;
    QString workDir = QDir::tempPath() + QStringLiteral("/clinica-scale");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--factor")) factor = args[i + 1].toDouble();
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--workdir")) workDir = args[i + 1];
    }
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString dbName = factor == 1.0 ? QStringLiteral("scale")
                                         : QStringLiteral("scale_") + QString::number(factor).replace('.', '_');

    db::Connection admin;
    admin.setParam(QStringLiteral("HostName"), env("CLINICA_TEST_HOST", "127.0.0.1") + ':' + env("CLINICA_TEST_PORT", "33061"));
    admin.setParam(QStringLiteral("User_Name"), env("CLINICA_TEST_USER", "clinica"));
    admin.setParam(QStringLiteral("Password"), env("CLINICA_TEST_PASSWORD", "clinica"));
    admin.open();

    // The data is made again only when the tables or the generator changed.
    const QString schema = readSource(QStringLiteral("db/schema.sql"));
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(schema.toUtf8());
    h.addData(readSource(QStringLiteral("bench/scale/ScaleData.cpp")).toUtf8());
    h.addData(QByteArray::number(factor));
    const QString stamp = QString::fromLatin1(h.result().toHex());
    admin.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS scale_meta"));
    admin.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS scale_meta.stamp (db VARCHAR(64) PRIMARY KEY, stamp VARCHAR(64), "
                              "made DATETIME, generate_s DOUBLE, load_s DOUBLE)"));
    auto row = admin.select(QStringLiteral("select stamp, made, generate_s, load_s from scale_meta.stamp where db = '%1'").arg(dbName));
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
    Dialogs::setScripted(true);
    dmCon = new TdmCon;
    dmCon->SetPaths(home.path() + '/', QStringLiteral("Clinica"));
    for (const QString& p : {QStringLiteral("HostName"), QStringLiteral("User_Name"), QStringLiteral("Password")})
        dmCon->SQLConexao.setParam(p, admin.param(p));
    dmCon->SQLConexao.setParam(QStringLiteral("Database"), dbName);
    dmCon->SQLConexao.open();
    dmCon->vIdUser = scale::BenchUser;
    dmCon->vEmpUser = scale::BenchCompany;
    dmCon->vNomUser = QStringLiteral("OPERADOR DE BANCADA");

    const scale::SearchWords words = scale::chooseWords(dmCon->SQLConexao);
    const QList<scale::ActionResult> results = scale::measure(dmCon->SQLConexao, scale::steps(words), runs);
    const double floorMs = results.value(0).statements.value(0).ms;

    int statements = 0;
    for (const scale::ActionResult& r : results) {
        if (!r.failure.isEmpty()) std::printf("%-10s %-36s FAILED: %s\n", qPrintable(r.screen), qPrintable(r.action),
                                              qPrintable(r.failure));
        for (const scale::Statement& s : r.statements) {
            ++statements;
            std::printf("%-10s %-36s %9.2f ms %8lld rows  x%7.1f  %s%s\n", qPrintable(r.screen), qPrintable(r.action), s.ms,
                        (long long)s.rows, floorMs > 0 ? s.ms / floorMs : 0.0, qPrintable(oneLine(s.sql)),
                        s.ok ? "" : qPrintable(QStringLiteral("  [error: ") + s.error + ']'));
        }
    }

    compareOffenders(dmCon->SQLConexao, runs, words);

    // ---- the application process: start-up and memory
    dmCon->SQLConexao.setParam(QStringLiteral("Database"), dbName);
    writeIni(home.path(), dmCon->SQLConexao);
    const Figures fig = measureProcess(QCoreApplication::applicationFilePath(), home.path(), words.fiveThousand, runs);

    // ---- goals
    struct GoalLine { QString name; bool met; QString text; };
    QList<GoalLine> goals;
    for (const scale::ActionResult& r : results) {
        if (r.goal == scale::Goal::None) continue;
        const QString name = r.screen + '/' + r.action;
        if (r.goal == scale::Goal::WideSearch) {
            std::printf("note %s: %.1f ms for %lld rows ('%%...%%' over more than 500 rows: no goal)\n", qPrintable(name),
                        r.total(), r.statements.isEmpty() ? 0LL : (long long)r.statements.last().rows);
            continue;
        }
        const double target = scale::targetMs(r.goal);
        const bool met = r.failure.isEmpty() && r.measured() <= target;
        goals << GoalLine{name, met,
                          QStringLiteral("%1 ms vs %2 ms%3%4")
                              .arg(r.measured(), 0, 'f', 1)
                              .arg(target)
                              .arg(r.goal == scale::Goal::Each20 ? QStringLiteral(", slowest statement") : QString())
                              .arg(r.failure.isEmpty() ? QString() : QStringLiteral(", failed"))};
    }
    goals << GoalLine{QStringLiteral("cold start to the login window"), fig.startupMs >= 0 && fig.startupMs <= 150,
                      QStringLiteral("%1 ms vs 150 ms").arg(fig.startupMs, 0, 'f', 1)};
    goals << GoalLine{QStringLiteral("memory idle after login"), fig.idleMb >= 0 && fig.idleMb <= 80,
                      QStringLiteral("%1 MB vs 80 MB").arg(fig.idleMb, 0, 'f', 1)};
    goals << GoalLine{QStringLiteral("memory after a %1-row client search").arg(fig.searchRows),
                      fig.searchMb >= 0 && fig.searchMb <= 80, QStringLiteral("%1 MB vs 80 MB").arg(fig.searchMb, 0, 'f', 1)};
    int met = 0;
    for (const GoalLine& g : goals) {
        met += g.met;
        std::printf("goal %s: %s (%s)\n", qPrintable(g.name), g.met ? "met" : "missed", qPrintable(g.text));
    }
    std::printf("load average after: %s (2 cores shared: figures grow with it)\n", qPrintable(loadAverage()));
    std::printf("scale: %d statements, %d of %lld goals met\n", statements, met, (long long)goals.size());
    std::fflush(stdout);
    std::_Exit(0);   // the screens and the data module go with the process
}
