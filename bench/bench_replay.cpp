// The replayer against its floor: a busy branch's month of journal rows
// (500 000 by default) applied to an empty central copy by the replayer, and
// the same statements piped through the mariadb client in one run, committed
// in the same batches. Both central copies must end equal.
// Run through scripts/bench replay [--rows N] [--batch B] [--rounds R].
#include "support/TestDb.h"

#include "db/Literals.h"
#include "screens/cash/Caixa.h"
#include "screens/pharmacy/Dispensa.h"
#include "screens/vouchers/DispAgenda.h"
#include "sync/Replayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

namespace {

// Two companies' clients, a partner at an address, medicines with stock.
const char* const Inicio = R"SQL(
insert into empresa (id, nome) values (1, 'MATRIZ'), (2, 'FILIAL');
insert into parceiro (id, nome) values (10, 'LABORATORIO CENTRAL');
insert into pendereco (id, parceiro, empresa, logradouro) values (100, 10, 1, 'RUA A');
insert into medicamento (id, empresa, nome, estoque) values (1, 1, 'DIPIRONA', 100000000), (2, 1, 'PARACETAMOL', 100000000);
)SQL";

// The statements of a busy branch's month, as its units write them: each
// cycle a new slot, a client with an address, a voucher with its item, a cash
// credit and two instalments, a hand-out with its stock update; a cash period
// opened and closed every 500 cycles; now and then a search the journal keeps.
QStringList mes(int rows)
{
    QStringList out;
    // The loop tests the size only between cycles, and one cycle adds at most twelve statements,
    // so the list can end up to eleven past rows; the extra sixteen covers that.
    out.reserve(rows + 16);
    // A fixed start makes every run produce the same statements, so the branch journal and the
    // floor script hold identical text each time.
    const QDateTime base(QDate(2026, 3, 1), QTime(8, 0));
    int caixa = 0, fluxo = 0;
    // Cycles run until rows statements exist; n is the id of every row the cycle inserts: slot,
    // client, address, voucher and hand-out.
    for (int n = 1; out.size() < rows; ++n) {
        // Each cycle is five seconds after the last: n = 1 gives 08:00:05, n = 720 gives 09:00.
        const QDateTime agora = base.addSecs(n * 5);
        // The code is a 1 followed by n padded to nine digits: n = 42 gives 1000000042.
        const QString cod = QStringLiteral("1%1").arg(n, 9, 10, QLatin1Char('0'));
        // Periods open on cycles 1, 501, 1001 and close on 500, 1000, so cycles 1 to 500 credit
        // period 1; the shared counter fluxo keeps opening and credit ids consecutive.
        if (n % 500 == 1) {
            out << Caixa::SqlInsereCaixa(++caixa, 1, 5, agora);
            out << Caixa::SqlInsereSaldoInicial(++fluxo, 1, caixa, QStringLiteral("ABERTURA"), db::Currency::fromCents(10000), agora);
        }
        DispAgenda::Parceiro p;
        p.parceiro = 10;
        out << DispAgenda::SqlInsereAgenda(n, p, agora.addDays(3), 100);
        // The name carries an apostrophe, so the journal holds quoted text that both the replayer
        // and the client must read back intact.
        out << QStringLiteral("INSERT INTO `cliente` (`id`, `empresa`, `nome`, `sexo`, `telefone`, `carteira`, `dthcadastro`) VALUES (")
                   + Q(n) + QStringLiteral(", 1, ") + Q(QStringLiteral("CLIENTE D'%1 DA SILVA").arg(n)) + QStringLiteral(", 'F', '(71) 3333-0000', ")
                   + Q(QStringLiteral("5550%1").arg(n, 8, 10, QLatin1Char('0'))) + QStringLiteral(", ") + Q(agora) + QChar(')');
        out << QStringLiteral("INSERT INTO `cendereco` (`id`, `empresa`, `cliente`, `logradouro`, `numero`, `cidade`, `uf`) VALUES (")
                   + Q(n) + QStringLiteral(", 1, ") + Q(n) + QStringLiteral(", 'RUA UM', '1', 'SALVADOR', 'BA')");
        out << QStringLiteral("INSERT INTO atendimento (`id`, `empresa`, `empatendimento`, `cliente`, `empcliente`, `agenda`, "
                              "`parceiro`, `servico`, `valor`, `comissao`, `total`, `observacao`, `status`, `codbarras`, "
                              "`dthcadastro`, `usucad`) VALUES (")
                   + QStringList{Q(n), Q(1), Q(1), Q(n), Q(1), Q(0), Q(10), Q(0), Q(db::Currency::fromCents(8000)),
                                 Q(db::Currency::fromCents(2000)), Q(db::Currency::fromCents(10000)), Q(QString()), Q(0), Q(cod),
                                 Q(agora), Q(5)}.join(QStringLiteral(", "))
                   + QChar(')');
        out << QStringLiteral("INSERT INTO iatendimento (`id`, `atendimento`, `empresa`, `empatendimento`, `agenda`, `parceiro`, "
                              "`servico`, `valor`, `comissao`, `total`, `medico`, `medico2`) VALUES (1, ")
                   + Q(n) + QStringLiteral(", 1, 1, ") + Q(n) + QStringLiteral(", 10, 20, '80.0000', '20.0000', '100.0000', 0, 0)");
        // This statement and the instalments end with a semicolon while the others don't; the
        // floor script strips them before adding its own.
        out << QStringLiteral("INSERT INTO fluxocaixa (`id`, `empresa`, `tpcaixa`, `caixa`, `dthlanc`, `lancamento`, `historico`, "
                              "`tipo`, `valor`, `tiplanc`) VALUES (")
                   + Q(++fluxo) + QStringLiteral(", 1, 1, ") + Q(caixa) + QStringLiteral(", ") + Q(agora) + QStringLiteral(", ")
                   + Q(cod) + QStringLiteral(", ") + Q(QStringLiteral("FICHA ") + cod) + QStringLiteral(", 'C', '40.0000', 0);");
        // Two instalments per voucher with ids 2n and 2n + 1, due 30 and 60 days after the cycle's
        // time.
        for (int parcela = 0; parcela < 2; ++parcela)
            out << QStringLiteral("insert into receber (id,empresa,lancamento,empcliente,cliente,tipo,plano,dtlanc,dtvenc,parcela,"
                                  "valor,recebido,historico) values (")
                       + QStringList{Q(2 * n + parcela), Q(1), Q(cod), Q(1), Q(n), QStringLiteral("0"), Q(2), Q(agora),
                                     Q(agora.addDays(30 * (parcela + 1))), Q(10 + parcela), Q(db::Currency::fromCents(3000)),
                                     QStringLiteral("0"), Q(QStringLiteral("FICHA ") + cod)}.join(QStringLiteral(", "))
                       + QStringLiteral(");");
        Dispensa::Lancamento l{1, 5, QString(), n, 1, {}};
        Dispensa::Item it;
        // The hand-out alternates medicines: odd n takes 2, even n takes 1, each lowering that
        // medicine's stock by 2.
        it.medicamento = 1 + n % 2;
        it.quantidade = 2;
        it.lote = QStringLiteral("L1");
        it.validade = QDate(2030, 1, 31);
        out << Dispensa::SqlInsere(n, l, it, agora);
        out << Dispensa::SqlBaixaEstoque(1, it.medicamento, 2);
        if (n % 500 == 0) {
            out << Caixa::SqlFechaCaixa(1, 5, caixa, QStringLiteral("FECHADO"), agora);
            // A read whose pattern contains UPDATE; the replayer's report counts such reads apart
            // from the applied rows.
            out << QStringLiteral("select id from cliente where nome like '%UPDATE%'");
        }
    }
    return out;
}

// The journal written straight into the branch's logsync, as the application
// leaves it (statement + CR LF, origin -1, ids from 1).
void gravaDiario(db::Connection& c, const QStringList& sqls)
{
    // Each transaction holds up to twenty multi-row inserts of 500 rows, so 10 000 journal rows
    // per commit: 500 000 rows take 50 commits.
    for (int i = 0; i < sqls.size();) {
        c.begin();
        for (int k = 0; k < 20 && i < sqls.size(); ++k) {
            QStringList values;
            for (int j = 0; j < 500 && i < sqls.size(); ++j, ++i)
                values << QStringLiteral("(%1, -1, ").arg(i + 1) + Q(sqls[i] + QStringLiteral("\r\n")) + QChar(')');
            c.exec(QStringLiteral("insert into logsync (id, origem, `sql`) values ") + values.join(QChar(',')));
        }
        c.commit();
    }
}

// Each CHECKSUM TABLE result row is a table name and its checksum; only the checksum is kept, so
// the differing database names don't affect the comparison, and the ten values are joined in table
// order.
QString soma(db::Connection& c)
{
    QStringList out;
    auto rs = c.select(QStringLiteral("checksum table cliente, cendereco, agenda, atendimento, iatendimento, fluxocaixa, "
                                      "receber, smedicamento, medicamento, caixas"));
    while (rs->next()) out << rs->value(1).toString();
    return out.join(QChar(','));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rows = 500000, batch = 1000, rounds = 2;
    const QStringList args = app.arguments();
    // A flag is read only when a value follows it; a trailing flag is ignored, and a non-number
    // gives 0, which rounds raises to 1.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) rows = args[i + 1].toInt();
        if (args[i] == QLatin1String("--batch")) batch = args[i + 1].toInt();
        if (args[i] == QLatin1String("--rounds")) rounds = std::max(1, args[i + 1].toInt());
    }

    TestDb branchDb(QStringLiteral("bench_replay_branch"));
    // The branch gets only the starting rows; the month exists there only as journal rows, not
    // applied.
    branchDb.runSql(QString::fromUtf8(Inicio));

    QElapsedTimer t;
    // This time covers generating the statements and writing them into logsync.
    t.start();
    const QStringList sqls = mes(rows);
    auto branch = branchDb.connect();
    gravaDiario(*branch, sqls);
    std::printf("journal: %lld rows written in %.1f s\n", qlonglong(sqls.size()), t.elapsed() / 1000.0);
    std::fflush(stdout);

    // The floor: the statements through the command-line client, one run,
    // committed every batch as the replayer does.
    QTemporaryFile script;
    script.open();
    for (int i = 0; i < sqls.size(); ++i) {
        // With batch 1000 and 2500 statements, transactions start before statements 0, 1000 and
        // 2000 and commit after 999, 1999 and the last one, 2499.
        if (i % batch == 0) script.write("START TRANSACTION;\n");
        QString s = sqls[i];
        while (s.endsWith(QLatin1Char(';'))) s.chop(1);
        script.write(s.toUtf8() + ";\n");
        if (i % batch == batch - 1 || i + 1 == sqls.size()) script.write("COMMIT;\n");
    }
    script.close();

    // The machine may be busy with other work: the two are run in turns, each
    // into a fresh central copy, and the best time of each is kept.
    double floorSeconds = 1e9, replaySeconds = 1e9;
    bool same = true;
    replay::Report r;
    for (int round = 1; round <= rounds; ++round) {
        TestDb floorDb(QStringLiteral("bench_replay_floor")), centralDb(QStringLiteral("bench_replay_central"));
        floorDb.runSql(QString::fromUtf8(Inicio));
        centralDb.runSql(QString::fromUtf8(Inicio));

        QProcess client;
        client.setStandardInputFile(script.fileName());
        client.setStandardOutputFile(QProcess::nullDevice());
        t.restart();
        // The password follows -p with no space, as the client requires.
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("--default-character-set=utf8mb4"),
                      QStringLiteral("-h"), qEnvironmentVariable("CLINICA_TEST_HOST", QStringLiteral("127.0.0.1")),
                      QStringLiteral("-P"), qEnvironmentVariable("CLINICA_TEST_PORT"), QStringLiteral("-u"),
                      floorDb.user(), QStringLiteral("-p") + floorDb.password(), floorDb.name()});
        // A timeout of -1 waits however long the client takes.
        client.waitForFinished(-1);
        const double f = t.elapsed() / 1000.0;
        // The client stops at the first failing statement, so a nonzero exit means the floor copy
        // is incomplete and there is nothing to compare.
        if (client.exitCode() != 0) {
            std::fprintf(stderr, "mariadb client failed: %s\n", client.readAllStandardError().constData());
            return 1;
        }

        db::Connection central;
        centralDb.configure(central);
        // prepareCentral is given the connection before it opens, createTables after it opens.
        replay::Replayer::prepareCentral(central);
        central.open();
        replay::Replayer::createTables(central);
        replay::Settings s;
        s.branch = QStringLiteral("BENCH");
        s.batch = batch;
        // Every round reads the same branch journal through the one branch connection and writes
        // into this round's fresh central copy.
        replay::Replayer replayer(*branch, central, s);
        t.restart();
        r = replayer.run();
        // Only run() is timed; building the central connection and its tables is left out.
        const double rs = t.elapsed() / 1000.0;
        if (r.outcome != replay::Outcome::Done) {
            std::fprintf(stderr, "replay failed: %s\n", qPrintable(r.message));
            return 1;
        }
        auto floorConn = floorDb.connect();
        // Once any round's copies differ, same stays false for the rest.
        same = same && soma(central) == soma(*floorConn);
        std::printf("round %d: replay %.1f s, floor %.1f s\n", round, rs, f);
        std::fflush(stdout);
        // Starting at 1e9, the first round always sets both best times.
        floorSeconds = std::min(floorSeconds, f);
        replaySeconds = std::min(replaySeconds, rs);
    }

    const qint64 n = sqls.size();
    const double ratio = replaySeconds / floorSeconds;
    // r is the last round's report, so the applied and read counts come from it.
    std::printf("replay: %lld rows (%lld applied, %lld reads passed) in %.1f s; floor %.1f s; batches of %d; "
                "central copies equal: %s\n",
                n, qlonglong(r.applied), qlonglong(r.reads), replaySeconds, floorSeconds, batch, same ? "yes" : "NO");
    // Replay best 60 s against floor best 45 s gives a ratio of 1.33.
    std::printf("replay: ratio=%.2f rows_per_s=%.0f floor_rows_per_s=%.0f\n", ratio, n / replaySeconds, n / floorSeconds);
    std::printf("goal replay: %s (ratio <= 1.5)\n", ratio <= 1.5 && same ? "met" : "missed");
    // The exit code reflects only whether the copies matched; a missed ratio still returns 0.
    return same ? 0 : 1;
}
