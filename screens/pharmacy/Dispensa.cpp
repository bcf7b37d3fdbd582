/*
 * Builds the pharmacy's SQL as text, formatting values with Q and the db literal helpers, and runs
 * the two writes. The list combines SqlBase with either the user's latest rows or a Condicao built
 * from a Filtro. A hand-out is checked with Verifica; Lanca then inserts one smedicamento row per
 * item and lowers stock inside db::redoUnit, with up to kTentativas attempts. Exclui deletes one
 * row and gives its quantity back inside the same kind of unit, only when the delete removed a
 * row.
 */
#include "screens/pharmacy/Dispensa.h"

#include "db/DbError.h"
#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/RowSet.h"
#include "db/TextSize.h"

#include <algorithm>

namespace Dispensa {

namespace {

// Attempts at a hand-out whose ids another station keeps taking first.
constexpr int kTentativas = 20;
// smedicamento.lote: characters.
constexpr int kTamanhoLote = 20;

QString doUsuario(int empresa, int usuario)
{
    // The user is identified by both company and id, the same pair the login join matches on.
    return QStringLiteral("s.empusu = ") + Q(empresa) + QStringLiteral(" and s.usuario = ") + Q(usuario);
}

} // namespace

// ---------------------------------------------------------------- the list

QString SqlBase()
{
    // Left joins keep a hand-out listed even when its member, medicine or user row is missing;
    // each join matches the id together with a company column.
    return QStringLiteral(
        "select s.*, c.nome, c.cpf, c.carteira, m.nome as nmedicamento, concat('(', l.login, ') - ',l.nome) as "
        "nusuario from smedicamento s left join cliente c on c.id = s.cliente and c.empresa = s.empcliente left "
        "join medicamento m on m.id = s.medicamento and m.empresa = s.empresa left join login l on l.id = "
        "s.usuario and l.empresa = s.empusu ");
}

QString SqlAbertura(int empresa, int usuario)
{
    // Filters only by the user's company and id, highest id first, and stops at 100 rows.
    return SqlBase() + QStringLiteral(" where ") + doUsuario(empresa, usuario)
        + QStringLiteral(" order by s.id desc limit 100");
}

QString Condicao(const Filtro& f, int empresa, int usuario)
{
    QString whe = QStringLiteral(" where s.empresa = ") + Q(empresa);
    if (!f.paciente.trimmed().isEmpty()) {
        // Card numbers are compared without blanks, so "12 34" matches carteira "1234"; name and
        // CPF use the text as typed.
        QString carteira = f.paciente;
        carteira.remove(QLatin1Char(' '));
        whe += QStringLiteral(" and (c.nome") + db::likeContains(f.paciente) + QStringLiteral(" or c.cpf")
            + db::likeBeginsWith(f.paciente) + QStringLiteral(" or c.carteira = ") + Q(carteira)
            + QStringLiteral(") ");
    }
    if (!f.medicamento.trimmed().isEmpty())
        whe += QStringLiteral(" and m.nome") + db::likeContains(f.medicamento) + QStringLiteral(" ");
    // A null date adds no test. A valid date is compared with the day part of dthsaida, so any
    // time on that day matches.
    if (f.data.isValid())
        whe += QStringLiteral(" and date_format(s.dthsaida,'%Y-%m-%d') = ") + Q(f.data);
    // Without somenteMeus, the list covers every user of the company.
    if (f.somenteMeus) whe += QStringLiteral(" and (") + doUsuario(empresa, usuario) + QStringLiteral(") ");
    return whe;
}

QString SqlPesquisa(const QString& condicao)
{
    return SqlBase() + condicao + QStringLiteral(" order by s.id desc ");
}

// ---------------------------------------------------------------- the hand-out

QString SqlMedicamentos(int empresa)
{
    // nnome gives the pick list text such as "DIPIRONA (CX)" for name DIPIRONA and unit CX.
    return QStringLiteral("select *, concat(nome, ' (',unmed,')') as nnome from medicamento where empresa = ")
        + Q(empresa) + QStringLiteral(" order by nome");
}

void DeclaraCamposMedicamentos(db::RowSet& medicamentos)
{
    using db::FieldType;
    medicamentos.addField(QStringLiteral("id"), FieldType::Integer, 0, true);
    medicamentos.addField(QStringLiteral("validade"), FieldType::Date);
    medicamentos.addField(QStringLiteral("custo"), FieldType::Currency);
    medicamentos.addField(QStringLiteral("valor"), FieldType::Currency);
}

void DeclaraCamposItem(db::RowSet& itens)
{
    using db::FieldType;
    itens.addField(QStringLiteral("id"), FieldType::Integer, 0, true);
    itens.addField(QStringLiteral("medicamento"), FieldType::Integer);
    itens.addField(QStringLiteral("nmedicamento"), FieldType::Text, 80);
    itens.addField(QStringLiteral("unmed"), FieldType::Text, 60);
    itens.addField(QStringLiteral("quantidade"), FieldType::Integer);
    itens.addField(QStringLiteral("lote"), FieldType::Text, 60);
    itens.addField(QStringLiteral("validade"), FieldType::Date);
    itens.addField(QStringLiteral("custo"), FieldType::Currency);
    itens.addField(QStringLiteral("valor"), FieldType::Currency);
}

QString SqlCliente(const QString& carteira)
{
    return QStringLiteral("SELECT cl.id,cl.empresa,cl.nome,cl.carteira, cl.cpf FROM cliente cl where cl.carteira = ")
        + Q(carteira);
}

std::optional<Recusa> VerificaItem(const Item& item)
{
    // The medicine is checked first, so an item missing both reports the medicine.
    if (item.medicamento <= 0) return Recusa{QStringLiteral("Informe o Medicamento!"), Campo::Medicamento};
    if (item.quantidade <= 0) return Recusa{QStringLiteral("Informe a Quantidade!"), Campo::Quantidade};
    return std::nullopt;
}

std::optional<Recusa> Verifica(const Lancamento& l)
{
    if (l.carteira.trimmed().isEmpty()) return Recusa{QStringLiteral("Informe o Cliente!"), Campo::Carteira};
    // A card that found nobody would store the medicines against no member.
    if (l.cliente <= 0) return Recusa{QStringLiteral("Cliente não localizado!"), Campo::Carteira};
    if (l.itens.isEmpty()) return Recusa{QStringLiteral("Não há Medicamentos para lançar."), Campo::Nenhum};
    // The first failing item stops the check, and its refusal is returned.
    for (const Item& i : l.itens)
        if (auto r = VerificaItem(i)) return r;
    return std::nullopt;
}

QString SqlInsere(int id, const Lancamento& l, const Item& item, const QDateTime& dthsaida)
{
    // A null lote is written as SQL NULL. The user's company l.empresa fills both empresa and
    // empusu.
    return QStringLiteral("insert into smedicamento (id, empresa, cliente, empcliente, medicamento, quantidade, "
                          "empusu, usuario, dthsaida, lote, validade, custo, valor) values (")
        + Q(id) + QStringLiteral(", ") + Q(l.empresa) + QStringLiteral(", ") + Q(l.cliente) + QStringLiteral(", ")
        + Q(l.empcliente) + QStringLiteral(", ") + Q(item.medicamento) + QStringLiteral(", ") + Q(item.quantidade)
        + QStringLiteral(", ") + Q(l.empresa) + QStringLiteral(", ") + Q(l.usuario) + QStringLiteral(", ")
        + Q(dthsaida) + QStringLiteral(", ") + (item.lote.isNull() ? QStringLiteral("NULL") : Q(item.lote))
        + QStringLiteral(", ") + Q(item.validade) + QStringLiteral(", ") + Q(item.custo) + QStringLiteral(", ")
        + Q(item.valor) + QStringLiteral(")");
}

namespace {
// The change is relative to the stored value: with stock 10, two stations each taking 3 leave 4,
// not 7.
QString ajustaEstoque(int empresa, int medicamento, const char* sinal, double quantidade)
{
    // The medicine is one company's: the same number names another medicine elsewhere.
    return QStringLiteral("update medicamento set estoque = (estoque") + QLatin1String(sinal)
        + db::sqlNumber(quantidade) + QStringLiteral(") where id = ") + Q(medicamento)
        + QStringLiteral(" and empresa = ") + Q(empresa);
}
} // namespace

QString SqlBaixaEstoque(int empresa, int medicamento, double quantidade)
{
    return ajustaEstoque(empresa, medicamento, "-", quantidade);
}

QString SqlDevolveEstoque(int empresa, int medicamento, double quantidade)
{
    return ajustaEstoque(empresa, medicamento, "+", quantidade);
}

Lancado Lanca(db::Connection& conn, const Lancamento& l)
{
    // Stock rows are changed in one order at every station, so two hand-outs
    // of the same medicines wait for each other instead of deadlocking.
    QList<Item> porMedicamento = l.itens;
    // A copy is sorted so the inserts keep the caller's order and the ids line up with l.itens;
    // stable_sort keeps equal medicines in their original order.
    std::stable_sort(porMedicamento.begin(), porMedicamento.end(),
                     [](const Item& a, const Item& b) { return a.medicamento < b.medicamento; });
    // Lot lengths are checked before the transaction starts, so an over-long lot fails with
    // nothing written.
    for (const Item& item : l.itens) db::checkTextsFit({{QStringLiteral("Lote"), item.lote, kTamanhoLote}});
    return db::redoUnit(conn, [&] {
        Lancado r;
        // The time as a value, so the journal replays the same time elsewhere.
        r.dthsaida = conn.scalar(QStringLiteral("select current_timestamp as datahora")).toDateTime();
        // Ids are consecutive from the value nextId returns: three items starting at 50 get 50, 51
        // and 52.
        int id = int(db::nextId(conn, QStringLiteral("smedicamento"), QStringLiteral("id")));
        for (const Item& item : l.itens) {
            conn.exec(SqlInsere(id, l, item, r.dthsaida));
            r.ids << id++;
        }
        // Stock is lowered once per item, so two lines of the same medicine lower it twice.
        for (const Item& item : std::as_const(porMedicamento))
            conn.exec(SqlBaixaEstoque(l.empresa, item.medicamento, item.quantidade));
        return r;
    }, kTentativas);
}

// ---------------------------------------------------------------- deleting

std::optional<Recusa> VerificaExclusao(const Saida& s, int empresa, int usuario)
{
    // Both company and user must match, so the same user id in another company is refused.
    if (s.empusu != empresa || s.usuario != usuario)
        return Recusa{QStringLiteral("Não é possível a exclusão de lançamento de outro usuário."), Campo::Nenhum};
    return std::nullopt;
}

bool Exclui(db::Connection& conn, const Saida& s)
{
    return db::redoUnit(conn, [&] {
        // n counts the rows removed by matching the id together with the company.
        const quint64 n = conn.exec(QStringLiteral("delete from smedicamento where id = ") + Q(s.id)
                                    + QStringLiteral(" and empresa = ") + Q(s.empresa));
        // Gone already: its stock was given back by whoever deleted it.
        if (n == 0) return false;
        // Stock comes back only after a row was really removed, so two stations deleting the same
        // hand-out return it once.
        conn.exec(SqlDevolveEstoque(s.empresa, s.medicamento, s.quantidade));
        return true;
    });
}

} // namespace Dispensa
