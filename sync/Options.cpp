/*
 * Turns the replayer's command line and ini file into Options. A first pass sorts the arguments
 * into valued options and plain flags, and it stops at the first help request or unknown argument.
 * Then the ini file is opened, and each setting takes its option when one is given, else its ini
 * key. Numbers, the branch name and both databases are checked last, in that order, and the first
 * problem found is returned in error with the other fields only partly filled.
 */
#include "sync/Options.h"

#include <QFileInfo>
#include <QSettings>

namespace replay {

namespace {

// One connection parameter: name is both the ini key under section and the key put into the
// Options map, so the parameter names come through unchanged.
struct Key {
    const char* option;      // without "--"
    const char* section;     // ini section, "" for none
    const char* name;        // ini key / connection parameter
};

// Connection parameters: the application's own names, in [Filial] and [Central].
const Key kConnection[] = {
    {"filial-host", "Filial", "HostName"},      {"filial-banco", "Filial", "Database"},
    {"filial-usuario", "Filial", "User_Name"},  {"filial-senha", "Filial", "Password"},
    {"central-host", "Central", "HostName"},    {"central-banco", "Central", "Database"},
    {"central-usuario", "Central", "User_Name"}, {"central-senha", "Central", "Password"},
};

// Accepts a trimmed integer of at least 1, or 0 with allowZero. " 250 " gives 250, while "0", "-3"
// and "abc" fail and leave *out untouched, so the caller's default stays.
bool positive(const QString& text, int* out, bool allowZero = false)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < (allowZero ? 0 : 1)) return false;
    *out = v;
    return true;
}

} // namespace

QString helpText()
{
    return QStringLiteral(
        "Uso: clinica-sync [opções]\n"
        "\n"
        "Aplica no banco central, em ordem e uma única vez, o trabalho gravado no diário\n"
        "(tabela logsync) do banco de uma filial. Roda-se uma vez por filial; a marca de\n"
        "cada filial (até onde o diário já foi aplicado) fica no banco central, na tabela\n"
        "syncmarca, e avança na mesma transação que os comandos aplicados.\n"
        "\n"
        "As configurações vêm de clinica-sync.ini, ao lado do programa (seções [Filial],\n"
        "[Central] e [Replicacao]); cada opção abaixo substitui o valor do arquivo.\n"
        "\n"
        "Opções:\n"
        "  --config ARQUIVO          lê as configurações deste arquivo .ini\n"
        "  --filial NOME             nome da filial na marca do banco central ([Filial] Nome)\n"
        "  --filial-host HOST[:PORTA], --filial-banco BANCO,\n"
        "  --filial-usuario USUARIO, --filial-senha SENHA\n"
        "                            banco da filial, onde está o diário\n"
        "  --central-host HOST[:PORTA], --central-banco BANCO,\n"
        "  --central-usuario USUARIO, --central-senha SENHA\n"
        "                            banco central, onde o diário é aplicado\n"
        "  --lote N                  linhas do diário por transação (padrão 1000; [Replicacao] Lote)\n"
        "  --seguir                  não termina: procura linhas novas a cada intervalo ([Replicacao] Seguir=1)\n"
        "  --intervalo SEGUNDOS      pausa entre as procuras com --seguir (padrão 5; [Replicacao] Intervalo)\n"
        "  --nao-esperar             se outra cópia já aplica esta filial, recusa em vez de esperar\n"
        "  --pular ID                pula de propósito a linha ID do diário (a linha em que a\n"
        "                            replicação parou), registra o pulo na tabela syncsalto e continua\n"
        "  --operador NOME           quem autorizou o pulo (padrão: o usuário do sistema)\n"
        "  -h, --help, --ajuda       mostra esta ajuda\n"
        "\n"
        "Códigos de saída: 0 tudo aplicado; 1 configuração inválida; 2 parado numa linha\n"
        "recusada pelo banco central (veja a mensagem); 3 outra cópia já aplica esta filial;\n"
        "4 falha de conexão (rode de novo: continua de onde parou).\n");
}

Options parseOptions(const QStringList& args, const QString& defaultIni)
{
    Options o;
    QMap<QString, QString> given;      // option -> value
    QStringList flags;
    // These options take a value either inline, as --lote=500, or from the next argument, as
    // --lote 500.
    static const QStringList withValue{
        QStringLiteral("config"), QStringLiteral("filial"), QStringLiteral("lote"), QStringLiteral("intervalo"),
        QStringLiteral("pular"), QStringLiteral("operador"), QStringLiteral("filial-host"),
        QStringLiteral("filial-banco"), QStringLiteral("filial-usuario"), QStringLiteral("filial-senha"),
        QStringLiteral("central-host"), QStringLiteral("central-banco"), QStringLiteral("central-usuario"),
        QStringLiteral("central-senha")};
    // Plain flags take no value: --seguir=1 is not accepted as a flag and falls through to the
    // unknown-option error.
    static const QStringList plain{QStringLiteral("seguir"), QStringLiteral("nao-esperar")};
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        // Help returns at once, so arguments after it are never checked and the ini file is not
        // read.
        if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("--ajuda")) {
            o.help = true;
            return o;
        }
        if (!a.startsWith(QLatin1String("--"))) {
            o.error = QStringLiteral("Argumento desconhecido: %1 (veja clinica-sync --help).").arg(a);
            return o;
        }
        QString name = a.mid(2), value;
        // Only the first '=' splits: --filial=Sul=2 gives the name filial and the value Sul=2.
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        const bool inline_ = eq >= 0;
        if (inline_) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        }
        if (plain.contains(name) && !inline_) {
            flags << name;
        } else if (withValue.contains(name)) {
            if (!inline_) {
                if (i + 1 >= args.size()) {
                    o.error = QStringLiteral("A opção --%1 precisa de um valor.").arg(name);
                    return o;
                }
                // The next argument is taken as the value even when it starts with "--", so
                // --filial --seguir names the branch "--seguir".
                value = args[++i];
            }
            // A repeated option replaces the earlier value, so the last one wins.
            given.insert(name, value);
        } else {
            o.error = QStringLiteral("Opção desconhecida: --%1 (veja clinica-sync --help).").arg(name);
            return o;
        }
    }

    const QString iniPath = given.value(QStringLiteral("config"), defaultIni);
    // Only an explicit --config must exist; a missing default file just yields empty ini values,
    // which options can make up for.
    if (given.contains(QStringLiteral("config")) && !QFileInfo::exists(iniPath)) {
        o.error = QStringLiteral("Arquivo de configuração não encontrado: %1").arg(iniPath);
        return o;
    }
    QSettings ini(iniPath, QSettings::IniFormat);
    // An option given with an empty value still wins over the ini. For example, --filial-senha=
    // hides the file's Password, and the empty result is then dropped below.
    auto value = [&](const QString& option, const QString& key) {
        return given.contains(option) ? given.value(option) : ini.value(key).toString();
    };

    for (const Key& k : kConnection) {
        const QString v = value(QString::fromLatin1(k.option),
                                QString::fromLatin1(k.section) + QLatin1Char('/') + QString::fromLatin1(k.name));
        // Empty values are left out of the maps, so the Database check at the end finds a
        // parameter only when it has text.
        if (v.isEmpty()) continue;
        (QLatin1String(k.section) == QLatin1String("Filial") ? o.branch : o.central).insert(QString::fromLatin1(k.name), v);
    }
    Settings& s = o.settings;
    s.branch = value(QStringLiteral("filial"), QStringLiteral("Filial/Nome")).trimmed();
    // The ini value counts only when it is exactly 1 after trimming, and no option turns off a
    // Seguir=1 from the file.
    s.follow = flags.contains(QStringLiteral("seguir"))
        || ini.value(QStringLiteral("Replicacao/Seguir")).toString().trimmed() == QLatin1String("1");
    // Waiting can only be turned off from the command line, because the ini file has no key for
    // it.
    s.wait = !flags.contains(QStringLiteral("nao-esperar"));
    s.operatorName = value(QStringLiteral("operador"), QStringLiteral("Replicacao/Operador"));
    // Falls back to USER, then to USERNAME; with neither set, the operator stays empty.
    if (s.operatorName.isEmpty()) s.operatorName = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));

    const QString lote = value(QStringLiteral("lote"), QStringLiteral("Replicacao/Lote"));
    // An empty value keeps the batch size that Settings starts with, and a bad value is an error
    // rather than a silent default.
    if (!lote.isEmpty() && !positive(lote, &s.batch)) {
        o.error = QStringLiteral("Lote inválido: %1 (um número de linhas maior que zero).").arg(lote);
        return o;
    }
    const QString intervalo = value(QStringLiteral("intervalo"), QStringLiteral("Replicacao/Intervalo"));
    if (!intervalo.isEmpty() && !positive(intervalo, &s.pollSeconds)) {
        o.error = QStringLiteral("Intervalo inválido: %1 (segundos, maior que zero).").arg(intervalo);
        return o;
    }
    // The row to skip comes only from the option, because the ini file has no key for it.
    if (given.contains(QStringLiteral("pular"))) {
        int id = 0;
        if (!positive(given.value(QStringLiteral("pular")), &id)) {
            o.error = QStringLiteral("--pular precisa do id da linha do diário: %1").arg(given.value(QStringLiteral("pular")));
            return o;
        }
        o.skip = id;
    }
    if (s.branch.isEmpty()) {
        o.error = QStringLiteral("Informe o nome da filial (--filial ou [Filial] Nome no arquivo %1).").arg(iniPath);
        return o;
    }
    // 60 matches the filial column of the central tables syncmarca and syncsalto.
    if (s.branch.size() > 60) {
        o.error = QStringLiteral("O nome da filial tem mais de 60 caracteres.");
        return o;
    }
    // The branch is checked before the central, and only Database is required of each side.
    for (const char* side : {"Filial", "Central"}) {
        const auto& p = QLatin1String(side) == QLatin1String("Filial") ? o.branch : o.central;
        if (!p.contains(QStringLiteral("Database"))) {
            o.error = QStringLiteral("Informe o banco de dados da %1 (--%2-banco ou [%3] Database).")
                          .arg(QLatin1String(side) == QLatin1String("Filial") ? QStringLiteral("filial")
                                                                               : QStringLiteral("central"),
                               QString::fromLatin1(side).toLower(), QString::fromLatin1(side));
            return o;
        }
    }
    return o;
}

} // namespace replay
