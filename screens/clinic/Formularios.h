#pragma once
#include "db/Connection.h"
#include "db/RowSet.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// What the hospitalization sheet and the medical prescription have in common,
// free of widgets: the LIKE search of their lists, the print condition, the
// creation and alteration stamps, the user-name lookups, the client look-up by
// card number, and keeping what the user typed across a save that failed.
namespace Formularios {

// Who is saving and when (the server's clock).
struct Carimbo {
    int empresa = 0;
    int usuario = 0;
    QDateTime quando;
};

// " where  nome LIKE '%ANA%' and  categoria LIKE '%SUS%'": one condition per
// criterion whose text, trimmed, is not empty, in the order given (column,
// text as typed); empty when none is.
QString CondicaoPesquisa(const QList<QPair<QString, QString>>& criterios);

// " where id = '12' and empresa = '3'": the row a printed form reads.
QString CondicaoImpressao(const QVariant& id, const QVariant& empresa);

// The client look-up by card number: base + " where carteira = '...'group by carteira".
QString SqlPorCarteira(const QString& base, const QString& carteira);

// Declares the six stamp fields and the two display-only names looked up in
// the user list (nusucad, nusualt: login.nome by id).
void DeclaraCarimbos(db::RowSet& rs, db::RowSet* usuarios);

void CarimbaCadastro(db::RowSet& rs, const Carimbo& c);
void CarimbaAlteracao(db::RowSet& rs, const Carimbo& c);

// The header of a form being saved (edit or insert state): a new one (no id)
// takes the next number of the table's single sequence, the saving user's
// company and the creation stamp; an existing one the alteration stamp.
// Returns true for a new one.
bool PreparaCabecalho(db::Connection& conn, db::RowSet& rs, const QString& tabela, const Carimbo& c);

// The data fields of the current row as the user left them, to be put back
// when a save did not reach the database.
struct Digitado {
    bool inserindo = false;
    QHash<QString, QVariant> valores;
};
Digitado Guarda(const db::RowSet& rs);
// Back in edit (or, for a row that was being inserted, insert) state with the
// values kept; the row's pending change from the failed attempt is dropped.
void Restaura(db::RowSet& rs, const Digitado& d);

} // namespace Formularios
