#include "screens/clients/ClienteSql.h"

#include "db/Literals.h"

namespace ClienteSql {

QString base()
{
    return QStringLiteral("select * from cliente ");
}

QString abertura()
{
    return base() + QStringLiteral(" where excluido = \"0\" order by dthcadastro desc limit 100");
}

QString padraoContem(const QString& text, bool* escaped)
{
    // Blanks are the wildcard the counter types between words; the LIKE
    // characters the user typed are escaped so that they match themselves.
    QString out = QStringLiteral("%");
    bool esc = false;
    for (QChar c : text) {
        if (c == QLatin1Char(' ')) {
            out += QLatin1Char('%');
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
            esc = true;
        } else {
            out += c;
        }
    }
    out += QLatin1Char('%');
    if (escaped) *escaped = esc;
    return out;
}

namespace {
QString likeOf(const QString& pattern, bool escaped)
{
    QString s = QStringLiteral(" LIKE ") + Q(pattern);
    // The backslash is LIKE's escape character only when the server treats it
    // as one; naming it makes the pattern mean the same in every SQL mode.
    if (escaped) s += QStringLiteral(" ESCAPE ") + Q(QStringLiteral("\\"));
    return s;
}

QString prefixo(const QString& text, bool* escaped)
{
    QString out;
    bool esc = false;
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            esc = true;
        }
        out += c;
    }
    *escaped = esc;
    return out + QLatin1Char('%');
}
}

QString likeContem(const QString& text)
{
    bool esc = false;
    const QString p = padraoContem(text, &esc);
    return likeOf(p, esc);
}

QString condicaoPesquisa(const QString& nome, const QString& cpf, const QString& carteira, int sexo)
{
    QString whe = QStringLiteral(" where excluido = 0 ");
    if (!nome.trimmed().isEmpty()) whe += QStringLiteral(" and") + QStringLiteral(" nome") + likeContem(nome);
    if (!cpf.trimmed().isEmpty()) {
        bool esc = false;
        const QString p = prefixo(cpf, &esc);
        whe += QStringLiteral(" and") + QStringLiteral(" cpf") + likeOf(p, esc);
    }
    if (!carteira.trimmed().isEmpty()) {
        QString c = carteira;
        c.remove(QLatin1Char(' '));
        whe += QStringLiteral(" and") + QStringLiteral(" carteira = ") + Q(c);
    }
    if (sexo == 1) whe += QStringLiteral(" and") + QStringLiteral(" sexo = ") + Q(QStringLiteral("F"));
    else if (sexo == 2) whe += QStringLiteral(" and") + QStringLiteral(" sexo = ") + Q(QStringLiteral("M"));
    return whe;
}

QString pesquisa(const QString& condicao)
{
    return base() + condicao + QStringLiteral(" order by nome ");
}

QString condicaoCarteira(const QString& carteira)
{
    return QStringLiteral(" where carteira = ") + Q(carteira);
}

QString cpfDuplicado(const QString& cpf, const QVariant& id, const QVariant& empresa)
{
    QString sql = QStringLiteral("select id from cliente where cpf = ") + Q(cpf);
    if (id.isValid() && !id.isNull())
        sql += QStringLiteral(" and not (id = ") + Q(id.toLongLong()) + QStringLiteral(" and empresa = ")
               + Q(empresa.isNull() ? 0 : empresa.toLongLong()) + QStringLiteral(")");
    return sql;
}

QString parceirosBase(int empresa)
{
    return QStringLiteral(
               "SELECT p.id,case when pm.id is null then p.nome else concat(p.nome,\" - \",pm.nome) end as nome, "
               "p.telefone,p.fatendimento, coalesce(pm.especialidade, p.especialidade) as especialidade "
               "FROM parceiro p left join pmedico pm on p.id = pm.parceiro "
               "left join pservico ps on p.id = ps.parceiro left join servico se on ps.servico = se.id "
               "where ps.status = 1 and se.empresa = ")
           + QString::number(empresa);
}

QString parceirosCondicao(const QString& busca)
{
    const QString t = busca.trimmed();
    if (t.isEmpty()) return {};
    const QString like = likeContem(t);
    return QStringLiteral(" and (p.nome") + like + QStringLiteral(" or p.especialidade") + like
           + QStringLiteral(" or pm.especialidade") + like + QStringLiteral(" or pm.nome") + like
           + QStringLiteral(") ");
}

QString parceirosOrdem()
{
    return QStringLiteral(" group by p.id, pm.id order by p.nome");
}

QString parceiros(int empresa, const QString& busca)
{
    return parceirosBase(empresa) + parceirosCondicao(busca) + parceirosOrdem();
}

} // namespace ClienteSql
