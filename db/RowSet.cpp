// The row set: storage of the rows, reading a query, navigation, values and editing.
#include "db/RowSetImpl.h"

#include "db/Literals.h"

#include <mysql.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>
#include <vector>

namespace db {

namespace rowset {

// These types are stored out of line: their slot holds an offset and a length pointing into the
// bytes that follow the fixed part of the row.
bool isVarType(FieldType t)
{
    return t == FieldType::Text || t == FieldType::FixedText || t == FieldType::Memo || t == FieldType::Bytes;
}

// Integer and Date take four bytes (an int or a Julian day). Every other type takes eight,
// including the offset and length pair of var types and DateTime's day plus milliseconds.
int slotWidth(FieldType t)
{
    switch (t) {
    case FieldType::Integer: case FieldType::Date: return 4;
    default: return 8;
    }
}

QMetaType metaTypeOf(FieldType t)
{
    switch (t) {
    case FieldType::Integer: return QMetaType::fromType<int>();
    case FieldType::LargeInt: return QMetaType::fromType<qlonglong>();
    case FieldType::Currency: return QMetaType::fromType<Currency>();
    case FieldType::Float: return QMetaType::fromType<double>();
    case FieldType::Date: return QMetaType::fromType<QDate>();
    case FieldType::DateTime: return QMetaType::fromType<QDateTime>();
    case FieldType::Bytes: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

FieldType typeOfColumn(const FieldInfo& f)
{
    // Goes first by the metatype the result reports, so numbers, dates and bytes map directly.
    // Only text falls through to the server's column type, where fixed strings and blob types are
    // told apart from plain text.
    QMetaType mt = f.metaType();
    switch (mt.id()) {
    case QMetaType::Int: return FieldType::Integer;
    case QMetaType::LongLong: return FieldType::LargeInt;
    case QMetaType::Double: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Bytes;
    default: break;
    }
    // Currency is a registered user type, so its id cannot be a case label of the switch above.
    if (mt == QMetaType::fromType<Currency>()) return FieldType::Currency;
    switch (f.type) {
    case MYSQL_TYPE_STRING: return FieldType::FixedText;
    case MYSQL_TYPE_TINY_BLOB: case MYSQL_TYPE_BLOB: case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB: return FieldType::Memo;
    default: return FieldType::Text;
    }
}

// ---- parsing the server's text forms

bool parseInt64(const char* p, unsigned long n, qint64* out)
{
    // The whole text must be an integer; otherwise it is read as a double and rounded half away
    // from zero, so "12.5" gives 13 and "-12.5" gives -13.
    auto r = std::from_chars(p, p + n, *out);
    if (r.ec == std::errc() && r.ptr == p + n) return true;
    double d = 0;
    auto r2 = std::from_chars(p, p + n, d);
    if (r2.ec != std::errc()) return false;
    *out = qint64(d < 0 ? d - 0.5 : d + 0.5);
    return true;
}

bool parseDouble(const char* p, unsigned long n, double* out)
{
    auto r = std::from_chars(p, p + n, *out);
    return r.ec == std::errc();
}

// Reads the server's decimal text straight into units of 1/10000 without passing through double.
// Only the fifth decimal is used for rounding, and later digits are ignored.
bool parseCurrency(const char* p, unsigned long n, qint64* out)
{
    unsigned long i = 0;
    bool neg = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) { neg = p[i] == '-'; ++i; }
    qint64 whole = 0, frac = 0;
    int fd = 0;
    bool dot = false, any = false, up = false;
    for (; i < n; ++i) {
        char c = p[i];
        if (c == '.') { if (dot) return false; dot = true; continue; }
        if (c < '0' || c > '9') {
            // Any character other than a digit, a leading sign or a dot hands the whole text to
            // Currency::parse, so forms with a comma decimal still read.
            Currency cur;
            if (!Currency::parse(QString::fromLatin1(p, int(n)), &cur)) return false;
            *out = cur.raw();
            return true;
        }
        any = true;
        int d = c - '0';
        if (!dot) whole = whole * 10 + d;
        else if (fd < 4) { frac = frac * 10 + d; ++fd; }
        else if (fd == 4) { up = d >= 5; ++fd; }
    }
    if (!any) return false;
    // Pads a short fraction to four digits: "2.5" reads frac 5 with one digit, which becomes 5000,
    // so the result is 25000 units.
    while (fd < 4) { frac *= 10; ++fd; }
    // For "1.23456", frac is 2345 and the fifth decimal 6 sets up, giving 10000 + 2345 + 1 = 12346
    // units.
    qint64 u = whole * Currency::Scale + frac + (up ? 1 : 0);
    *out = neg ? -u : u;
    return true;
}

// Reads a fixed-width decimal field and returns -1 on any non-digit, which callers treat as
// invalid.
int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "yyyy-mm-dd..." -> Julian day; false for zero or invalid dates.
bool parseDate(const char* p, unsigned long n, qint32* jd)
{
    // Needs dashes at positions 4 and 7. A zero year, month or day, as in the server's zero date,
    // returns false, so the cell is stored as null.
    if (n < 10 || p[4] != '-' || p[7] != '-') return false;
    int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
    if (y <= 0 || m <= 0 || d <= 0) return false;
    QDate date(y, m, d);
    if (!date.isValid()) return false;
    *jd = qint32(date.toJulianDay());
    return true;
}

bool parseDateTime(const char* p, unsigned long n, qint32* jd, qint32* ms)
{
    if (!parseDate(p, n, jd)) return false;
    *ms = 0;
    // The time is read only when the text is long enough and has its separators. A bare date keeps
    // ms at 0, which is midnight.
    if (n >= 19 && (p[10] == ' ' || p[10] == 'T') && p[13] == ':' && p[16] == ':') {
        int h = digits(p + 11, 2), mi = digits(p + 14, 2), s = digits(p + 17, 2);
        if (h < 0 || mi < 0 || s < 0) return false;
        int frac = 0;
        if (n > 20 && p[19] == '.') {
            int k = 0;
            // Reads up to three fractional digits and pads them: ".5" becomes 500 ms and ".123456"
            // is cut to 123.
            for (unsigned long i = 20; i < n && k < 3; ++i, ++k) frac = frac * 10 + (p[i] - '0');
            while (k < 3) { frac *= 10; ++k; }
        }
        *ms = ((h * 60 + mi) * 60 + s) * 1000 + frac;
    }
    return true;
}

DbError conversionError(const FieldDef& def, const QVariant& v)
{
    return DbError(0, QStringLiteral("'%1' não é um valor válido para o campo %2.").arg(v.toString(), def.name));
}

QDate dateFromText(const QString& s)
{
    // Tries the ISO form on the first ten characters, then the day/month/year form on the whole
    // text.
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
    return d;
}

QDateTime dateTimeFromText(const QString& s)
{
    // Tries each format on the first 19 characters. A text holding only a date ends up at midnight
    // through dateFromText.
    for (const char* fmt : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "dd/MM/yyyy hh:mm:ss",
                            "dd/MM/yyyy hh:mm", "yyyy-MM-dd hh:mm"}) {
        QDateTime dt = QDateTime::fromString(s.left(19), QLatin1String(fmt));
        if (dt.isValid()) return dt;
    }
    QDate d = dateFromText(s);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

// The value converted to the field's type; an empty text clears a non-text field.
QVariant convertTo(const FieldDef& def, const QVariant& v)
{
    QMetaType mt = metaTypeOf(def.type);
    // A null or invalid input becomes a null of the field's metatype, not an invalid variant.
    if (!v.isValid() || v.isNull()) return QVariant(mt);
    const bool isCur = v.userType() == qMetaTypeId<Currency>();
    const bool isText = v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
    // Blank text clears numeric and date fields instead of failing to convert. Text and byte
    // fields keep it as it is.
    if (isText && !isVarType(def.type) && v.toString().trimmed().isEmpty()) return QVariant(mt);
    bool ok = true;
    switch (def.type) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        qint64 n = 0;
        // Money becomes a whole number rounded half away from zero, so 12.5 reais gives 13.
        if (isCur) n = v.value<Currency>().rounded(0).raw() / Currency::Scale;
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) n = qRound64(v.toDouble());
        else n = v.toLongLong(&ok);
        if (!ok) throw conversionError(def, v);
        if (def.type == FieldType::Integer) return QVariant(int(n));
        return QVariant(qlonglong(n));
    }
    case FieldType::Currency: {
        Currency c;
        // Doubles go through fromDouble, integers count as whole reais (3 becomes 30000 units),
        // and anything else is parsed as text.
        if (isCur) c = v.value<Currency>();
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) c = Currency::fromDouble(v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt
                 || v.typeId() == QMetaType::ULongLong)
            c = Currency::fromRaw(v.toLongLong() * Currency::Scale);
        else if (!Currency::parse(v.toString(), &c)) throw conversionError(def, v);
        return QVariant::fromValue(c);
    }
    case FieldType::Float: {
        if (isCur) return QVariant(v.value<Currency>().toDouble());
        double d = 0;
        if (isText) {
            QString s = v.toString().trimmed();
            d = s.toDouble(&ok);
            // Falls back to the pt-BR locale, so "1.234,5" is read as 1234.5 when the plain form
            // fails.
            if (!ok) d = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(s, &ok);
        } else d = v.toDouble(&ok);
        if (!ok) throw conversionError(def, v);
        return QVariant(d);
    }
    case FieldType::Date: {
        QDate d;
        if (v.typeId() == QMetaType::QDate) d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime) d = v.toDateTime().date();
        else d = dateFromText(v.toString());
        if (!d.isValid()) throw conversionError(def, v);
        return QVariant(d);
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime) dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QDate) dt = v.toDate().startOfDay();
        else dt = dateTimeFromText(v.toString());
        if (!dt.isValid()) throw conversionError(def, v);
        return QVariant(dt);
    }
    case FieldType::Bytes:
        return QVariant(v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
    default:
        // Text fields take money, dates and date-times in their SQL forms, such as yyyy-MM-dd, not
        // the locale's forms.
        if (isCur) return QVariant(v.value<Currency>().toSql());
        if (v.typeId() == QMetaType::QDate) return QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        return QVariant(v.toString());
    }
}

// Three-way comparison of two values of one field type; nulls first.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    if (a.userType() == qMetaTypeId<Currency>() && b.userType() == qMetaTypeId<Currency>()) {
        qint64 x = a.value<Currency>().raw(), y = b.value<Currency>().raw();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    switch (a.typeId()) {
    case QMetaType::QString: {
        // The collator is built once for pt-BR in non-numeric mode, so text is ordered by the
        // locale's rules rather than by UTF-16 code units.
        static const QCollator coll = [] {
            QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
            c.setNumericMode(false);
            return c;
        }();
        int r = coll.compare(a.toString(), b.toString());
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    default: {
        QPartialOrdering o = QVariant::compare(a, b);
        if (o == QPartialOrdering::Less) return -1;
        if (o == QPartialOrdering::Greater) return 1;
        if (o == QPartialOrdering::Equivalent) return 0;
        // Values that QVariant cannot order are compared by their text.
        QString x = a.toString(), y = b.toString();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

// Equality across compatible types (int vs qlonglong, text vs number...).
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    // A null never equals anything, not even another null, unlike compareValues, which treats two
    // nulls as equal.
    if (an || bn) return false;
    const int ca = qMetaTypeId<Currency>();
    if (a.userType() == ca || b.userType() == ca) {
        auto toCur = [&](const QVariant& v) {
            FieldDef d; d.type = FieldType::Currency;
            try { return convertTo(d, v).value<Currency>(); } catch (const DbError&) { return Currency::fromRaw(-1); }
        };
        // When either side is money, both are converted and compared as units, so money 12.50
        // equals the text "12.5" and the double 12.5.
        return toCur(a) == toCur(b) && (a.userType() != ca || b.userType() != ca || a.value<Currency>() == b.value<Currency>());
    }
    if (a.typeId() == b.typeId()) return a == b;
    QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Equivalent) return true;
    // An ordered but unequal pair is a definite no. Only types QVariant cannot compare at all fall
    // back to comparing text.
    if (o != QPartialOrdering::Unordered) return false;
    return a.toString() == b.toString();
}

} // namespace rowset

// ---- layout

void RowSet::Impl::buildFields(const ResultSet* rs)
{
    fields.clear();
    byName.clear();
    // Declared fields are matched to query columns by name regardless of case.
    auto findDeclared = [&](const QString& name) -> const FieldDef* {
        for (const FieldDef& d : declared)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
        return nullptr;
    };
    // Any key named through setKeyFields, or any declared key, turns off taking the primary key
    // from the server's column flags.
    bool anyKey = !keyNames.isEmpty();
    for (const FieldDef& d : declared) anyKey = anyKey || d.key;
    if (rs) {
        for (int c = 0; c < rs->fieldCount(); ++c) {
            const FieldInfo& fi = rs->fields()[c];
            // A column whose name repeats an earlier one, ignoring case, is skipped, so the first
            // one wins.
            if (byName.contains(fi.name.toLower())) continue;
            Field f;
            if (const FieldDef* d = findDeclared(fi.name); d && d->kind == FieldKind::Data) {
                f.def = *d;
                // Keeps the declaration's settings with the column's spelling of the name. A text
                // size left at 0 takes the column's length.
                f.def.name = fi.name;
                if (f.def.size == 0 && isVarType(f.def.type)) f.def.size = fi.length;
            } else if (d) {
                continue;   // declared as lookup/calculated: never read from the query
            } else {
                f.def.name = fi.name;
                f.def.type = typeOfColumn(fi);
                f.def.size = isVarType(f.def.type) ? fi.length : 0;
                f.def.key = !anyKey && fi.primaryKey;
            }
            // col records which result column encodeResult reads for this field.
            f.col = c;
            byName.insert(f.def.name.toLower(), fields.size());
            fields.push_back(f);
        }
    }
    for (const FieldDef& d : declared) {
        if (byName.contains(d.name.toLower())) continue;
        // A declared data field that the query did not return is an error when opening. With no
        // result, as for createLocal or a closed set, it becomes a field of its own.
        if (rs && d.kind == FieldKind::Data)
            throw DbError(0, QStringLiteral("Campo '%1' não encontrado.").arg(d.name));
        Field f;
        f.def = d;
        byName.insert(d.name.toLower(), fields.size());
        fields.push_back(f);
    }
    for (const QString& k : keyNames) {
        int i = byName.value(k.toLower(), -1);
        if (i >= 0) fields[i].def.key = true;
    }
    // Row layout: a null bitmap with one bit per field, then fixed slots in field order, then var
    // data. With 10 fields the bitmap takes 2 bytes, so the first slot starts at offset 2.
    nullBytes = (fields.size() + 7) / 8;
    int off = nullBytes;
    for (Field& f : fields) {
        f.mt = metaTypeOf(f.def.type);
        f.lookup = f.def.lookupSet;
        // Lookup fields get no slot and take no row bytes. Their metatype follows the result field
        // of the set they look in, when that field exists.
        if (f.def.kind == FieldKind::Lookup) {
            if (f.def.lookupSet) {
                int li = f.def.lookupSet->fieldIndex(f.def.lookupResultField);
                if (li >= 0) f.mt = metaTypeOf(f.def.lookupSet->field(li).type);
            }
            continue;
        }
        f.var = isVarType(f.def.type);
        f.slot = off;
        off += slotWidth(f.def.type);
    }
    // fixedEnd is where var data starts in every row, and it is also the size of an empty row.
    fixedEnd = off;
    connectLookups();
}

void RowSet::Impl::connectLookups()
{
    // Drops earlier connections and cached results before connecting again, so rebuilding the
    // layout does not pile up connections.
    for (auto& c : lookupConns) QObject::disconnect(c);
    lookupConns.clear();
    lookupCache.clear();
    for (const Field& f : fields) {
        if (f.def.kind != FieldKind::Lookup || !f.def.lookupSet) continue;
        RowSet* ls = f.def.lookupSet;
        auto clear = [this] { lookupCache.clear(); };
        // Any reset, insert, removal or value change in a looked-up set clears every cached lookup
        // of this set, not just that field's.
        lookupConns << QObject::connect(ls, &RowSet::rowsReset, q, clear)
                    << QObject::connect(ls, &RowSet::rowInserted, q, clear)
                    << QObject::connect(ls, &RowSet::rowRemoved, q, clear)
                    << QObject::connect(ls, &RowSet::valueChanged, q, clear);
    }
}

int RowSet::Impl::fieldOrThrow(const QString& name) const
{
    int i = byName.value(name.toLower(), -1);
    if (i < 0) throw DbError(0, QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return i;
}

// ---- cells

bool RowSet::Impl::nullAt(const QByteArray& data, int f)
{
    // An empty byte array, as left by cancel or remove, reads as null everywhere. Otherwise the
    // field's bit is bit f&7 of byte f>>3, so field 10 is bit 2 of byte 1.
    return data.isEmpty() || (uchar(data.constData()[f >> 3]) >> (f & 7) & 1);
}

QByteArray RowSet::Impl::emptyRow() const
{
    QByteArray b(fixedEnd, '\0');
    // A new row starts with every field's null bit set and all slots zeroed.
    for (int i = 0; i < fields.size(); ++i) b.data()[i >> 3] |= char(1 << (i & 7));
    return b;
}

QVariant RowSet::Impl::decode(const QByteArray& data, int f) const
{
    const Field& fd = fields[f];
    // A field with no slot, such as a lookup, and any cell whose null bit is set read as a null of
    // the field's metatype.
    if (fd.slot < 0 || nullAt(data, f)) return QVariant(fd.mt);
    const char* p = data.constData() + fd.slot;
    if (fd.var) {
        quint32 off, len;
        // A var slot holds the data offset from the start of the row and its byte length; text is
        // stored as UTF-8.
        std::memcpy(&off, p, 4);
        std::memcpy(&len, p + 4, 4);
        if (fd.def.type == FieldType::Bytes) return QVariant(QByteArray(data.constData() + off, int(len)));
        return QVariant(QString::fromUtf8(data.constData() + off, int(len)));
    }
    switch (fd.def.type) {
    case FieldType::Integer: { qint32 v; std::memcpy(&v, p, 4); return QVariant(int(v)); }
    case FieldType::LargeInt: { qint64 v; std::memcpy(&v, p, 8); return QVariant(qlonglong(v)); }
    case FieldType::Currency: { qint64 v; std::memcpy(&v, p, 8); return QVariant::fromValue(Currency::fromRaw(v)); }
    case FieldType::Float: { double v; std::memcpy(&v, p, 8); return QVariant(v); }
    // Dates are kept as Julian days, and date-times as a Julian day plus milliseconds since
    // midnight.
    case FieldType::Date: { qint32 v; std::memcpy(&v, p, 4); return QVariant(QDate::fromJulianDay(v)); }
    case FieldType::DateTime: {
        qint32 jd, ms;
        std::memcpy(&jd, p, 4);
        std::memcpy(&ms, p + 4, 4);
        return QVariant(QDateTime(QDate::fromJulianDay(jd), QTime::fromMSecsSinceStartOfDay(ms)));
    }
    default: return {};
    }
}

bool RowSet::Impl::sameCell(const QByteArray& a, const QByteArray& b, int f) const
{
    const Field& fd = fields[f];
    // A field without a slot never counts as changed.
    if (fd.slot < 0) return true;
    bool na = nullAt(a, f), nb = nullAt(b, f);
    if (na || nb) return na == nb;
    if (fd.var) {
        quint32 oa, la, ob, lb;
        std::memcpy(&oa, a.constData() + fd.slot, 4); std::memcpy(&la, a.constData() + fd.slot + 4, 4);
        std::memcpy(&ob, b.constData() + fd.slot, 4); std::memcpy(&lb, b.constData() + fd.slot + 4, 4);
        // Var cells are compared by content, not by offset, since the same text may sit at
        // different offsets in two rows.
        return la == lb && std::memcmp(a.constData() + oa, b.constData() + ob, la) == 0;
    }
    return std::memcmp(a.constData() + fd.slot, b.constData() + fd.slot, slotWidth(fd.def.type)) == 0;
}

QByteArray RowSet::Impl::encode(const QVector<QVariant>& vals) const
{
    // Works in two passes. The first converts var values to bytes and totals the row size so the
    // buffer is allocated once; the second writes the slots and copies the var data in field
    // order.
    QVector<QByteArray> var(fields.size());
    qsizetype total = fixedEnd;
    for (int i = 0; i < fields.size(); ++i) {
        const Field& fd = fields[i];
        if (!fd.var || fd.slot < 0) continue;
        const QVariant& v = vals[i];
        if (!v.isValid() || v.isNull()) continue;
        var[i] = fd.def.type == FieldType::Bytes ? v.toByteArray() : v.toString().toUtf8();
        total += var[i].size();
    }
    QByteArray b(total, '\0');
    char* base = b.data();
    qsizetype off = fixedEnd;
    for (int i = 0; i < fields.size(); ++i) {
        const Field& fd = fields[i];
        const QVariant& v = vals[i];
        if (fd.slot < 0) continue;
        // A null only sets its bit, and its slot stays zero.
        if (!v.isValid() || v.isNull()) { base[i >> 3] |= char(1 << (i & 7)); continue; }
        char* p = base + fd.slot;
        if (fd.var) {
            quint32 o = quint32(off), l = quint32(var[i].size());
            std::memcpy(p, &o, 4);
            std::memcpy(p + 4, &l, 4);
            std::memcpy(base + off, var[i].constData(), l);
            off += l;
            continue;
        }
        switch (fd.def.type) {
        case FieldType::Integer: { qint32 x = v.toInt(); std::memcpy(p, &x, 4); break; }
        case FieldType::LargeInt: { qint64 x = v.toLongLong(); std::memcpy(p, &x, 8); break; }
        case FieldType::Currency: { qint64 x = v.value<Currency>().raw(); std::memcpy(p, &x, 8); break; }
        case FieldType::Float: { double x = v.toDouble(); std::memcpy(p, &x, 8); break; }
        case FieldType::Date: { qint32 x = qint32(v.toDate().toJulianDay()); std::memcpy(p, &x, 4); break; }
        case FieldType::DateTime: {
            QDateTime dt = v.toDateTime();
            qint32 jd = qint32(dt.date().toJulianDay()), ms = dt.time().msecsSinceStartOfDay();
            std::memcpy(p, &jd, 4);
            std::memcpy(p + 4, &ms, 4);
            break;
        }
        default: break;
        }
    }
    return b;
}

QByteArray RowSet::Impl::encodeResult(const ResultSet& rs) const
{
    // An upper bound on the row size: the fixed part plus each var column's length in this result
    // row. It is truncated below if less was written.
    qsizetype total = fixedEnd;
    for (const Field& fd : fields)
        if (fd.var && fd.col >= 0) total += qsizetype(rs.size(fd.col));
    // Left uninitialized except for the fixed part, which is zeroed. Var bytes are always written
    // before anything reads them.
    QByteArray b(total, Qt::Uninitialized);
    char* base = b.data();
    std::memset(base, 0, size_t(fixedEnd));
    qsizetype off = fixedEnd;
    const int nf = fields.size();
    for (int i = 0; i < nf; ++i) {
        const Field& fd = fields[i];
        if (fd.slot < 0) continue;
        const char* s = fd.col >= 0 ? rs.data(fd.col) : nullptr;
        char* p = base + fd.slot;
        // A field with no result column, or a null data pointer, is stored as null.
        bool ok = s != nullptr;
        if (ok) {
            unsigned long n = rs.size(fd.col);
            switch (fd.def.type) {
            case FieldType::Integer: {
                qint64 x = 0; ok = parseInt64(s, n, &x);
                // An Integer field keeps the low 32 bits of the parsed value.
                qint32 y = qint32(x); std::memcpy(p, &y, 4);
                break;
            }
            case FieldType::LargeInt: { qint64 x = 0; ok = parseInt64(s, n, &x); std::memcpy(p, &x, 8); break; }
            case FieldType::Currency: { qint64 x = 0; ok = parseCurrency(s, n, &x); std::memcpy(p, &x, 8); break; }
            case FieldType::Float: { double x = 0; ok = parseDouble(s, n, &x); std::memcpy(p, &x, 8); break; }
            case FieldType::Date: { qint32 jd = 0; ok = parseDate(s, n, &jd); std::memcpy(p, &jd, 4); break; }
            case FieldType::DateTime: {
                qint32 jd = 0, ms = 0; ok = parseDateTime(s, n, &jd, &ms);
                std::memcpy(p, &jd, 4); std::memcpy(p + 4, &ms, 4);
                break;
            }
            default: {
                quint32 o = quint32(off), l = quint32(n);
                std::memcpy(p, &o, 4);
                std::memcpy(p + 4, &l, 4);
                std::memcpy(base + off, s, n);
                off += n;
            }
            }
        }
        // Text the parsers reject, such as a zero date or non-numeric text, is stored as null
        // instead of failing the read.
        if (!ok) base[i >> 3] |= char(1 << (i & 7));
    }
    if (off < total) b.truncate(off);
    return b;
}

QVector<QVariant> RowSet::Impl::decodeAll(const QByteArray& data) const
{
    QVector<QVariant> v(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].slot >= 0) v[i] = decode(data, i);
    return v;
}

// ---- reading values

bool RowSet::Impl::editingRow(int id) const
{
    // True only for the row id currently being edited or inserted.
    return (state == RowState::Edit || state == RowState::Insert) && id == editRow;
}

QVariant RowSet::Impl::lookupValue(int f, const std::function<QVariant(int)>& get) const
{
    const Field& fd = fields[f];
    RowSet* ls = fd.lookup.data();
    // A lookup gives a typed null while the looked-up set is missing or closed, while its key
    // field is unknown or is the lookup itself, or while the key is null.
    if (!ls || !ls->isActive()) return QVariant(fd.mt);
    int kf = byName.value(fd.def.keyField.toLower(), -1);
    if (kf < 0 || kf == f) return QVariant(fd.mt);
    QVariant key = get(kf);
    if (key.isNull()) return QVariant(fd.mt);
    // Each lookup field has its own cache keyed by the key's text. On a miss, the looked-up set's
    // rows are scanned in order and the first match is kept; when nothing matches, a null is kept.
    QString k = key.toString();
    auto& cache = lookupCache[f];
    auto it = cache.constFind(k);
    if (it != cache.constEnd()) return *it;
    QVariant result(fd.mt);
    int lk = ls->fieldIndex(fd.def.lookupKeyField), lr = ls->fieldIndex(fd.def.lookupResultField);
    if (lk >= 0 && lr >= 0) {
        for (int r = 0, n = ls->rowCount(); r < n; ++r) {
            if (sameValue(ls->value(r, lk), key)) { result = ls->value(r, lr); break; }
        }
    }
    cache.insert(k, result);
    return result;
}

QVariant RowSet::Impl::valueOfId(int id, int f) const
{
    // get reads the key field from the same source as the caller, so a lookup's key comes from the
    // row bytes, the edit buffer or the vector being calculated.
    if (fields[f].def.kind == FieldKind::Lookup)
        return lookupValue(f, [&](int k) { return valueOfId(id, k); });
    // The row under edit reads from the edit buffer, so changes not yet posted are visible.
    if (editingRow(id)) return buf[f];
    return decode(rows[size_t(id)].data, f);
}

QVariant RowSet::Impl::valueOfVals(const QVector<QVariant>& vals, int f) const
{
    if (fields[f].def.kind == FieldKind::Lookup)
        return lookupValue(f, [&](int k) { return valueOfVals(vals, k); });
    return vals[f];
}

// Reads stored bytes even for the row under edit, so aggregates see only posted values.
QVariant RowSet::Impl::postedValue(int id, int f) const
{
    const QByteArray& data = rows[size_t(id)].data;
    if (fields[f].def.kind == FieldKind::Lookup)
        return lookupValue(f, [&](int k) { return decode(data, k); });
    return decode(data, f);
}

QVariant RowSet::Impl::extreme(int f, int sign) const
{
    QVariant best(fields[f].mt);
    // sign 1 gives the maximum and -1 the minimum over the rows in view. Nulls are skipped, and
    // when all are null the result is a typed null.
    for (int id : view) {
        QVariant v = postedValue(id, f);
        if (v.isNull()) continue;
        if (best.isNull() || compareValues(v, best) * sign > 0) best = v;
    }
    return best;
}

QVariant RowSet::Impl::currentValue(int f) const
{
    // While onCalcFields runs, current values come from the vector being calculated, not from the
    // current row.
    if (calcVals) return valueOfVals(*calcVals, f);
    if (cur < 0) return QVariant(fields[f].mt);
    return valueOfId(view[cur], f);
}

// ---- calculated fields

bool RowSet::Impl::hasCalc() const
{
    // Calculation runs only when the handler is set and at least one field is calculated.
    if (!q->onCalcFields) return false;
    for (const Field& f : fields)
        if (f.def.kind == FieldKind::Calculated) return true;
    return false;
}

void RowSet::Impl::calc(QVector<QVariant>& vals)
{
    // Saved and restored so that a nested calc returns to the outer vector, including when the
    // handler throws.
    QVector<QVariant>* saved = calcVals;
    calcVals = &vals;
    try {
        q->onCalcFields(*q);
    } catch (...) {
        calcVals = saved;
        throw;
    }
    calcVals = saved;
}

void RowSet::Impl::calcStored(int id)
{
    // Stored rows are decoded whole, calculated and re-encoded, so calculated values live in the
    // row bytes like data fields.
    QVector<QVariant> vals = decodeAll(rows[size_t(id)].data);
    calc(vals);
    rows[size_t(id)].data = encode(vals);
}

// ---- parameters

QString RowSet::Impl::bindParams(const QString& text) const
{
    QString out;
    out.reserve(text.size() + 16);
    const int n = text.size();
    auto isStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isPart = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    int i = 0;
    while (i < n) {
        QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            int j = i + 1;
            while (j < n) {
                // A backslash skips the next character except inside backtick names, and a doubled
                // quote stays inside the literal. An unclosed quote runs to the end of the text.
                if (text[j] == QLatin1Char('\\') && c != QLatin1Char('`')) { j += 2; continue; }
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            j = qMin(j + 1, n);
            out += QStringView(text).mid(i, j - i);
            i = j;
            continue;
        }
        // "--" starts a comment only when followed by whitespace, while "#" always does. Both run
        // to the line end, and the newline itself is copied on the next pass.
        if ((c == QLatin1Char('-') && i + 2 < n && text[i + 1] == QLatin1Char('-') && text[i + 2].isSpace())
            || c == QLatin1Char('#')) {
            int j = text.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out += QStringView(text).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            int j = text.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(text).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && isStart(text[i + 1])
            && (i == 0 || (!isPart(text[i - 1]) && text[i - 1] != QLatin1Char(':')))) {
            // After its first letter, the name continues over ASCII word characters only.
            int j = i + 1;
            while (j < n && isPart(text[j]) && text[j].unicode() < 128) ++j;
            QString name = text.mid(i + 1, j - i - 1);
            // Names are looked up in lowercase. An unset parameter gives an invalid QVariant,
            // which Q writes as NULL.
            out += Q(params.value(name.toLower()));
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// ---- construction

RowSet::RowSet(Connection* conn, QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    d->conn = conn;
}

RowSet::~RowSet()
{
    for (auto& c : d->masterConns) QObject::disconnect(c);
    for (auto& c : d->lookupConns) QObject::disconnect(c);
}

void RowSet::setConnection(Connection* conn) { d->conn = conn; }
Connection* RowSet::connection() const { return d->conn; }
void RowSet::setSql(const QString& sql) { d->sql = sql; }
QString RowSet::sql() const { return d->sql; }
void RowSet::setParam(const QString& name, const QVariant& value)
{
    // The leading colon is optional and names are stored in lowercase, so ":Cliente" and "cliente"
    // set the same parameter.
    QString n = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    d->params.insert(n.toLower(), value);
}
QVariant RowSet::param(const QString& name) const
{
    QString n = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    return d->params.value(n.toLower());
}
void RowSet::clearParams() { d->params.clear(); }
void RowSet::setTable(const QString& table) { d->table = table; }
QString RowSet::table() const { return d->table; }

void RowSet::addField(const QString& name, FieldType type, int size, bool key)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.key = key;
    addField(f);
}

void RowSet::addField(const FieldDef& def)
{
    for (FieldDef& e : d->declared) {
        // Declaring a name again replaces the earlier definition in place, keeping its position.
        if (e.name.compare(def.name, Qt::CaseInsensitive) == 0) { e = def; goto done; }
    }
    d->declared.push_back(def);
done:
    // While the set is closed, the layout is rebuilt at once so the field shows. An open set keeps
    // its layout until it is reopened.
    if (!d->active) d->buildFields(nullptr);
}

void RowSet::setKeyFields(const QStringList& names)
{
    d->keyNames = names;
    // Key flags are cleared first, so the new list replaces the old one instead of adding to it.
    // Declared keys are cleared too, so reopening does not bring them back.
    for (Field& f : d->fields) f.def.key = false;
    for (FieldDef& f : d->declared) f.key = false;
    for (const QString& k : names) {
        int i = d->byName.value(k.toLower(), -1);
        if (i >= 0) d->fields[i].def.key = true;
    }
}

QStringList RowSet::keyFields() const
{
    QStringList out;
    for (const Field& f : d->fields)
        if (f.def.key) out << f.def.name;
    // When no field carries a key flag, the names as given are returned.
    if (out.isEmpty()) return d->keyNames;
    return out;
}

int RowSet::fieldCount() const { return d->fields.size(); }
QStringList RowSet::fieldNames() const
{
    QStringList out;
    for (const Field& f : d->fields) out << f.def.name;
    return out;
}
int RowSet::fieldIndex(const QString& name) const { return d->byName.value(name.toLower(), -1); }
const FieldDef& RowSet::field(int index) const { return d->fields[index].def; }
const FieldDef* RowSet::fieldDef(const QString& name) const
{
    int i = fieldIndex(name);
    return i < 0 ? nullptr : &d->fields[i].def;
}

// ---- opening

namespace {

// A long list leaves the client library's copy of the result (or the rows
// closed) as free blocks between the rows kept; the C library keeps such
// pages for itself until told to give them back.
void releaseFreedPages(size_t rows)
{
#if defined(__GLIBC__)
    // Trims only after 1000 or more rows; smaller lists skip the call.
    if (rows >= 1000) malloc_trim(0);
#else
    (void)rows;
#endif
}

} // namespace

void RowSet::open()
{
    if (!d->conn) throw DbError(0, QStringLiteral("Conjunto de registros sem conexão."));
    // Parameters are bound and the query is run before closing, so a statement that fails leaves
    // the current rows in place.
    QString text = d->bindParams(d->sql);
    auto rs = d->conn->select(text);
    if (d->active) close();
    d->uncommitted.reset();
    d->buildFields(rs.get());
    const quint64 n = rs->rowCount();
    d->rows.clear();
    d->rows.reserve(size_t(n));
    d->order.clear();
    d->order.reserve(int(n));
    while (rs->next()) {
        d->order.push_back(int(d->rows.size()));
        // Each row is encoded into one byte array as it is read. Row ids are indices into rows,
        // and order starts in query order.
        d->rows.push_back(Row{d->encodeResult(*rs), Change::None, true});
    }
    // The client's result is released before trimming, so its memory is among the freed pages.
    rs.reset();
    releaseFreedPages(d->rows.size());
    // Calculated fields are filled for every row before applySort and rebuildView run.
    if (d->hasCalc())
        for (int id : std::as_const(d->order)) d->calcStored(id);
    d->active = true;
    d->applySort();
    d->rebuildView();
    d->setState(RowState::Browse);
    d->reset();
}

void RowSet::createLocal()
{
    if (d->active) close();
    // A local set has only its declared fields and no rows.
    d->buildFields(nullptr);
    d->active = true;
    d->setState(RowState::Browse);
    d->reset();
}

void RowSet::close()
{
    bool was = d->active;
    const size_t held = d->rows.size();
    d->rows.clear();
    // Gives back the row storage itself. releaseFreedPages then trims only if 1000 or more rows
    // were held.
    d->rows.shrink_to_fit();
    d->originals.clear();
    d->log.clear();
    d->uncommitted.reset();
    d->order.clear();
    d->view.clear();
    d->buf.clear();
    d->editRow = -1;
    d->active = false;
    // The layout falls back to the declared fields only.
    d->buildFields(nullptr);
    d->cur = -1;
    d->eofFlag = d->bofFlag = true;
    d->setState(RowState::Inactive);
    releaseFreedPages(held);
    // Signals only when the set was open, so closing a closed set emits nothing.
    if (was) {
        emit rowsReset();
        emit currentChanged(-1);
    }
}

void RowSet::refresh()
{
    if (!d->active) { open(); return; }
    // A pending edit must post first; if the post is refused, nothing is refreshed.
    if (isEditing() && !post()) return;
    // Refreshing discards rows, so unsaved inserts, updates or deletes block it.
    if (hasChanges())
        throw DbError(0, QStringLiteral("Há alterações pendentes; grave-as antes de atualizar."));
    QVector<QPair<QString, QVariant>> key;
    // Remembers the current row's key values, and after reopening makes the first row with equal
    // keys current. With no key fields, the position open leaves stands.
    if (d->cur >= 0)
        for (const Field& f : d->fields)
            if (f.def.key) key.push_back({f.def.name, value(f.def.name)});
    open();
    if (key.isEmpty()) return;
    for (int r = 0; r < d->view.size(); ++r) {
        bool all = true;
        for (const auto& k : key)
            if (!sameValue(value(r, k.first), k.second)) { all = false; break; }
        if (all) { setCurrent(r); return; }
    }
}

bool RowSet::isActive() const { return d->active; }

// ---- navigation

int RowSet::rowCount() const { return d->view.size(); }
int RowSet::current() const { return d->cur; }

bool RowSet::setCurrent(int row)
{
    // Refused during an edit, so the edit buffer always belongs to the row at cur.
    if (isEditing() || row < 0 || row >= d->view.size()) return false;
    d->eofFlag = d->bofFlag = false;
    if (row != d->cur) {
        d->cur = row;
        emit currentChanged(row);
    }
    return true;
}

void RowSet::first()
{
    if (isEditing() && !post()) return;
    // bof stays true after moving to row 0, while eof is true only when there are no rows.
    if (!d->view.isEmpty()) setCurrent(0);
    d->bofFlag = true;
    d->eofFlag = d->view.isEmpty();
}

void RowSet::last()
{
    if (isEditing() && !post()) return;
    if (!d->view.isEmpty()) setCurrent(d->view.size() - 1);
    d->eofFlag = d->view.isEmpty();
    d->bofFlag = d->view.isEmpty();
}

void RowSet::next()
{
    if (isEditing() && !post()) return;
    // Past the last row, cur stays on it and only eof is set.
    if (d->cur + 1 < d->view.size()) { setCurrent(d->cur + 1); d->bofFlag = false; }
    else d->eofFlag = true;
}

void RowSet::prior()
{
    if (isEditing() && !post()) return;
    if (d->cur > 0) { setCurrent(d->cur - 1); d->eofFlag = false; }
    else d->bofFlag = true;
}

bool RowSet::eof() const { return d->eofFlag || d->view.isEmpty(); }
bool RowSet::bof() const { return d->bofFlag || d->view.isEmpty(); }

bool RowSet::locate(const QString& field, const QVariant& value)
{
    int f = fieldIndex(field);
    // Posts a pending edit first, and a refused post ends the search. Matching uses sameValue, so
    // a null never matches, while 5 matches "5".
    if (f < 0 || !d->active) return false;
    if (isEditing() && !post()) return false;
    for (int r = 0; r < d->view.size(); ++r) {
        if (sameValue(d->valueOfId(d->view[r], f), value)) {
            setCurrent(r);
            return true;
        }
    }
    return false;
}

// ---- values

QVariant RowSet::value(const QString& field) const
{
    int f = fieldIndex(field);
    if (f < 0) throw DbError(0, QStringLiteral("Campo '%1' não encontrado.").arg(field));
    return d->currentValue(f);
}

QVariant RowSet::value(int row, const QString& field) const { return value(row, d->fieldOrThrow(field)); }

QVariant RowSet::value(int row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= d->fields.size()) return {};
    // A row out of range gives a typed null, and an unknown field index gives an invalid QVariant.
    if (row < 0 || row >= d->view.size()) return QVariant(d->fields[fieldIndex].mt);
    return d->valueOfId(d->view[row], fieldIndex);
}

bool RowSet::isNull(const QString& field) const { return value(field).isNull(); }

QString RowSet::asString(const QString& field) const
{
    QVariant v = value(field);
    if (v.isNull()) return {};
    // Money comes out in SQL form, such as "1234.5", and dates as dd/MM/yyyy.
    if (v.userType() == qMetaTypeId<Currency>()) return v.value<Currency>().toSql();
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return v.toString();
}

int RowSet::asInt(const QString& field) const
{
    QVariant v = value(field);
    // Money is truncated toward zero here, so 12.99 gives 12, whereas convertTo rounds it.
    if (v.userType() == qMetaTypeId<Currency>()) return int(v.value<Currency>().raw() / Currency::Scale);
    return v.toInt();
}

qint64 RowSet::asLargeInt(const QString& field) const
{
    QVariant v = value(field);
    if (v.userType() == qMetaTypeId<Currency>()) return v.value<Currency>().raw() / Currency::Scale;
    return v.toLongLong();
}

double RowSet::asDouble(const QString& field) const
{
    QVariant v = value(field);
    if (v.userType() == qMetaTypeId<Currency>()) return v.value<Currency>().toDouble();
    return v.toDouble();
}

Currency RowSet::asCurrency(const QString& field) const
{
    QVariant v = value(field);
    if (v.isNull()) return {};
    FieldDef def;
    def.type = FieldType::Currency;
    try {
        // Text, numbers and money all go through convertTo. Text it cannot read gives zero instead
        // of throwing.
        return convertTo(def, v).value<Currency>();
    } catch (const DbError&) {
        return {};
    }
}

QDate RowSet::asDate(const QString& field) const
{
    QVariant v = value(field);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) return dateFromText(v.toString());
    return v.toDate();
}

QDateTime RowSet::asDateTime(const QString& field) const
{
    QVariant v = value(field);
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QString) return dateTimeFromText(v.toString());
    return v.toDateTime();
}

QVariant RowSet::oldValue(const QString& field) const
{
    int f = d->fieldOrThrow(field);
    if (d->cur < 0) return QVariant(d->fields[f].mt);
    int id = d->view[d->cur];
    const Row& r = d->rows[size_t(id)];
    // An inserted row, posted or not, has no old value.
    if (r.change == Change::Insert || (d->editingRow(id) && d->state == RowState::Insert))
        return QVariant(d->fields[f].mt);
    auto it = d->originals.constFind(id);
    // The copy saved at the first change is the old value; an unchanged row's stored bytes are
    // still what was read.
    return d->decode(it != d->originals.constEnd() ? *it : r.data, f);
}

void RowSet::setValue(const QString& field, const QVariant& value)
{
    int f = d->fieldOrThrow(field);
    const Field& fd = d->fields[f];
    if (d->calcVals) {
        // inside onCalcFields: only calculated fields are written
        if (fd.def.kind == FieldKind::Calculated) (*d->calcVals)[f] = convertTo(fd.def, value);
        return;
    }
    if (!isEditing())
        throw DbError(0, QStringLiteral("O registro não está em edição (campo %1).").arg(fd.def.name));
    if (fd.def.kind == FieldKind::Lookup) return;
    // Converted before storing, so a bad value throws and leaves the buffer untouched.
    QVariant v = convertTo(fd.def, value);
    d->buf[f] = v;
    emit valueChanged(d->cur, fd.def.name);
    // lookups that depend on this field
    for (const Field& o : d->fields)
        if (o.def.kind == FieldKind::Lookup && o.def.keyField.compare(fd.def.name, Qt::CaseInsensitive) == 0)
            emit valueChanged(d->cur, o.def.name);
    if (fd.def.kind == FieldKind::Data && d->hasCalc()) {
        // Recalculates after each change to a data field and signals only the calculated fields
        // whose values moved.
        QVector<QVariant> before = d->buf;
        d->calc(d->buf);
        for (int i = 0; i < d->fields.size(); ++i)
            if (d->fields[i].def.kind == FieldKind::Calculated && !(before[i] == d->buf[i]))
                emit valueChanged(d->cur, d->fields[i].def.name);
    }
}

// ---- editing

RowState RowSet::state() const { return d->state; }

void RowSet::edit()
{
    // Editing starts from a decoded copy of the row, and the stored bytes stay as they were until
    // post.
    if (!d->active || isEditing() || d->cur < 0) return;
    d->editRow = d->view[d->cur];
    d->buf = d->decodeAll(d->rows[size_t(d->editRow)].data);
    d->setState(RowState::Edit);
}

void RowSet::insert()
{
    if (!d->active) return;
    if (isEditing() && !post()) return;
    int pos = d->cur < 0 ? 0 : d->cur;
    // The new row takes the next id and an all-null body. It enters order just before the current
    // row's place, or at the end, and enters view at cur.
    int id = int(d->rows.size());
    d->rows.push_back(Row{d->emptyRow(), Change::None, true});
    if (pos < d->view.size()) {
        int before = d->order.indexOf(d->view[pos]);
        d->order.insert(before < 0 ? d->order.size() : before, id);
    } else {
        d->order.push_back(id);
    }
    d->view.insert(pos, id);
    d->editRow = id;
    d->buf = QVector<QVariant>(d->fields.size());
    for (int i = 0; i < d->fields.size(); ++i) d->buf[i] = QVariant(d->fields[i].mt);
    // In a detail set, the link fields are filled from the master's current row.
    if (d->master) {
        for (int i = 0; i < d->detailFields.size() && i < d->masterFields.size(); ++i) {
            int f = fieldIndex(d->detailFields[i]);
            if (f >= 0) d->buf[f] = convertTo(d->fields[f].def, d->master->value(d->masterFields[i]));
        }
    }
    d->cur = pos;
    d->eofFlag = d->bofFlag = false;
    emit rowInserted(pos);
    emit currentChanged(pos);
    d->setState(RowState::Insert);
    if (d->hasCalc()) d->calc(d->buf);
    if (onNewRecord) onNewRecord(*this);
}

void RowSet::append()
{
    if (!d->active) return;
    if (isEditing() && !post()) return;
    // Setting cur past the end makes insert place the row last.
    d->cur = d->view.size();
    insert();
}

bool RowSet::post()
{
    if (!isEditing()) return true;
    if (onBeforePost && !onBeforePost(*this)) return false;
    for (int i = 0; i < d->fields.size(); ++i) {
        const Field& f = d->fields[i];
        // A required data field that is still null makes post return false and leaves the edit
        // open.
        if (f.def.required && f.def.kind == FieldKind::Data && d->buf[i].isNull()) return false;
    }
    if (d->hasCalc()) d->calc(d->buf);
    const int id = d->editRow;
    Row& r = d->rows[size_t(id)];
    QByteArray before = r.data;
    // before keeps the bytes as last stored, which for an insert is the all-null row.
    r.data = d->encode(d->buf);
    if (d->state == RowState::Insert) {
        d->markChanged(id, before, Change::Insert);
    } else if (r.change == Change::None) {
        // An unchanged row is marked only when persistentDiffers reports a difference from what
        // was stored.
        if (d->persistentDiffers(before, r.data)) d->markChanged(id, before, Change::Update);
    } else if (r.change == Change::Update && !d->persistentDiffers(d->originals.value(id), r.data)) {
        // edited back to what was read: nothing left to write
        r.change = Change::None;
        d->originals.remove(id);
        d->log.removeOne(id);
    }
    d->buf.clear();
    d->editRow = -1;
    d->setState(RowState::Browse);
    if (onAfterPost) onAfterPost(*this);
    return true;
}

void RowSet::cancel()
{
    if (!isEditing()) return;
    const int id = d->editRow;
    if (d->state == RowState::Insert) {
        // Cancelling an insert drops the row completely: its id stays in rows but is marked dead
        // and emptied.
        int pos = d->view.indexOf(id);
        d->view.removeAll(id);
        d->order.removeAll(id);
        d->rows[size_t(id)].alive = false;
        d->rows[size_t(id)].data.clear();
        d->buf.clear();
        d->editRow = -1;
        if (d->cur >= d->view.size()) d->cur = d->view.size() - 1;
        d->setState(RowState::Browse);
        if (pos >= 0) emit rowRemoved(pos);
        emit currentChanged(d->cur);
        return;
    }
    QVector<QVariant> edited = d->buf;
    d->buf.clear();
    d->editRow = -1;
    d->setState(RowState::Browse);
    int pos = d->view.indexOf(id);
    const QByteArray& data = d->rows[size_t(id)].data;
    // Signals each stored field whose edited value differs from the stored one, so listeners learn
    // which cells went back.
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].slot >= 0 && !(edited[i] == d->decode(data, i)))
            emit valueChanged(pos, d->fields[i].def.name);
}

void RowSet::remove()
{
    if (!d->active || d->cur < 0) return;
    if (d->state == RowState::Insert) { cancel(); return; }
    if (d->state == RowState::Edit) cancel();
    const int pos = d->cur;
    const int id = d->view[pos];
    Row& r = d->rows[size_t(id)];
    // A row inserted since the last save is simply forgotten, and nothing is logged for it.
    if (r.change == Change::Insert) {
        d->log.removeOne(id);
        r.change = Change::None;
        r.alive = false;
        r.data.clear();
    } else {
        // An updated row already has its original saved and its id in the log, so the id moves to
        // the end of the log as a delete. An unchanged row saves its bytes as the original first.
        if (r.change == Change::Update) {
            d->log.removeOne(id);
        } else {
            d->originals.insert(id, r.data);
        }
        r.change = Change::Delete;
        r.alive = false;
        d->log.push_back(id);
    }
    d->view.remove(pos);
    d->order.removeAll(id);
    // cur stays at the same position, which now holds the following row, or moves back to the new
    // last row. It becomes -1 when no rows are left.
    if (d->cur >= d->view.size()) d->cur = d->view.size() - 1;
    d->eofFlag = d->view.isEmpty();
    emit rowRemoved(pos);
    emit currentChanged(d->cur);
    if (onAfterDelete) onAfterDelete(*this);
}

} // namespace db
