#pragma once
#include "screens/base/Recusa.h"
#include "screens/clinic/Formularios.h"

#include "db/Connection.h"
#include "db/RowSet.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

// The hospitalization sheet's rules, free of widgets: the list's statements,
// the copy of a client's data into the sheet, the refusal and the save.
//
// A sheet stands alone (no link to a client or case); its number is one
// sequence over the whole table, given at the first save.
namespace Internamento {

// The list's statement (kept in vSql) and the client statement of the record
// window (its vSql), each as stored, line breaks included.
extern const QString SqlLista;
extern const QString SqlCliente;

// The list's opening: the 50 newest sheets of every company.
QString SqlAbertura(const QString& vSql);
// The search: name, category, RG/CPF and record number, each matched anywhere.
QString CondicaoPesquisa(const QString& nome, const QString& categoria, const QString& rgcpf,
                         const QString& prontuario);
QString SqlPesquisa(const QString& vSql, const QString& condicao);

// Declares the sheet's fields (key id, empresa; the stamps and the two user names).
void DeclaraCampos(db::RowSet& rs, db::RowSet* usuarios);

// The values a client row (columns of SqlCliente) gives the sheet, by sheet
// column: the street and number make the address ("RUA X, 25"), the city and
// state the city ("SALVADOR - BA"). Columns absent from the row are left out.
QHash<QString, QVariant> DadosDoCliente(const QHash<QString, QVariant>& cliente);

enum class Campo { Nenhum, Nome };
using Recusa = Tela::Recusa<Campo>;
// The refusal of a save, if any (the row as the user left it).
std::optional<Recusa> Verifica(const db::RowSet& fichas);

// Writes the current row of `fichas` (in edit or insert state): a new sheet
// gets the next number, the user's company and the creation stamp, an existing
// one the alteration stamp; then the row is posted and written, in one
// transaction. Another station taking the same number first makes it take the
// next one. When writing fails the row is back as the user left it (still
// being edited) and the error is rethrown. Returns true for a new sheet.
bool Grava(db::Connection& conn, db::RowSet& fichas, const Formularios::Carimbo& carimbo);

} // namespace Internamento
