#pragma once
#include "db/Connection.h"

#include <QString>

class QWidget;

// Version published for the company in `atualiza` ("" when it has no row).
QString VersaoPublicada(db::Connection& conn, int empresa);

// True when the published version differs from versao in any way (plain text
// comparison; a missing row differs too).
bool VersaoDifere(db::Connection& conn, int empresa, const QString& versao);

// The main window's update timer: compares the company's published version with
// the running one on the main connection and opens the update window when they
// differ. Runs once per login (stops tmAtualiza when the main window has it).
void tmAtualizaTimer(QWidget* principal, int vEmpServidor);
