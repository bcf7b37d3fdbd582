/*
 * Keeps a registry from origin number to Fonte, filled by the openers through DefineFonte and read
 * by LeParceiro and Avisa, which answer with defaults or false for an origin outside the enum or
 * never defined. The rest are pure helpers: the proposed time, the refusals, the confirmation
 * text, the address list, and the slot insert that takes the next id and retries on a duplicate
 * key.
 */
#include "screens/vouchers/DispAgenda.h"

#include "db/IdRetry.h"
#include "db/Literals.h"

#include <QMap>

namespace DispAgenda {

namespace {

// A function-local static is built on first call, so a DefineFonte made during another file's
// static initialisation finds the map ready.
QMap<int, Fonte>& fontes()
{
    static QMap<int, Fonte> f;
    return f;
}

bool origemValida(int origem) { return origem >= Agendamento && origem <= ClinicaCirurgica; }

// Null unless the getter exists, returns a set, and that set is open and on a row; the caller then
// leaves those fields at their defaults.
const db::RowSet* atual(const std::function<const db::RowSet*()>& f)
{
    const db::RowSet* rs = f ? f() : nullptr;
    return rs && rs->isActive() && rs->current() >= 0 ? rs : nullptr;
}

} // namespace

bool DefineFonte(int origem, Fonte fonte)
{
    // A second definition of the same origin replaces the first.
    fontes().insert(origem, std::move(fonte));
    return true;
}

Parceiro LeParceiro(int origem)
{
    Parceiro p;
    // Checked with contains before operator[], which on a QMap would insert an empty Fonte for a
    // missing origin.
    if (!origemValida(origem) || !fontes().contains(origem)) return p;
    const Fonte& f = fontes()[origem];
    if (const db::RowSet* rs = atual(f.linha)) {
        p.parceiro = rs->asInt(QStringLiteral("parceiro"));
        p.medico = rs->asInt(QStringLiteral("medico"));
        // Only a clinic case names a second physician.
        if (origem == ClinicaMedica || origem == ClinicaCirurgica) p.medico2 = rs->asInt(QStringLiteral("medico2"));
    }
    if (const db::RowSet* rs = atual(f.exibicao)) {
        p.nome = rs->asString(QStringLiteral("nome"));
        p.telefone = rs->asString(QStringLiteral("telefone"));
    }
    return p;
}

bool Avisa(int origem)
{
    // An origin with a Fonte but no avisa callback also gives false.
    if (!origemValida(origem) || !fontes().contains(origem) || !fontes()[origem].avisa) return false;
    fontes()[origem].avisa();
    return true;
}

QTime HoraProposta(const QDateTime& agora)
{
    // e.g. 21:37:45 plus four hours is 01:37:45, and dropping the seconds gives 01:37.
    const QTime t = agora.time().addSecs(240 * 60);
    return QTime(t.hour(), t.minute());
}

std::optional<Recusa> Verifica(const QDateTime& agora, const QDateTime& inicio, std::optional<int> endereco)
{
    // An invalid start, or one equal to or before the server's time, is refused first; the address
    // is checked only after the date passes.
    if (!inicio.isValid() || agora >= inicio)
        return Recusa{QStringLiteral("Informe uma data/hora maior que a atual!"), Campo::Data};
    if (!endereco) return Recusa{QStringLiteral("Informe o endereço de atendimento!"), Campo::Endereco};
    return std::nullopt;
}

QString TextoConfirmacao(const QString& usuario, const QDateTime& inicio, const QLocale& locale)
{
    // Date and time use the locale's short formats.
    const QString quando = locale.toString(inicio.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(inicio.time(), QLocale::ShortFormat);
    return usuario + QStringLiteral(", confirma o lançamento da agenda ") + quando
        + QStringLiteral(" para o parceiro?");
}

QString SqlEnderecos(int parceiro)
{
    // MySQL's concat gives NULL when any part is NULL, so an address missing one of these columns
    // comes back with a null text.
    return QStringLiteral("SELECT id,concat(logradouro,', Nº ',numero,', ',bairro,', ',cidade,'-',uf,' Ref.: ',"
                          "complemento) as nendereco FROM pendereco where parceiro = ")
        + Q(parceiro) + QStringLiteral(" order by id");
}

QString SqlInsereAgenda(int id, const Parceiro& p, const QDateTime& inicio, int endereco)
{
    // The id goes in as a plain number, every other value through Q, and the start as yyyy-MM-dd
    // hh:mm:ss text.
    return QStringLiteral("insert into agenda (id,parceiro,medico,medico2,dthinicial,endereco,status) values (")
        + QString::number(id) + QLatin1Char(',') + Q(p.parceiro) + QLatin1Char(',') + Q(p.medico)
        + QLatin1Char(',') + Q(p.medico2) + QStringLiteral(", ")
        + Q(inicio.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) + QLatin1Char(',') + Q(endereco)
        + QStringLiteral(",1);");
}

int InsereAgenda(db::Connection& conn, const Parceiro& p, const QDateTime& inicio, int endereco)
{
    // Each attempt takes a fresh next id before inserting, so a retry after another station took
    // that id uses the following one; the id of the insert that went in is returned.
    return db::retryOnDuplicateKey([&](int) {
        const int id = int(db::nextId(conn, QStringLiteral("agenda"), QStringLiteral("id")));
        conn.exec(SqlInsereAgenda(id, p, inicio, endereco));
        return id;
    });
}

} // namespace DispAgenda
