#include "ui/FirstScreenful.h"

#include "db/RowSet.h"
#include "ui/AposPintura.h"
#include "ui/Form.h"

#include <QPointer>
#include <QWidget>

void openByScreenful(db::RowSet& rows, QWidget* view, const QString& first, const QString& all, int limit,
                     const QStringList& keyFields)
{
    // A view not on the screen is never painted: it gets every row at once.
    if (!view->isVisible()) {
        rows.open(all);
        return;
    }
    rows.open(first);
    if (rows.rowCount() < limit) return;
    QPointer<QWidget> watched(view);
    db::RowSet* rs = &rows;
    AposPrimeiraPintura(view, [watched, rs, first, all, keyFields] {
        // Gone, opened since with another statement, or a row being edited
        // (never thrown away): nothing to complete.
        if (!watched || !rs->isActive() || rs->sql() != first || rs->state() != db::RowState::Browse) return;
        const int cur = rs->current();
        QVariantList key;
        for (const QString& f : keyFields) key << (cur >= 0 ? rs->value(cur, f) : QVariant());
        guarded([&] {
            rs->open(all);
            if (cur < 0) return;
            for (int r = 0; r < rs->rowCount(); ++r) {
                bool same = true;
                for (int k = 0; k < keyFields.size() && same; ++k) same = rs->value(r, keyFields[k]) == key[k];
                if (same) {
                    rs->setCurrent(r);
                    break;
                }
            }
        });
    });
}
