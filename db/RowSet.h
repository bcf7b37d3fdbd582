#pragma once
#include "db/Connection.h"
#include "db/Currency.h"
#include "db/RowStatements.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace db {

enum class FieldType { Integer, LargeInt, Text, FixedText, Currency, Float, Date, DateTime, Memo, Bytes };
enum class FieldKind { Data, Lookup, Calculated };
enum class RowState { Inactive, Browse, Edit, Insert };

class RowSet;

// A field of a row set. Fields come from the query's columns; declaring a field
// before open() fixes its type, size and flags (the query column of the same
// name fills it). Lookup and calculated fields are never read from the query nor
// written back.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                 // characters, for text fields
    bool key = false;             // identifies the row in UPDATE/DELETE
    bool required = false;        // post() refuses a null value
    bool persistent = true;       // false: shown only, never written back
    FieldKind kind = FieldKind::Data;
    // Lookup: value of lookupResultField in the lookupSet row whose
    // lookupKeyField equals this row's keyField.
    RowSet* lookupSet = nullptr;
    QString keyField, lookupKeyField, lookupResultField;
};

// The client-side row set: the rows of a query held in memory with typed fields,
// edited in memory (browse / edit / insert with post and cancel), with a change
// log applied to one table by key, aggregates, in-memory sorting, lookup and
// calculated fields, events, parameters and master/detail filtering.
// "Rows" below are the visible rows (after the master/detail filter), in their
// current order; row indexes run from 0 to rowCount() - 1.
class RowSet : public QObject {
    Q_OBJECT
public:
    explicit RowSet(Connection* conn = nullptr, QObject* parent = nullptr);
    ~RowSet() override;

    // ---- source
    void setConnection(Connection* conn);
    Connection* connection() const;
    void setSql(const QString& sql);
    QString sql() const;
    // ":name" in the statement is replaced by Q(value) when opening.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams();
    // Table written by applyUpdates() when none is given there.
    void setTable(const QString& table);
    QString table() const;

    // ---- fields
    void addField(const FieldDef& def);       // before open(); replaces a def of the same name
    // Shorthand for a data field.
    void addField(const QString& name, FieldType type, int size = 0, bool key = false);
    void setKeyFields(const QStringList& names);
    QStringList keyFields() const;
    int fieldCount() const;
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const;   // case-insensitive; -1 when absent
    const FieldDef& field(int index) const;
    const FieldDef* fieldDef(const QString& name) const;

    // ---- opening
    void open();                 // runs the statement (throws DbError)
    void open(const QString& sql) { setSql(sql); open(); }
    void createLocal();          // declared fields, no rows, no statement
    void close();                // drops rows and pending changes
    void refresh();              // runs the statement again, keeping the current row by key when possible;
                                 // throws DbError while changes are pending (they would be lost)
    bool isActive() const;

    // ---- navigation
    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    int current() const;         // -1 when empty
    bool setCurrent(int row);    // posts nothing; refused (false) while editing
    // first/last/next/prior/locate post a pending edit first (and stay put if
    // the post is refused).
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;            // true after next() on the last row, or when empty
    bool bof() const;
    bool locate(const QString& field, const QVariant& value);   // moves to the first match

    // ---- values (current row unless a row is given)
    QVariant value(const QString& field) const;
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int fieldIndex) const;
    bool isNull(const QString& field) const;
    QString asString(const QString& field) const;
    int asInt(const QString& field) const;
    qint64 asLargeInt(const QString& field) const;
    double asDouble(const QString& field) const;
    Currency asCurrency(const QString& field) const;
    QDate asDate(const QString& field) const;
    QDateTime asDateTime(const QString& field) const;
    QVariant oldValue(const QString& field) const;   // value as last read or applied
    // Changing a value needs the edit or insert state; the value is converted
    // to the field's type (an empty text clears a non-text field).
    void setValue(const QString& field, const QVariant& value);
    void setValue(const QString& field, Currency value) { setValue(field, QVariant::fromValue(value)); }

    // ---- editing
    RowState state() const;
    bool isEditing() const { return state() == RowState::Edit || state() == RowState::Insert; }
    void edit();                 // current row; no-op while editing; nothing when empty
    void insert();               // a new row at the current position
    void append();               // a new row at the end
    bool post();                 // false when beforePost refused or a required field is null
    void cancel();
    void remove();               // deletes the current row (posting is not needed)

    // ---- change log
    bool hasChanges() const;
    int changeCount() const;
    // One INSERT / UPDATE / DELETE per changed row, in the order the changes
    // were made, rows identified by the key fields only (declared keys, else the
    // query's primary-key columns; none is an error). INSERT writes the non-null
    // persistent data fields, UPDATE sets only the fields that differ from the
    // values read, with the original key values in WHERE. Stops at the first
    // failure (throws DbError); the failed change and those after it stay pending.
    // Written changes leave the log at once. Inside a transaction of the
    // connection they come back if that transaction is rolled back (also when
    // a guard rolls back in its destructor): pending again, in their order,
    // with their original values and any edits made since, so a later apply
    // sends them again. close() and open() forget them.
    void applyUpdates(const QString& table = {});
    void cancelUpdates();        // back to the values last read or applied

    // For a service that writes the changes itself, in its own statements:
    // the persistent data fields of a row in field order, with their values
    // now (rowValues, an edit in progress included) or as last read or applied
    // (originalValues; empty for a row not stored yet); the key columns, as
    // read, of the stored rows removed since; and, once the service has
    // written everything, mergeChangeLog(): the log is emptied as if applied,
    // the rows' values now become the values read, removed rows are forgotten.
    // mergeChangeLog posts a row being edited first (nothing happens if that
    // is refused).
    Columns rowValues(int row) const;
    Columns originalValues(int row) const;
    QList<Columns> removedKeys() const;
    void mergeChangeLog();

    // ---- aggregates over the visible rows (null values are skipped), of the
    // posted values: an edit counts once posted and never if cancelled. sum()
    // is qlonglong for integers, Currency for money, double for floats; a
    // null variant of that type when no value was summed.
    QVariant sum(const QString& field) const;
    QVariant max(const QString& field) const;
    QVariant min(const QString& field) const;
    int count(const QString& field) const;       // non-null values

    // ---- sorting (in memory): stable, nulls first ascending and last
    // descending, text in pt-BR collation order; the current row stays current.
    // Rows inserted or edited afterwards keep their place until the next sort.
    void sortBy(const QString& field, bool ascending);
    void clearSort();
    QString sortField() const;
    bool sortAscending() const;

    // ---- master / detail: only rows whose detail fields equal the master's
    // current values are visible; follows the master's current row.
    void setMaster(RowSet* master, const QStringList& detailFields, const QStringList& masterFields);

    // ---- events
    std::function<void(RowSet&)> onNewRecord;      // after insert()/append() created the row
    std::function<bool(RowSet&)> onBeforePost;     // return false to refuse the post
    std::function<void(RowSet&)> onAfterPost;
    std::function<void(RowSet&)> onAfterDelete;
    std::function<void(RowSet&)> onCalcFields;     // set calculated fields with setValue()

signals:
    void stateChanged(db::RowState state);
    void currentChanged(int row);
    void valueChanged(int row, const QString& field);
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowsReset();            // opened, closed, sorted, refreshed, filtered

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
