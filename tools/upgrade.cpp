// clinica-upgrade: applies the database upgrade steps this program needs to a
// branch's database, online, with one progress line per step and per command.
//
//   clinica-upgrade [--ini FILE] [--host HOST[:PORT]] [--database NAME]
//                   [--user NAME] [--password TEXT] [--log-dir DIR] [--check]
//
// The connection is profile 1 of the configuration file (by default Clinica.ini
// beside the program, the one the stations' program reads), each option
// replacing its part. The log (the progress lines) and, when rows had to be
// renumbered, the report of the changes are written to DIR (the current
// directory by default). --check only tells which steps are missing.
// Exit status: 0 done (or nothing missing), 1 failed or refused, 2 bad usage,
// 3 steps missing (--check).
#include "core/IniFile.h"
#include "core/SchemaUpgrade.h"
#include "db/Connection.h"
#include "screens/main/Login.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

void say(QFile& log, const QString& line)
{
    const QByteArray bytes = (line + '\n').toUtf8();
    fputs(bytes.constData(), stdout);
    fflush(stdout);
    log.write(bytes);
    log.flush();
}

int usage()
{
    fputs("uso: clinica-upgrade [--ini ARQUIVO] [--host HOST[:PORTA]] [--database BANCO] [--user USUARIO]\n"
          "                     [--password SENHA] [--log-dir PASTA] [--check]\n",
          stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString ini = QCoreApplication::applicationDirPath() + QStringLiteral("/Clinica.ini");
    QString logDir = QDir::currentPath();
    QMap<QString, QString> given;
    bool check = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--check")) {
            check = true;
        } else if (a.startsWith(QLatin1String("--")) && !args.isEmpty()) {
            const QString v = args.takeFirst();
            if (a == QLatin1String("--ini")) ini = v;
            else if (a == QLatin1String("--log-dir")) logDir = v;
            else if (a == QLatin1String("--host")) given[QStringLiteral("HostName")] = v;
            else if (a == QLatin1String("--database")) given[QStringLiteral("Database")] = v;
            else if (a == QLatin1String("--user")) given[QStringLiteral("User_Name")] = v;
            else if (a == QLatin1String("--password")) given[QStringLiteral("Password")] = v;
            else return usage();
        } else {
            return usage();
        }
    }

    db::Connection conn;
    if (QFile::exists(ini)) Login::Aplica(Login::PerfilPrincipal(IniFile(ini)), conn);
    for (auto it = given.cbegin(); it != given.cend(); ++it) conn.setParam(it.key(), it.value());
    // An index build on a big table takes minutes: no read time-out on it.
    conn.setParam(QStringLiteral("ReadTimeout"), QStringLiteral("86400"));
    const QString base = conn.param(QStringLiteral("Database"));

    try {
        conn.open();
        if (check) {
            const QList<int> missing = SchemaUpgrade::missingSteps(conn);
            QStringList names;
            for (const auto& s : SchemaUpgrade::steps())
                if (missing.contains(s.number)) names << s.name;
            printf("%s\n", names.isEmpty() ? "o banco de dados tem todas as etapas"
                                           : qPrintable(QStringLiteral("etapas pendentes: ") + names.join(", ")));
            return names.isEmpty() ? 0 : 3;
        }
    } catch (const db::DbError& e) {
        fprintf(stderr, "Erro ao conectar ao banco de dados %s: %s\n", qPrintable(base), qPrintable(e.message()));
        return 1;
    }

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QDir().mkpath(logDir);
    QFile log(QDir(logDir).filePath(QStringLiteral("upgrade-%1-%2.log").arg(base, stamp)));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Text)) {
        fprintf(stderr, "Não foi possível escrever o registro em %s\n", qPrintable(log.fileName()));
        return 1;
    }
    say(log, QStringLiteral("atualização do banco de dados %1 (%2)").arg(base, conn.serverVersion()));

    SchemaUpgrade::Options options;
    options.progress = [&log](const QString& line) { say(log, line); };
    SchemaUpgrade::Result result;
    int status = 0;
    try {
        SchemaUpgrade::run(conn, options, result);
        say(log, result.applied.isEmpty() ? QStringLiteral("nada a fazer: o banco de dados tem todas as etapas")
                                          : QStringLiteral("atualização concluída"));
    } catch (const SchemaUpgrade::Refused& e) {
        say(log, QStringLiteral("RECUSADA: ") + e.text());
        status = 1;
    } catch (const db::DbError& e) {
        say(log, QStringLiteral("FALHOU: %1\nO que já foi feito fica; execute o comando de novo para continuar.")
                     .arg(e.message()));
        status = 1;
    }
    if (!result.changes.isEmpty()) {
        QFile report(QDir(logDir).filePath(QStringLiteral("upgrade-%1-%2-alteracoes.tsv").arg(base, stamp)));
        if (report.open(QIODevice::WriteOnly | QIODevice::Text)) report.write(SchemaUpgrade::reportText(result.changes).toUtf8());
        say(log, QStringLiteral("%1 linha(s) no relatório de alterações: %2").arg(result.changes.size()).arg(report.fileName()));
    }
    say(log, QStringLiteral("registro: ") + log.fileName());
    return status;
}
