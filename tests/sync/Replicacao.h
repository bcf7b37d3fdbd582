#pragma once
// A branch and a central database made from the same starting data, the
// branch's work done through the units on a journaled connection, and the
// comparison of every column of every table after the journal is replayed.
#include "core/Journal.h"
#include "db/Connection.h"
#include "support/TestDb.h"
#include "sync/Replayer.h"

#include <QStringList>
#include <memory>

namespace replicacao {

// Company 1, users 5 and 6, client 7, partner 10 (service 20: 80,00 + 20,00;
// service 21: 40,00 + 10,00) at address 100 with free slots 1000-1005, plans 1
// (cash), 2 (two instalments) and 3 (three), order 35, medical case 8, two
// medicines, a quote stored long ago. Every time is a literal: both databases
// hold the same rows.
extern const char* const Inicio;

// Every table of the application's schema (the journal and the replayer's own
// tables left out).
QStringList tabelas(db::Connection& conn);

// Tables whose rows differ between the two databases, each with its first
// differing row on both sides; empty when they are equal column by column.
QStringList diferencas(db::Connection& filial, db::Connection& central);

// The central database back to the starting data, with no mark.
void reinicia(db::Connection& central);

// A connection for the replayer's central side (statements sent several at a
// time), to a database or through a fault proxy.
template <class Alvo>
std::unique_ptr<db::Connection> conectaCentral(const Alvo& alvo)
{
    auto c = std::make_unique<db::Connection>();
    alvo.configure(*c);
    replay::Replayer::prepareCentral(*c);
    c->open();
    return c;
}

// Settings for replaying branch "FILIAL01" with small batches.
replay::Settings ajustes(int lote = 4);

} // namespace replicacao
