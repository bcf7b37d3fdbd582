#pragma once
#include "sync/Replayer.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace replay {

// What one run of the replayer is told: from the ini file (by default
// clinica-sync.ini beside the program), each value overridden by its option.
struct Options {
    Settings settings;
    QMap<QString, QString> branch;    // connection parameters (HostName, Database, User_Name, Password)
    QMap<QString, QString> central;
    std::optional<int> skip;          // --pular ID
    bool help = false;
    QString error;                    // Portuguese; empty when the options are usable
};

// args without the program name; defaultIni is used when --config is absent
// (a missing default file is not an error: everything may come as options).
Options parseOptions(const QStringList& args, const QString& defaultIni);

// The text of --help.
QString helpText();

} // namespace replay
