/*
 * Builds field definitions and fills a local row set for widget tests: fields go in before
 * createLocal, then each row is appended, given its values and posted.
 */
#include "support/LocalRows.h"

db::FieldDef fieldDef(const QString& name, db::FieldType type, int size)
{
    db::FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    return d;
}

bool fillLocal(db::RowSet& rs, const QList<db::FieldDef>& fields, const QList<QVariantList>& rows)
{
    for (const db::FieldDef& f : fields) rs.addField(f);
    rs.createLocal();
    bool ok = true;
    for (const QVariantList& row : rows) {
        rs.append();
        for (int i = 0; i < fields.size() && i < row.size(); ++i) rs.setValue(fields[i].name, row[i]);
        // A refused row makes the result false, but the rows after it are still posted.
        ok = rs.post() && ok;
    }
    rs.first();
    return ok;
}
