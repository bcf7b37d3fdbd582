#pragma once
#include "screens/base/Recusa.h"
#include "db/RowStatements.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace db {
class Connection;
class RowSet;
}

// Saving a client with its addresses, without the window: the checks, then the
// client and its addresses in one transaction. Another workstation may take the
// same client id, card number or address number first; the whole unit is then
// undone and done again with fresh numbers.
namespace CadastroCliente {

enum class Campo { Nenhum, Nome, Telefone, Nascimento, Logradouro, Numero, Cidade, Uf };
using Recusa = Tela::Recusa<Campo>;

// A row as the window holds it: every written column in field order, and for a
// stored row the values as read (the statement sets only what differs).
struct Linha {
    db::Columns valores;
    db::Columns lidos;                // empty for a row not stored yet
    QVariant valor(const QString& coluna) const;
};

struct Pedido {
    int empresa = 0;                  // the user's company: a new client's
    Linha cliente;                    // id null: a new client
    QList<Linha> enderecos;           // in the grid's order; id below 1: not stored yet
    QList<db::Columns> excluidos;     // keys (id, empresa, cliente) of stored addresses removed
};

struct Salvo {
    bool novo = false;
    int id = 0, empresa = 0;
    QString carteira, senha;          // a new client's card number and initial password digest
    QDateTime dthcadastro;            // a new client's registration time (the server's)
    QList<int> idsEnderecos;          // the addresses' ids, in the order of the request
};

// The refusals, in this order: no name, no telephone, no birth date.
std::optional<Recusa> Verifica(const Pedido& p);
// An address before it joins the grid: no street, no number, no city, no state.
std::optional<Recusa> VerificaEndereco(const Linha& endereco);

// Verifica, then the writes in one transaction: a new client gets the next id
// of the company, the initial password, a card number and the server's time; a
// stored one is updated where it changed. Then the removed addresses go, the
// changed ones are updated and the new ones are stored with the next numbers of
// the company, in grid order. Database errors are thrown (nothing is left
// written).
std::variant<Recusa, Salvo> Salva(db::Connection& conn, const Pedido& p);

// The request as the registration window holds it: the current row of the
// client's row set (an edit in progress included), the address rows in grid
// order and the stored addresses removed from them.
Pedido PedidoDe(const db::RowSet& cliente, const db::RowSet& enderecos, int empresa);
// After Salva: the numbers it gave written into the rows (a new client's id,
// company, password, card and time; the new addresses' ids, client and
// company), and both row sets' changes counted as written.
void Confirma(db::RowSet& cliente, db::RowSet& enderecos, const Salvo& s);

// True when a client other than (id, empresa) holds the CPF; a null id: any client.
bool CpfCadastrado(db::Connection& conn, const QString& cpf, const QVariant& id, const QVariant& empresa);

} // namespace CadastroCliente
