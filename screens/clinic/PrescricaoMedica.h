#pragma once
#include "screens/base/Recusa.h"
#include "screens/clinic/Formularios.h"

#include "db/Connection.h"
#include "db/RowSet.h"

#include <QString>
#include <functional>
#include <optional>

// The medical prescription's rules, free of widgets: a header (pmedica) with
// its lines (itpmedica) kept in a cache of their own until the prescription is
// saved. Unsaved lines carry negative numbers (-1, -2, ...); saving numbers
// them after the prescription's highest line, from the top of the list down,
// and writes the header and the lines in one transaction.
namespace PrescricaoMedica {

extern const QString SqlLista;     // the list's vSql, as stored
extern const QString SqlLinhas;    // the record window's vSql, as stored

QString SqlAbertura(const QString& vSql);
QString CondicaoPesquisa(const QString& nome, const QString& categoria, const QString& prontuario,
                         const QString& leito);
QString SqlPesquisa(const QString& vSql, const QString& condicao);
// The lines of a prescription, newest on top (a new one, with no id, has none).
QString SqlLinhasDa(const QString& vSql, const QVariant& pmedica);
// The name of the client holding a card.
QString SqlNomeCliente(const QString& carteira);

void DeclaraCampos(db::RowSet& cabecalho, db::RowSet* usuarios);
void DeclaraCamposLinha(db::RowSet& linhas, db::RowSet* usuarios);

// The number of a new line given the lowest number in the cache (null when
// empty): one below it, and -1 whenever that would not be negative.
int NovoIdLinha(const QVariant& menor);
// Fills a line just inserted: number, the prescription's company and id (0
// while it has none) and the creation stamp.
void PreencheNovaLinha(db::RowSet& linhas, const db::RowSet& cabecalho, const Formularios::Carimbo& c);

enum class Campo { Nenhum, Nome, Prescricao };
using Recusa = Tela::Recusa<Campo>;

// Storing a line: refused without text; a saved line (number 0 or more)
// takes the alteration stamp when vAltItem is true. Call from the line
// cache's before-post event.
// The stamp is asked for only when it is written.
std::optional<Recusa> AntesDeGravarLinha(db::RowSet& linhas, bool vAltItem,
                                         const std::function<Formularios::Carimbo()>& carimbo);

std::optional<Recusa> Verifica(const db::RowSet& cabecalho);

// Gives the unsaved lines (number 0 or less), from the top down, the numbers
// n, n + 1, ... and the prescription's company and id, storing each with
// vAltItem false so they take no alteration stamp. Saved lines keep theirs.
void NumeraLinhas(db::RowSet& linhas, int n, const QVariant& empresa, const QVariant& pmedica, bool& vAltItem);

// Saves the prescription (no line being edited): the header's number or alteration stamp, the line
// numbers, then the header and the lines written in one transaction. Another
// station, of any company, taking the same number first (or a deadlock) makes
// the whole unit run again with fresh numbers. When writing fails nothing is kept: the header is back as
// the user left it (being edited), the lines carry their old numbers and are
// all still pending, and the error is rethrown. Returns true for a new one.
bool Grava(db::Connection& conn, db::RowSet& cabecalho, db::RowSet& linhas, const Formularios::Carimbo& c,
           bool& vAltItem);

} // namespace PrescricaoMedica
