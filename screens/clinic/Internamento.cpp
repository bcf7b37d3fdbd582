/*
 * Builds the list and search statements for hospitalization sheets, declares a sheet's fields on a
 * row set, maps a client row onto sheet columns, refuses a save without a name, and writes the
 * sheet. Grava copies what the user typed before the first attempt. Each retry of the unit, and a
 * final failure, then starts again from that same row.
 */
#include "screens/clinic/Internamento.h"

#include "db/DbError.h"
#include "db/IdRetry.h"

namespace Internamento {

const QString SqlLista = QStringLiteral("SELECT * FROM finternamento\n");
const QString SqlCliente = QStringLiteral(
    "SELECT nome,cpf,dtnasc,sexo,telefone,logradouro,numero,bairro,cidade,uf,cep FROM cliente c\n"
    "left join cendereco ce on ce.cliente = c.id and ce.empresa = c.empresa\n");

QString SqlAbertura(const QString& vSql)
{
    // With SqlLista this gives "SELECT * FROM finternamento\n order by id desc limit 50". There is
    // no condition, so rows of every company are listed.
    return vSql + QStringLiteral(" order by id desc limit 50");
}

QString CondicaoPesquisa(const QString& nome, const QString& categoria, const QString& rgcpf,
                         const QString& prontuario)
{
    // The first item of each pair is the sheet column searched, so it has to match a field
    // declared in DeclaraCampos.
    return Formularios::CondicaoPesquisa({{QStringLiteral("nome"), nome},
                                          {QStringLiteral("categoria"), categoria},
                                          {QStringLiteral("rgcpf"), rgcpf},
                                          {QStringLiteral("prontuario"), prontuario}});
}

QString SqlPesquisa(const QString& vSql, const QString& condicao)
{
    // Unlike the opening, the search has no row limit. Every sheet the condition accepts is
    // listed, newest id first.
    return vSql + condicao + QStringLiteral(" order by id desc");
}

void DeclaraCampos(db::RowSet& rs, db::RowSet* usuarios)
{
    using db::FieldType;
    struct Def {
        const char* nome;
        FieldType tipo;
        int tamanho;
    };
    // The third value is the text length. Types without a length pass 0, and sexo is one fixed
    // character.
    static const Def defs[] = {
        {"id", FieldType::Integer, 0},           {"empresa", FieldType::Integer, 0},
        {"nome", FieldType::Text, 255},          {"categoria", FieldType::Text, 35},
        {"dtnasc", FieldType::Date, 0},          {"rgcpf", FieldType::Text, 35},
        {"profissao", FieldType::Text, 60},      {"prontuario", FieldType::Text, 40},
        {"telefone", FieldType::Text, 35},       {"sexo", FieldType::FixedText, 1},
        {"estcivil", FieldType::Text, 35},       {"endereco", FieldType::Text, 160},
        {"bairro", FieldType::Text, 60},         {"cidade", FieldType::Text, 80},
        {"cep", FieldType::Text, 15},            {"nomeresp", FieldType::Text, 255},
        {"enderecoresp", FieldType::Text, 160},  {"telefoneresp", FieldType::Text, 35},
        {"dthadmissao", FieldType::DateTime, 0}, {"dthalta", FieldType::DateTime, 0},
        {"medicoadmissao", FieldType::Text, 100}, {"medicoalta", FieldType::Text, 100},
        {"diagprovisorio", FieldType::Text, 255}, {"diagdefinitivo", FieldType::Text, 255},
        {"histclinica", FieldType::Memo, 0},     {"cartaosus", FieldType::Text, 45},
    };
    for (const Def& d : defs) rs.addField(QString::fromLatin1(d.nome), d.tipo, d.tamanho);
    // The stamp fields go after the form's own columns. usuarios is passed on to them unchanged.
    Formularios::DeclaraCarimbos(rs, usuarios);
    // The number is unique over the whole table, but the key also carries empresa. A write has to
    // match both columns.
    rs.setKeyFields({QStringLiteral("id"), QStringLiteral("empresa")});
    rs.setTable(QStringLiteral("finternamento"));
}

QHash<QString, QVariant> DadosDoCliente(const QHash<QString, QVariant>& c)
{
    // A column that is missing or null gives an empty string here, so it never breaks the joins
    // below.
    auto texto = [&c](const char* coluna) { return c.value(QString::fromLatin1(coluna)).toString(); };
    QHash<QString, QVariant> f;
    auto copia = [&](const char* campo, const char* coluna) {
        const QString k = QString::fromLatin1(coluna);
        // copia skips absent keys but copies a present null as it is. For this reason bairro and
        // cep are tested for null first: a client without a row in cendereco would otherwise blank
        // those fields on the sheet.
        if (c.contains(k)) f.insert(QString::fromLatin1(campo), c.value(k));
    };
    copia("nome", "nome");
    copia("dtnasc", "dtnasc");
    // The client's cpf is stored in the sheet's rgcpf column.
    copia("rgcpf", "cpf");
    copia("telefone", "telefone");
    copia("sexo", "sexo");
    if (!c.value(QStringLiteral("bairro")).isNull()) copia("bairro", "bairro");
    if (!c.value(QStringLiteral("cep")).isNull()) copia("cep", "cep");
    // A client without an address leaves the sheet's address as it was
    // instead of writing the bare separators.
    auto tem = [&c](const char* coluna) { return !c.value(QString::fromLatin1(coluna)).isNull(); };
    // If only one part is present, the other is empty. For example, logradouro "RUA X" with a null
    // numero gives "RUA X, ".
    if (tem("logradouro") || tem("numero"))
        f.insert(QStringLiteral("endereco"), texto("logradouro") + QStringLiteral(", ") + texto("numero"));
    // In the same way, cidade "SALVADOR" with a null uf gives "SALVADOR - ".
    if (tem("cidade") || tem("uf"))
        f.insert(QStringLiteral("cidade"), texto("cidade") + QStringLiteral(" - ") + texto("uf"));
    return f;
}

std::optional<Recusa> Verifica(const db::RowSet& fichas)
{
    // The name is also refused when no row set is open or no row is current. A name made only of
    // spaces counts as empty.
    if (!fichas.isActive() || fichas.current() < 0 || fichas.asString(QStringLiteral("nome")).trimmed().isEmpty())
        return Recusa{QStringLiteral("Informe o campo Nome para continuar."), Campo::Nome};
    return std::nullopt;
}

bool Grava(db::Connection& conn, db::RowSet& fichas, const Formularios::Carimbo& carimbo)
{
    // The copy is taken before any attempt. Every restore goes back to this state, not to the
    // state of an earlier attempt.
    const Formularios::Digitado digitado = Formularios::Guarda(fichas);
    try {
        int tentativa = 0;
        return db::redoUnit(conn, [&] {
            // From the second attempt on, the row is reset first. Values that PreparaCabecalho set
            // on the failed attempt, such as a number another station took, are dropped and chosen
            // again.
            if (++tentativa > 1) Formularios::Restaura(fichas, digitado);
            const bool novo =
                Formularios::PreparaCabecalho(conn, fichas, QStringLiteral("finternamento"), carimbo);
            // A refused post is turned into a DbError, so it ends the unit the same way a database
            // error does.
            if (!fichas.post()) throw db::DbError(0, QStringLiteral("Ficha não gravada."));
            fichas.applyUpdates();
            return novo;
        });
    } catch (...) {
        // Any failure, including one after the last retry, leaves the row as typed before the
        // error goes up to the caller.
        Formularios::Restaura(fichas, digitado);
        throw;
    }
}

} // namespace Internamento
