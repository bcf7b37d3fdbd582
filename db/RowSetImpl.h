#pragma once
// Private to the row set's sources: its storage types and its Impl.
#include "db/RowSet.h"
#include "db/RowStatements.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace db {

// Storage of a row: one byte buffer per row.
//   [null bits][fixed slots][variable part]
// Each field with storage has a fixed slot: int 4 bytes (Integer, Date as a
// Julian day), 8 bytes (LargeInt, Currency units, Float, DateTime as Julian
// day + msecs of the day), or for text and bytes a (offset, length) pair of
// uint32 pointing into the variable part, which holds UTF-8 / raw bytes.
// Rows are implicitly shared QByteArrays, so keeping the original of a
// modified row costs nothing until it is replaced.

namespace rowset {

enum class Change : quint8 { None, Insert, Update, Delete };

struct Row {
    QByteArray data;
    Change change = Change::None;
    bool alive = true;
};

struct Field {
    FieldDef def;
    QMetaType mt;
    int slot = -1;        // offset of the fixed slot; -1 for lookups
    int col = -1;         // column of the query result; -1 when not read
    bool var = false;     // text/bytes: variable part
    QPointer<RowSet> lookup;   // the lookup set, cleared if it goes away first
};

bool isVarType(FieldType t);
int slotWidth(FieldType t);
QMetaType metaTypeOf(FieldType t);
FieldType typeOfColumn(const FieldInfo& f);
bool parseInt64(const char* p, unsigned long n, qint64* out);
bool parseDouble(const char* p, unsigned long n, double* out);
bool parseCurrency(const char* p, unsigned long n, qint64* out);
int digits(const char* p, int n);
bool parseDate(const char* p, unsigned long n, qint32* jd);
bool parseDateTime(const char* p, unsigned long n, qint32* jd, qint32* ms);
DbError conversionError(const FieldDef& def, const QVariant& v);
QDate dateFromText(const QString& s);
QDateTime dateTimeFromText(const QString& s);
QVariant convertTo(const FieldDef& def, const QVariant& v);
int compareValues(const QVariant& a, const QVariant& b);
bool sameValue(const QVariant& a, const QVariant& b);

} // namespace rowset
using namespace rowset;

struct RowSet::Impl {
    RowSet* q;
    Connection* conn = nullptr;
    QString sql, table;
    QMap<QString, QVariant> params;     // lower-case names
    QVector<FieldDef> declared;
    QStringList keyNames;

    QVector<Field> fields;
    QHash<QString, int> byName;         // lower-case
    int nullBytes = 0, fixedEnd = 0;

    std::vector<Row> rows;              // storage; ids stay valid until close
    QHash<int, QByteArray> originals;   // rows changed since read/applied: their original data
    QList<int> log;                     // changed row ids in the order of their changes
    QVector<int> order;                 // every live row, current order
    QVector<int> view;                  // visible rows (master filter), current order

    bool active = false;
    RowState state = RowState::Inactive;
    int cur = -1;
    bool eofFlag = true, bofFlag = true;
    QVector<QVariant> buf;              // values of the row being edited/inserted
    int editRow = -1;

    QString sortField;
    bool sortAsc = true;

    QPointer<RowSet> master;
    QStringList detailFields, masterFields;
    QVector<QMetaObject::Connection> masterConns;

    QVector<QVariant>* calcVals = nullptr;   // row being calculated
    mutable QHash<int, QHash<QString, QVariant>> lookupCache;
    QVector<QMetaObject::Connection> lookupConns;

    // Changes written inside the connection's open transaction: each row as it
    // was before its first write there, so that a rollback can put the change
    // back in the log. Held only here; the connection's end-of-transaction
    // listener keeps a weak reference, so a row set closed or destroyed first
    // is simply forgotten.
    struct Written {
        int id;
        Row before;
        QByteArray original;
    };
    struct Uncommitted {
        QVector<Written> rows;
        QSet<int> ids;
    };
    std::shared_ptr<Uncommitted> uncommitted;

    // ---- layout
    void buildFields(const ResultSet* rs);
    void connectLookups();
    int fieldOrThrow(const QString& name) const;

    // ---- cells
    static bool nullAt(const QByteArray& data, int f);
    QByteArray emptyRow() const;
    QVariant decode(const QByteArray& data, int f) const;
    // Byte-level equality of one cell of two rows.
    bool sameCell(const QByteArray& a, const QByteArray& b, int f) const;
    // Encodes typed values (already converted to the field types).
    QByteArray encode(const QVector<QVariant>& vals) const;
    // Encodes the current row of a query result straight from the server's text.
    QByteArray encodeResult(const ResultSet& rs) const;
    QVector<QVariant> decodeAll(const QByteArray& data) const;

    // ---- reading values
    bool editingRow(int id) const;
    QVariant lookupValue(int f, const std::function<QVariant(int)>& get) const;
    QVariant valueOfId(int id, int f) const;
    QVariant valueOfVals(const QVector<QVariant>& vals, int f) const;
    // The value as last posted (aggregates ignore an edit in progress).
    QVariant postedValue(int id, int f) const;
    QVariant extreme(int f, int sign) const;
    QVariant currentValue(int f) const;

    // ---- calculated fields
    bool hasCalc() const;
    void calc(QVector<QVariant>& vals);
    void calcStored(int id);

    // ---- order and view
    bool matchesMaster(int id) const;
    void rebuildView();
    void setState(RowState s);
    // Emits the reset of the rows and moves to the row id (or the first row).
    void reset(int keepId = -1);
    void applySort();

    // ---- change log
    void markChanged(int id, const QByteArray& before, Change kind);
    bool persistentDiffers(const QByteArray& a, const QByteArray& b) const;
    Columns keyColumns(const QByteArray& data) const;
    // The persistent data fields of a row, in field order.
    Columns persistentColumns(const QByteArray& data) const;
    // The statement that writes a row's change (RowStatements.h builds the text).
    QString statementFor(int id, const QString& tbl) const;
    // Throws the refusal of the first pending text longer than its field's size.
    void checkTextSizes() const;
    Uncommitted& awaitCommit();
    void transactionEnded(bool committed);
    // The transaction that wrote these changes was rolled back: they are
    // pending again, at their place in the log, merged with whatever was done
    // to the rows since.
    void restoreWritten(const Uncommitted& u);

    // ---- parameters
    QString bindParams(const QString& text) const;

    // ---- master
    void attachMaster();
    void followMaster();
};

} // namespace db
