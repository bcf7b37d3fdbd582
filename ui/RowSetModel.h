#pragma once
#include "db/RowSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace ui {

// One column of a grid: which field it shows and how.
struct GridColumn {
    GridColumn() = default;
    GridColumn(QString title_, QString field_, bool visible_ = true, int width_ = 100, Qt::Alignment alignment_ = {},
               QString mask_ = {}, QString format_ = {})
        : title(std::move(title_)), field(std::move(field_)), visible(visible_), width(width_),
          alignment(alignment_), mask(std::move(mask_)), format(std::move(format_)) {}

    QString title;
    QString field;
    bool visible = true;
    int width = 100;                         // pixels
    // Zero: by the field's type (numbers and money right, the rest left).
    Qt::Alignment alignment = {};
    // Edit mask of the digits, "0" and "9" standing for one digit each and any
    // other character shown as it is: "000.000.000-00", "99999-999".
    QString mask;
    // Display pattern: for dates and times a QDateTime pattern ("dd/MM/yyyy hh:mm");
    // for numbers ",0.00" (two decimals with grouping) or "0" (integer).
    QString format;
    // Replaces the formatting above when set.
    std::function<QString(const QVariant&)> display;
};

// Text colour of a cell, or nothing for the grid's own colour.
using CellColorFn = std::function<std::optional<QColor>(int row, const QString& field, const QVariant& value)>;

// Formatting shared by the grid, the exports and the bound editors.
namespace GridFormat {
// Puts the digits of value into the mask's digit places when their count
// matches; otherwise returns the value as it is.
QString applyMask(const QString& mask, const QString& value);
// Only the digits of text.
QString digitsOnly(const QString& text);
// The display text of a value of the given type.
QString format(const QVariant& value, db::FieldType type, const QString& pattern = {});
}

// Table model over the visible rows of a row set. Model column i is columns()[i],
// whether or not it is shown; the view hides the invisible ones.
class RowSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowSetModel(db::RowSet* rows = nullptr, QObject* parent = nullptr);

    void setRowSet(db::RowSet* rows);
    db::RowSet* rowSet() const { return m_rows; }

    void setColumns(const QVector<GridColumn>& columns);
    const QVector<GridColumn>& columns() const { return m_columns; }
    GridColumn& column(int i) { return m_columns[i]; }
    int columnOf(const QString& field) const;      // case-insensitive; -1 when absent
    void setColumnTitle(int col, const QString& title);

    void setCellColor(CellColorFn fn);

    // The column drawn with a bold title (the sorted one); -1 for none.
    void setBoldColumn(int col);
    int boldColumn() const { return m_bold; }

    // The type of the column's field in the row set (text when unknown).
    db::FieldType fieldType(int col) const;
    QString displayText(int row, int col) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The row set moved to another row (-1 when empty).
    void currentRowChanged(int row);

private:
    void onCurrentChanged(int row);
    void onReset();
    void onInserted(int row);
    void onRemoved(int row);
    void onValueChanged(int row, const QString& field);

    QPointer<db::RowSet> m_rows;
    QVector<GridColumn> m_columns;
    CellColorFn m_cellColor;
    int m_bold = -1;
    int m_rowCount = 0;      // rows as last told to the views
    int m_indicator = -1;    // row showing the current-row marker
    QVector<QMetaObject::Connection> m_links;
};

} // namespace ui
