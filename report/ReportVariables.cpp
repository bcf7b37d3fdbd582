/*
 * Answers the report variables that the templates share: vWhe comes from the caller's argument,
 * and the four entries of the conexao table come from the connection's parameters. Each name is
 * matched without regard to case.
 */
#include "report/ReportVariables.h"

#include "db/Connection.h"

namespace report {

QVariant VariavelComum(const QString& nome, const db::Connection& conn, const QString& vWhe)
{
    static const struct { const char* variavel; const char* parametro; } conexao[] = {
        {"vBas", "Database"}, {"vHos", "HostName"}, {"vUse", "User_Name"}, {"vPas", "Password"}};
    if (nome.compare(QLatin1String("vWhe"), Qt::CaseInsensitive) == 0) return vWhe;
    for (const auto& v : conexao)
        if (nome.compare(QLatin1String(v.variavel), Qt::CaseInsensitive) == 0)
            return conn.param(QLatin1String(v.parametro));
    return {};
}

} // namespace report
