/*
 * Carries out the "@" directives of an upgrade step: apply splits the directive into a verb and
 * arguments and hands them to refuse, renumber, newCards or newBarcodes. Each one finds the key
 * values held by more than one row with a grouped count over the key columns, then either lists
 * them and throws Refused, or changes the later rows one at a time. Every change runs inside
 * db::redoUnit while a Journaled object points the connection's statement hook at a Journal. Each
 * change is appended to result.changes as soon as it is made, so a throw still leaves the earlier
 * ones in result.
 */
#include "core/SchemaUpgradeFixes.h"

#include "core/Journal.h"
#include "core/uFuncoes.h"
#include "db/Connection.h"
#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/Query.h"

namespace SchemaUpgrade::Fixes {

namespace {

// Wraps a table or column name in backquotes for the SQL built in this file.
QString name(const QString& n) { return QLatin1Char('`') + n + QLatin1Char('`'); }

// The connection watched by a journal for as long as the object lives.
class Journaled {
public:
    // Saves the connection's current hook and installs this object's journal, so every statement
    // run while the object is in scope goes through it; the destructor puts the saved hook back,
    // also when the scope ends by an exception.
    explicit Journaled(db::Connection& conn) : m_conn(conn), m_before(conn.hook()) { conn.setHook(&m_journal); }
    ~Journaled() { m_conn.setHook(m_before); }
    // Not copyable: a copy would restore the saved hook a second time.
    Journaled(const Journaled&) = delete;
    Journaled& operator=(const Journaled&) = delete;

private:
    db::Connection& m_conn;
    db::StatementHook* m_before;
    Journal m_journal;
};

// One row as the server wrote its values: the columns' names and raw texts.
struct Row {
    QStringList columns;
    // values[i] belongs to columns[i]; nullopt marks an SQL NULL, as distinct from an empty text.
    QList<std::optional<QString>> values;
    QString value(const QString& column) const
    {
        const int i = columns.indexOf(column);
        // A missing column and a NULL both give an empty QString; use has() to tell whether a
        // column is missing.
        return i < 0 || !values[i] ? QString() : *values[i];
    }
    bool has(const QString& column) const { return columns.contains(column); }
    // A condition that meets this row and its identical twins only.
    QString condition() const
    {
        // Uses the null-safe <=> on every column, so NULL columns match too; rows that are equal
        // in every column all meet the condition, which is why the updates that use it add limit
        // 1.
        QStringList parts;
        for (int i = 0; i < columns.size(); ++i)
            parts << name(columns[i]) + QStringLiteral(" <=> ") + (values[i] ? Q(*values[i]) : QStringLiteral("NULL"));
        return parts.join(QStringLiteral(" and "));
    }
};

// Returns the first row of the result, with each value's raw bytes read as UTF-8, or nullopt when
// the query gives no rows; any further rows are ignored.
std::optional<Row> firstRow(db::Connection& conn, const QString& sql)
{
    auto rs = conn.select(sql);
    if (!rs->next()) return std::nullopt;
    Row r;
    for (int i = 0; i < rs->fieldCount(); ++i) {
        r.columns << rs->fields()[i].name;
        r.values << (rs->isNull(i) ? std::nullopt
                                   : std::optional<QString>(QString::fromUtf8(rs->data(i), int(rs->size(i)))));
    }
    return r;
}

// The values held by more than one row, each as its list of column texts.
QList<QStringList> duplicates(db::Connection& conn, const QString& table, const QStringList& columns)
{
    // For {id, empresa} on table t the query reads: select `id`, `empresa` from `t` where `id` is
    // not null group by `id`, `empresa` having count(*) > 1; only the first column is kept from
    // being NULL.
    QStringList named;
    for (const QString& c : columns) named << name(c);
    auto rs = conn.select(QStringLiteral("select %1 from %2 where %3 is not null group by %1 having count(*) > 1")
                              .arg(named.join(QStringLiteral(", ")), name(table), named.first()));
    QList<QStringList> out;
    while (rs->next()) {
        QStringList v;
        for (int i = 0; i < columns.size(); ++i) v << rs->value(i).toString();
        out << v;
    }
    return out;
}

QString equal(const QStringList& columns, const QStringList& values)
{
    QStringList parts;
    // Plain =, matching the value texts that duplicates returned, one column against one value by
    // position.
    for (int i = 0; i < columns.size(); ++i) parts << name(columns[i]) + QStringLiteral(" = ") + Q(values[i]);
    return parts.join(QStringLiteral(" and "));
}

// Changes nothing. Each repeated key becomes a Change whose oldValue holds the joined key values
// and whose newValue stays empty, then Refused names at most the first 20 of them. With no
// duplicates it simply returns.
void refuse(db::Connection& conn, const QString& table, const QStringList& columns, Result& result)
{
    const QList<QStringList> found = duplicates(conn, table, columns);
    if (found.isEmpty()) return;
    QStringList listed;
    for (const QStringList& v : found) {
        result.changes.append({table, columns.join(QLatin1Char(',')), {}, v.join(QLatin1Char(',')), {},
                               QStringLiteral("chave repetida na tabela do sistema central: nada alterado")});
        listed << v.join(QLatin1Char(','));
    }
    throw Refused(QStringLiteral("A tabela %1 tem %2 repetido em mais de uma linha (%3): ela é mantida pelo sistema "
                                 "central. Nada foi alterado nela; acerte-a com o escritório central e execute a "
                                 "atualização de novo.")
                      .arg(table, columns.join(QStringLiteral(", ")), listed.mid(0, 20).join(QStringLiteral("; "))));
}

// The rows sharing one id, but the earliest, take max + 1 one by one.
void renumber(db::Connection& conn, const QStringList& args, Result& result)
{
    // Takes four or five words, TABLE COL PER|- LATER [REF.COL]; any other count stops the step
    // with invalid_argument.
    if (args.size() < 4 || args.size() > 5) throw std::invalid_argument("@renumber TABLE COL PER|- LATER [REF.COL]");
    const QString table = args[0], column = args[1], per = args[2] == QLatin1String("-") ? QString() : args[2];
    const QString later = args[3];
    const QString ref = args.value(4);
    QStringList key{column};
    // With PER the key is (COL, PER), so the same id under two different PER values is not a
    // duplicate.
    if (!per.isEmpty()) key << per;
    for (const QStringList& v : duplicates(conn, table, key)) {
        const QString same = equal(key, v);
        // The count is read again on each pass, and each pass moves one row off the shared value:
        // three rows sharing id 7 take two passes, and the loop stops when one row is left.
        while (conn.scalar(QStringLiteral("select count(*) from %1 where %2").arg(name(table), same)).toInt() > 1) {
            const Journaled journaled(conn);
            Change change = db::redoUnit(conn, [&] {
                // Takes the latest row by LATER (desc), so the earliest keeps the id; updating by
                // the whole row's condition with limit 1 changes exactly one of any identical
                // twins.
                const Row row = *firstRow(conn, QStringLiteral("select * from %1 where %2 order by %3 desc limit 1")
                                                    .arg(name(table), same, name(later)));
                const QString scope = per.isEmpty() ? QString()
                                                    : QStringLiteral(" where %1 = %2").arg(name(per), Q(row.value(per)));
                // max + 1 is taken within the row's PER value or over the whole table: with ids 1
                // to 9 under one empresa and two rows at 7, the later of the two becomes 10.
                const QString next = conn.scalar(QStringLiteral("select coalesce(max(%1), 0) + 1 from %2%3")
                                                     .arg(name(column), name(table), scope))
                                         .toString();
                conn.exec(QStringLiteral("update %1 set %2 = %3 where %4 limit 1")
                              .arg(name(table), name(column), next, row.condition()));
                Change c{table, column, row.value(QStringLiteral("empresa")), v.first(), next, {}};
                // REF rows follow only where they hold the old id and the renumbered row's
                // company; moved counts them for the note.
                if (!ref.isEmpty()) {
                    const QString refTable = ref.section(QLatin1Char('.'), 0, 0), refColumn = ref.section(QLatin1Char('.'), 1);
                    const quint64 moved = conn.exec(QStringLiteral("update %1 set %2 = %3 where %2 = %4 and empresa = %5")
                                                        .arg(name(refTable), name(refColumn), next, Q(v.first()),
                                                             Q(c.empresa)));
                    c.note = QStringLiteral("%1 linha(s) de %2 acompanharam").arg(moved).arg(refTable);
                } else if (!row.has(QStringLiteral("empresa"))) {
                    // Slots: the items and orders name the slot by its id alone.
                    c.note = QStringLiteral("itens e pedidos que apontam para o número antigo continuam nele");
                }
                return c;
            });
            result.changes.append(change);
        }
    }
}

// Rows sharing one number of a unique column, ordered earliest first: every
// row but the first gets a number from draw(row) and follow(row, old, new) runs.
void redraw(db::Connection& conn, const QString& table, const QString& column, const QString& earliest,
            const std::function<QString(db::Query&, const Row&)>& draw,
            const std::function<QString(const Row&, const Row& kept, const QString& fresh)>& follow, Result& result)
{
    for (const QStringList& v : duplicates(conn, table, {column})) {
        const QString same = equal({column}, v);
        // earliest is raw ORDER BY text and is not quoted. kept is chosen once per value, as the
        // earliest row.
        const Row kept = *firstRow(conn, QStringLiteral("select * from %1 where %2 order by %3 limit 1")
                                             .arg(name(table), same, earliest));
        for (;;) {
            const Journaled journaled(conn);
            std::optional<Change> change = db::redoUnit(conn, [&]() -> std::optional<Change> {
                // Queried again on each pass because the previous pass moved one row off the
                // value; rows identical to kept in every column are excluded along with it and
                // stay as they are.
                const auto row = firstRow(conn, QStringLiteral("select * from %1 where %2 and not (%3) order by %4 limit 1")
                                                    .arg(name(table), same, kept.condition(), earliest));
                if (!row) return std::nullopt;
                // draw gets its own Query on the same connection.
                db::Query q(conn);
                const QString fresh = draw(q, *row);
                // The row is picked by id and empresa, so the table must have both columns.
                conn.exec(QStringLiteral("update %1 set %2 = %3 where id = %4 and empresa = %5")
                              .arg(name(table), name(column), Q(fresh), Q(row->value(QStringLiteral("id"))),
                                   Q(row->value(QStringLiteral("empresa")))));
                // follow runs after the update, inside the same unit, and its text becomes the
                // change's note.
                return Change{table, column, row->value(QStringLiteral("empresa")), v.first(), fresh,
                              follow(*row, kept, fresh)};
            });
            if (!change) break;
            result.changes.append(*change);
        }
    }
}

void newCards(db::Connection& conn, Result& result)
{
    // Client cards held twice: the clients after the earliest by dthcadastro, empresa, id get a
    // card from GeraCarteira for the row's empresa and id.
    redraw(
        conn, QStringLiteral("cliente"), QStringLiteral("carteira"), QStringLiteral("dthcadastro, empresa, id"),
        [](db::Query& q, const Row& r) {
            return GeraCarteira(r.value(QStringLiteral("empresa")).toInt(), q, 15, r.value(QStringLiteral("id")).toLongLong(), 0);
        },
        [&conn](const Row& r, const Row&, const QString&) {
            // r is the row as read before the update, so its carteira is the old card; the quotes
            // saved under it are only counted, and the note says they stay with the earliest
            // client.
            const qint64 quotes = conn.scalar(QStringLiteral("select count(*) from orcamento where carteira = %1")
                                                  .arg(Q(r.value(QStringLiteral("carteira")))))
                                      .toLongLong();
            return quotes == 0 ? QString()
                               : QStringLiteral("%1 orçamento(s) salvos com o número antigo ficam com o cliente mais antigo")
                                     .arg(quotes);
        },
        result);
}

void newBarcodes(db::Connection& conn, Result& result)
{
    redraw(
        conn, QStringLiteral("atendimento"), QStringLiteral("codbarras"), QStringLiteral("dthcadastro, empresa, id"),
        [](db::Query& q, const Row& r) {
            return GeraCodBarras(r.value(QStringLiteral("empresa")).toInt(), q, 4, r.value(QStringLiteral("id")).toLongLong(), 0);
        },
        [&conn](const Row& r, const Row& kept, const QString& fresh) {
            const QString empresa = r.value(QStringLiteral("empresa")), old = r.value(QStringLiteral("codbarras"));
            // When the kept voucher belongs to the same company, nothing is moved: the linked rows
            // are matched by company and old code, so they could belong to either voucher.
            if (empresa == kept.value(QStringLiteral("empresa")))
                return QStringLiteral("o voucher mantido é da mesma empresa: recebimentos, lançamentos, casos e pedidos "
                                      "com o código antigo continuam nele");
            const QString ficha = QStringLiteral("FICHA ");
            quint64 n = 0;
            // In receber and fluxocaixa, lancamento moves to the new code, and historico changes
            // only when it is exactly FICHA followed by the old code; any other historico text is
            // left as it is.
            for (const char* t : {"receber", "fluxocaixa"})
                n += conn.exec(QStringLiteral("update %1 set lancamento = %2, historico = if(historico = %3, %4, historico) "
                                              "where empresa = %5 and lancamento = %6")
                                   .arg(QString::fromLatin1(t), Q(fresh), Q(ficha + old), Q(ficha + fresh), Q(empresa), Q(old)));
            for (const char* t : {"climed", "clicir"})
                n += conn.exec(QStringLiteral("update %1 set codbarras = %2 where empresa = %3 and codbarras = %4")
                                   .arg(QString::fromLatin1(t), Q(fresh), Q(empresa), Q(old)));
            // Orders are matched by emppedido, and token changes only when it is exactly TK-
            // followed by the old code.
            n += conn.exec(QStringLiteral("update pedido set codbarras = %1, token = if(token = %2, %3, token) "
                                          "where emppedido = %4 and codbarras = %5")
                               .arg(Q(fresh), Q(QStringLiteral("TK-") + old), Q(QStringLiteral("TK-") + fresh), Q(empresa),
                                    Q(old)));
            // n is the sum of the rows affected across the five tables.
            return QStringLiteral("%1 linha(s) de recebimentos, lançamentos, casos e pedidos da empresa acompanharam").arg(n);
        },
        result);
}

} // namespace

void apply(db::Connection& conn, const QString& directive, Result& result)
{
    // Drops the leading character and splits the rest on spaces: "@renumber agenda id -
    // dthinicial" gives the verb renumber and the args agenda, id, -, dthinicial. refuse needs
    // exactly two args, newcard and newbarcode need none, and any other form throws
    // invalid_argument.
    const QStringList words = directive.mid(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    const QStringList args = words.mid(1);
    if (verb == QLatin1String("refuse") && args.size() == 2)
        refuse(conn, args[0], args[1].split(QLatin1Char(',')), result);
    else if (verb == QLatin1String("renumber"))
        renumber(conn, args, result);
    else if (verb == QLatin1String("newcard") && args.isEmpty())
        newCards(conn, result);
    else if (verb == QLatin1String("newbarcode") && args.isEmpty())
        newBarcodes(conn, result);
    else
        throw std::invalid_argument("unknown upgrade directive: " + directive.toStdString());
}

} // namespace SchemaUpgrade::Fixes
