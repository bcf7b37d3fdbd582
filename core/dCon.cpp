/*
 * Holds the program's connection module. The constructor sets the global dmCon, gives both
 * connections their default parameters and defines the journal's dataset so it can append to
 * logsync without reading it. SetPaths derives the ini, report and column folders and the report
 * file names from the executable's folder. The server's date and time are read through SQLConexao.
 */
#include "core/dCon.h"

#include <QDir>

TdmCon* dmCon = nullptr;

namespace {
const char* const kReportFiles[] = {"ImpCart.fr3",   "FichaATE.fr3",    "ExpCart.fr3",
                                    "Caixa.fr3",     "ReciboLab.fr3",   "EtiquetaLab.fr3",
                                    "ReciboCliMed.fr3", "FicInter.fr3", "PreMed.fr3"};
}

TdmCon::TdmCon(QObject* parent) : QObject(parent)
{
    dmCon = this;
    // vNomRel is kept at 1000 entries so report indexes can be used directly; SetPaths rebuilds
    // it.
    vNomRel.resize(1000);
    SetDefaultParams();

    sdsServico.setSql(QStringLiteral("select id,procedimento,descricao from servico"));
    sdsUsuarios.setSql(QStringLiteral("select id,empresa,nome,login from login"));

    // The journal only appends; the rows already stored are never needed here.
    sdsLog.setSql(QStringLiteral("select * from logsync where 1=0"));
    sdsLog.setTable(QStringLiteral("logsync"));
    // id and origem become required integer key fields and sql a required memo; dth alone is
    // optional and not persistent.
    for (const char* name : {"id", "origem", "sql", "dth"}) {
        db::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = f.name == QLatin1String("sql")   ? db::FieldType::Memo
                 : f.name == QLatin1String("dth") ? db::FieldType::DateTime
                                                  : db::FieldType::Integer;
        f.key = f.type == db::FieldType::Integer;
        f.required = f.name != QLatin1String("dth");
        f.persistent = f.name != QLatin1String("dth");   // the table stamps it
        sdsLog.addField(f);
    }
}

TdmCon::~TdmCon()
{
    // Removes the statement hook before the connection goes away; dmCon is cleared only while it
    // still points at this object, so a newer instance is left alone.
    SQLConexao.setHook(nullptr);
    if (dmCon == this) dmCon = nullptr;
}

void TdmCon::SetDefaultParams()
{
    // Both connections get the same parameters.
    for (db::Connection* c : {&SQLConexao, &SQLConLog}) {
        c->setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        c->setParam(QStringLiteral("Database"), QStringLiteral("painel_tarvellooficial"));
        c->setParam(QStringLiteral("User_Name"), QStringLiteral("root"));
        c->setParam(QStringLiteral("Password"), QStringLiteral("x4kq8mz2pw"));
        c->setParam(QStringLiteral("ConnectTimeout"), QStringLiteral("60"));
        c->setParam(QStringLiteral("LocaleCode"), QStringLiteral("0000"));
        c->setParam(QStringLiteral("ServerCharSet"), QString());
    }
}

void TdmCon::SetPaths(const QString& dirExe, const QString& appTitle)
{
    vDirEXE = QDir::fromNativeSeparators(dirExe);
    if (!vDirEXE.endsWith('/')) vDirEXE += '/';
    vArqIni = vDirEXE + appTitle + QStringLiteral(".ini");
    vDirREL = vDirEXE + QStringLiteral("REL/");
    vDirCOL = vDirEXE + QStringLiteral("Columns/");
    vNomRel = QStringList();
    vNomRel.resize(1000);
    // Only indexes 0 to 8 are filled, in the order of kReportFiles; the rest stay empty.
    for (int i = 0; i < 9; ++i) vNomRel[i] = vDirREL + QString::fromLatin1(kReportFiles[i]);
}

QDateTime TdmCon::DataHoraServidor()
{
    // Reads the time from the server, so every station shares one clock.
    db::Query q(SQLConexao);
    q.open(QStringLiteral("select current_timestamp as datahora"));
    return q.field(QStringLiteral("datahora")).toDateTime();
}

QDate TdmCon::DataServidor()
{
    db::Query q(SQLConexao);
    q.open(QStringLiteral("select current_date as data"));
    return q.field(QStringLiteral("data")).toDate();
}
