#pragma once
#include "screens/base/Recusa.h"
#include "db/Connection.h"
#include "db/Currency.h"
#include "db/RowSet.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <variant>

// The clinic cases, free of widgets. A case (climed for the medical clinic,
// clicir for the surgical one) is a stay of a client at the clinic partner with
// its charged items (iclimed / iclicir); its total is the sum of the items.
// The two kinds differ only in the data of Tipo below; everything else is one
// set of rules: the list statements, the item types and their editor, the
// checks, and the save of a case with its items in one transaction.
namespace CasoClinico {

// What tells the medical clinic from the surgical one.
struct Tipo {
    int origem = 0;                 // 1 medical, 2 surgical: vOrigGerVoucher and the voucher's vCliTip
    QString tabela;                 // climed / clicir
    QString alias;                  // cm / c
    QString tabelaItens;            // iclimed / iclicir (its owner column is named as tabela)
    QString titulo;                 // window captions
    QString tela, telaCadastro;     // fCliMed / fCadCliMed
    QString acaoMenu;               // the main menu's entry
    QString rotuloCliente;          // list column and record card field
    QString rotuloAltaLista;        // list search field and column
    QString rotuloAltaCadastro;     // record date field
    QString rotuloAltaObservacao;   // in the voucher's remarks
    QString formatoData;            // list dates; empty: DataComHora
    bool idQuatroDigitos = false;   // list shows id as "0000"
    QString layoutLista, layoutItens;   // column-layout files
    bool servicoNoCaso = false;     // the case names the procedure shown on the voucher
    bool servicoNoItem = false;     // items name a service (with its price)
    QStringList tiposItem;          // captions of the item types, by tipo
    QStringList descricoes;         // the description each type puts in an item
    int tipoComPessoa = 0;          // the item type that needs its physician / responsible
    QString msgPessoa;              // and the refusal without one
    QString rotuloPessoa, rotuloPessoa2;   // item grid captions
    QList<int> tiposClinica;        // item types billed as the clinic's share; the others are the partner's
};
const Tipo& Medica();
const Tipo& Cirurgica();

// The clinic partner every new case is made for.
constexpr int ParceiroClinica = 71;

// ---------------------------------------------------------------- the lists

// The list's base statement (vSql is this plus one blank).
QString SqlLista(const Tipo& t);
// The opening: the company's 20 newest cases.
QString SqlAbertura(const Tipo& t, const QString& vSql, int empresa);

struct Criterios {
    int id = 0;                 // 0: any
    QString nome;               // name, CPF start or card number
    int tipo = -1;              // -1: TODOS, 0 APARTAMENTO, 1 ENFERMARIA
    QDate dtint, dtalta;        // null: any
    qint64 voucher = 0;         // 0: any
};
// vWhe of a search: the company's cases matching every criterion given.
QString CondicaoPesquisa(const Tipo& t, int empresa, const Criterios& c);
QString SqlPesquisa(const Tipo& t, const QString& vSql, const QString& vWhe);
// The same rows in the same order, for vWhe made with the name typed (nome):
// when it holds a plain word of three letters or more, the clients are found
// first through the name search index (and the CPF and card indexes), so the
// cost follows the cases found rather than the company's cases.
QString SqlPesquisa(const Tipo& t, const QString& vSql, const QString& vWhe, const QString& nome);

// "APARTAMENTO" / "ENFERMARIA" (the list's ntipo).
QString NomeAcomodacao(int tipo);

// The case row's fields (the list's result set, written back by id and empresa).
void DeclaraCampos(const Tipo& t, db::RowSet& caso);
// New row defaults: the user's company, the clinic partner, APARTAMENTO, total 0.
void PreencheNovoCaso(db::RowSet& caso, int empresa);

// ---------------------------------------------------------------- the items

QString SqlItens(const Tipo& t, const QVariant& caso, const QVariant& empresa);
// Partner pick lists and names, physicians of partners, the clinic partner's
// services with their full price (parameter :parceiro).
extern const QString SqlParceiros;
extern const QString SqlMedicos;
// The physicians of one partner (none for an empty partner).
QString SqlMedicosDo(const QVariant& parceiro);
extern const QString SqlServicos;
QString SqlParceiro(const QVariant& parceiro);
QString SqlClientePorCarteira(const QString& carteira);

// The item cache's data fields (lookups are added by the window).
void DeclaraCamposItem(const Tipo& t, db::RowSet& itens);
// A new item: the next number of the cache, the case's id (0 while it has
// none) and company, type 0 with its description.
void PreencheNovoItem(const Tipo& t, db::RowSet& itens, const db::RowSet& caso);

// Which editor fields an item type shows, left to right, and the person captions.
struct Editor {
    bool descricao = false, medico = false, medico2 = false, servico = false, valor = false;
    QString rotuloMedico, rotuloMedico2;
};
// tipo -1: no type chosen.
Editor EditorDoTipo(const Tipo& t, int tipo);

enum class Campo {
    Nenhum, Carteira, DataInternamento, DataAlta, Medico, Procedimento, Cancelar,
    Descricao, MedicoItem, ServicoItem, ValorItem
};
using Recusa = Tela::Recusa<Campo>;

struct Item {
    int tipo = 0;
    QString descricao;
    QVariant medico, medico2, servico;
    std::optional<db::Currency> valor;
};
Item LeItem(const db::RowSet& itens, int row);
// Storing an item: description, the person its type needs, the medical
// service, an amount not below zero (zero is accepted).
std::optional<Recusa> VerificaItem(const Tipo& t, const Item& item);

// ---------------------------------------------------------------- the case

struct Caso {
    QVariant id;
    QString carteira;
    int cliente = 0;
    QVariant parceiro;
    QDate dtint, dtalta;
    QDateTime dhint, dhalta;    // the same with the stored time of day
    db::Currency total;
    QString codbarras;
    QVariant medico, medico2, servico;
};
Caso LeCaso(const db::RowSet& caso);

// A case's date as the lists and the voucher's remarks show it: dd/MM/yyyy,
// followed by the time only when it is not midnight ("06/12/2026 14:30:00").
QString DataComHora(const QDateTime& d);

extern const QString MsgBloqueado;   // "Não é possível realizar alterações após a emissão do Voucher!"
// The checks of Save, in order: client, a card that found no client, partner,
// admission date, total not below zero, no voucher issued yet.
std::optional<Recusa> Verifica(const Caso& c);

// Saves the case being edited in its row (insert or edit state) with the item
// cache, no item being edited. A new case takes the company's next number and
// its items are numbered 1, 2, ... in cache order; the items are written, then
// the case, in one transaction, done again whole when another station takes the
// number first. Inside it the stored case is read again: when a voucher was
// issued for it meanwhile nothing is written and the refusal is returned. When
// writing fails nothing is kept: the row and the items are back as the user
// left them (the row being edited, the changes pending) and the error is
// rethrown. Returns the case's id on success.
std::variant<Recusa, int> Grava(db::Connection& conn, const Tipo& t, db::RowSet& caso, db::RowSet& itens,
                                int empresa);

} // namespace CasoClinico
