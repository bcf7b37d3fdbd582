#pragma once
#include <QString>
#include <QVector>

namespace ui {

// The user's arrangement of one grid column, as kept in a layout file.
struct ColumnState {
    QString field;
    QString title;
    int width = 0;
    bool visible = true;
};

namespace ColumnLayout {

// A readable JSON file: {"columns": [{"field", "title", "width", "visible"}, ...]}
// in visual order. Creates the directory when missing.
bool write(const QString& path, const QVector<ColumnState>& columns);
// False (and nothing read) when the file is missing or not a layout file.
bool read(const QString& path, QVector<ColumnState>* columns);
// The grid's columns (current, in visual order) rearranged as saved: the saved
// fields that still exist first, in the saved order with the saved settings,
// then the columns the file does not know, in their current order and state.
// Field names are compared without regard to case.
QVector<ColumnState> merge(const QVector<ColumnState>& current, const QVector<ColumnState>& saved);

} // namespace ColumnLayout
} // namespace ui
