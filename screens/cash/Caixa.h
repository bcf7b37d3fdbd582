#pragma once
#include "db/Connection.h"
#include "db/Currency.h"
#include "db/RowSet.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The cash register's rules, free of widgets: the statements of the daily cash
// summary, opening and closing a period, and the values the cash report asks for.
//
// A period (caixas) belongs to one user in one company; while it is open
// (status 0) the cash taken is booked to it as fluxocaixa entries (tpcaixa 1).
// Its balance is the credits ("C") minus the debits ("D") of those entries; the
// opening balance is the first credit with tiplanc 1.
namespace Caixa {

// The current period of a user: the first of their open periods in the company.
QString SqlCaixaAtual(int usuario, int empresa);

// The summary's datasets. Each sets the statement and binds its parameters
// (they become quoted literals when the row set opens); money fields are
// declared as currency.
void PreparaFluxoCaixa(db::RowSet& rs, int empresa, int caixa);
void PreparaMovimento(db::RowSet& rs, const QDateTime& dthabertura, int empresa, int usuario);
void PreparaFormaPag(db::RowSet& rs, int caixa, const QDateTime& dthabertura, int usuario, int empresa);
void PreparaSaldoAtual(db::RowSet& rs, int empresa, int caixa, int usuario);
void PreparaUltCaixa(db::RowSet& rs, int empresa, int usuario);

// The statement texts as written, with their :parameters.
extern const QString SqlFluxoCaixa;
extern const QString SqlMovimento;
extern const QString SqlFormaPag;
extern const QString SqlSaldoAtual;
extern const QString SqlUltCaixa;
// The takings per plan summed again for every plan: the plain form of
// SqlFormaPag, slower, with the same parameters, kept to check it against.
extern const QString SqlFormaPagPorPlano;

// Opens a period for the user with its opening-balance credit, both rows in
// one transaction (joining the caller's when there is one). The ids are the next
// ones of the company, taken again when another station stored the same id
// first. The description is stored as given. Returns the period id.
int AbreCaixa(db::Connection& conn, int empresa, int usuario, db::Currency valor, const QString& descricao);

// The two insert statements of an opening, as sent.
// The time is the server's, read once by the unit and written as a literal, so
// the journaled statements mean the same wherever and whenever they are replayed.
QString SqlInsereCaixa(int id, int empresa, int usuario, const QDateTime& agora);
QString SqlInsereSaldoInicial(int id, int empresa, int caixa, const QString& descricao, db::Currency valor,
                              const QDateTime& agora);

// Closes the period: status 1, the server's time and the remarks (line breaks
// written as CR LF). Returns the number of rows changed (0 when another
// station closed it already).
quint64 FechaCaixa(db::Connection& conn, int empresa, int usuario, int caixa, const QString& observacao);
QString SqlFechaCaixa(int empresa, int usuario, int caixa, const QString& observacao, const QDateTime& agora);

// The value the cash report asks for by name: vWhe selects the user's open
// period, the connection's ones as every report answers them
// (report/ReportVariables.h); an invalid variant for any other name.
QVariant VariavelRelatorio(const QString& nome, const db::Connection& conn, int empresa, int usuario);

// Money as the summary shows it: "R$ 1.234,50", "-R$ 10,00".
QString FormataMoeda(db::Currency valor);
QString FormataMoeda(const QVariant& valor);     // empty text for null

} // namespace Caixa
