#pragma once
#include <QString>

class Application;
class QTranslator;
namespace db { class Connection; }

// The application as main() starts it, for the benches: the configuration file
// pointing at a database, the start-up to the login window and the login
// itself through the login window, so that the main connection is watched by
// the journal exactly as a clerk's is.
namespace scale {

// Writes DIR/Clinica.ini with profile 1 taken from the connection's parameters.
void writeIni(const QString& dir, const db::Connection& c);
// Portuguese texts, the data module and the start-up of an executable in DIR.
void startLikeMain(Application& app, const QString& dir, QTranslator& qtTexts);
// Types the user and password into the login window and presses "Entrar";
// true when the user is logged in. Refusals are recorded, never shown.
bool logIn(const QString& login, const QString& password);

} // namespace scale
