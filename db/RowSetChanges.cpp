// The row set's change log: the statements that write it back, and the changes
// put back in the log when the transaction that wrote them is rolled back.
#include "db/RowSetImpl.h"
#include "db/TextSize.h"

namespace db {

// ---- change log

void RowSet::Impl::markChanged(int id, const QByteArray& before, Change kind)
{
    // Only a row's first change since it was read or applied sets its kind, puts its id in the log
    // and, for an update, keeps its data from before as the original. Later calls leave all of
    // that as it is, so each id is in the log once, at the place of its first change, and an
    // inserted row that is edited again stays an insert.
    Row& r = rows[size_t(id)];
    if (r.change == Change::None) {
        r.change = kind;
        if (kind == Change::Update) originals.insert(id, before);
        log.push_back(id);
    }
}

// Only persistent data fields count; lookup, calculated and non-persistent fields may differ
// freely.
bool RowSet::Impl::persistentDiffers(const QByteArray& a, const QByteArray& b) const
{
    for (int i = 0; i < fields.size(); ++i) {
        const Field& fd = fields[i];
        if (fd.def.kind != FieldKind::Data || !fd.def.persistent) continue;
        if (!sameCell(a, b, i)) return true;
    }
    return false;
}

Columns RowSet::Impl::keyColumns(const QByteArray& data) const
{
    Columns keys;
    // The key columns are the data fields with the key flag, in field order; the result is empty
    // when no field has it.
    for (int i = 0; i < fields.size(); ++i) {
        const Field& fd = fields[i];
        if (fd.def.key && fd.def.kind == FieldKind::Data) keys << Column{fd.def.name, decode(data, i)};
    }
    return keys;
}

QString RowSet::Impl::statementFor(int id, const QString& tbl) const
{
    const Row& r = rows[size_t(id)];
    switch (r.change) {
    case Change::Insert: {
        Columns cols;
        for (int i = 0; i < fields.size(); ++i) {
            const Field& fd = fields[i];
            // Null cells are left out of the column list, so an insert names only the fields that
            // hold a value.
            if (fd.def.kind != FieldKind::Data || !fd.def.persistent || nullAt(r.data, i)) continue;
            cols << Column{fd.def.name, decode(r.data, i)};
        }
        return insertStatement(tbl, cols);
    }
    case Change::Update: {
        // The original holds the data as read, so the SET list has only the changed fields and the
        // WHERE uses the key values as read, which still finds the stored row after a key field
        // was edited.
        const QByteArray orig = originals.value(id);
        Columns sets;
        for (int i = 0; i < fields.size(); ++i) {
            const Field& fd = fields[i];
            if (fd.def.kind != FieldKind::Data || !fd.def.persistent || sameCell(orig, r.data, i)) continue;
            sets << Column{fd.def.name, decode(r.data, i)};
        }
        // Nothing persistent changed (for example a lookup field was edited, or a value was set
        // back to what was read), so there is no statement; applyUpdates then just clears the
        // change.
        if (sets.isEmpty()) return {};
        return updateStatement(tbl, sets, keyColumns(orig));
    }
    case Change::Delete:
        // The original when one was kept, else the row's data as it stands.
        return deleteStatement(tbl, keyColumns(originals.value(id, r.data)));
    default:
        return {};
    }
}

RowSet::Impl::Uncommitted& RowSet::Impl::awaitCommit()
{
    // One record per transaction: the first write inside it creates the record and registers the
    // listener. The listener holds only a weak reference, so it does nothing once this record was
    // dropped by transactionEnded or when the row set is gone, and `this` is then never touched.
    if (!uncommitted) {
        uncommitted = std::make_shared<Uncommitted>();
        std::weak_ptr<Uncommitted> alive = uncommitted;
        conn->onTransactionEnd([this, alive](bool committed) {
            if (alive.lock()) transactionEnded(committed);
        });
    }
    return *uncommitted;
}

void RowSet::Impl::transactionEnded(bool committed)
{
    // The record is taken out first, so a later apply in a new transaction creates a new record
    // and a new listener. On commit the record is simply dropped.
    const std::shared_ptr<Uncommitted> u = std::move(uncommitted);
    uncommitted.reset();
    if (!committed) restoreWritten(*u);
}

void RowSet::Impl::restoreWritten(const Uncommitted& u)
{
    QList<int> pending;
    for (const Written& w : u.rows) {
        Row& r = rows[size_t(w.id)];
        // w.before is the row as it was just before its first write in this transaction, so the
        // state restored is the one from before the transaction, not one from a later apply.
        switch (w.before.change) {
        case Change::Insert:
            // not in the table: inserted again as it is now, unless removed since
            originals.remove(w.id);
            r.change = r.alive ? Change::Insert : Change::None;
            if (!r.alive) r.data.clear();
            break;
        case Change::Update:
            // the table holds the values read before the transaction again
            originals.insert(w.id, w.original);
            // The row was removed after its update was written, so it is pending again as a
            // delete.
            if (!r.alive) r.change = Change::Delete;
            else if (persistentDiffers(w.original, r.data)) r.change = Change::Update;
            else r.change = Change::None;
            break;
        case Change::Delete:
            // Data, change and liveness come back exactly as before the delete was written.
            r = w.before;
            originals.insert(w.id, w.original);
            break;
        default:
            break;
        }
        // Written rows come first, in the order of their first write; then the log entries not
        // written in this transaction, skipping ids already restored. Example: rows 3 and 5 were
        // written, then row 3 was edited again and row 7 changed, so the log is [3, 7]; after the
        // rollback it is [3, 5, 7].
        if (r.change == Change::None) originals.remove(w.id);
        else pending.push_back(w.id);
    }
    for (int id : std::as_const(log))
        if (!u.ids.contains(id)) pending.push_back(id);
    log = pending;
}

// ---- applying and cancelling the change log

bool RowSet::hasChanges() const { return !d->log.isEmpty(); }
// Each id is in the log once, so this is the number of changed rows.
int RowSet::changeCount() const { return d->log.size(); }

void RowSet::applyUpdates(const QString& table)
{
    // A refused post ends the call quietly, with nothing written and nothing thrown.
    if (isEditing() && !post()) return;
    const QString tbl = table.isEmpty() ? d->table : table;
    // With nothing to write, no table or connection is needed.
    if (d->log.isEmpty()) return;
    if (tbl.isEmpty()) throw DbError(0, QStringLiteral("Tabela não definida para gravar as alterações."));
    if (!d->conn) throw DbError(0, QStringLiteral("Conjunto de registros sem conexão."));
    // A text that is too long throws here, while the whole log is still pending and nothing has
    // been sent.
    d->checkTextSizes();     // before anything is sent
    // Outside a transaction, written changes are final and nothing is recorded.
    Impl::Uncommitted* written = d->conn->inTransaction() ? &d->awaitCommit() : nullptr;
    while (!d->log.isEmpty()) {
        const int id = d->log.first();
        const QString stmt = d->statementFor(id, tbl);
        // A row is recorded only at its first write in this transaction. Example: row 4 is written
        // as an update, edited again, then written by a second apply; the second apply keeps the
        // record from the first.
        const bool keep = written && !written->ids.contains(id);
        // The row and its original are copied before anything changes them.
        const Impl::Written before{id, keep ? d->rows[size_t(id)] : Row{}, keep ? d->originals.value(id) : QByteArray()};
        if (!stmt.isEmpty()) d->conn->exec(stmt);   // throws: this change and the rest stay pending
        if (keep) {
            written->ids.insert(id);
            written->rows.push_back(before);
        }
        // The entry leaves the log only after its statement ran, so a throw leaves it first in the
        // log.
        d->log.removeFirst();
        Row& r = d->rows[size_t(id)];
        // A removed row frees its bytes, but its slot stays in rows, so every other id stays
        // valid.
        if (r.change == Change::Delete) {
            r.data.clear();
            r.data.squeeze();
        }
        r.change = Change::None;
        // The row now matches the table, so its data becomes the values read.
        d->originals.remove(id);
    }
}

void RowSet::Impl::checkTextSizes() const
{
    // Deletes are skipped: they send no text.
    for (int id : log) {
        const Row& r = rows[size_t(id)];
        if (r.change != Change::Insert && r.change != Change::Update) continue;
        for (int i = 0; i < fields.size(); ++i) {
            const FieldDef& def = fields[i].def;
            // Only sized data fields stored in the variable part are checked.
            if (def.kind != FieldKind::Data || !def.persistent || def.size <= 0 || !fields[i].var) continue;
            // Sized texts (CHAR, VARCHAR); a TEXT column's limit is in bytes, the server's to tell.
            if ((def.type != FieldType::Text && def.type != FieldType::FixedText) || nullAt(r.data, i)) continue;
            // A text the row already held was stored as it is.
            if (r.change == Change::Update && originals.contains(id) && sameCell(originals.value(id), r.data, i)) continue;
            // Rows are checked in log order and fields in field order; the first text over its
            // size throws.
            const int given = characterCount(decode(r.data, i).toString());
            if (given > def.size) throw textTooLong(def.name, def.size, given);
        }
    }
}

// ---- the change log for a service writing it itself

Columns RowSet::Impl::persistentColumns(const QByteArray& data) const
{
    Columns cols;
    for (int i = 0; i < fields.size(); ++i) {
        const Field& fd = fields[i];
        // Unlike an insert statement, null values are included, so every row gives the same
        // columns.
        if (fd.def.kind == FieldKind::Data && fd.def.persistent) cols << Column{fd.def.name, decode(data, i)};
    }
    return cols;
}

Columns RowSet::rowValues(int row) const
{
    // A row outside 0 .. rowCount() - 1 gives an empty list.
    if (row < 0 || row >= d->view.size()) return {};
    const int id = d->view[row];
    Columns cols;
    for (int i = 0; i < d->fields.size(); ++i) {
        const Field& fd = d->fields[i];
        if (fd.def.kind == FieldKind::Data && fd.def.persistent) cols << Column{fd.def.name, d->valueOfId(id, i)};
    }
    return cols;
}

Columns RowSet::originalValues(int row) const
{
    if (row < 0 || row >= d->view.size()) return {};
    const int id = d->view[row];
    const Row& r = d->rows[size_t(id)];
    // A row not stored yet, either logged as an insert or being inserted now, has no original
    // values.
    if (r.change == Change::Insert || (d->editingRow(id) && d->state == RowState::Insert)) return {};
    // An unchanged row has no entry in originals; its data is still what was read.
    return d->persistentColumns(d->originals.value(id, r.data));
}

QList<Columns> RowSet::removedKeys() const
{
    QList<Columns> keys;
    for (int id : std::as_const(d->log)) {
        const Row& r = d->rows[size_t(id)];
        // Keys come in log order, taken from the data as read.
        if (r.change == Change::Delete) keys << d->keyColumns(d->originals.value(id, r.data));
    }
    return keys;
}

void RowSet::mergeChangeLog()
{
    // A refused post leaves the log untouched.
    if (isEditing() && !post()) return;
    for (int id : std::as_const(d->log)) {
        Row& r = d->rows[size_t(id)];
        if (r.change == Change::Delete) {
            r.data.clear();
            r.data.squeeze();
        }
        r.change = Change::None;
    }
    d->log.clear();
    // With no originals left, the rows' current values count as read from now on.
    d->originals.clear();
}

void RowSet::cancelUpdates()
{
    // An edit in progress is cancelled, not posted.
    if (isEditing()) cancel();
    if (d->log.isEmpty()) return;
    // The current row is remembered by id; when it was an insert undone below, reset() falls back
    // to the first row.
    int keep = d->cur >= 0 ? d->view[d->cur] : -1;
    for (int id : std::as_const(d->log)) {
        Row& r = d->rows[size_t(id)];
        switch (r.change) {
        case Change::Insert:
            r.alive = false;
            r.data.clear();
            break;
        case Change::Update:
            r.data = d->originals.value(id);
            break;
        case Change::Delete:
            r.data = d->originals.value(id);
            r.alive = true;
            break;
        default: break;
        }
        r.change = Change::None;
        // Restored data can change calculated values, so live rows are recalculated.
        if (r.alive && d->hasCalc()) d->calcStored(id);
    }
    d->log.clear();
    d->originals.clear();
    // back to the order of reading, then the current sort
    d->order.clear();
    // Ids grow in the order rows were added, so this puts revived rows back at their place and
    // drops undone inserts.
    for (int id = 0; id < int(d->rows.size()); ++id)
        if (d->rows[size_t(id)].alive) d->order.push_back(id);
    d->applySort();
    d->rebuildView();
    // The filter runs after the sort, because the view keeps the order's sequence.
    d->reset(keep);
}

} // namespace db
