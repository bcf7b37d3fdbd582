/*
 * Builds the SQL text, row-set field layouts, defaults, checks and save logic for clinic cases of
 * both kinds, every function reading its table names, captions and switches from a Tipo built once
 * per kind. The list statements share one column list and one client join, and CondicaoPesquisa
 * produces the where clause that either SqlPesquisa overload appends. DeclaraCampos and
 * DeclaraCamposItem must run on the case and item row sets before the fill, read and check
 * functions use them. Grava ties it together: it snapshots what was typed, numbers and totals the
 * rows, and writes them inside a unit that may run more than once, restoring the snapshot whenever
 * the write does not complete.
 */
#include "screens/clinic/CasoClinico.h"

#include "db/DbError.h"
#include "db/IdRetry.h"
#include "db/Literals.h"
#include "screens/clients/ClienteSql.h"
#include "screens/clinic/Formularios.h"

namespace CasoClinico {

namespace {

// The two kinds side by side: each line gives the medical value, then the surgical one.
Tipo monta(bool medica)
{
    // m picks between two values of any one type; s does the same for two UTF-8 literals, so the
    // accented captions decode correctly.
    auto m = [medica](auto med, auto cir) { return medica ? med : cir; };
    auto s = [medica](const char* med, const char* cir) { return QString::fromUtf8(medica ? med : cir); };
    Tipo t;
    t.origem = m(1, 2);
    t.tabela = s("climed", "clicir");
    t.alias = s("cm", "c");
    t.tabelaItens = s("iclimed", "iclicir");
    t.titulo = s("Clínica Médica", "Clínica Cirúrgica");
    t.tela = s("fCliMed", "fCliCir");
    t.telaCadastro = s("fCadCliMed", "fCadCliCir");
    t.acaoMenu = s("acCliMed", "acCliCir");
    t.rotuloCliente = s("Paciente", "Cliente");
    t.rotuloAltaLista = s("Dt. Alta", "Dt. Prevista Alta");
    t.rotuloAltaCadastro = s("Data Alta", "Data prevista da Alta");
    t.rotuloAltaObservacao = s(" - Data da Alta: ", " - Data prevista da Alta: ");
    t.formatoData = s("dd/MM/yyyy", "");
    t.idQuatroDigitos = medica;
    t.layoutLista = s("climedica.col", "clicirurgica.col");
    t.layoutItens = s("cclimedica.col", "cclicirurgica.col");
    t.servicoNoCaso = !medica;
    t.servicoNoItem = medica;
    t.tiposItem = m(QStringList{QStringLiteral("Honorários Médicos"), QStringLiteral("Medicamento"),
                                QStringLiteral("Despesas Hospitalares"), QStringLiteral("Outros Clínica"),
                                QStringLiteral("Outros Parceiro")},
                    QStringList{QStringLiteral("Clínica"), QStringLiteral("Auxiliar"), QStringLiteral("Anestesista"),
                                QStringLiteral("Cirurgião"), QStringLiteral("Pediatria"), QStringLiteral("Outros")});
    // descricoes follows tiposItem index for index, so one type number picks both its caption and
    // its upper-case description; e.g. medical tipo 1 gives "MEDICAMENTO".
    for (const QString& c : t.tiposItem) t.descricoes << c.toUpper();
    t.tipoComPessoa = m(0, 3);
    t.msgPessoa = s("Informe o Médico!", "Informe o Responsável!");
    t.rotuloPessoa = s("Médico", "Responsável");
    t.rotuloPessoa2 = s("Médico 2", "Responsável 2");
    t.tiposClinica = m(QList<int>{1, 2, 3}, QList<int>{0});
    return t;
}

bool vazio(const QVariant& v)
{
    // Counts as empty when null, blank after trimming, or exactly the text "0" (compared
    // untrimmed), so a zero id reads as nothing chosen while "00" does not.
    return v.isNull() || v.toString().trimmed().isEmpty() || v.toString() == QLatin1String("0");
}

} // namespace

const Tipo& Medica()
{
    // Function-local static: built on the first call, and every later call returns the same
    // object.
    static const Tipo t = monta(true);
    return t;
}

const Tipo& Cirurgica()
{
    static const Tipo t = monta(false);
    return t;
}

// ---------------------------------------------------------------- the lists

namespace {
// The list's columns, from the case table (its alias) and the client joined to it.
QString colunasLista(const Tipo& t)
{
    // The text ends in "from " so the caller appends table and alias; ntipo names tipo 0 or 1 and
    // is null for any other value.
    return QStringLiteral("select %1.*, case %1.tipo when 0 then 'APARTAMENTO' when 1 then 'ENFERMARIA' end as ntipo, "
                          "cl.nome, cl.carteira, cl.cpf from ")
        .arg(t.alias);
}

QString juncaoCliente(const Tipo& t)
{
    // A left join keeps cases whose client row is missing; the client is matched on both its id
    // and its company (cliente, empcliente).
    return QStringLiteral(" left join cliente cl on cl.id = %1.cliente and cl.empresa = %1.empcliente").arg(t.alias);
}
} // namespace

QString SqlLista(const Tipo& t)
{
    // E.g. medical: "select cm.*, ... from climed cm left join cliente cl on cl.id = cm.cliente
    // and cl.empresa = cm.empcliente".
    return colunasLista(t) + t.tabela + QLatin1Char(' ') + t.alias + juncaoCliente(t);
}

QString SqlAbertura(const Tipo& t, const QString& vSql, int empresa)
{
    // Newest is taken as the highest id, so this order relies on ids growing with each case.
    return vSql + QStringLiteral(" where %1.empresa = ").arg(t.alias) + Q(QString::number(empresa))
        + QStringLiteral(" order by %1.id desc limit 20").arg(t.alias);
}

QString CondicaoPesquisa(const Tipo& t, int empresa, const Criterios& c)
{
    const QString a = t.alias + QLatin1Char('.');
    // The company filter is always present, so every optional criterion below can be appended
    // after " and".
    QString w = QStringLiteral(" where ") + a + QStringLiteral("empresa = ") + Q(QString::number(empresa));
    auto e = [&](const QString& condicao) { w += QStringLiteral(" and") + condicao; };
    if (c.id != 0) e(QLatin1Char(' ') + a + QStringLiteral("id = ") + Q(QString::number(c.id)));
    const QString nome = c.nome.trimmed();
    if (!nome.isEmpty()) {
        QString curinga = nome;
        // Spaces become %, so "ANA SILVA" gives "%ANA%SILVA%" and matches "ANA MARIA SILVA"; the
        // CPF test uses the text as a prefix and the card test compares it with every space
        // removed ("ANASILVA").
        curinga.replace(QLatin1Char(' '), QLatin1Char('%'));
        QString junto = nome;
        junto.remove(QLatin1Char(' '));
        e(QStringLiteral(" ( cl.nome LIKE ") + Q(QLatin1Char('%') + curinga + QLatin1Char('%'))
          + QStringLiteral(" or cl.cpf LIKE ") + Q(nome + QLatin1Char('%')) + QStringLiteral(" or cl.carteira = ")
          + Q(junto) + QStringLiteral(")"));
    }
    // tipo -1, or any value other than 0 and 1, adds no accommodation condition.
    if (c.tipo == 0 || c.tipo == 1) e(QLatin1Char(' ') + a + QStringLiteral("tipo = ") + Q(QString::number(c.tipo)));
    if (c.dtint.isValid()) e(QLatin1Char(' ') + a + QStringLiteral("dtint = ") + Q(c.dtint));
    if (c.dtalta.isValid()) e(QLatin1Char(' ') + a + QStringLiteral("dtalta = ") + Q(c.dtalta));
    // The voucher number is searched in codbarras, the same column whose non-empty value locks a
    // case in Verifica and Grava.
    if (c.voucher != 0) e(QLatin1Char(' ') + a + QStringLiteral("codbarras = ") + Q(QString::number(c.voucher)));
    return w;
}

QString SqlPesquisa(const Tipo& t, const QString& vSql, const QString& vWhe)
{
    // Used directly by the lists and as the fallback of the overload below, with the condition
    // applied over the full list join.
    return vSql + vWhe + QStringLiteral(" order by %1.id desc ").arg(t.alias);
}

QString SqlPesquisa(const Tipo& t, const QString& vSql, const QString& vWhe, const QString& nome)
{
    // The typed text is a LIKE pattern here ("%" and "_" match anything), and
    // a CPF start or a card number as well: the index is used only for plain words.
    const QString texto = nome.trimmed();
    // When palavraIndexada yields nothing, or the text holds a LIKE wildcard or a backslash, the
    // plain statement is built instead.
    const QString palavra = ClienteSql::palavraIndexada(texto);
    if (palavra.isEmpty() || texto.contains(QLatin1Char('%')) || texto.contains(QLatin1Char('_'))
        || texto.contains(QLatin1Char('\\')))
        return SqlPesquisa(t, vSql, vWhe);
    // Every case the condition keeps has a client whose name contains the
    // longest typed word, or whose CPF starts with the text, or whose card is
    // the text: those clients are found first (through the name index and the
    // CPF and card indexes), then their cases, and the condition tests them.
    QString junto = texto;
    // The same space removal as CondicaoPesquisa's card test, so the card candidates agree with
    // that condition.
    junto.remove(QLatin1Char(' '));
    // union drops duplicate rows, so a client found by name and by CPF appears once and does not
    // double its cases.
    const QString candidatos = ClienteSql::clientesComPalavra(palavra)
        + QStringLiteral(" union select id, empresa from cliente where cpf LIKE ") + Q(texto + QLatin1Char('%'))
        + QStringLiteral(" union select id, empresa from cliente where carteira = ") + Q(junto);
    // straight_join makes MySQL read the candidate clients first and reach the cases through their
    // client columns; vWhe is still applied in full, so the candidates only narrow the rows, and
    // the cl join supplies the columns the condition tests. E.g. surgical: "... from (candidates)
    // n straight_join clicir c on c.cliente = n.id and c.empcliente = n.empresa left join cliente
    // cl ...".
    return colunasLista(t) + QStringLiteral("(") + candidatos + QStringLiteral(") n straight_join ") + t.tabela
        + QLatin1Char(' ') + t.alias + QStringLiteral(" on %1.cliente = n.id and %1.empcliente = n.empresa").arg(t.alias)
        + juncaoCliente(t) + vWhe + QStringLiteral(" order by %1.id desc ").arg(t.alias);
}

// Mirrors the case expression of colunasLista; any other tipo gives an empty string.
QString NomeAcomodacao(int tipo)
{
    if (tipo == 0) return QStringLiteral("APARTAMENTO");
    if (tipo == 1) return QStringLiteral("ENFERMARIA");
    return {};
}

void DeclaraCampos(const Tipo& t, db::RowSet& caso)
{
    using db::FieldType;
    caso.addField(QStringLiteral("id"), FieldType::Integer);
    caso.addField(QStringLiteral("empresa"), FieldType::Integer);
    caso.addField(QStringLiteral("parceiro"), FieldType::Integer);
    caso.addField(QStringLiteral("cliente"), FieldType::Integer);
    caso.addField(QStringLiteral("empcliente"), FieldType::Integer);
    caso.addField(QStringLiteral("tipo"), FieldType::Integer);
    // Dates that may carry a time of day (the central system stores one).
    caso.addField(QStringLiteral("dtint"), FieldType::DateTime);
    caso.addField(QStringLiteral("dtalta"), FieldType::DateTime);
    caso.addField(QStringLiteral("total"), FieldType::Currency);
    caso.addField(QStringLiteral("codbarras"), FieldType::Text, 60);
    caso.addField(QStringLiteral("observacao"), FieldType::Memo);
    caso.addField(QStringLiteral("medico"), FieldType::Integer);
    caso.addField(QStringLiteral("medico2"), FieldType::Integer);
    // Declared only for the surgical kind; LeCaso checks fieldIndex so it reads the field only
    // when it exists.
    if (t.servicoNoCaso) caso.addField(QStringLiteral("servico"), FieldType::Integer);
    // Columns that come from the list query's join and case expression, marked non-persistent
    // unlike the table's own; 11 fits "APARTAMENTO", the longer accommodation name.
    for (const auto& [nome, tamanho] : {std::pair{"ntipo", 11}, std::pair{"nome", 80}, std::pair{"carteira", 60},
                                        std::pair{"cpf", 20}}) {
        db::FieldDef f;
        f.name = QString::fromLatin1(nome);
        f.type = FieldType::Text;
        f.size = tamanho;
        f.persistent = false;
        caso.addField(f);
    }
    // The key pairs id with empresa, matching the per-company numbering Grava takes from nextId.
    caso.setKeyFields({QStringLiteral("id"), QStringLiteral("empresa")});
    caso.setTable(t.tabela);
}

void PreencheNovoCaso(db::RowSet& caso, int empresa)
{
    caso.setValue(QStringLiteral("empresa"), empresa);
    caso.setValue(QStringLiteral("parceiro"), ParceiroClinica);
    caso.setValue(QStringLiteral("tipo"), 0);
    // ntipo is set by hand because only the list query computes it; Grava sets it again from tipo
    // before posting.
    caso.setValue(QStringLiteral("ntipo"), NomeAcomodacao(0));
    caso.setValue(QStringLiteral("total"), db::Currency());
}

// ---------------------------------------------------------------- the items

const QString SqlParceiros = QStringLiteral("select id,nome from parceiro order by nome");
const QString SqlMedicos = QStringLiteral("select id,parceiro,nome from pmedico order by nome");
const QString SqlServicos = QStringLiteral(
    "select ps.servico as id, se.procedimento, (ps.valor+ps.comissao) as total from pservico ps left join servico se "
    "on ps.servico = se.id where ps.parceiro = :parceiro and ps.status = 1 order by se.procedimento;");

QString SqlMedicosDo(const QVariant& parceiro)
{
    // A null partner becomes the text "0" rather than an empty value.
    return QStringLiteral("select id,parceiro,nome from pmedico where parceiro = ")
        + Q(parceiro.isNull() ? QStringLiteral("0") : parceiro.toString()) + QStringLiteral(" order by nome");
}

QString SqlItens(const Tipo& t, const QVariant& caso, const QVariant& empresa)
{
    // A case without an id yet reads the items of case 0, the owner PreencheNovoItem gives to
    // items of an unsaved case. The owner column takes the case table's name, e.g. "select * from
    // iclimed where climed = ...".
    const QString id = caso.isNull() ? QStringLiteral("0") : caso.toString();
    return QStringLiteral("select * from %1 where %2 = ").arg(t.tabelaItens, t.tabela) + Q(id)
        + QStringLiteral(" and empresa = ") + Q(empresa.toString()) + QStringLiteral(" order by id");
}

QString SqlParceiro(const QVariant& parceiro)
{
    return QStringLiteral("SELECT id, nome, telefone FROM parceiro pa where pa.id = ") + Q(parceiro.toString());
}

QString SqlClientePorCarteira(const QString& carteira)
{
    return QStringLiteral("SELECT cl.id,cl.empresa,cl.nome,cl.carteira, cl.cpf FROM cliente cl where cl.carteira = ")
        + Q(carteira);
}

void DeclaraCamposItem(const Tipo& t, db::RowSet& itens)
{
    using db::FieldType;
    itens.addField(QStringLiteral("id"), FieldType::Integer);
    // The items' owner column is named after the case table (climed or clicir).
    itens.addField(t.tabela, FieldType::Integer);
    itens.addField(QStringLiteral("empresa"), FieldType::Integer);
    itens.addField(QStringLiteral("tipo"), FieldType::Integer);
    itens.addField(QStringLiteral("descricao"), FieldType::Text, 60);
    itens.addField(QStringLiteral("medico"), FieldType::Integer);
    itens.addField(QStringLiteral("medico2"), FieldType::Integer);
    if (t.servicoNoItem) itens.addField(QStringLiteral("servico"), FieldType::Integer);
    itens.addField(QStringLiteral("valor"), FieldType::Currency);
    // An item is keyed by its number within the case, the case id and the company.
    itens.setKeyFields({QStringLiteral("id"), t.tabela, QStringLiteral("empresa")});
    itens.setTable(t.tabelaItens);
}

void PreencheNovoItem(const Tipo& t, db::RowSet& itens, const db::RowSet& caso)
{
    // Numbered from the cache's own maximum, not the database: items 1, 2 and 5 give 6, an empty
    // cache gives 1. Grava renumbers the items of a new case anyway.
    const QVariant maior = itens.max(QStringLiteral("id"));
    itens.setValue(QStringLiteral("id"), (maior.isNull() ? 0 : maior.toInt()) + 1);
    QVariant id = 0, empresa;
    // Without a current case row the item keeps owner 0 and a null company.
    if (caso.isActive() && caso.current() >= 0) {
        if (!caso.isNull(QStringLiteral("id"))) id = caso.value(QStringLiteral("id"));
        empresa = caso.value(QStringLiteral("empresa"));
    }
    itens.setValue(t.tabela, id);
    itens.setValue(QStringLiteral("empresa"), empresa);
    itens.setValue(QStringLiteral("tipo"), 0);
    itens.setValue(QStringLiteral("descricao"), t.descricoes.value(0));
}

Editor EditorDoTipo(const Tipo& t, int tipo)
{
    Editor e;
    e.rotuloMedico = t.rotuloPessoa;
    e.rotuloMedico2 = t.rotuloPessoa2;
    // servicoNoItem marks the medical kind here.
    if (t.servicoNoItem) {
        // Medical: the fees name physician and service; the clinic's and the
        // partner's "others" are described; medicines and expenses are an amount.
        e.medico = e.medico2 = e.servico = tipo == 0;
        e.descricao = tipo == 3 || tipo == 4;
        // The value field shows for every valid type, 0 to 4; -1, no type chosen, shows nothing.
        e.valor = tipo >= 0 && tipo < t.tiposItem.size();
        return e;
    }
    // Surgical: every item may name who did it; only the surgeon must.
    e.rotuloMedico = tipo == t.tipoComPessoa ? t.rotuloPessoa : t.rotuloPessoa + QStringLiteral(" (Opcional)");
    e.rotuloMedico2 = e.rotuloMedico;
    e.medico = e.medico2 = e.valor = true;
    // The description shows only for the last type, "Outros" at index 5.
    e.descricao = tipo == t.tiposItem.size() - 1;
    return e;
}

Item LeItem(const db::RowSet& itens, int row)
{
    Item i;
    i.tipo = itens.value(row, QStringLiteral("tipo")).toInt();
    i.descricao = itens.value(row, QStringLiteral("descricao")).toString();
    i.medico = itens.value(row, QStringLiteral("medico"));
    i.medico2 = itens.value(row, QStringLiteral("medico2"));
    // Read only when the row set declares servico (the medical item cache); otherwise it stays
    // null.
    if (itens.fieldIndex(QStringLiteral("servico")) >= 0) i.servico = itens.value(row, QStringLiteral("servico"));
    const QVariant v = itens.value(row, QStringLiteral("valor"));
    // A null valor leaves the optional empty, which VerificaItem refuses as missing, unlike a
    // stored zero, which it accepts.
    if (!v.isNull()) i.valor = v.value<db::Currency>();
    return i;
}

std::optional<Recusa> VerificaItem(const Tipo& t, const Item& item)
{
    // The first failing check is returned, so this order decides which field the user is sent to.
    if (item.descricao.trimmed().isEmpty()) return Recusa{QStringLiteral("Informe a Descrição!"), Campo::Descricao};
    // tipoComPessoa is 0 for the medical kind, so the fees need a physician; for the surgical kind
    // it is 3, the surgeon.
    if (item.tipo == t.tipoComPessoa && vazio(item.medico)) return Recusa{t.msgPessoa, Campo::MedicoItem};
    if (t.servicoNoItem && item.tipo == 0 && vazio(item.servico))
        return Recusa{QStringLiteral("Informe o Serviço!"), Campo::ServicoItem};
    if (!item.valor || *item.valor < db::Currency())
        return Recusa{QStringLiteral("Informe o Valor!"), Campo::ValorItem};
    return std::nullopt;
}

// ---------------------------------------------------------------- the case

QString DataComHora(const QDateTime& d)
{
    if (!d.isValid()) return QString();
    return d.toString(d.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

const QString MsgBloqueado = QStringLiteral("Não é possível realizar alterações após a emissão do Voucher!");

Caso LeCaso(const db::RowSet& caso)
{
    Caso c;
    // Without an active row and a current record a default Caso comes back, which Verifica refuses
    // at its empty card.
    if (!caso.isActive() || caso.current() < 0) return c;
    c.id = caso.value(QStringLiteral("id"));
    c.carteira = caso.asString(QStringLiteral("carteira"));
    c.cliente = caso.asInt(QStringLiteral("cliente"));
    c.parceiro = caso.value(QStringLiteral("parceiro"));
    // The same stored fields are read twice: as dates for the checks and as date-times to keep the
    // time of day.
    c.dtint = caso.asDate(QStringLiteral("dtint"));
    c.dtalta = caso.asDate(QStringLiteral("dtalta"));
    c.dhint = caso.asDateTime(QStringLiteral("dtint"));
    c.dhalta = caso.asDateTime(QStringLiteral("dtalta"));
    c.total = caso.asCurrency(QStringLiteral("total"));
    c.codbarras = caso.asString(QStringLiteral("codbarras"));
    c.medico = caso.value(QStringLiteral("medico"));
    c.medico2 = caso.value(QStringLiteral("medico2"));
    if (caso.fieldIndex(QStringLiteral("servico")) >= 0) c.servico = caso.value(QStringLiteral("servico"));
    return c;
}

std::optional<Recusa> Verifica(const Caso& c)
{
    if (c.carteira.trimmed().isEmpty()) return Recusa{QStringLiteral("Informe o Cliente!"), Campo::Carteira};
    // A card whose client was not found would leave the case without its client.
    if (c.cliente == 0) return Recusa{QStringLiteral("Cliente não localizado!"), Campo::Carteira};
    // vazio also takes "0" as no partner.
    if (vazio(c.parceiro)) return Recusa{QStringLiteral("Informe o Parceiro!"), Campo::Carteira};
    if (!c.dtint.isValid())
        return Recusa{QStringLiteral("Informe a Data de Internamento!"), Campo::DataInternamento};
    if (c.total < db::Currency())
        return Recusa{QStringLiteral("Valor total não pode ser menor que zero!"), Campo::DataInternamento};
    // Checked last, so data errors are reported before the lock; Grava checks again against the
    // stored row.
    if (!c.codbarras.trimmed().isEmpty()) return Recusa{MsgBloqueado, Campo::Cancelar};
    return std::nullopt;
}

namespace {

// A row's key as it was: item number, owner case id and company.
struct Numeros {
    QVariant id, dono, empresa;
};

// A voucher was issued for the case while it was being edited.
struct Bloqueado {};

// Moves the cursor to row r and rewrites its key, leaving the cursor there, so callers keep and
// restore the current row around their loops.
void numera(db::RowSet& itens, const QString& dono, int r, const Numeros& n)
{
    itens.setCurrent(r);
    itens.edit();
    itens.setValue(QStringLiteral("id"), n.id);
    itens.setValue(dono, n.dono);
    itens.setValue(QStringLiteral("empresa"), n.empresa);
    // A failed post throws DbError, which reaches Grava's handlers and the redo unit like any
    // database error.
    if (!itens.post()) throw db::DbError(0, QStringLiteral("Item do caso não gravado."));
}

} // namespace

std::variant<Recusa, int> Grava(db::Connection& conn, const Tipo& t, db::RowSet& caso, db::RowSet& itens,
                                int empresa)
{
    // Taken before anything is changed: the case values as typed, then each item's key.
    const Formularios::Digitado digitado = Formularios::Guarda(caso);
    // Decided once, before any attempt writes an id into the row.
    const bool novo = caso.isNull(QStringLiteral("id"));
    QList<Numeros> antes;
    for (int r = 0; r < itens.rowCount(); ++r)
        antes << Numeros{itens.value(r, QStringLiteral("id")), itens.value(r, t.tabela),
                         itens.value(r, QStringLiteral("empresa"))};
    // After an attempt that did not reach the database: what the user had.
    auto restaura = [&] {
        Formularios::Restaura(caso, digitado);
        // Drops an item edit that a failed numera left open.
        if (itens.isEditing()) itens.cancel();
        const int atual = itens.current();
        // Only rows whose key changed are rewritten: a new case's items numbered 1, 2, 3 with the
        // new id return to their cache numbers and owner 0.
        for (int r = 0; r < antes.size() && r < itens.rowCount(); ++r) {
            const Numeros& n = antes[r];
            if (itens.value(r, QStringLiteral("id")) != n.id || itens.value(r, t.tabela) != n.dono
                || itens.value(r, QStringLiteral("empresa")) != n.empresa)
                numera(itens, t.tabela, r, n);
        }
        itens.setCurrent(atual);
    };

    try {
        int tentativa = 0;
        return db::redoUnit(conn, [&] {
            // From the second run of the unit on, the previous run's numbering and posted row are
            // undone first, so each run starts from what the user typed.
            if (++tentativa > 1) restaura();
            if (novo) {
                // Numbers run per company (the empresa condition), unlike the single sequence of
                // Formularios::PreparaCabecalho.
                const int id = int(db::nextId(conn, t.tabela, QStringLiteral("id"),
                                              QStringLiteral("empresa=") + Q(QString::number(empresa))));
                caso.setValue(QStringLiteral("id"), id);
                caso.setValue(QStringLiteral("empresa"), empresa);
                const int atual = itens.current();
                // Items take 1..n in cache order with the new id as owner; three items of new case
                // 57 become (1, 57), (2, 57), (3, 57).
                for (int r = 0; r < itens.rowCount(); ++r) numera(itens, t.tabela, r, Numeros{r + 1, id, empresa});
                itens.setCurrent(atual);
            } else {
                // select ... for update holds the stored row's lock for the rest of the
                // transaction while its voucher is checked.
                auto rs = conn.select(QStringLiteral("select codbarras from %1 where id = ").arg(t.tabela)
                                      + Q(caso.value(QStringLiteral("id")).toString()) + QStringLiteral(" and empresa = ")
                                      + Q(caso.value(QStringLiteral("empresa")).toString())
                                      + QStringLiteral(" for update"));
                // Bloqueado leaves the unit as an exception and is caught below, where the row is
                // restored and the refusal returned.
                if (rs->next() && !rs->value(0).toString().trimmed().isEmpty()) throw Bloqueado{};
            }
            const QVariant soma = itens.sum(QStringLiteral("valor"));
            // The total is recomputed from the items; a null sum, with no items, stores zero.
            caso.setValue(QStringLiteral("total"), soma.isNull() ? db::Currency() : soma.value<db::Currency>());
            // ntipo is non-persistent and computed only by the list query, so it is refreshed from
            // the tipo being saved.
            caso.setValue(QStringLiteral("ntipo"), NomeAcomodacao(caso.asInt(QStringLiteral("tipo"))));
            if (!caso.post()) throw db::DbError(0, QStringLiteral("Caso não gravado."));
            itens.applyUpdates();
            caso.applyUpdates();
            return std::variant<Recusa, int>(caso.asInt(QStringLiteral("id")));
        });
    } catch (const Bloqueado&) {
        restaura();
        return Recusa{MsgBloqueado, Campo::Cancelar};
    } catch (...) {
        restaura();
        throw;
    }
}

} // namespace CasoClinico
