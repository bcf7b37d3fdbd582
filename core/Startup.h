#pragma once
#include "core/AbreForm.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QLineEdit;

// ---- the application's title and the start-up sequence

// The executable's file name up to its first '.', every character after the
// first in lower case: "CLINICA.EXE" -> "Clinica". It names the configuration
// file (vArqIni = vDirEXE + title + ".ini").
QString TituloAplicacao(const QString& exeFileName);

// Screens created at start-up, in this order (fPrincipal first; fLogin is
// created at its place in the list and shown). A registered screen named here
// is created at start-up and lives for the whole run; a registered screen not
// named here is created on first use.
const QStringList& OrdemInicial();

// The start-up sequence once QApplication and dmCon exist: the paths from the
// executable's location, the main window (shown maximised), the screens of the
// start-up list, the login window (shown over the main window) and the menu
// entries of the registered screens.
void IniciaAplicacao(const QString& exeFilePath);

// Ends the program (the event loop returns). Tests replace it to observe the
// exit; an empty function restores the default.
void EncerraAplicacao();
void DefineEncerramento(std::function<void()> quit);

// ---- screen registry
//
// A screen registers itself from its own source file with one line, naming its
// variable, the main-menu action that opens it (or none) :
//
//   static const bool registrado = RegistraTela("fCliente", fCliente, "acCliente");
//
// The action is then enabled and opens the screen with AbreForm; if the name is
// in OrdemInicial() the screen is also created at start-up.
struct TelaRegistrada {
    QString nome;                    // "fCliente"
    QString acao;                    // "acCliente", or empty
    std::function<void()> cria;      // creates the screen if it does not exist yet
    std::function<void()> abre;      // AbreForm on the screen's variable
};

bool RegistraTela(const QString& nome, const QString& acao, std::function<void()> cria,
                  std::function<void()> abre);
QList<TelaRegistrada> TelasRegistradas();

template <class T>
bool RegistraTela(const char* nome, T*& var, const char* acao = "")
{
    T** p = &var;
    return RegistraTela(QString::fromUtf8(nome), QString::fromUtf8(acao),
                        [p] { if (!*p) *p = new T(FormParent()); },
                        [p] { AbreForm(*p); });
}

// ---- small editing behaviours shared by the start-up screens

// Letters typed (or pasted) into the field are turned to lower / upper case.
void CampoMinusculas(QLineEdit* edit);
void CampoMaiusculas(QLineEdit* edit);
// Masks the field with the character U+25CF.
void CampoSenha(QLineEdit* edit);
