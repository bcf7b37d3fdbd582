#pragma once
#include "db/Connection.h"
#include "db/Currency.h"
#include "db/Query.h"
#include "db/RowSet.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

// The data module: both connections, the shared queries and row sets, the paths
// and the state fields through which screens pass the logged-in user and every
// selection to one another. Exactly one exists, created first and destroyed last.
class TdmCon : public QObject {
    Q_OBJECT
public:
    explicit TdmCon(QObject* parent = nullptr);
    ~TdmCon() override;

    db::Connection SQLConexao;   // main connection, watched by the journal
    db::Connection SQLConLog;    // journal connection
    db::Query sqlTemp{SQLConexao};
    db::Query sqlLogTemp{SQLConLog};
    db::RowSet sdsTemp{&SQLConexao};
    db::RowSet sdsServico{&SQLConexao};
    db::RowSet sdsUsuarios{&SQLConexao};
    db::RowSet sdsLog{&SQLConLog};

    // Paths, computed from the executable's directory (SetPaths).
    QString vArqIni, vDirEXE, vDirREL, vDirCOL;
    QString vVersao = QStringLiteral("1.0.3.1");
    QStringList vNomRel;         // 1000 report-template paths; slots 0 to 8 filled

    // Logged-in user.
    int vIdUser = 0;
    int vEmpUser = 0;
    QString vLogUser;
    QString vNomUser;

    // Selections passed between screens.
    QString vCartCli;
    int vIDAgenda = 0, vIDParc = 0, vIDServ = 0, vIDMedico = 0, vIDPedido = 0;
    int vOrigAge = 0, vOrigGerVoucher = 0;
    db::Currency vVlrServ, vComServ, vTotServ;

    // dirExe with its trailing separator; appTitle is the configuration file's base name.
    void SetPaths(const QString& dirExe, const QString& appTitle);
    // The built-in connection parameters of both connections.
    void SetDefaultParams();

    QDateTime DataHoraServidor();
    QDate DataServidor();
};

extern TdmCon* dmCon;
