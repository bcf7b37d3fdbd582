#pragma once
#include <QString>
#include <QStringList>

// Statements of the reprint list (fFichas) and the order list (fPedidos), built
// as text so that they can be checked without a window. Every typed value goes
// through Q().
namespace ListasSql {

// The client conditions both searches share, in this order: name containing
// the typed words in order (blanks are wildcards), CPF beginning with the typed
// text, the exact card number without blanks, the sex (0 "Ambos", 1
// "Feminino", 2 "Masculino"). Blank boxes add nothing.
QStringList condicoesCliente(const QString& nome, const QString& cpf, const QString& carteira, int sexo);

// ---- reprint list: one row per voucher, built from its items

// vSql: the vouchers' items with client, partner, slot address, service,
// company and issuing user.
QString fichasBase();
// The 30 most recently registered vouchers, newest first: the 30 are chosen
// first and each is joined to its first item, so the list opens without
// grouping every item of the table. Same rows, same order as
// fichasAberturaAgrupada().
QString fichasAbertura();
// The same list written as the grouping of all items, kept for comparison.
QString fichasAberturaAgrupada();
// vWhe of a search: the client conditions, the first after " where".
QString fichasCondicao(const QString& nome, const QString& cpf, const QString& carteira, int sexo);
// Every voucher meeting the condition, newest first.
QString fichasPesquisa(const QString& vWhe);

// ---- order list

QString pedidosBase();
// The empty list shown when the screen opens.
QString pedidosAbertura();
// The open orders addressed to the company, with the client conditions.
QString pedidosCondicao(int empresa, const QString& nome, const QString& cpf, const QString& carteira, int sexo);
// Newest order first.
QString pedidosPesquisa(const QString& filtro);

} // namespace ListasSql
