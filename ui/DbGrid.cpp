/*
 * A read-only table view over a RowSetModel that keeps its selected row and the row set's current
 * row in step, lets the user reorder, hide and resize columns, and saves those choices to a layout
 * file. Column settings live in two places: the model's GridColumn list holds each logical column
 * with the width to restore when a hidden column is shown again, while the header holds the visual
 * order and the live widths. currentChanged() pushes the view's row into the row set and
 * followRowSet() pulls the row set's row into the view, with m_syncing keeping each from
 * re-entering the other. Return, typed characters and double-clicks become signals instead of
 * edits.
 */
#include "ui/DbGrid.h"

#include "ui/ColumnChooser.h"
#include "ui/ColumnLayout.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace ui {

// Column titles: the style's header, plus the sort marker drawn at the right
// (down for descending, up for ascending) whatever the style's own convention.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    // Logical column that gets the sort marker, -1 for none; set by DbGrid::setSortMarker and
    // clearSortMarker.
    int markerSection = -1;
    // True draws the triangle pointing up (ascending), false pointing down.
    bool markerUp = false;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The base painting is wrapped in save/restore so any state it leaves on the painter does
        // not reach the marker.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        // Sections narrower than 24 px get no marker, leaving the room to the title.
        if (logicalIndex != markerSection || rect.width() < 24) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal w = 8, h = 4.5;
        // The triangle is 8 px wide and 4.5 px high, centred 9 px left of the section's right
        // edge; the 14 px added in sectionSizeFromContents keeps it clear of the title text.
        const qreal cx = rect.right() - 9, cy = rect.center().y() + 0.5;
        QPainterPath tri;
        if (markerUp) {
            tri.moveTo(cx - w / 2, cy + h / 2);
            tri.lineTo(cx + w / 2, cy + h / 2);
            tri.lineTo(cx, cy - h / 2);
        } else {
            tri.moveTo(cx - w / 2, cy - h / 2);
            tri.lineTo(cx + w / 2, cy - h / 2);
            tri.lineTo(cx, cy + h / 2);
        }
        tri.closeSubpath();
        painter->fillPath(tri, palette().color(QPalette::ButtonText));
        painter->restore();
    }

    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
        s.rwidth() += 14;   // room for the marker
        return s;
    }
};

// Cells keep the colour the screen gives them (credit green, debit red...) on
// the selected row too, where the style would paint every text in the
// selection's text colour.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only a brush the model supplies through ForegroundRole replaces the highlighted text
        // colour; other cells keep the black highlighted text set in the DbGrid constructor.
        const QVariant colour = index.data(Qt::ForegroundRole);
        if (colour.isValid() && colour.canConvert<QBrush>())
            option->palette.setBrush(QPalette::HighlightedText, qvariant_cast<QBrush>(colour));
    }
};

DbGrid::DbGrid(QWidget* parent) : QTableView(parent)
{
    // The model starts without a row set; setRowSet attaches one later.
    m_model = new RowSetModel(nullptr, this);
    m_header = new GridHeader(this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));

    // No editing in place: Return and typed characters are turned into signals by keyPressEvent
    // instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // Tab leaves the grid instead of moving between cells.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);

    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(0xEE, 0xF3, 0xFA));
    // A light selection with dark text, so that coloured cells stay readable on
    // the selected row; a little stronger while the grid has the focus.
    pal.setColor(QPalette::Highlight, QColor(0xA9, 0xC8, 0xF0));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    pal.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xC9, 0xDA, 0xF2));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(pal);

    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(true);
    m_header->setHighlightSections(false);
    m_header->setMinimumSectionSize(MinColumnWidth);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setSortIndicatorShown(false);
    m_header->setStretchLastSection(false);
    // Clicks are reported by field name rather than column number, so a listener can sort without
    // knowing the column order; the range check drops a section the model does not have.
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (logical >= 0 && logical < m_model->columns().size())
            emit titleClicked(m_model->columns()[logical].field);
    });

    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The 16 px row header is also the room under the column-chooser button that updateGeometries
    // places in the corner.
    rows->setFixedWidth(16);
    rows->setSectionsClickable(false);
    setRowHeight(20);
    setTitleHeight(17);

    // Drawn over the top-left corner, whose own corner button is turned off above.
    m_corner = new QToolButton(this);
    m_corner->setArrowType(Qt::DownArrow);
    m_corner->setAutoRaise(true);
    m_corner->setFocusPolicy(Qt::NoFocus);
    m_corner->setToolTip(QStringLiteral("Selecionar Colunas"));
    m_corner->setAccessibleName(QStringLiteral("Selecionar Colunas"));
    m_corner->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    connect(m_corner, &QToolButton::clicked, this, &DbGrid::chooseColumns);

    // The grid's selection follows each change of the row set's current row.
    connect(m_model, &RowSetModel::currentRowChanged, this, &DbGrid::followRowSet);
}

DbGrid::~DbGrid() = default;

void DbGrid::setRowSet(db::RowSet* rows)
{
    m_model->setRowSet(rows);
    // Selects the row set's current row at once, without waiting for it to change.
    if (rows) followRowSet(rows->current());
}

void DbGrid::applyColumn(int col)
{
    // col must be a valid logical index into the model's columns.
    const GridColumn& c = m_model->columns()[col];
    // Widths below MinColumnWidth are raised to it; a hidden column still gets its stored width
    // set.
    setColumnWidth(col, qMax(MinColumnWidth, c.width));
    setColumnHidden(col, !c.visible);
}

void DbGrid::setColumns(const QVector<GridColumn>& columns)
{
    m_model->setColumns(columns);
    // Back to the model's order, in case an earlier set of columns was rearranged.
    for (int i = 0; i < columns.size(); ++i) {
        // moveSection shifts the sections between, so each pass places column i without disturbing
        // positions 0 to i-1 already set.
        const int v = m_header->visualIndex(i);
        if (v != i) m_header->moveSection(v, i);
    }
    for (int i = 0; i < columns.size(); ++i) applyColumn(i);
    // The marker's column number may stand for another field in the new set, so it is cleared.
    clearSortMarker();
    if (rowSet()) followRowSet(rowSet()->current());
}

void DbGrid::addColumn(const GridColumn& column)
{
    QVector<GridColumn> cols = columns();
    QVector<int> order;
    // order[v] is the logical column shown at visual position v, taken before setColumns resets
    // the order.
    for (int v = 0; v < cols.size(); ++v) order << m_header->logicalIndex(v);
    const QString sorted = m_sortField;
    const bool asc = m_sortAscending;
    cols << column;
    setColumns(cols);
    // Puts the old columns back where they were; the new column, logical index cols.size()-1,
    // stays last.
    for (int v = 0; v < order.size(); ++v) m_header->moveSection(m_header->visualIndex(order[v]), v);
    // Restored by field name, since setColumns cleared the marker.
    if (!sorted.isEmpty()) setSortMarker(sorted, asc);
}

QVector<GridColumn> DbGrid::columns() const
{
    QVector<GridColumn> cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        // Visible columns report the header's live width; hidden ones keep the width stored in the
        // model, the one they had when hidden.
        cols[i].visible = !isColumnHidden(i);
        if (cols[i].visible) cols[i].width = columnWidth(i);
    }
    return cols;
}

int DbGrid::columnOf(const QString& field) const
{
    return m_model->columnOf(field);
}

void DbGrid::setColumnVisible(const QString& field, bool visible)
{
    const int c = columnOf(field);
    if (c < 0) return;
    // The live width is saved into the model before hiding, so showing the column again brings it
    // back at that width.
    if (!visible && !isColumnHidden(c)) m_model->column(c).width = columnWidth(c);
    m_model->column(c).visible = visible;
    setColumnHidden(c, !visible);
    if (visible) setColumnWidth(c, qMax(MinColumnWidth, m_model->column(c).width));
}

bool DbGrid::isColumnVisible(const QString& field) const
{
    const int c = columnOf(field);
    return c >= 0 && !isColumnHidden(c);
}

void DbGrid::setColumnTitle(const QString& field, const QString& title)
{
    m_model->setColumnTitle(columnOf(field), title);
}

QString DbGrid::columnTitle(const QString& field) const
{
    const int c = columnOf(field);
    return c < 0 ? QString() : m_model->columns()[c].title;
}

void DbGrid::setColumnWidthOf(const QString& field, int width)
{
    const int c = columnOf(field);
    if (c < 0) return;
    // Clamped, then stored in the model so a hidden column takes it when shown; applied to the
    // header now only if the column is visible.
    width = qMax(MinColumnWidth, width);
    m_model->column(c).width = width;
    if (!isColumnHidden(c)) setColumnWidth(c, width);
}

int DbGrid::columnWidthOf(const QString& field) const
{
    const int c = columnOf(field);
    if (c < 0) return 0;
    // For a hidden column the model's stored width is returned, the width it will reopen at.
    return isColumnHidden(c) ? m_model->columns()[c].width : columnWidth(c);
}

QStringList DbGrid::visibleFields() const
{
    QStringList out;
    // Walks visual positions, so the list follows the order the user sees, not the model's.
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        if (!isColumnHidden(c)) out << m_model->columns()[c].field;
    }
    return out;
}

QString DbGrid::fieldAt(int visualIndex) const
{
    const int c = m_header->logicalIndex(visualIndex);
    // logicalIndex gives -1 for a position out of range, which yields an empty field.
    return c < 0 ? QString() : m_model->columns()[c].field;
}

void DbGrid::setRowHeight(int px)
{
    // The section minimum never exceeds the row height: 12 px rows get a 12 px minimum, 20 px rows
    // a 16 px one.
    verticalHeader()->setMinimumSectionSize(qMin(px, 16));
    verticalHeader()->setDefaultSectionSize(px);
}

int DbGrid::rowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void DbGrid::setTitleHeight(int px)
{
    m_header->setFixedHeight(px);
    // Rerun so the viewport and the corner button fit the new header height.
    updateGeometries();
}

int DbGrid::titleHeight() const
{
    return m_header->height();
}

void DbGrid::setCellColor(CellColorFn fn)
{
    m_model->setCellColor(std::move(fn));
}

void DbGrid::setSortMarker(const QString& field, bool ascending)
{
    const int c = columnOf(field);
    // Kept in the model's spelling of the field; an unknown field leaves it empty and both marker
    // and bold column at -1.
    m_sortField = c < 0 ? QString() : m_model->columns()[c].field;
    m_sortAscending = ascending;
    m_header->markerSection = c;
    m_header->markerUp = ascending;
    // The sorted column's title turns bold through the model, which isTitleBold reads back from
    // FontRole.
    m_model->setBoldColumn(c);
    // Only the header is repainted, since the marker is drawn in paintSection.
    m_header->viewport()->update();
}

void DbGrid::clearSortMarker()
{
    m_sortField.clear();
    m_sortAscending = false;
    m_header->markerSection = -1;
    m_model->setBoldColumn(-1);
    m_header->viewport()->update();
}

bool DbGrid::isTitleBold(const QString& field) const
{
    const int c = columnOf(field);
    if (c < 0) return false;
    const QVariant f = m_model->headerData(c, Qt::Horizontal, Qt::FontRole);
    return f.isValid() && f.value<QFont>().bold();
}

void DbGrid::chooseColumns()
{
    QStringList titles;
    QVector<bool> shown;
    QVector<int> logical;
    // The dialog lists columns in visual order; logical records which model column each position
    // stands for, so ticked()[i] maps back to it.
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        logical << c;
        titles << m_model->columns()[c].title;
        shown << !isColumnHidden(c);
    }
    // The modal loop can let the grid be destroyed; the guard keeps the loop below from touching a
    // deleted grid.
    QPointer<DbGrid> self(this);
    ColumnChooser dlg(titles, shown, window());
    if (Dialogs::execModal(&dlg) != QDialog::Accepted || !self) return;
    const QVector<bool> ticked = dlg.ticked();
    for (int i = 0; i < logical.size(); ++i)
        setColumnVisible(m_model->columns()[logical[i]].field, ticked[i]);
}

bool DbGrid::saveLayout(const QString& path) const
{
    QVector<ColumnState> states;
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        const GridColumn& col = m_model->columns()[c];
        // columnWidthOf gives the stored width for hidden columns, so they are saved with the
        // width they will reopen at.
        states << ColumnState{col.field, col.title, columnWidthOf(col.field), !isColumnHidden(c)};
    }
    return ColumnLayout::write(path, states);
}

bool DbGrid::loadLayout(const QString& path)
{
    QVector<ColumnState> saved;
    if (!ColumnLayout::read(path, &saved)) return false;
    QVector<ColumnState> current;
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        const GridColumn& col = m_model->columns()[c];
        current << ColumnState{col.field, col.title, columnWidthOf(col.field), !isColumnHidden(c)};
    }
    // merged is in the visual order to apply: merged[v] goes to position v.
    QVector<ColumnState> merged = ColumnLayout::merge(current, saved);
    bool anyShown = false;
    for (const auto& s : merged) anyShown = anyShown || s.visible;
    if (!anyShown) {   // a layout that hides everything would leave an empty grid
        // Every column takes its present visibility back, while the saved order, titles and widths
        // still apply.
        for (auto& s : merged)
            for (const auto& c : current)
                if (c.field == s.field) s.visible = c.visible;
    }
    for (int v = 0; v < merged.size(); ++v) {
        const ColumnState& s = merged[v];
        const int c = columnOf(s.field);
        if (c < 0) continue;
        // Filling positions in ascending order keeps those already set before v in place.
        const int from = m_header->visualIndex(c);
        if (from != v) m_header->moveSection(from, v);
        if (!s.title.isEmpty()) m_model->setColumnTitle(c, s.title);
        // Stored before setColumnVisible, which shows a column at the model's width.
        m_model->column(c).width = qMax(MinColumnWidth, s.width);
        setColumnVisible(s.field, s.visible);
        if (s.visible) setColumnWidth(c, m_model->column(c).width);
    }
    return true;
}

ExportTable DbGrid::exportTable() const
{
    ExportTable t;
    QVector<int> cols;
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        // Only visible columns go into the export, in visual order with their live widths; each
        // row takes the model's display text for those same columns.
        if (isColumnHidden(c)) continue;
        cols << c;
        const GridColumn& col = m_model->columns()[c];
        t.columns << ExportColumn{col.title, col.field, m_model->fieldType(c), columnWidth(c)};
    }
    const int n = m_model->rowCount();
    t.rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        QStringList row;
        row.reserve(cols.size());
        for (int c : cols) row << m_model->displayText(r, c);
        t.rows << row;
    }
    return t;
}

int DbGrid::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void DbGrid::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter are consumed and become enterPressed, so they never reach the table's own
    // key handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit enterPressed();
        return;
    }
    const QString text = event->text();
    // A character typed without Ctrl, Alt or Meta, e.g. "a" or "7", becomes keyTyped; Shift still
    // counts as plain, while arrows and other keys without printable text go to the table.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && !text.isEmpty() && text.at(0).isPrint()) {
        event->accept();
        emit keyTyped(text);
        return;
    }
    QTableView::keyPressEvent(event);
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The cell is found before the base handler runs; the signal fires only for a left
    // double-click on a cell, not on empty space.
    const QModelIndex idx = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (idx.isValid() && event->button() == Qt::LeftButton) emit rowDoubleClicked();
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    db::RowSet* rs = rowSet();
    // Nothing is sent back while followRowSet is moving the view, or when the row set is already
    // on that row.
    if (m_syncing || !rs || !current.isValid() || current.row() == rs->current()) return;
    // When the row set refuses, the view is sent back to the row set's row on a later event-loop
    // pass, after the current change has finished; self guards against the grid being deleted by
    // then.
    if (!rs->setCurrent(current.row())) {
        // The row set keeps its row while a row is being edited.
        QPointer<DbGrid> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self && self->rowSet()) self->followRowSet(self->rowSet()->current());
        }, Qt::QueuedConnection);
    }
}

void DbGrid::followRowSet(int row)
{
    // Stops the selection change below from reaching setCurrent through currentChanged.
    if (m_syncing) return;
    m_syncing = true;
    // A row outside the model, such as -1 for no current row, clears the selection.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        // Keeps the column the user was in; without one, or when it is hidden, the first visible
        // column in visual order is used, falling back to 0.
        int col = currentIndex().isValid() ? currentIndex().column() : -1;
        if (col < 0 || isColumnHidden(col)) {
            col = 0;
            for (int v = 0; v < m_header->count(); ++v)
                if (!isColumnHidden(m_header->logicalIndex(v))) {
                    col = m_header->logicalIndex(v);
                    break;
                }
        }
        const QModelIndex idx = m_model->index(row, col);
        if (idx.isValid()) {
            // Selects the whole row and brings it into view.
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(idx);
        }
    }
    m_syncing = false;
}

void DbGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // setTitleHeight calls this from the constructor before m_corner is created, hence the check.
    if (!m_corner) return;
    // The button covers the corner above the row header, 14 px wide when the row header is hidden
    // and never under 12 px, and is as tall as the title row.
    const int w = verticalHeader()->isVisible() ? verticalHeader()->width() : 14;
    const int h = m_header->height();
    m_corner->setGeometry(frameWidth(), frameWidth(), qMax(w, 12), h);
    // Raised so the header, laid out by the base call, does not cover it.
    m_corner->raise();
}

DbGrid* listGrid(db::RowSet* rows, const QString& objectName, QWidget* parent)
{
    // A grid for list windows: 23 px rows and titles instead of the constructor's 20 and 17, with
    // the last column stretched to fill the width.
    auto* g = new DbGrid(parent);
    g->setObjectName(objectName);
    g->setRowSet(rows);
    g->setRowHeight(23);
    g->setTitleHeight(23);
    g->setAlternatingRowColors(true);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace ui
