/*
 * Holds the login rules apart from the window: reading the database profile from the [BANCO]
 * section, copying it onto a connection, opening the journal row set empty, checking what was
 * typed and looking the user up. Confere chains the last steps: a refusal from Verifica is
 * returned before any query, then the statement of SqlLogin is run and the first row found becomes
 * the Usuario.
 */
#include "screens/main/Login.h"

#include "core/IniFile.h"
#include "core/uFuncoes.h"
#include "db/Connection.h"
#include "db/Literals.h"
#include "db/RowSet.h"

namespace Login {

Perfil PerfilPrincipal(const IniFile& ini)
{
    const QString s = QStringLiteral("BANCO");
    return {ini.ReadString(s, QStringLiteral("BASE")), ini.ReadString(s, QStringLiteral("HOST")),
            ini.ReadString(s, QStringLiteral("USUARIO")),
            EmbaralhaSenha(ini.ReadString(s, QStringLiteral("SENHA")))};
}

void Aplica(const Perfil& perfil, db::Connection& conn)
{
    conn.setParam(QStringLiteral("Database"), perfil.base);
    conn.setParam(QStringLiteral("HostName"), perfil.host);
    conn.setParam(QStringLiteral("Password"), perfil.senha);
    conn.setParam(QStringLiteral("User_Name"), perfil.usuario);
}

void AbreDiario(db::RowSet& sdsLog)
{
    sdsLog.close();
    // "where 1=0" returns no rows while still giving the row set the columns of logsync.
    sdsLog.open(QStringLiteral("select * from logsync where 1=0"));
}

std::optional<Recusa> Verifica(const QString& usuario, const QString& senha)
{
    // Trimming is used only to test for emptiness; the untrimmed text goes on to the query.
    if (usuario.trimmed().isEmpty()) return Recusa{{QStringLiteral("Informe o Usuário!"), Campo::Usuario}};
    if (senha.trimmed().isEmpty()) return Recusa{{QStringLiteral("Informe a Senha!"), Campo::Senha}};
    return std::nullopt;
}

QString SqlLogin(const QString& usuario, const QString& senha)
{
    // The names are compared without the padding rule of the table's collation,
    // so a trailing blank typed in the name is significant.
    const QString u = Q(usuario) + QStringLiteral(" collate utf8mb4_unicode_nopad_ci");
    return QStringLiteral("select * from login where (login = ") + u + QStringLiteral(" or email = ") + u
           + QStringLiteral(") and senha = ") + Q(HashMD5(senha));
}

std::variant<Recusa, Usuario> Confere(db::Connection& conn, const QString& usuario, const QString& senha,
                                      bool lembraUsuario)
{
    if (auto r = Verifica(usuario, senha)) return *r;
    auto rs = conn.select(SqlLogin(usuario, senha));
    // Only the first matching row is read; no row gives the refusal with limpaSenha set to true.
    if (!rs->next())
        return Recusa{{QStringLiteral("Usuário e/ou Senha inválidos!"), lembraUsuario ? Campo::Senha : Campo::Usuario},
                      true};
    // A column absent from the result gives an empty QVariant, so the user's id and company become
    // 0 and the texts empty.
    auto coluna = [&](const char* nome) {
        const int i = rs->indexOf(QString::fromLatin1(nome));
        return i < 0 ? QVariant() : rs->value(i);
    };
    return Usuario{coluna("id").toInt(), coluna("empresa").toInt(), coluna("login").toString(),
                   coluna("nome").toString()};
}

} // namespace Login
