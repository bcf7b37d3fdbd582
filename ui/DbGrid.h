#pragma once
#include "ui/Export.h"
#include "ui/RowSetModel.h"

#include <QTableView>

class QToolButton;

namespace ui {

class GridHeader;

// Read-only grid over a row set. Rows are never edited in the grid: Enter and a
// double click are passed on to the screen, printable keys too (keyTyped).
// The current row follows the row set's current row both ways.
//
// Titles are buttons: a click emits titleClicked(field) and the screen sorts
// (the grid only shows the marker and the bold title it is told about).
// Titles can be dragged to reorder the columns; the button in the top-left
// corner opens the column chooser. The layout (order, widths, visibility,
// titles) is kept by field name in a readable file.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    void setRowSet(db::RowSet* rows);
    db::RowSet* rowSet() const { return m_model->rowSet(); }
    RowSetModel* gridModel() const { return m_model; }

    // ---- columns (model order; the visual order may differ after dragging)
    void setColumns(const QVector<GridColumn>& columns);
    void addColumn(const GridColumn& column);
    QVector<GridColumn> columns() const;           // with current widths and visibility
    int columnOf(const QString& field) const;      // model index; -1 when absent
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    void setColumnTitle(const QString& field, const QString& title);
    QString columnTitle(const QString& field) const;
    void setColumnWidthOf(const QString& field, int width);
    int columnWidthOf(const QString& field) const;
    // Fields of the shown columns in their visual order.
    QStringList visibleFields() const;
    // Field of the column at a visual position.
    QString fieldAt(int visualIndex) const;

    // ---- look
    void setRowHeight(int px);                     // 20 by default
    int rowHeight() const;
    void setTitleHeight(int px);                   // 17 by default
    int titleHeight() const;
    void setCellColor(CellColorFn fn);
    static constexpr int MinColumnWidth = 20;

    // ---- sorting display
    void setSortMarker(const QString& field, bool ascending);
    void clearSortMarker();
    QString sortField() const { return m_sortField; }
    bool sortAscending() const { return m_sortAscending; }
    bool isTitleBold(const QString& field) const;

    // ---- column chooser: a dialog of check boxes, one per column
    void chooseColumns();
    QToolButton* cornerButton() const { return m_corner; }

    // ---- layout file (JSON: one entry per field in visual order)
    // Creates the directory when missing; false when the file cannot be written.
    bool saveLayout(const QString& path) const;
    // A missing or unreadable file leaves the columns as they are and returns false.
    // Columns the file does not know keep their settings and follow the known ones;
    // entries for fields the grid no longer has are ignored.
    bool loadLayout(const QString& path);

    // ---- the rows as shown: visible columns in visual order, rows in order
    ExportTable exportTable() const;

    int currentRow() const;

signals:
    void titleClicked(const QString& field);
    void enterPressed();
    void rowDoubleClicked();
    void keyTyped(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;

private:
    void followRowSet(int row);
    void applyColumn(int col);

    RowSetModel* m_model = nullptr;
    GridHeader* m_header = nullptr;
    QToolButton* m_corner = nullptr;
    QString m_sortField;
    bool m_sortAscending = false;
    bool m_syncing = false;
};

// A list grid as the screens show one: the row set, rows and titles 23 px high,
// alternating colours, the last column stretched to the edge.
DbGrid* listGrid(db::RowSet* rows, const QString& objectName, QWidget* parent);

} // namespace ui
