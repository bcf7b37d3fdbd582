#pragma once
#include <QString>
#include <QStringList>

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
// entries of the registered screens (ui/ScreenRegistry.h).
void IniciaAplicacao(const QString& exeFilePath);
