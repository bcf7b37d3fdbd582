#pragma once
#include "core/SchemaUpgrade.h"

// What the "@" lines of an upgrade step do to the rows that would break the
// key the next statement adds. They run when that statement fails on a
// duplicate, and the statement is then tried again.
//
//   @refuse TABLE COL[,COL...]          a table of the central system: a key held
//                                        twice is listed and the upgrade stops
//   @renumber TABLE COL PER|- LATER     ids of max + 1: for each id held twice
//                                        (within PER's value, or over the table),
//                                        the rows but the earliest by LATER take
//                                        max + 1 (within PER) one by one
//   @renumber TABLE COL - LATER REF.COL  the same, and the rows of REF whose COL
//                                        holds the old id with the renumbered
//                                        row's company follow it
//   @newcard                            client cards held twice: the later
//                                        clients get a card drawn anew
//   @newbarcode                         voucher barcodes held twice: the later
//                                        vouchers get a barcode drawn anew
//
// Every change is one short transaction through the journal (so the central
// office's replay follows) and one line of the result's changes.
namespace SchemaUpgrade::Fixes {

void apply(db::Connection& conn, const QString& directive, Result& result);

} // namespace SchemaUpgrade::Fixes
