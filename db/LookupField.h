#pragma once
#include "db/RowSet.h"

namespace db {

// A lookup field, shown only: `result` of the row of `set` whose id equals this
// row's `key`.
inline FieldDef lookupField(const QString& name, FieldType type, RowSet* set, const QString& key,
                            const QString& result, int size = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.kind = FieldKind::Lookup;
    f.persistent = false;
    f.lookupSet = set;
    f.keyField = key;
    f.lookupKeyField = QStringLiteral("id");
    f.lookupResultField = result;
    return f;
}

} // namespace db
