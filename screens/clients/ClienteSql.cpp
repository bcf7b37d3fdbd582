/*
 * Builds the client screens' SQL as text and declares the fields and grid columns of the client
 * and address row sets. A search runs through condicaoPesquisa, which builds the filter, and then
 * pesquisa, which either scans cliente or first collects the ids of matching clients and joins
 * each of them back to cliente under the same filter. Client ids come from the word and trigram
 * tables when the longest typed word has three letters or more, and from a LIKE over the name
 * otherwise. For names held by many clients, contagemLimitada counts the index hits up to a cap,
 * and pesquisaEmOrdemDeNome walks the name index instead. Typed values reach the SQL only through
 * Q() and the db LIKE helpers.
 */
#include "screens/clients/ClienteSql.h"

#include "db/Literals.h"
#include "db/RowSet.h"

namespace ClienteSql {

QString base()
{
    return QStringLiteral("select * from cliente ");
}

void declaraCampos(db::RowSet& rs)
{
    using db::FieldType;
    // Arguments are the column name, its type, a size (0 when the type has none) and whether the
    // column is part of the key.
    auto campo = [&rs](const char* name, FieldType type, int size = 0, bool key = false) {
        rs.addField(QString::fromLatin1(name), type, size, key);
    };
    campo("id", FieldType::Integer, 0, true);
    campo("empresa", FieldType::Integer, 0, true);
    campo("nome", FieldType::Text, 80);
    campo("cpf", FieldType::Text, 20);
    campo("dtnasc", FieldType::Date);
    campo("sexo", FieldType::FixedText, 1);
    campo("email", FieldType::Text, 100);
    campo("senha", FieldType::Text, 35);
    campo("telefone", FieldType::Text, 40);
    campo("carteira", FieldType::Text, 60);
    campo("tipo", FieldType::Integer);
    campo("dthcadastro", FieldType::DateTime);
    campo("excluido", FieldType::Integer);
    campo("empusuexc", FieldType::Integer);
    campo("usuexc", FieldType::Integer);
    campo("dthexcluido", FieldType::DateTime);
    campo("cartaosus", FieldType::Text, 45);
    campo("filiacaomaterna", FieldType::Text, 100);
    // id and empresa together locate the row when changes are written back to cliente.
    rs.setKeyFields({QStringLiteral("id"), QStringLiteral("empresa")});
    rs.setTable(QStringLiteral("cliente"));
}

QVector<ui::GridColumn> colunas()
{
    return {
        ui::GridColumn(QStringLiteral("Nome"), QStringLiteral("nome"), true, 400),
        ui::GridColumn(QStringLiteral("Telefone"), QStringLiteral("telefone"), true, 250),
        ui::GridColumn(QStringLiteral("CPF"), QStringLiteral("cpf"), true, 120, {}, QStringLiteral("000.000.000-00")),
        ui::GridColumn(QStringLiteral("Carteira"), QStringLiteral("carteira"), true, 150),
        ui::GridColumn(QStringLiteral("Dt. Nasc."), QStringLiteral("dtnasc"), true, 90, Qt::AlignCenter, {},
                       QStringLiteral("dd/MM/yyyy")),
        ui::GridColumn(QStringLiteral("Sexo"), QStringLiteral("sexo"), false, 45, Qt::AlignCenter),
        ui::GridColumn(QStringLiteral("E-mail"), QStringLiteral("email"), false, 220),
        ui::GridColumn(QStringLiteral("Dth Cadastro"), QStringLiteral("dthcadastro"), false, 130, Qt::AlignCenter, {},
                       QStringLiteral("dd/MM/yyyy hh:mm")),
    };
}

QString enderecos()
{
    // :cliente and :empresa are bound by the registration window before the set is opened.
    return QStringLiteral("select * from cendereco where cliente = :cliente and empresa = :empresa order by id desc");
}

void declaraEnderecos(db::RowSet& rs)
{
    using db::FieldType;
    auto campo = [&rs](const char* name, FieldType type, int size = 0, bool key = false) {
        rs.addField(QString::fromLatin1(name), type, size, key);
    };
    campo("id", FieldType::Integer, 0, true);
    campo("empresa", FieldType::Integer, 0, true);
    campo("cliente", FieldType::Integer, 0, true);
    campo("tipo", FieldType::Integer);
    campo("cep", FieldType::Text, 10);
    campo("logradouro", FieldType::Text, 80);
    campo("numero", FieldType::Text, 15);
    campo("complemento", FieldType::Text, 80);
    campo("bairro", FieldType::Text, 60);
    campo("cidade", FieldType::Text, 60);
    campo("uf", FieldType::FixedText, 2);
    campo("destinatario", FieldType::Text, 80);
    // An address is located by three columns, so the same id may appear under different clients or
    // companies.
    rs.setKeyFields({QStringLiteral("id"), QStringLiteral("empresa"), QStringLiteral("cliente")});
    rs.setTable(QStringLiteral("cendereco"));
}

QVector<ui::GridColumn> colunasEnderecos()
{
    return {
        ui::GridColumn(QStringLiteral("CEP"), QStringLiteral("cep"), true, 80, Qt::AlignCenter,
                       QStringLiteral("00000-000")),
        ui::GridColumn(QStringLiteral("Logradouro"), QStringLiteral("logradouro"), true, 200),
        ui::GridColumn(QStringLiteral("Número"), QStringLiteral("numero"), true, 60),
        ui::GridColumn(QStringLiteral("Bairro"), QStringLiteral("bairro"), true, 120),
        ui::GridColumn(QStringLiteral("Cidade"), QStringLiteral("cidade"), true, 120),
        ui::GridColumn(QStringLiteral("UF"), QStringLiteral("uf"), true, 35, Qt::AlignCenter),
        ui::GridColumn(QStringLiteral("Complemento"), QStringLiteral("complemento"), true, 150),
    };
}

QString abertura()
{
    // Not deleted, newest registrations first, at most 100 rows.
    return base() + QStringLiteral(" where excluido = '0' order by dthcadastro desc limit 100");
}

QString condicaoPesquisa(const QString& nome, const QString& cpf, const QString& carteira, int sexo)
{
    // Leading and trailing blanks let each optional clause start with " and" and still join
    // cleanly.
    QString whe = QStringLiteral(" where excluido = 0 ");
    if (!nome.trimmed().isEmpty()) whe += QStringLiteral(" and") + QStringLiteral(" nome") + db::likeContains(nome);
    if (!cpf.trimmed().isEmpty()) whe += QStringLiteral(" and") + QStringLiteral(" cpf") + db::likeBeginsWith(cpf);
    if (!carteira.trimmed().isEmpty()) {
        QString c = carteira;
        // The card is matched exactly after removing blanks: "12 345 6" is searched as "123456".
        c.remove(QLatin1Char(' '));
        whe += QStringLiteral(" and") + QStringLiteral(" carteira = ") + Q(c);
    }
    // Sexo 0 ("Ambos") adds no clause.
    if (sexo == 1) whe += QStringLiteral(" and") + QStringLiteral(" sexo = ") + Q(QStringLiteral("F"));
    else if (sexo == 2) whe += QStringLiteral(" and") + QStringLiteral(" sexo = ") + Q(QStringLiteral("M"));
    return whe;
}

QString palavraIndexada(const QString& nome)
{
    // Blanks separate the typed words; the longest one is likely the rarest.
    QString melhor;
    // Words are compared by code points, so a letter outside the basic plane counts once. With
    // "MARIA DA SILVA", MARIA and SILVA both have five, and the strict ">" keeps the first, MARIA.
    for (const QString& w : nome.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (w.toUcs4().size() > melhor.toUcs4().size()) melhor = w;
    // "ANA LU" yields ANA; "JO LU" yields an empty string, and the caller then falls back to the
    // LIKE over the name.
    return melhor.toUcs4().size() >= 3 ? melhor : QString();
}

QString clientesComPalavra(const QString& palavra)
{
    const QList<uint> letras = palavra.toUcs4();
    return QStringLiteral("select distinct cp.id, cp.empresa from palavra_trigrama pt join cliente_palavra cp "
                          "on cp.palavra = pt.palavra where pt.trigrama = ")
           + Q(QString::fromUcs4(reinterpret_cast<const char32_t*>(letras.constData()), 3))
           + QStringLiteral(" and pt.palavra") + db::likeContains(palavra);
}

QString pesquisa(const QString& condicao, const QString& nome)
{
    // With no name typed, this is the plain scan with the condition and name order.
    if (nome.trimmed().isEmpty()) return base() + condicao + QStringLiteral(" order by nome ");
    // The clients are found through the words of their names that contain the
    // longest typed word (its first three letters looked up, then the word
    // tested whole); the condition then tests every client found as the scan
    // would. Words shorter than three letters have no index: their names are
    // matched over the names' own narrow index first.
    const QString palavra = palavraIndexada(nome);
    QString achados;
    if (palavra.isEmpty()) {
        achados = QStringLiteral("select id, empresa from cliente where nome") + db::likeContains(nome);
    } else {
        achados = clientesComPalavra(palavra);
    }
    // The condition's columns are the client's: the derived table has id and empresa only.
    return QStringLiteral("select c.* from (") + achados
           + QStringLiteral(") n join cliente c on c.id = n.id and c.empresa = n.empresa ") + condicao
           + QStringLiteral(" order by c.nome, c.id, c.empresa ");
}

QString contagemLimitada(const QString& nome, int limite)
{
    const QString palavra = palavraIndexada(nome);
    // An empty string means no typed word can use the index, so there is nothing to count.
    if (palavra.isEmpty()) return {};
    const QList<uint> letras = palavra.toUcs4();
    return QStringLiteral("select count(*) from (select 1 from palavra_trigrama pt join cliente_palavra cp "
                          "on cp.palavra = pt.palavra where pt.trigrama = ")
           + Q(QString::fromUcs4(reinterpret_cast<const char32_t*>(letras.constData()), 3))
           + QStringLiteral(" and pt.palavra") + db::likeContains(palavra) + QStringLiteral(" limit ")
           + QString::number(limite) + QStringLiteral(") x");
}

QString pesquisaEmOrdemDeNome(const QString& condicao, const QString& nome, int limite)
{
    // The names' index read alone (it holds the name, id and company), tested
    // by the typed words; only the clients it yields are read whole.
    return QStringLiteral("select c.* from (select id, empresa from cliente force index (ix_cliente_nome) where nome")
           + db::likeContains(nome) + QStringLiteral(" order by nome, id, empresa limit ") + QString::number(limite)
           + QStringLiteral(") n join cliente c on c.id = n.id and c.empresa = n.empresa ") + condicao
           + QStringLiteral(" order by c.nome, c.id, c.empresa ");
}

QString condicaoCarteira(const QString& carteira)
{
    // Exact card match, with no deletion filter.
    return QStringLiteral(" where carteira = ") + Q(carteira);
}

QString cpfDuplicado(const QString& cpf, const QVariant& id, const QVariant& empresa)
{
    QString sql = QStringLiteral("select id from cliente where cpf = ") + Q(cpf);
    // A null or invalid id adds no exclusion, so every holder of the CPF counts. With id 5 and
    // company 2, the row (5, 2) is left out; a null company is compared as 0.
    if (id.isValid() && !id.isNull())
        sql += QStringLiteral(" and not (id = ") + Q(id.toLongLong()) + QStringLiteral(" and empresa = ")
               + Q(empresa.isNull() ? 0 : empresa.toLongLong()) + QStringLiteral(")");
    return sql;
}

} // namespace ClienteSql
