/*
 * Stores, lists, searches and deletes saved quotes and builds the SQL the opening window runs.
 * Every write runs as one db::redoUnit, so the whole lambda is the step that is repeated: Salva
 * takes its number from db::nextId inside it, and Exclui and Purga both go through excluiUm, which
 * deletes the lines before the header. The list and the search share one select, kLista, and
 * differ only in their where and order clauses.
 */
#include "screens/quotes/OrcamentoSalvo.h"

#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/RowSet.h"
#include "db/TextSize.h"

namespace OrcamentoSalvo {

// No length limit here; the builder cuts the result to the 120 characters the remarks column takes
// and upper-cases it.
QString ObservacaoPadrao(const QString& parceiro, db::Currency total)
{
    return parceiro + QStringLiteral(" - R$ ") + total.format();
}

QString SqlCliente(const QString& carteira)
{
    // The left join keeps a client whose company row is missing, with nomeempresa null.
    return QStringLiteral("SELECT cl.id,cl.empresa,cl.nome,cl.carteira, e.nome as nomeempresa FROM cliente cl left "
                          "join empresa e on cl.empresa = e.id where cl.carteira = ")
        + Q(carteira);
}

int Salva(db::Connection& conn, const Novo& o)
{
    // orcamento.carteira and orcamento.observacao
    db::checkTextsFit({{QStringLiteral("Cartão"), o.carteira, 60}, {QStringLiteral("Observações"), o.observacao, 120}});
    // The size check runs before the unit, so it is not repeated on a retry, and no id is taken
    // when a text is too long.
    return db::redoUnit(conn, [&] {
        // The number is counted only among the rows of o.empresa, so the same id occurs at several
        // companies and a quote is identified by the pair (empresa, id).
        const int id = int(db::nextId(conn, QStringLiteral("orcamento"), QStringLiteral("id"),
                                      QStringLiteral("empresa=") + Q(o.empresa)));
        // The server's time, written as a value so the statement means the same wherever it runs again.
        const QVariant agora = conn.scalar(QStringLiteral("select now()"));
        conn.exec(QStringLiteral("insert into orcamento (id, empresa, carteira, observacao, usuario, dthcad) values (")
                  + Q(id) + QLatin1Char(',') + Q(o.empresa) + QLatin1Char(',') + Q(o.carteira) + QLatin1Char(',')
                  + Q(o.observacao) + QLatin1Char(',') + Q(o.usuario) + QLatin1Char(',') + Q(agora) + QLatin1Char(')'));
        for (int n = 0; n < o.servicos.size(); ++n)
            conn.exec(QStringLiteral("insert into iorcamento (id, empresa, orcamento, servico) values (") + Q(n + 1)
                      + QLatin1Char(',') + Q(o.empresa) + QLatin1Char(',') + Q(id) + QLatin1Char(',')
                      + Q(o.servicos[n]) + QLatin1Char(')'));
        // The id returned is the one from the run of the unit that succeeded.
        return id;
    });
}

namespace {

// Takes both numbers already as text and deletes the lines before the header; the callers wrap it
// in redoUnit so both deletes belong to one unit.
void excluiUm(db::Connection& conn, const QString& empresa, const QString& id)
{
    conn.exec(QStringLiteral("delete from iorcamento where empresa = ") + empresa + QStringLiteral(" and orcamento = ")
              + id);
    conn.exec(QStringLiteral("delete from orcamento where empresa = ") + empresa + QStringLiteral(" and id = ") + id);
}

} // namespace

void Exclui(db::Connection& conn, int empresa, int id)
{
    db::redoUnit(conn, [&] { excluiUm(conn, QString::number(empresa), QString::number(id)); });
}

int Purga(db::Connection& conn)
{
    return db::redoUnit(conn, [&] {
        // One cut-off for the whole purge: a quote that turns a month old while
        // it runs is left whole for the next one.
        const QVariant limite = conn.scalar(QStringLiteral("select date_sub(now(), interval 1 month)"));
        // The old quotes are read into a row set first and deleted one by one, each with its own
        // company and id.
        db::RowSet velhos(&conn);
        velhos.open(QStringLiteral("select id, empresa from orcamento where dthcad <= ") + Q(limite));
        for (int r = 0; r < velhos.rowCount(); ++r)
            excluiUm(conn, QString::number(velhos.value(r, QStringLiteral("empresa")).toInt()),
                     QString::number(velhos.value(r, QStringLiteral("id")).toInt()));
        // The count is of quote headers selected at the cut-off, not of lines.
        return velhos.rowCount();
    });
}

namespace {

// Both joins are left joins, so a quote without a client or whose login row is gone still lists,
// with nome or nusuario null.
const QString kLista = QStringLiteral(
    "SELECT o.id, o.empresa, cl.nome, o.observacao, lo.nome as nusuario, o.dthcad FROM orcamento o left join "
    "cliente cl on cl.carteira = o.carteira left join login lo on lo.id = o.usuario");

// Removes every space, not only the ends: " 123 456 " becomes "123456".
QString semBrancos(QString s) { return s.remove(QLatin1Char(' ')); }

} // namespace

QString SqlLista(int empresa, int limite)
{
    // A limite of zero or below adds no limit clause, giving the whole list.
    return kLista + QStringLiteral(" where o.empresa = ") + QString::number(empresa)
        + QStringLiteral(" order by o.dthcad desc")
        + (limite > 0 ? QStringLiteral(" limit ") + QString::number(limite) : QString());
}

QString SqlBusca(int empresa, const Busca& b)
{
    QString w = QStringLiteral(" where o.empresa = ") + QString::number(empresa);
    // Trims, turns every space into a wildcard and wraps the text: "ana  maria" gives
    // '%ana%%maria%', so the words match in that order with anything between.
    auto contem = [](const QString& t) {
        return Q(QLatin1Char('%') + t.trimmed().replace(QLatin1Char(' '), QLatin1Char('%')) + QLatin1Char('%'));
    };
    if (!b.nome.trimmed().isEmpty()) w += QStringLiteral(" and cl.nome LIKE ") + contem(b.nome);
    // Unlike the name, the CPF matches only as a prefix of the stored value.
    if (!b.cpf.trimmed().isEmpty()) w += QStringLiteral(" and cl.cpf LIKE ") + Q(b.cpf.trimmed() + QLatin1Char('%'));
    // The card number is an exact match after its spaces are removed.
    if (!semBrancos(b.carteira).isEmpty()) w += QStringLiteral(" and o.carteira = ") + Q(semBrancos(b.carteira));
    if (!b.observacao.trimmed().isEmpty()) w += QStringLiteral(" and o.observacao LIKE ") + contem(b.observacao);
    if (!b.usuario.trimmed().isEmpty()) w += QStringLiteral(" and lo.nome LIKE ") + contem(b.usuario);
    // Any other value, the null QChar included, adds no condition.
    if (b.sexo == QLatin1Char('F') || b.sexo == QLatin1Char('M'))
        w += QStringLiteral(" and cl.sexo = ") + Q(QString(b.sexo));
    // Only the day part of dthcad is compared, whatever the time of saving.
    if (b.data.isValid())
        w += QStringLiteral(" and date_format(o.dthcad,'%Y-%m-%d') = ") + Q(b.data.toString(QStringLiteral("yyyy-MM-dd")));
    return kLista + w + QStringLiteral(" order by o.dthcad");
}

QString SqlLinhas(int empresa, int orcamento)
{
    return QStringLiteral("select i.id, i.empresa, i.orcamento, i.servico, se.procedimento, se.descricao from "
                          "iorcamento i left join servico se on se.id = i.servico where i.empresa = ")
        + QString::number(empresa) + QStringLiteral(" and i.orcamento = ") + QString::number(orcamento)
        + QStringLiteral(" order by i.id desc");
}

} // namespace OrcamentoSalvo
