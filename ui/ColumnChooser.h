#pragma once
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QPushButton;

namespace ui {

// "Selecionar Colunas": one check box per column, in the grid's visual order.
// "&OK" with no box ticked warns and keeps the dialog open.
class ColumnChooser : public QDialog {
    Q_OBJECT
public:
    ColumnChooser(const QStringList& titles, const QVector<bool>& shown, QWidget* parent = nullptr);

    QList<QCheckBox*> checkBoxes() const { return m_boxes; }
    QPushButton* okButton() const { return m_ok; }
    QVector<bool> ticked() const;

public slots:
    void accept() override;

private:
    QList<QCheckBox*> m_boxes;
    QPushButton* m_ok;
};

} // namespace ui
