/*
 * Builds the statements for prescriptions and their lines, declares both row sets, and manages
 * line numbers. A line added before saving gets a negative id from NovoIdLinha. Grava swaps those
 * for real numbers in the same unit that writes the header. Beforehand it copies the header's
 * typed values and each line's id, empresa and pmedica, so a retried attempt or a final failure
 * puts both row sets back. renumera turns vAltItem off around its post, so AntesDeGravarLinha, run
 * before a line is stored, adds no alteration stamp for a renumbering.
 */
#include "screens/clinic/PrescricaoMedica.h"

#include "db/DbError.h"
#include "db/IdRetry.h"
#include "db/Literals.h"

#include <QList>

namespace PrescricaoMedica {

const QString SqlLista = QStringLiteral("select * from pmedica\n");
const QString SqlLinhas = QStringLiteral("select * from itpmedica\n");

QString SqlAbertura(const QString& vSql)
{
    return vSql + QStringLiteral(" order by id desc limit 50");
}

QString CondicaoPesquisa(const QString& nome, const QString& categoria, const QString& prontuario,
                         const QString& leito)
{
    return Formularios::CondicaoPesquisa({{QStringLiteral("nome"), nome},
                                          {QStringLiteral("categoria"), categoria},
                                          {QStringLiteral("prontuario"), prontuario},
                                          {QStringLiteral("leito"), leito}});
}

QString SqlPesquisa(const QString& vSql, const QString& condicao)
{
    return vSql + condicao + QStringLiteral(" order by id desc");
}

QString SqlLinhasDa(const QString& vSql, const QVariant& pmedica)
{
    // A null id becomes an empty string, not "0", before Q quotes it.
    const QString id = pmedica.isNull() ? QString() : pmedica.toString();
    return vSql + QStringLiteral(" where pmedica = ") + Q(id) + QStringLiteral(" order by id desc");
}

QString SqlNomeCliente(const QString& carteira)
{
    return Formularios::SqlPorCarteira(QStringLiteral("SELECT nome FROM cliente"), carteira);
}

void DeclaraCampos(db::RowSet& cabecalho, db::RowSet* usuarios)
{
    using db::FieldType;
    cabecalho.addField(QStringLiteral("id"), FieldType::Integer);
    cabecalho.addField(QStringLiteral("empresa"), FieldType::Integer);
    cabecalho.addField(QStringLiteral("nome"), FieldType::Text, 255);
    cabecalho.addField(QStringLiteral("categoria"), FieldType::Text, 35);
    cabecalho.addField(QStringLiteral("prontuario"), FieldType::Text, 40);
    cabecalho.addField(QStringLiteral("leito"), FieldType::Text, 40);
    cabecalho.addField(QStringLiteral("dthadmissao"), FieldType::DateTime);
    Formularios::DeclaraCarimbos(cabecalho, usuarios);
    cabecalho.setKeyFields({QStringLiteral("id"), QStringLiteral("empresa")});
    cabecalho.setTable(QStringLiteral("pmedica"));
}

void DeclaraCamposLinha(db::RowSet& linhas, db::RowSet* usuarios)
{
    using db::FieldType;
    linhas.addField(QStringLiteral("id"), FieldType::Integer);
    linhas.addField(QStringLiteral("empresa"), FieldType::Integer);
    linhas.addField(QStringLiteral("pmedica"), FieldType::Integer);
    linhas.addField(QStringLiteral("dthmedicacao"), FieldType::DateTime);
    linhas.addField(QStringLiteral("prescricao"), FieldType::Text, 255);
    Formularios::DeclaraCarimbos(linhas, usuarios);
    // pmedica is part of the key because line numbers are counted per prescription: Grava takes
    // the next number only among lines with this prescription's id.
    linhas.setKeyFields({QStringLiteral("id"), QStringLiteral("empresa"), QStringLiteral("pmedica")});
    linhas.setTable(QStringLiteral("itpmedica"));
}

int NovoIdLinha(const QVariant& menor)
{
    // For example: an empty cache gives 0 - 1 = -1. A lowest of -3 gives -4. A lowest of 5, so
    // only saved lines, gives 4, which is not negative, so -1 is used.
    const int id = (menor.isNull() ? 0 : menor.toInt()) - 1;
    return id >= 0 ? -1 : id;
}

void PreencheNovaLinha(db::RowSet& linhas, const db::RowSet& cabecalho, const Formularios::Carimbo& c)
{
    linhas.setValue(QStringLiteral("id"), NovoIdLinha(linhas.min(QStringLiteral("id"))));
    // pmedica is 0 until the header has an id. empresa stays null if no header row is current.
    QVariant empresa, pmedica = 0;
    if (cabecalho.isActive() && cabecalho.current() >= 0) {
        empresa = cabecalho.value(QStringLiteral("empresa"));
        if (!cabecalho.isNull(QStringLiteral("id"))) pmedica = cabecalho.value(QStringLiteral("id"));
    }
    linhas.setValue(QStringLiteral("empresa"), empresa);
    linhas.setValue(QStringLiteral("pmedica"), pmedica);
    Formularios::CarimbaCadastro(linhas, c);
}

std::optional<Recusa> AntesDeGravarLinha(db::RowSet& linhas, bool vAltItem,
                                         const std::function<Formularios::Carimbo()>& carimbo)
{
    if (linhas.asString(QStringLiteral("prescricao")).trimmed().isEmpty())
        return Recusa{QStringLiteral("Informe a Prescrição!"), Campo::Prescricao};
    // Only lines already saved (id 0 or more) get the alteration stamp. A new line keeps only the
    // creation stamp set by PreencheNovaLinha.
    if (!linhas.isNull(QStringLiteral("id")) && linhas.asInt(QStringLiteral("id")) >= 0 && vAltItem)
        Formularios::CarimbaAlteracao(linhas, carimbo());
    return std::nullopt;
}

std::optional<Recusa> Verifica(const db::RowSet& cabecalho)
{
    if (!cabecalho.isActive() || cabecalho.current() < 0
        || cabecalho.asString(QStringLiteral("nome")).trimmed().isEmpty())
        return Recusa{QStringLiteral("Informe o campo Nome para continuar."), Campo::Nome};
    return std::nullopt;
}

namespace {

// Sets the line in row r to the values given, storing it without an alteration stamp.
void renumera(db::RowSet& linhas, int r, const QVariant& id, const QVariant& empresa, const QVariant& pmedica,
              bool& vAltItem)
{
    linhas.setCurrent(r);
    // vAltItem is false during the post, so the before-post check adds no stamp. It is set back to
    // true even when the post fails, before the error is thrown.
    vAltItem = false;
    linhas.edit();
    linhas.setValue(QStringLiteral("id"), id);
    linhas.setValue(QStringLiteral("empresa"), empresa);
    linhas.setValue(QStringLiteral("pmedica"), pmedica);
    const bool gravou = linhas.post();
    vAltItem = true;
    if (!gravou) throw db::DbError(0, QStringLiteral("Linha da prescrição não gravada."));
}

struct Numeros {
    QVariant id, empresa, pmedica;
};

} // namespace

void NumeraLinhas(db::RowSet& linhas, int n, const QVariant& empresa, const QVariant& pmedica, bool& vAltItem)
{
    const int atual = linhas.current();
    // A null id reads as 0, so it also counts as unsaved. For example, rows with ids -2, 7, -1 and
    // n = 8 become 8, 7, 9.
    for (int r = 0; r < linhas.rowCount(); ++r)
        if (linhas.value(r, QStringLiteral("id")).toInt() <= 0)
            renumera(linhas, r, n++, empresa, pmedica, vAltItem);
    // renumera moves the current row, so the user's row is restored at the end.
    linhas.setCurrent(atual);
}

bool Grava(db::Connection& conn, db::RowSet& cabecalho, db::RowSet& linhas, const Formularios::Carimbo& c,
           bool& vAltItem)
{
    const Formularios::Digitado digitado = Formularios::Guarda(cabecalho);
    QList<Numeros> numeros;
    // The line numbers are copied once, before any attempt, as the user had them.
    for (int r = 0; r < linhas.rowCount(); ++r)
        numeros << Numeros{linhas.value(r, QStringLiteral("id")), linhas.value(r, QStringLiteral("empresa")),
                           linhas.value(r, QStringLiteral("pmedica"))};
    // After an attempt that did not reach the database: the numbers the user had.
    auto restaura = [&] {
        Formularios::Restaura(cabecalho, digitado);
        // An edit still pending is cancelled first, so renumera's edit and post start on a stored
        // row.
        if (linhas.isEditing()) linhas.cancel();
        const int atual = linhas.current();
        for (int r = 0; r < numeros.size() && r < linhas.rowCount(); ++r) {
            const Numeros& x = numeros[r];
            // Only rows whose number, company or prescription changed are stored again. Untouched
            // rows are not re-posted.
            if (linhas.value(r, QStringLiteral("id")) != x.id || linhas.value(r, QStringLiteral("pmedica")) != x.pmedica
                || linhas.value(r, QStringLiteral("empresa")) != x.empresa)
                renumera(linhas, r, x.id, x.empresa, x.pmedica, vAltItem);
        }
        linhas.setCurrent(atual);
    };

    // The number taken by another station (of any company: numbers are unique
    // over the table), or a deadlock: the whole unit again, from the numbers
    // the user had.
    int tentativa = 0;
    try {
        return db::redoUnit(conn, [&] {
            // Each retry begins from the saved copy. The header can then take a fresh number, and
            // the lines are numbered again from it.
            if (++tentativa > 1) restaura();
            const bool novo = Formularios::PreparaCabecalho(conn, cabecalho, QStringLiteral("pmedica"), c);
            const QVariant id = cabecalho.value(QStringLiteral("id"));
            const QVariant empresa = cabecalho.value(QStringLiteral("empresa"));
            // The next line number is looked up among lines carrying the id PreparaCabecalho has
            // just given the header.
            const int linha = int(db::nextId(conn, QStringLiteral("itpmedica"), QStringLiteral("id"),
                                             QStringLiteral("pmedica=") + Q(id.toString())));
            // Lines get their numbers and the header's id before anything is posted or written.
            // Their changes are then applied after the header's.
            NumeraLinhas(linhas, linha, empresa, id, vAltItem);
            if (!cabecalho.post()) throw db::DbError(0, QStringLiteral("Prescrição não gravada."));
            cabecalho.applyUpdates();
            linhas.applyUpdates();
            return novo;
        });
    } catch (...) {
        // After the last failure, both row sets are restored before the error reaches the caller.
        restaura();
        throw;
    }
}

} // namespace PrescricaoMedica
