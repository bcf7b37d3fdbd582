#pragma once
#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Reading the database back in a test.

// The first column of the first row (a null variant when there is no row).
QVariant um(db::Connection& conn, const QString& sql);
// Every row of the statement, its columns joined by '|', each value in the
// server's own text ("120.0000", "2030-01-31 10:20:30"), NULL as "NULL".
QStringList linhas(db::Connection& conn, const QString& sql);
// Rows of a table meeting the condition (all of them when it is empty).
int conta(db::Connection& conn, const QString& tabela, const QString& condicao = {});
// The id the next row of the company would take: max(id) + 1, 1 when none.
int proximoId(db::Connection& conn, const QString& tabela, int empresa);
