#pragma once
#include "db/RowSet.h"

#include <QList>
#include <QVariant>

// Local (query-less) row sets for widget tests.
db::FieldDef fieldDef(const QString& name, db::FieldType type, int size = 0);

// Gives rs the fields and the rows (values in field order) and makes the
// first row current. False when a row was refused.
bool fillLocal(db::RowSet& rs, const QList<db::FieldDef>& fields, const QList<QVariantList>& rows);
