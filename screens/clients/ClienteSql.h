#pragma once
#include "ui/RowSetModel.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace db { class RowSet; }

// Statements of the client screens, built as text so that they can
// be checked without a window. Every typed value goes through Q().
namespace ClienteSql {

// "select * from cliente "
QString base();
// The fields of base()'s rows, written back to cliente by id and company.
void declaraCampos(db::RowSet& rs);
// The client list's grid columns.
QVector<ui::GridColumn> colunas();
// The opening list: the 100 most recently registered clients not deleted.
QString abertura();

// Sexo of the search panel: 0 "Ambos", 1 "Feminino", 2 "Masculino".
// The search condition (vWhe), in this order: not deleted; name containing the
// typed words in order (blanks are wildcards); CPF beginning with the typed
// text; the exact card number without blanks; the sex. Quotes, backslashes, "%"
// and "_" typed by the user are matched as themselves.
QString condicaoPesquisa(const QString& nome, const QString& cpf, const QString& carteira, int sexo);
// vSql + vWhe + the name order. When a name was typed (nome, as given to
// condicaoPesquisa), the clients are found first through the name search index
// (the words of the names and their three-letter pieces, kept by the server on
// every write to cliente) when a typed word has three letters or more, else
// over the names' own narrow index, and only the clients found are read whole
// and tested by the condition: the same rows, in the same name order, as
// scanning every client (clients of one name come by id and company).
// Without a name it is the plain scan of every client.
QString pesquisa(const QString& condicao, const QString& nome = {});
// The typed word the index looks up: the longest, when it has three letters or
// more; empty when no typed word has.
QString palavraIndexada(const QString& nome);
// "select distinct cp.id, cp.empresa ...": through the name search index, every
// client with a word of its name containing palavra (three letters or more,
// taken literally), under the names' collation.
QString clientesComPalavra(const QString& palavra);

// A name typed that many clients hold is better shown by walking the names in
// their order until a screenful matched than by finding every match first.
// contagemLimitada: "select count(*) ...", the index entries of the longest
// typed word, counted up to limite (empty when no word is indexed);
// pesquisaEmOrdemDeNome: the first `limite` clients whose name holds the
// typed words, walking the names' index, then those of them the condition
// (made with the same name) keeps, in the order pesquisa gives (name, id,
// company): the first rows of pesquisa's answer, maybe fewer than limite.
constexpr int NomeComum = 10000;
QString contagemLimitada(const QString& nome, int limite = NomeComum);
QString pesquisaEmOrdemDeNome(const QString& condicao, const QString& nome, int limite);

// The condition of the card printouts.
QString condicaoCarteira(const QString& carteira);

// Clients holding a CPF, deleted ones and every company included; a client that
// already has an id is left out of its own check.
QString cpfDuplicado(const QString& cpf, const QVariant& id, const QVariant& empresa);

// A client's addresses, newest first (parameters :cliente and :empresa), their
// fields written back to cendereco by id, company and client, and the columns
// of the registration window's address grid.
QString enderecos();
void declaraEnderecos(db::RowSet& rs);
QVector<ui::GridColumn> colunasEnderecos();

} // namespace ClienteSql
