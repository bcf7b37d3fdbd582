// The row set's visible rows: their order, sorting, master/detail filtering and
// the aggregates over them.
#include "db/RowSetImpl.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace db {

// ---- order and view

bool RowSet::Impl::matchesMaster(int id) const
{
    // Without a master every row is visible.
    if (!master) return true;
    // An inactive or empty master shows no detail row.
    if (!master->isActive() || master->current() < 0) return false;
    // Fields are paired by position, as far as the shorter list goes.
    for (int i = 0; i < detailFields.size() && i < masterFields.size(); ++i) {
        int f = byName.value(detailFields[i].toLower(), -1);
        // An unknown detail field hides every row.
        if (f < 0) return false;
        if (!sameValue(valueOfId(id, f), master->value(masterFields[i]))) return false;
    }
    return true;
}

void RowSet::Impl::rebuildView()
{
    // Without a master the view is the whole order.
    if (!master) { view = order; return; }
    view.clear();
    for (int id : order)
        if (matchesMaster(id)) view.push_back(id);
}

void RowSet::Impl::setState(RowState s)
{
    // The signal is only emitted for a real change of state.
    if (state == s) return;
    state = s;
    emit q->stateChanged(s);
}

void RowSet::Impl::reset(int keepId)
{
    // Example: view [9, 4, 7] with keepId 4 gives cur 1; with keepId 2, no longer visible, cur
    // becomes 0, or -1 when the view is empty.
    int pos = keepId >= 0 ? int(view.indexOf(keepId)) : -1;
    cur = pos >= 0 ? pos : (view.isEmpty() ? -1 : 0);
    bofFlag = true;
    // bof is always set after a reset; eof only when there are no rows.
    eofFlag = view.isEmpty();
    emit q->rowsReset();
    emit q->currentChanged(cur);
}

void RowSet::Impl::applySort()
{
    // With no sort field, or a field no longer present, the order stays as it is.
    if (sortField.isEmpty()) return;
    int f = byName.value(sortField.toLower(), -1);
    if (f < 0) return;
    const Field& fd = fields[f];
    const int n = order.size();
    // Positions into order are sorted, and each row's key and null flag are worked out once.
    std::vector<int> idx(static_cast<size_t>(n));
    std::iota(idx.begin(), idx.end(), 0);
    std::vector<char> nulls(static_cast<size_t>(n));
    const bool asc = sortAsc;
    auto nullCmp = [&](int a, int b, auto&& less) {
        // nulls first ascending, last descending
        if (nulls[size_t(a)] || nulls[size_t(b)]) {
            if (nulls[size_t(a)] && nulls[size_t(b)]) return false;
            // One null: ascending puts it first (a sorts before b when a is null); descending puts
            // it last (a sorts before b when b is null). Two nulls count as equal, so their order
            // stays.
            return asc ? bool(nulls[size_t(a)]) : bool(nulls[size_t(b)]);
        }
        // Descending swaps the arguments instead of negating the result, so equal keys stay
        // unequal to neither and the sort stays stable.
        return asc ? less(a, b) : less(b, a);
    };
    const bool text = fd.def.type == FieldType::Text || fd.def.type == FieldType::FixedText
                      || fd.def.type == FieldType::Memo;
    // Text fields holding strings are compared by collation keys built once per row; every other
    // field goes through compareValues.
    if (text && fd.mt == QMetaType::fromType<QString>()) {
        QCollator coll(QLocale(QLocale::Portuguese, QLocale::Brazil));
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            QVariant v = valueOfId(order[i], f);
            nulls[size_t(i)] = v.isNull();
            keys.emplace_back(coll.sortKey(v.toString()));
        }
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            return nullCmp(a, b, [&](int x, int y) { return keys[size_t(x)].compare(keys[size_t(y)]) < 0; });
        });
    } else {
        std::vector<QVariant> keys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            keys[size_t(i)] = valueOfId(order[i], f);
            nulls[size_t(i)] = keys[size_t(i)].isNull();
        }
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            return nullCmp(a, b, [&](int x, int y) { return compareValues(keys[size_t(x)], keys[size_t(y)]) < 0; });
        });
    }
    QVector<int> sorted(n);
    // The sorted positions are mapped back to row ids.
    for (int i = 0; i < n; ++i) sorted[i] = order[idx[size_t(i)]];
    order = sorted;
}

// ---- master

void RowSet::Impl::attachMaster()
{
    // The old connections are dropped first, so calling setMaster again does not follow the master
    // twice.
    for (auto& c : masterConns) QObject::disconnect(c);
    masterConns.clear();
    if (!master) return;
    auto refilter = [this] { followMaster(); };
    masterConns << QObject::connect(master, &RowSet::currentChanged, q, refilter)
                << QObject::connect(master, &RowSet::rowsReset, q, refilter)
                << QObject::connect(master, &RowSet::valueChanged, q, [this](int row, const QString& field) {
                       // Only a change on the master's current row, in one of the linked fields
                       // (any case), refilters; other edits in the master are ignored.
                       if (!master || row != master->current()) return;
                       for (const QString& m : masterFields)
                           if (m.compare(field, Qt::CaseInsensitive) == 0) { followMaster(); return; }
                   });
}

void RowSet::Impl::followMaster()
{
    if (!active) return;
    if (state == RowState::Edit || state == RowState::Insert) {
        // An edit in progress is posted, or cancelled if the post is refused, before the view
        // changes under it.
        if (!q->post()) q->cancel();
    }
    // The current row is kept by id when it stays visible.
    int keep = cur >= 0 ? view[cur] : -1;
    rebuildView();
    reset(keep);
}

// ---- aggregates

QVariant RowSet::sum(const QString& field) const
{
    int f = d->fieldOrThrow(field);
    const Field& fd = d->fields[f];
    bool any = false;
    qint64 isum = 0;
    double dsum = 0;
    for (int id : std::as_const(d->view)) {
        const QByteArray& data = d->rows[size_t(id)].data;
        // Fields with a fixed slot are read straight from the stored bytes, which hold only posted
        // values. Currency is summed in its raw units as an integer.
        if (fd.slot >= 0) {
            if (Impl::nullAt(data, f)) continue;
            const char* p = data.constData() + fd.slot;
            switch (fd.def.type) {
            case FieldType::Integer: { qint32 v; std::memcpy(&v, p, 4); isum += v; break; }
            case FieldType::LargeInt: case FieldType::Currency: { qint64 v; std::memcpy(&v, p, 8); isum += v; break; }
            case FieldType::Float: { double v; std::memcpy(&v, p, 8); dsum += v; break; }
            // Other types are skipped and do not set any.
            default: continue;
            }
            any = true;
        } else {
            // Fields without a fixed slot go through postedValue and are summed by the type of
            // their value.
            QVariant v = d->postedValue(id, f);
            if (v.isNull()) continue;
            if (v.userType() == qMetaTypeId<Currency>()) isum += v.value<Currency>().raw();
            else if (v.typeId() == QMetaType::Double) dsum += v.toDouble();
            else isum += v.toLongLong();
            any = true;
        }
    }
    switch (fd.def.type) {
    case FieldType::Integer: case FieldType::LargeInt:
        // Example: values 3, null and 4 give qlonglong 7; only nulls give a null qlonglong; a type
        // that cannot be summed gives an invalid variant.
        return any ? QVariant(qlonglong(isum)) : QVariant(QMetaType::fromType<qlonglong>());
    case FieldType::Currency:
        return any ? QVariant::fromValue(Currency::fromRaw(isum)) : QVariant(QMetaType::fromType<Currency>());
    case FieldType::Float:
        return any ? QVariant(dsum) : QVariant(QMetaType::fromType<double>());
    default:
        return {};
    }
}

// The sign picks the extreme: 1 gives the largest value, -1 the smallest.
QVariant RowSet::max(const QString& field) const { return d->extreme(d->fieldOrThrow(field), 1); }
QVariant RowSet::min(const QString& field) const { return d->extreme(d->fieldOrThrow(field), -1); }

int RowSet::count(const QString& field) const
{
    int f = d->fieldOrThrow(field);
    int n = 0;
    for (int id : std::as_const(d->view)) {
        if (d->fields[f].slot >= 0) {
            if (!Impl::nullAt(d->rows[size_t(id)].data, f)) ++n;
        } else if (!d->postedValue(id, f).isNull()) {
            ++n;
        }
    }
    return n;
}

// ---- sorting

void RowSet::sortBy(const QString& field, bool ascending)
{
    // An unknown field throws before anything changes.
    d->fieldOrThrow(field);
    // A refused post leaves the sort settings unchanged.
    if (isEditing() && !post()) return;
    d->sortField = field;
    d->sortAsc = ascending;
    // On an inactive set the settings are only kept, for the next time applySort runs.
    if (!d->active) return;
    int keep = d->cur >= 0 ? d->view[d->cur] : -1;
    d->applySort();
    d->rebuildView();
    d->reset(keep);
}

void RowSet::clearSort()
{
    // The rows keep their current order and no signal is emitted; only later sorts see no field.
    d->sortField.clear();
    d->sortAsc = true;
}

QString RowSet::sortField() const { return d->sortField; }
bool RowSet::sortAscending() const { return d->sortAsc; }

// ---- master / detail

void RowSet::setMaster(RowSet* master, const QStringList& detailFields, const QStringList& masterFields)
{
    // The master is held in a QPointer, so one that is destroyed counts as no master.
    d->master = master;
    d->detailFields = detailFields;
    d->masterFields = masterFields;
    d->attachMaster();
    // An open detail set is filtered at once; an inactive one is filtered the next time it is
    // active and the master moves.
    if (d->active) d->followMaster();
}

} // namespace db
