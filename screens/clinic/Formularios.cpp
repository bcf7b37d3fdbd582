/*
 * Shared helpers for forms with a header row: they build LIKE search and print conditions, declare
 * and fill the creation and alteration stamps, number new headers, and keep and put back what was
 * typed. PreparaCabecalho tells a new row from an existing one by a null id and stamps it
 * accordingly. Guarda is taken before a save attempt, and Restaura returns the row to that state
 * when the attempt fails.
 */
#include "screens/clinic/Formularios.h"

#include "db/LookupField.h"
#include "db/IdRetry.h"
#include "db/Literals.h"

namespace Formularios {

QString CondicaoPesquisa(const QList<QPair<QString, QString>>& criterios)
{
    QString condicao;
    for (const auto& [coluna, texto] : criterios) {
        if (texto.trimmed().isEmpty()) continue;
        condicao += condicao.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ");
        condicao += QLatin1Char(' ') + coluna + QStringLiteral(" LIKE ") + Q(QLatin1Char('%') + texto + QLatin1Char('%'));
    }
    return condicao;
}

QString CondicaoImpressao(const QVariant& id, const QVariant& empresa)
{
    return QStringLiteral(" where id = ") + Q(id.toString()) + QStringLiteral(" and empresa = ") + Q(empresa.toString());
}

QString SqlPorCarteira(const QString& base, const QString& carteira)
{
    return base + QStringLiteral(" where carteira = ") + Q(carteira) + QStringLiteral("group by carteira");
}

void DeclaraCarimbos(db::RowSet& rs, db::RowSet* usuarios)
{
    using db::FieldType;
    rs.addField(QStringLiteral("empcad"), FieldType::Integer);
    rs.addField(QStringLiteral("usucad"), FieldType::Integer);
    rs.addField(QStringLiteral("dthcad"), FieldType::DateTime);
    rs.addField(QStringLiteral("empalt"), FieldType::Integer);
    rs.addField(QStringLiteral("usualt"), FieldType::Integer);
    rs.addField(QStringLiteral("dthalt"), FieldType::DateTime);
    for (const auto& [nome, chave] : {QPair<QString, QString>{QStringLiteral("nusucad"), QStringLiteral("usucad")},
                                      QPair<QString, QString>{QStringLiteral("nusualt"), QStringLiteral("usualt")}}) {
        // Each lookup reads "nome" from the usuarios row set by its stamp column, e.g. nusucad
        // from usucad, 100 characters wide.
        rs.addField(db::lookupField(nome, FieldType::Text, usuarios, chave, QStringLiteral("nome"), 100));
    }
}

void CarimbaCadastro(db::RowSet& rs, const Carimbo& c)
{
    rs.setValue(QStringLiteral("empcad"), c.empresa);
    rs.setValue(QStringLiteral("usucad"), c.usuario);
    rs.setValue(QStringLiteral("dthcad"), c.quando);
}

void CarimbaAlteracao(db::RowSet& rs, const Carimbo& c)
{
    rs.setValue(QStringLiteral("empalt"), c.empresa);
    rs.setValue(QStringLiteral("usualt"), c.usuario);
    rs.setValue(QStringLiteral("dthalt"), c.quando);
}

bool PreparaCabecalho(db::Connection& conn, db::RowSet& rs, const QString& tabela, const Carimbo& c)
{
    // A row already in insert or edit state is left as it is.
    if (!rs.isEditing()) rs.edit();
    const bool novo = rs.isNull(QStringLiteral("id"));
    if (novo) {
        // One sequence over the whole table, whatever the company.
        rs.setValue(QStringLiteral("id"), db::nextId(conn, tabela, QStringLiteral("id")));
        // The company comes from the stamp, the saving user's.
        rs.setValue(QStringLiteral("empresa"), c.empresa);
        CarimbaCadastro(rs, c);
    } else {
        CarimbaAlteracao(rs, c);
    }
    return novo;
}

Digitado Guarda(const db::RowSet& rs)
{
    Digitado d;
    d.inserindo = rs.state() == db::RowState::Insert;
    for (const QString& f : rs.fieldNames())
        if (rs.fieldDef(f)->kind == db::FieldKind::Data) d.valores.insert(f, rs.value(f));
    return d;
}

void Restaura(db::RowSet& rs, const Digitado& d)
{
    // Cancel, then cancelUpdates drops the change the failed attempt posted, before the row is
    // reopened in the state it had.
    if (rs.isEditing()) rs.cancel();
    rs.cancelUpdates();
    // A row that was being inserted becomes a fresh insert, and the kept values are written over
    // it.
    if (d.inserindo) rs.insert();
    else rs.edit();
    for (auto it = d.valores.cbegin(); it != d.valores.cend(); ++it) rs.setValue(it.key(), it.value());
}

} // namespace Formularios
