#pragma once
#include <QString>
#include <QStringList>

// ---- the application's title and the start-up sequence

// The executable's file name up to its first '.', every character after the
// first in lower case: "CLINICA.EXE" -> "Clinica". It names the configuration
// file (vArqIni = vDirEXE + title + ".ini").
QString TituloAplicacao(const QString& exeFileName);

// Screens created at start-up, in this order (fPrincipal and fLogin first,
// see IniciaAplicacao). A registered screen named here is created at start-up
// and lives for the whole run; a registered screen not named here is created
// on first use.
const QStringList& OrdemInicial();

// The start-up sequence once QApplication and dmCon exist: the paths from the
// executable's location, the main window (shown maximised), the login window
// (shown over the main window) and the menu entries of the registered screens
// (ui/ScreenRegistry.h). The clerk sees the login window first: the other
// screens of the start-up list are created by ConcluiInicio, in the list's
// order, as soon as the login window has been painted.
void IniciaAplicacao(const QString& exeFilePath);

// Creates the screens of the start-up list that do not exist yet and gives the
// main window its background picture. Called by the start-up sequence after the
// login window's first paint; calling it again does nothing more.
void ConcluiInicio();
