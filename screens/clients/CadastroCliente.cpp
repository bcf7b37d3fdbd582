/*
 * Saves a client and its addresses as one database unit, apart from any screen. PedidoDe copies
 * the row sets' current and originally read values into a Pedido. Salva checks required fields,
 * then runs grava through db::redoUnit. grava inserts or updates the client, deletes removed
 * addresses and inserts or updates the rest, returning ids and server-generated values in a Salvo.
 * Confirma writes that Salvo back into the row sets and merges their change logs, so the saved
 * state becomes the new read baseline. Row sets are read before the database work and written
 * after it, so grava touches only copies.
 */
#include "screens/clients/CadastroCliente.h"

#include "core/uFuncoes.h"
#include "db/Connection.h"
#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/Query.h"
#include "db/RowSet.h"
#include "db/Transaction.h"
#include "screens/clients/ClienteSql.h"

namespace CadastroCliente {

namespace {

// Initial password for new clients; only its HashMD5 result is stored.
const QString kSenhaInicial = QStringLiteral("5B7E2A9D0C4F61E3A8D27B5C90E4F1A6");

// Two nulls count as equal and a null never equals a value; otherwise plain QVariant comparison.
bool mesmoValor(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a == b;
}

// Case-insensitive set: replaces the first matching column or appends a new one.
void define(db::Columns& colunas, const QString& nome, const QVariant& valor)
{
    for (db::Column& c : colunas)
        if (c.name.compare(nome, Qt::CaseInsensitive) == 0) {
            c.value = valor;
            return;
        }
    colunas << db::Column{nome, valor};
}

// Key columns in the order of nomes, taken from the values as read, so the WHERE clause targets
// the row as loaded even if a key was edited; names missing from lidos are skipped.
db::Columns chaves(const db::Columns& lidos, const QStringList& nomes)
{
    db::Columns k;
    for (const QString& n : nomes)
        for (const db::Column& c : lidos)
            if (c.name.compare(n, Qt::CaseInsensitive) == 0) k << c;
    return k;
}

// The UPDATE of a stored row: the columns that differ from what was read.
QString alteracao(const QString& tabela, const Linha& l, const QStringList& nomesChave)
{
    // A column absent from the read values always counts as changed; callers run the statement
    // only when it is non-empty.
    db::Columns sets;
    for (const db::Column& c : l.valores) {
        const db::Column* lido = nullptr;
        for (const db::Column& o : l.lidos)
            if (o.name.compare(c.name, Qt::CaseInsensitive) == 0) lido = &o;
        if (!lido || !mesmoValor(lido->value, c.value)) sets << c;
    }
    return db::updateStatement(tabela, sets, chaves(l.lidos, nomesChave));
}

bool guardado(const Linha& l)
{
    const QVariant id = l.valor(QStringLiteral("id"));
    // A null, zero or negative id counts as not yet stored, so such an address is inserted with a
    // fresh id.
    return !id.isNull() && id.toInt() >= 1;
}

// One attempt; the caller holds the transaction.
Salvo grava(db::Connection& conn, const Pedido& p)
{
    db::Query q(conn);
    Salvo s;
    Linha cliente = p.cliente;
    // A null id marks a new client; its id, password, card number and registration time are
    // generated here and returned in the Salvo.
    s.novo = cliente.valor(QStringLiteral("id")).isNull();
    if (s.novo) {
        s.empresa = p.empresa;
        // The next id is taken within the client's company, as the filter restricts it.
        s.id = ProximoId(QStringLiteral("cliente"), QStringLiteral("id"), q, QStringLiteral("empresa = ") + Q(s.empresa));
        s.senha = HashMD5(kSenhaInicial);
        s.carteira = GeraCarteira(s.empresa, q, 15, s.id, 0);
        // Registration time comes from the database server's clock.
        s.dthcadastro = conn.scalar(QStringLiteral("select current_timestamp as datahora")).toDateTime();
        define(cliente.valores, QStringLiteral("id"), s.id);
        define(cliente.valores, QStringLiteral("empresa"), s.empresa);
        define(cliente.valores, QStringLiteral("senha"), s.senha);
        define(cliente.valores, QStringLiteral("carteira"), s.carteira);
        define(cliente.valores, QStringLiteral("dthcadastro"), s.dthcadastro);
        conn.exec(db::insertStatement(QStringLiteral("cliente"), db::nonNull(cliente.valores)));
    } else {
        s.id = cliente.valor(QStringLiteral("id")).toInt();
        s.empresa = cliente.valor(QStringLiteral("empresa")).toInt();
        const QString sql = alteracao(QStringLiteral("cliente"), cliente, {QStringLiteral("id"), QStringLiteral("empresa")});
        if (!sql.isEmpty()) conn.exec(sql);
    }

    const QStringList chaveEndereco{QStringLiteral("id"), QStringLiteral("empresa"), QStringLiteral("cliente")};
    // Fetched once and incremented per new address, so three new addresses with n = 7 get 7, 8 and
    // 9.
    int n = ProximoId(QStringLiteral("cendereco"), QStringLiteral("id"), q, QStringLiteral("empresa = ") + Q(s.empresa));
    // Deletions run before the inserts and updates, keyed by the values removedKeys gave.
    for (const db::Columns& k : p.excluidos) conn.exec(db::deleteStatement(QStringLiteral("cendereco"), k));
    for (const Linha& e : p.enderecos) {
        if (guardado(e)) {
            // idsEnderecos holds one id per entry of p.enderecos in the same order, which Confirma
            // matches row by row.
            s.idsEnderecos << e.valor(QStringLiteral("id")).toInt();
            const QString sql = alteracao(QStringLiteral("cendereco"), e, chaveEndereco);
            if (!sql.isEmpty()) conn.exec(sql);
            continue;
        }
        Linha novo = e;
        define(novo.valores, QStringLiteral("id"), n);
        define(novo.valores, QStringLiteral("cliente"), s.id);
        define(novo.valores, QStringLiteral("empresa"), s.empresa);
        conn.exec(db::insertStatement(QStringLiteral("cendereco"), db::nonNull(novo.valores)));
        s.idsEnderecos << n++;
    }
    return s;
}

} // namespace

QVariant Linha::valor(const QString& coluna) const
{
    for (const db::Column& c : valores)
        if (c.name.compare(coluna, Qt::CaseInsensitive) == 0) return c.value;
    return {};
}

std::optional<Recusa> Verifica(const Pedido& p)
{
    auto vazio = [&](const char* c) { return p.cliente.valor(QString::fromLatin1(c)).toString().trimmed().isEmpty(); };
    if (vazio("nome")) return Recusa{QStringLiteral("Informe o Nome!"), Campo::Nome};
    if (vazio("telefone")) return Recusa{QStringLiteral("Informe o Telefone!"), Campo::Telefone};
    if (p.cliente.valor(QStringLiteral("dtnasc")).isNull())
        return Recusa{QStringLiteral("Informe a Data de Nascimento!"), Campo::Nascimento};
    return std::nullopt;
}

std::optional<Recusa> VerificaEndereco(const Linha& e)
{
    static const struct {
        const char* coluna;
        const char* mensagem;
        Campo foco;
    } exigidos[] = {{"logradouro", "Informe o Logradouro!", Campo::Logradouro},
                    {"numero", "Informe o Número!", Campo::Numero},
                    {"cidade", "Informe a Cidade!", Campo::Cidade},
                    {"uf", "Informe a UF!", Campo::Uf}};
    for (const auto& x : exigidos)
        if (e.valor(QString::fromLatin1(x.coluna)).toString().trimmed().isEmpty())
            return Recusa{QString::fromUtf8(x.mensagem), x.foco};
    return std::nullopt;
}

std::variant<Recusa, Salvo> Salva(db::Connection& conn, const Pedido& p)
{
    // A refused request returns before any database work; grava may run more than once under
    // redoUnit, and it only changes copies of p.
    if (auto r = Verifica(p)) return *r;
    return db::redoUnit(conn, [&] { return grava(conn, p); });
}

Pedido PedidoDe(const db::RowSet& cliente, const db::RowSet& enderecos, int empresa)
{
    Pedido p;
    p.empresa = empresa;
    // Only the current client row is taken, with its current and read values; every address row is
    // taken, plus the keys of removed rows.
    p.cliente = Linha{cliente.rowValues(cliente.current()), cliente.originalValues(cliente.current())};
    for (int r = 0; r < enderecos.rowCount(); ++r)
        p.enderecos << Linha{enderecos.rowValues(r), enderecos.originalValues(r)};
    p.excluidos = enderecos.removedKeys();
    return p;
}

void Confirma(db::RowSet& cliente, db::RowSet& enderecos, const Salvo& s)
{
    // Enters edit mode if needed so the post below has something to commit.
    if (!cliente.isEditing()) cliente.edit();
    if (s.novo) {
        cliente.setValue(QStringLiteral("id"), s.id);
        cliente.setValue(QStringLiteral("empresa"), s.empresa);
        cliente.setValue(QStringLiteral("senha"), s.senha);
        cliente.setValue(QStringLiteral("carteira"), s.carteira);
        cliente.setValue(QStringLiteral("dthcadastro"), s.dthcadastro);
    }
    cliente.post();
    // Merging makes the saved values the row set's read state, so the next PedidoDe compares
    // against them.
    cliente.mergeChangeLog();

    const int atual = enderecos.current();
    // Rows are matched to ids by position, bounded by both counts; rows whose id already matches
    // are skipped, so only newly inserted addresses are edited, and the current row is restored
    // afterwards.
    for (int r = 0; r < enderecos.rowCount() && r < s.idsEnderecos.size(); ++r) {
        if (enderecos.value(r, QStringLiteral("id")).toInt() == s.idsEnderecos[r]) continue;
        enderecos.setCurrent(r);
        enderecos.edit();
        enderecos.setValue(QStringLiteral("id"), s.idsEnderecos[r]);
        enderecos.setValue(QStringLiteral("cliente"), s.id);
        enderecos.setValue(QStringLiteral("empresa"), s.empresa);
        enderecos.post();
    }
    enderecos.setCurrent(atual);
    enderecos.mergeChangeLog();
}

bool CpfCadastrado(db::Connection& conn, const QString& cpf, const QVariant& id, const QVariant& empresa)
{
    // True when the duplicate-CPF query returns at least one row.
    return conn.select(ClienteSql::cpfDuplicado(cpf, id, empresa))->next();
}

} // namespace CadastroCliente
