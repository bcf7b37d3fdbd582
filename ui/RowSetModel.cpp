/*
 * Presents a row set as a flat table: each model row is a row-set row and each model column a
 * GridColumn, whose field value becomes text through GridFormat (pattern, then mask) unless the
 * column has its own display function. The model follows the row set's signals and keeps
 * m_rowCount as the count last told to the views. A single insert or removal that matches it is
 * passed on as such; any mismatch becomes a full reset. The vertical header marks the current row,
 * and one column title can be bold.
 */
#include "ui/RowSetModel.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QLocale>

namespace ui {

namespace GridFormat {

// Built once, on first use, and shared by every caller.
static const QLocale& ptBR()
{
    static const QLocale loc(QLocale::Portuguese, QLocale::Brazil);
    return loc;
}

QString digitsOnly(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.isDigit()) out += c;
    return out;
}

QString applyMask(const QString& mask, const QString& value)
{
    if (mask.isEmpty() || value.isEmpty()) return value;
    const QString digits = digitsOnly(value);
    // Both '0' and '9' are digit places, so "99999-999" has 8.
    const int places = mask.count(QLatin1Char('0')) + mask.count(QLatin1Char('9'));
    // Mask "99999-999" with value "01310100" (8 digits) gives "01310-100"; with "0131-01" (6
    // digits) the value comes back unchanged.
    if (digits.size() != places) return value;
    QString out;
    out.reserve(mask.size());
    int d = 0;
    for (QChar m : mask)
        out += (m == QLatin1Char('0') || m == QLatin1Char('9')) ? digits.at(d++) : m;
    return out;
}

static QString formatNumber(double v, const QString& pattern)
{
    // Without a pattern, up to 15 significant digits are shown with a decimal comma, and trailing
    // zeros are dropped: 2.5 gives "2,5".
    if (pattern.isEmpty()) return ptBR().toString(v, 'g', 15);
    // ",0.00": grouped with as many decimals as the pattern has after the point.
    const bool grouped = pattern.contains(QLatin1Char(','));
    const int dot = pattern.indexOf(QLatin1Char('.'));
    // The count of characters after the pattern's '.' sets the decimals: ",0.00" formats 1234.5 as
    // "1.234,50", while "0" has no decimals and no ',' so 1234.56 gives "1235".
    const int decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    QString s = ptBR().toString(v, 'f', decimals);
    if (!grouped) s.remove(ptBR().groupSeparator());
    return s;
}

static bool isCurrencyVariant(const QVariant& v)
{
    // A Currency value is recognised by its metatype, whatever the column's field type.
    return v.metaType() == QMetaType::fromType<db::Currency>();
}

QString format(const QVariant& value, db::FieldType type, const QString& pattern)
{
    if (!value.isValid() || value.isNull()) return {};
    if (isCurrencyVariant(value)) {
        const db::Currency c = value.value<db::Currency>();
        // The empty and ",0.00" patterns use Currency's own text; any other pattern goes through
        // the double value.
        if (pattern.isEmpty() || pattern == QLatin1String(",0.00")) return c.format();
        return formatNumber(c.toDouble(), pattern);
    }
    switch (type) {
    case db::FieldType::Currency: {
        db::Currency c;
        if (value.typeId() == QMetaType::QString) {
            // Text that does not parse as money is shown as it stands.
            if (!db::Currency::parse(value.toString(), &c)) return value.toString();
        } else {
            c = db::Currency::fromDouble(value.toDouble());
        }
        return (pattern.isEmpty() || pattern == QLatin1String(",0.00")) ? c.format()
                                                                          : formatNumber(c.toDouble(), pattern);
    }
    case db::FieldType::Float:
        return formatNumber(value.toDouble(), pattern);
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
        if (!pattern.isEmpty()) return formatNumber(value.toDouble(), pattern);
        // An integer without a pattern keeps the variant's own text, without grouping.
        return value.toString();
    case db::FieldType::Date: {
        // A Date column holding a QDateTime shows only the date part.
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.isValid() ? d.toString(pattern.isEmpty() ? QStringLiteral("dd/MM/yyyy") : pattern) : QString();
    }
    case db::FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? dt.toString(pattern.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : pattern)
                            : QString();
    }
    default:
        break;
    }
    // Text fields and fields of unknown type: go by the value itself.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return format(value, db::FieldType::Date, pattern);
    case QMetaType::QDateTime:
        return format(value, db::FieldType::DateTime, pattern);
    case QMetaType::Double:
        return formatNumber(value.toDouble(), pattern);
    default:
        return value.toString();
    }
}

} // namespace GridFormat

RowSetModel::RowSetModel(db::RowSet* rows, QObject* parent) : QAbstractTableModel(parent)
{
    setRowSet(rows);
}

// All of this happens inside a reset. The old row set's connections are dropped so its signals
// stop reaching the model, and the destroyed connection detaches the model when the row set is
// deleted.
void RowSetModel::setRowSet(db::RowSet* rows)
{
    beginResetModel();
    for (const auto& c : m_links) disconnect(c);
    m_links.clear();
    m_rows = rows;
    if (rows) {
        m_links << connect(rows, &db::RowSet::rowsReset, this, &RowSetModel::onReset)
                << connect(rows, &db::RowSet::rowInserted, this, &RowSetModel::onInserted)
                << connect(rows, &db::RowSet::rowRemoved, this, &RowSetModel::onRemoved)
                << connect(rows, &db::RowSet::valueChanged, this, &RowSetModel::onValueChanged)
                << connect(rows, &db::RowSet::currentChanged, this, &RowSetModel::onCurrentChanged)
                << connect(rows, &QObject::destroyed, this, [this] { setRowSet(nullptr); });
    }
    m_rowCount = rows ? rows->rowCount() : 0;
    endResetModel();
}

void RowSetModel::setColumns(const QVector<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    // The bold index could point at a different column of the new list, so it is cleared.
    m_bold = -1;
    endResetModel();
}

int RowSetModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void RowSetModel::setColumnTitle(int col, const QString& title)
{
    if (col < 0 || col >= m_columns.size()) return;
    m_columns[col].title = title;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

void RowSetModel::setCellColor(CellColorFn fn)
{
    m_cellColor = std::move(fn);
    // All cells are asked to repaint, for their text colour only.
    if (m_rowCount > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, m_columns.size() - 1), {Qt::ForegroundRole});
}

void RowSetModel::setBoldColumn(int col)
{
    if (col == m_bold) return;
    const int old = m_bold;
    m_bold = col;
    if (old >= 0 && old < m_columns.size()) emit headerDataChanged(Qt::Horizontal, old, old);
    if (col >= 0 && col < m_columns.size()) emit headerDataChanged(Qt::Horizontal, col, col);
}

db::FieldType RowSetModel::fieldType(int col) const
{
    // Text is the fallback when there is no row set, the column is out of range, or the row set
    // does not know the field.
    if (!m_rows || col < 0 || col >= m_columns.size()) return db::FieldType::Text;
    const db::FieldDef* def = m_rows->fieldDef(m_columns[col].field);
    return def ? def->type : db::FieldType::Text;
}

QString RowSetModel::displayText(int row, int col) const
{
    if (!m_rows || row < 0 || row >= m_rowCount || col < 0 || col >= m_columns.size()) return {};
    const GridColumn& c = m_columns[col];
    // A column whose field the row set lacks shows an empty cell.
    if (m_rows->fieldIndex(c.field) < 0) return {};
    const QVariant v = m_rows->value(row, c.field);
    // The display function gets the raw value; neither format nor mask is applied to its result.
    if (c.display) return c.display(v);
    const QString text = GridFormat::format(v, fieldType(col), c.format);
    // The mask works on the digits of the formatted text, so a date formatted "dd/MM/yyyy" has 8
    // digits to place.
    return c.mask.isEmpty() ? text : GridFormat::applyMask(c.mask, text);
}

int RowSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int RowSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_rows) return {};
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        // The tooltip and the screen-reader text are the same as the shown text.
        return displayText(row, col);
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = m_columns[col].alignment;
        // Zero alignment means the field type decides.
        if (!a) {
            switch (fieldType(col)) {
            case db::FieldType::Integer:
            case db::FieldType::LargeInt:
            case db::FieldType::Currency:
            case db::FieldType::Float:
                a = Qt::AlignRight;
                break;
            default:
                a = Qt::AlignLeft;
            }
        }
        // Vertical centring is added only when the column sets no vertical flag.
        if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignVCenter;
        return int(a);
    }
    case Qt::ForegroundRole: {
        // Guards against a view asking for a row the model has not announced yet.
        if (!m_cellColor || row >= m_rowCount) return {};
        const QString& field = m_columns[col].field;
        const QVariant v = m_rows->fieldIndex(field) >= 0 ? m_rows->value(row, field) : QVariant();
        if (auto c = m_cellColor(row, field, v)) return *c;
        return {};
    }
    default:
        return {};
    }
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row indicator of the current row.
        if (role == Qt::DisplayRole && m_rows && section == m_rows->current()) return QStringLiteral("\u25B8");
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }
    if (section < 0 || section >= m_columns.size()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_columns[section].title;
    case Qt::FontRole:
        if (section == m_bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells can be selected but not edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void RowSetModel::onCurrentChanged(int row)
{
    // m_indicator keeps the previous row, so its marker is cleared before the new row's is drawn.
    if (m_indicator >= 0 && m_indicator < m_rowCount) emit headerDataChanged(Qt::Vertical, m_indicator, m_indicator);
    m_indicator = row;
    if (row >= 0 && row < m_rowCount) emit headerDataChanged(Qt::Vertical, row, row);
    emit currentRowChanged(row);
}

void RowSetModel::onReset()
{
    beginResetModel();
    m_rowCount = m_rows ? m_rows->rowCount() : 0;
    endResetModel();
    // A reset repaints every header already, so here only the marker row and the signal need
    // updating.
    m_indicator = m_rows ? m_rows->current() : -1;
    if (m_rows) emit currentRowChanged(m_rows->current());
}

void RowSetModel::onInserted(int row)
{
    const int n = m_rows ? m_rows->rowCount() : 0;
    // Exactly one new row at a valid position is passed on as an insert: count 10 to 11 with row 0
    // to 10 works, but count 10 to 12 resets.
    if (n != m_rowCount + 1 || row < 0 || row > m_rowCount) {
        onReset();
        return;
    }
    beginInsertRows({}, row, row);
    m_rowCount = n;
    endInsertRows();
}

void RowSetModel::onRemoved(int row)
{
    const int n = m_rows ? m_rows->rowCount() : 0;
    // Exactly one row fewer at an existing position is passed on as a removal; anything else
    // resets.
    if (n != m_rowCount - 1 || row < 0 || row >= m_rowCount) {
        onReset();
        return;
    }
    beginRemoveRows({}, row, row);
    m_rowCount = n;
    endRemoveRows();
}

void RowSetModel::onValueChanged(int row, const QString& field)
{
    // Changes to rows the views have not been told of, or when there are no columns, are ignored.
    if (row < 0 || row >= m_rowCount || m_columns.isEmpty()) return;
    Q_UNUSED(field);
    // Calculated and lookup columns may depend on any field: repaint the whole row.
    emit dataChanged(index(row, 0), index(row, m_columns.size() - 1));
}

} // namespace ui
