#pragma once
#include "screens/base/Recusa.h"
#include "db/Connection.h"
#include "db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace db { class RowSet; }

// The pharmacy's rules, free of widgets: the statements of the dispensing list,
// the checks of a hand-out, writing it (dispensing rows and stock together) and
// deleting one with its stock given back.
//
// A hand-out (smedicamento) is one row per medicine given to a member; the
// medicine's stock (medicamento.estoque) goes down by the quantity. Stock is
// always changed relative to what the database holds at that moment
// (estoque = estoque - n), so two counters dispensing the same medicine never
// overwrite each other's decrement. Stock may go below zero: the counter hands
// out what is on the shelf even when the records say otherwise.
namespace Dispensa {

// ---- the list

// The list's base statement (vSql), with its trailing blank.
QString SqlBase();
// The user's latest 100 hand-outs in the company, newest first.
QString SqlAbertura(int empresa, int usuario);

struct Filtro {
    QString paciente;          // name (blanks as wildcards), CPF prefix or card number
    QString medicamento;       // part of the medicine's name
    QDate data;                // day of the hand-out; null for any
    bool somenteMeus = true;   // only the logged-in user's own
};
// The search condition (vWhe) and the whole statement, newest first, no limit.
QString Condicao(const Filtro& f, int empresa, int usuario);
QString SqlPesquisa(const QString& condicao);

// ---- the hand-out

// The company's medicines for the pick list, with nnome = "NAME (UNIT)", and
// the fields declared for them (id the key; dates and money typed).
QString SqlMedicamentos(int empresa);
void DeclaraCamposMedicamentos(db::RowSet& medicamentos);
// The medicines of a hand-out, kept in memory until it is written: id (the
// line's number), medicamento with its name and unit, quantidade, and the
// lote, validade, custo and valor the pick list held for it.
void DeclaraCamposItem(db::RowSet& itens);
// The member with the card number.
QString SqlCliente(const QString& carteira);

enum class Campo { Nenhum, Carteira, Medicamento, Quantidade };
using Recusa = Tela::Recusa<Campo>;

// One medicine of the hand-out, with what the pick list held for it.
struct Item {
    int medicamento = 0;       // 0: none chosen
    int quantidade = 0;
    QString lote;
    QDate validade;
    db::Currency custo, valor;
};

struct Lancamento {
    int empresa = 0, usuario = 0;      // the logged-in user
    QString carteira;                  // as typed
    int cliente = 0, empcliente = 0;   // the member found by the card; 0 when none
    QList<Item> itens;
};

// An item before it joins the list: a medicine and a quantity above 0.
std::optional<Recusa> VerificaItem(const Item& item);
// The hand-out before the question: a member, at least one item.
std::optional<Recusa> Verifica(const Lancamento& l);

struct Lancado {
    QList<int> ids;            // one per item, in the items' order
    QDateTime dthsaida;        // the server's time, the same on every row
};

// Writes the hand-out in one transaction: the ids follow the highest one of the
// table, one per item; each row is inserted and each medicine's stock lowered.
// A clash on the ids with another station, or a deadlock, undoes everything and
// does it again; any other failure throws with nothing written.
Lancado Lanca(db::Connection& conn, const Lancamento& l);

QString SqlInsere(int id, const Lancamento& l, const Item& item, const QDateTime& dthsaida);
// The stock of a medicine of a company changed by -quantidade / +quantidade.
QString SqlBaixaEstoque(int empresa, int medicamento, double quantidade);
QString SqlDevolveEstoque(int empresa, int medicamento, double quantidade);

// ---- deleting

// What identifies a stored hand-out and what it took from stock.
struct Saida {
    int id = 0, empresa = 0;
    int empusu = 0, usuario = 0;
    int medicamento = 0;
    double quantidade = 0;
};

// Only the user who handed it out (same company and user) may delete it.
std::optional<Recusa> VerificaExclusao(const Saida& s, int empresa, int usuario);
// Deletes the row and gives its quantity back to stock, in one transaction.
// False, with nothing changed, when the row is no longer there (another
// station deleted it): its stock was given back then.
bool Exclui(db::Connection& conn, const Saida& s);

} // namespace Dispensa
