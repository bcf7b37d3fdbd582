#pragma once
#include "db/Connection.h"
#include "db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

// Stored quotes, free of widgets: saving one with its lines, the list and its
// search, deleting one, and the purge of those a month old.
namespace OrcamentoSalvo {

// The remarks proposed for a new quote: "CLINICA ALFA - R$ 1.234,50".
QString ObservacaoPadrao(const QString& parceiro, db::Currency total);

// The client of a card number, as the save window shows it.
QString SqlCliente(const QString& carteira);

struct Novo {
    int empresa = 0, usuario = 0;
    QString carteira;        // empty: no client
    QString observacao;
    QList<int> servicos;     // one per line, in the builder's order
};
// Stores the quote and its lines (numbered 1, 2, 3 … in order) in one
// transaction, numbered per company; a number another station took meanwhile
// is taken again. Returns the quote's number.
int Salva(db::Connection& conn, const Novo& o);

// Deletes a quote with its lines, both or neither.
void Exclui(db::Connection& conn, int empresa, int id);

// Deletes, for every company, the quotes stored a month ago or earlier (to the
// second, by the server's clock) with their lines, both or neither. Returns how
// many quotes went.
int Purga(db::Connection& conn);

// ---- the opening window's lists

// The company's quotes, newest first; only the newest `limite` when it is above zero.
QString SqlLista(int empresa, int limite = 0);

struct Busca {
    QString nome, cpf, carteira, observacao, usuario;
    QChar sexo;              // 'F', 'M', or none for both
    QDate data;              // invalid: any day
};
// The company's quotes that pass every filled field, oldest first. The name,
// CPF and sex are the client's, so a quote without a client never matches them.
QString SqlBusca(int empresa, const Busca& b);

// The lines of a quote with their service, last line first.
QString SqlLinhas(int empresa, int orcamento);

} // namespace OrcamentoSalvo
