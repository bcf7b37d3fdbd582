#pragma once
#include <QString>
#include <QVariant>

namespace db { class Connection; }

// The variables that the shipped templates share, answered in one place:
//   vWhe   the condition that selects the report's rows, given by the screen
//   vBas   the connection's database      vHos  its host ("host" or "host:port")
//   vUse   its user name                  vPas  its password
// Templates that open their own query connect with vBas/vHos/vUse/vPas, so the
// screens answer them from the connection the report runs on.
namespace report {

// The answer for nome (matched without regard to case), or an invalid variant
// when it is none of the five, so a screen can go on with its own variables.
QVariant VariavelComum(const QString& nome, const db::Connection& conn, const QString& vWhe = {});

} // namespace report
