#pragma once
#include "screens/base/Recusa.h"

#include <QString>
#include <optional>
#include <variant>

class IniFile;
namespace db {
class Connection;
class RowSet;
}

// The rules of the login window, without the window: the database profile the
// connections take, the checks of what was typed and the user look-up.
namespace Login {

// Profile 1 of the configuration file ([BANCO]), the password unscrambled.
struct Perfil {
    QString base, host, usuario, senha;
};
Perfil PerfilPrincipal(const IniFile& ini);
// Gives the connection the profile's database, host, user and password.
void Aplica(const Perfil& perfil, db::Connection& conn);
// Opens the journal connection's row set with no rows (its old rows are never used).
void AbreDiario(db::RowSet& sdsLog);

enum class Campo { Nenhum, Usuario, Senha };
// A refusal of the look-up also wipes the password typed.
struct Recusa : Tela::Recusa<Campo> {
    bool limpaSenha = false;
};
struct Usuario {
    int id = 0, empresa = 0;
    QString login, nome;
};

// What was typed, before the database is asked: the name, then the password
// (blanks alone count as nothing typed).
std::optional<Recusa> Verifica(const QString& usuario, const QString& senha);

// The statement that checks a user: usuario matches the login name or the
// e-mail exactly as typed (no trimming, trailing blanks significant), the
// password is compared hashed.
QString SqlLogin(const QString& usuario, const QString& senha);

// Verifica, then the look-up. An unknown user or a wrong password is refused
// with "Usuário e/ou Senha inválidos!" and the password wiped; the cursor goes
// back to the password when the name is remembered between runs, to the name
// otherwise.
std::variant<Recusa, Usuario> Confere(db::Connection& conn, const QString& usuario, const QString& senha,
                                      bool lembraUsuario);

} // namespace Login
