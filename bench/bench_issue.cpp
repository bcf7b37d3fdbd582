// Issuing a voucher (two items, a cash line and a two-instalment line) through
// the issue unit as the counter does it: the application started and logged in
// through its login window, so the main connection is watched by the journal
// and every write is journaled. Against the floor: the same writes and the
// same journal rows, and nothing else, sent with the raw client library in one
// transaction on a twin database that starts identical, so every id and check
// comes out the same.
// Run through scripts/bench issue (it starts a throw-away server).
#include "bench/scale/AppLogin.h"
#include "core/dCon.h"
#include "db/Connection.h"
#include "db/Literals.h"
#include "screens/vouchers/EmissaoFicha.h"

#include <mysql.h>

#include "ui/Application.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Warmup = 20;
constexpr int Runs = 200;
constexpr int BaseVouchers = 20000;     // history already in the tables

QString env(const char* name, const char* fallback)
{
    QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(v);
}

void runScript(db::Connection& conn, const QString& script)
{
    QString stmt;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("--")) || line.trimmed().isEmpty()) continue;
        stmt += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            conn.exec(stmt);
            stmt.clear();
        }
    }
    if (!stmt.trimmed().isEmpty()) conn.exec(stmt);
}

// One company with an open cash period, a client, a partner with two services
// and a slot for every item the bench books; a cash plan and a plan in two
// instalments; a history of vouchers with items, credits and receivables.
const char* const Seed = R"SQL(
insert into empresa (id, nome) values (1, 'MATRIZ');
insert into login (id, empresa, nome, login, senha) values (1, 1, 'BENCH', 'bench', upper(md5('bench')));
insert into cliente (id, empresa, nome, carteira, sexo) values (7, 1, 'MARIA DA SILVA', '555000007001', 'F');
insert into parceiro (id, nome, telefone) values (10, 'LABORATORIO', '3333');
insert into pendereco (id, parceiro, empresa, logradouro) values (100, 10, 1, 'RUA A');
insert into servico (id, empresa, procedimento, descricao) values (20, 1, 'HEMO', 'HEMOGRAMA'), (21, 1, 'GLI', 'GLICEMIA');
insert into pservico (id, parceiro, servico, medico, valor, comissao, status) values (1, 10, 20, 0, 80, 20, 1), (2, 10, 21, 0, 40, 10, 1);
insert into caixas (id, empresa, usuario, dthabertura, status) values (1, 1, 1, now(), 0);
insert into planopag (id, empresa, nome) values (1, 1, 'DINHEIRO'), (2, 1, 'CARTAO 2X');
insert into pplanopag (id, plano, empresa, intervalo) values (1, 2, 1, 30), (2, 2, 1, 60);
insert into agenda (id, parceiro, medico, dthinicial, endereco, status)
  select seq, 10, 0, now() + interval 1 day + interval seq minute, 100, 1 from seq_1_to_100000;
insert into atendimento (id, empresa, empatendimento, cliente, empcliente, parceiro, valor, comissao, total, status, codbarras, dthcadastro, usucad)
  select seq, 1, 1, 7, 1, 10, 120, 30, 150, 0, concat(seq, '001'), now() - interval seq minute, 1 from seq_1_to_@BASE@;
insert into iatendimento (id, atendimento, empresa, empatendimento, agenda, parceiro, servico, valor, comissao, total)
  select 1, seq, 1, 1, 50000 + seq, 10, 20, 80, 20, 100 from seq_1_to_@BASE@;
insert into fluxocaixa (id, empresa, tpcaixa, caixa, dthlanc, lancamento, historico, tipo, valor, tiplanc)
  select seq, 1, 1, 1, now(), concat(seq, '001'), concat('FICHA ', seq, '001'), 'C', 100, 0 from seq_1_to_@BASE@;
insert into receber (id, empresa, lancamento, cliente, empcliente, tipo, plano, parcela, valor, historico)
  select seq, 1, concat(seq, '001'), 7, 1, 0, 2, 1, 25, concat('FICHA ', seq, '001') from seq_1_to_@BASE@;
insert into logsync (id, origem, `sql`) select seq, -1, 'insert into x values (1)' from seq_1_to_@BASE@;
)SQL";

Ficha::Voucher voucher(int n)
{
    using db::Currency;
    Ficha::Voucher p;
    p.empresa = 1;
    p.usuario = 1;
    p.carteira = QStringLiteral("555000007001");
    p.cliente = 7;
    p.empcliente = 1;
    p.parceiro = 10;
    for (int k = 0; k < 2; ++k) {
        Ficha::Item it;
        it.agenda = 2 * n + k + 1;
        it.parceiro = 10;
        it.servico = 20 + k;
        it.valor = Currency::fromCents(k == 0 ? 8000 : 4000);
        it.comissao = Currency::fromCents(k == 0 ? 2000 : 1000);
        it.total = it.valor + it.comissao;
        p.itens << it;
        p.valor += it.valor;
        p.comissao += it.comissao;
        p.total += it.total;
    }
    p.observacao = QStringLiteral("JEJUM DE 8 HORAS");
    p.pagamentos = {{1, Currency::fromCents(10000)}, {2, Currency::fromCents(5000)}};
    return p;
}

void raw(MYSQL* my, const QByteArray& sql)
{
    if (mysql_real_query(my, sql.constData(), sql.size()) != 0) throw std::runtime_error(mysql_error(my));
    if (MYSQL_RES* r = mysql_store_result(my)) mysql_free_result(r);
}

// This thread's processor time, in ms: the client's own work, whatever the server does meanwhile.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    Application app(argc, argv);
    const QString root = env("CLINICA_SOURCE_DIR", ".");
    QFile schemaFile(root + QStringLiteral("/db/schema.sql"));
    if (!schemaFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(schemaFile.fileName()));
        return 1;
    }
    const QString schema = QString::fromUtf8(schemaFile.readAll());
    const QString seed = QString::fromLatin1(Seed).replace(QStringLiteral("@BASE@"), QString::number(BaseVouchers));

    auto connect = [](const QString& database) {
        auto c = std::make_unique<db::Connection>();
        c->setParam("HostName", env("CLINICA_TEST_HOST", "127.0.0.1") + ':' + env("CLINICA_TEST_PORT", "33061"));
        c->setParam("User_Name", env("CLINICA_TEST_USER", "clinica"));
        c->setParam("Password", env("CLINICA_TEST_PASSWORD", "clinica"));
        if (!database.isEmpty()) c->setParam("Database", database);
        c->open();
        return c;
    };
    {
        auto admin = connect({});
        for (const char* d : {"bench_issue", "bench_issue_raw"}) {
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QLatin1String(d)));
            admin->exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                            .arg(QLatin1String(d)));
        }
    }
    auto floor = connect(QStringLiteral("bench_issue_raw"));
    {
        auto seeded = connect(QStringLiteral("bench_issue"));
        for (db::Connection* c : {seeded.get(), floor.get()}) {
            runScript(*c, schema);
            runScript(*c, seed);
        }
        // The application logs in to the first database.
        QTemporaryDir home;
        scale::writeIni(home.path(), *seeded);
        QTranslator qtTexts;
        scale::startLikeMain(app, home.path(), qtTexts);
        if (!scale::logIn(QStringLiteral("bench"), QStringLiteral("bench"))) {
            std::fprintf(stderr, "login failed\n");
            return 1;
        }
    }
    db::Connection* unit = &dmCon->SQLConexao;
    if (!unit->hook()) {
        std::fprintf(stderr, "the main connection is not watched by the journal after login\n");
        return 1;
    }
    // The writes of a run, as they reached the server: the unit's and the journal's rows.
    auto isWrite = [](const QString& sql) {
        const QString head = sql.trimmed().left(7).toLower();
        return head.startsWith(QLatin1String("insert")) || head.startsWith(QLatin1String("update"))
               || head.startsWith(QLatin1String("delete"));
    };
    // Where the unit's time goes: each statement's share is the time since the
    // previous one ended (client work included), summed by kind.
    auto kindOf = [&](const QString& sql) {
        const QString l = sql.toLower();
        if (l.contains(QLatin1String("logsync")) || l.contains(QLatin1String("savepoint"))
            || l.contains(QLatin1String("_lock(")))
            return 0;                                       // the journal and its turn
        if (isWrite(sql)) return 1;                         // the unit's writes
        if (l.startsWith(QLatin1String("start")) || l.startsWith(QLatin1String("begin"))
            || l.startsWith(QLatin1String("commit")))
            return 2;                                       // the transaction
        return 3;                                           // the unit's reads: locks, checks, ids
    };
    const char* const kindNames[] = {"journal", "writes", "begin/commit", "reads"};
    double kindMs[4] = {0, 0, 0, 0};
    int kindCount[4] = {0, 0, 0, 0};
    bool measuring = false;
    QElapsedTimer since;
    QStringList sent, sentEvery;
    int sentAll = 0;
    std::vector<std::vector<double>> byPosition;     // the n-th statement of a run: its share, run by run
    // While the unit runs the observer only keeps each statement and its time:
    // sorting them out comes after, outside the timed part.
    std::vector<std::pair<QString, double>> seen;
    seen.reserve(64);
    unit->setObserver([&](const db::StatementEvent& e) {
        const double ms = since.nsecsElapsed() / 1e6;
        since.restart();
        if (e.ok) seen.emplace_back(e.sql, ms);
    });
    auto sortOut = [&] {
        for (const auto& [sql, ms] : seen) {
            ++sentAll;
            sentEvery << sql;
            if (isWrite(sql)) sent << sql;
            if (measuring) {
                kindMs[kindOf(sql)] += ms;
                ++kindCount[kindOf(sql)];
                if (byPosition.size() < size_t(sentAll)) byPosition.resize(size_t(sentAll));
                byPosition[size_t(sentAll - 1)].push_back(ms);
            }
        }
        seen.clear();
    };

    std::vector<double> unitMs, rawMs, everyMs, unitCpuMs, rawCpuMs;
    int statements = 0, writes = 0;
    quint64 unitExchanges = 0, floorExchanges = 0;
    QElapsedTimer t;
    for (int n = 0; n < Warmup + Runs; ++n) {
        const Ficha::Voucher p = voucher(n);
        sent.clear();
        sentEvery.clear();
        sentAll = 0;
        measuring = n >= Warmup;
        const quint64 exchangesBefore = unit->exchanges();
        t.start();
        since.start();
        const double cpuBefore = cpuMs();
        const auto r = EmissaoFicha::Emite(*unit, p);
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpu = cpuMs() - cpuBefore;
        sortOut();
        if (!std::holds_alternative<EmissaoFicha::Emitida>(r)) {
            std::fprintf(stderr, "refused: %s\n", qPrintable(std::get<EmissaoFicha::Recusa>(r).mensagem));
            return 1;
        }
        // The same writes, in the same order, on the twin database. Every
        // other run sends all the unit's statements instead (its reads, locks
        // and turn too: the same rows written): what is left of the unit's
        // time beyond that is the client's own work.
        const bool every = n % 2 == 1;
        QList<QByteArray> texts;
        for (const QString& s : every ? sentEvery : sent) texts << s.toUtf8();
        t.start();
        const double floorCpuBefore = cpuMs();
        raw(floor->handle(), "START TRANSACTION");
        for (const QByteArray& s : texts) raw(floor->handle(), s);
        raw(floor->handle(), "COMMIT");
        const double floorMs = t.nsecsElapsed() / 1e6;
        const double floorCpu = cpuMs() - floorCpuBefore;
        if (n >= Warmup) {
            unitMs.push_back(ms);
            unitCpuMs.push_back(cpu);
            if (!every) rawCpuMs.push_back(floorCpu);
            (every ? everyMs : rawMs).push_back(floorMs);
            statements = sentAll;
            writes = sent.size();
            unitExchanges = unit->exchanges() - exchangesBefore;
            if (!every) floorExchanges = quint64(texts.size()) + 2;
        }
    }

    // Both databases hold the same vouchers, credits, receivables and journal.
    const QString check = QStringLiteral(
        "select concat_ws('|', (select count(*) from atendimento), (select count(*) from iatendimento), "
        "(select count(*) from fluxocaixa), (select count(*) from receber), (select count(*) from logsync), "
        "(select sum(valor) from receber), (select max(codbarras) from atendimento))");
    const QString a = unit->scalar(check).toString(), b = floor->scalar(check).toString();
    if (a != b) {
        std::fprintf(stderr, "databases differ: %s / %s\n", qPrintable(a), qPrintable(b));
        return 1;
    }
    const double issue = median(unitMs), base = median(rawMs);
    std::printf("voucher issue, logged in, journaled: %d runs, %d statements each, %d of them writes "
                "(journal rows included); tables %s\n", Runs, statements, writes, qPrintable(a));
    std::printf("unit median %.2f ms, the writes alone over the raw client library in one transaction %.2f ms, "
                "all of the unit's statements so sent %.2f ms\n",
                issue, base, median(everyMs));
    std::printf("the client's own processor time: the unit %.2f ms, the writes sent plainly %.2f ms\n",
                median(unitCpuMs), median(rawCpuMs));
    // Every exchange is a round trip: on a network each costs its time again.
    constexpr double NetworkMs = 0.3;
    std::printf("exchanges with the server: the unit %llu, its writes sent plainly %llu; with %.1f ms a round trip "
                "(a counter's network, estimated) %.2f ms against %.2f ms (%.2fx)\n",
                (unsigned long long)unitExchanges, (unsigned long long)floorExchanges, NetworkMs,
                issue + NetworkMs * double(unitExchanges), base + NetworkMs * double(floorExchanges),
                (issue + NetworkMs * double(unitExchanges)) / (base + NetworkMs * double(floorExchanges)));
    for (int k = 0; k < 4; ++k)
        std::printf("  %-13s %5.1f statements a run, %.2f ms a run\n", kindNames[k], double(kindCount[k]) / Runs,
                    kindMs[k] / Runs);
    // Statements of one exchange show their time on the first of them.
    for (size_t k = 0; k < byPosition.size() && k < size_t(sentEvery.size()); ++k)
        std::printf("  statement %2zu  median %.3f ms  %s\n", k + 1, median(byPosition[k]),
                    qPrintable(sentEvery[int(k)].simplified().left(70)));
    unit->setObserver({});
    unit->setHook(nullptr);
    unit->exec(QStringLiteral("DROP DATABASE bench_issue"));
    floor->exec(QStringLiteral("DROP DATABASE bench_issue_raw"));
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QString load = loadavg.open(QIODevice::ReadOnly) ? QString::fromLatin1(loadavg.readAll()).section(' ', 0, 2) : QString();
    std::printf("issue: ratio=%.2f issue_ms=%.2f floor_ms=%.2f load=%s\n", issue / base, issue, base, qPrintable(load));
    std::printf("goal voucher issue within 1.5x of its writes sent plainly: %s (%.2fx)\n",
                issue / base <= 1.5 ? "met" : "missed", issue / base);
    std::fflush(stdout);
    std::_Exit(0);   // the windows and the data module go with the process
    return 0;
}
