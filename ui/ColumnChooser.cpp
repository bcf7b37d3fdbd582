/*
 * Builds the column-picking dialog: a scrollable list of check boxes, one per title, ticked from
 * the shown flags, and an OK button wired to accept(). ticked() reads the boxes back in the same
 * order as titles, so a caller can map each flag to the column it passed at that position.
 */
#include "ui/ColumnChooser.h"

#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

ColumnChooser::ColumnChooser(const QStringList& titles, const QVector<bool>& shown, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ColumnChooser"));
    setWindowTitle(QStringLiteral("Selecionar Colunas"));

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(8, 8, 8, 8);
    listLayout->setSpacing(4);
    for (int i = 0; i < titles.size(); ++i) {
        auto* box = new QCheckBox(titles[i], list);
        // shown may be shorter than titles; boxes past its end start unticked, e.g. three titles
        // with shown {true} tick only the first.
        box->setChecked(i < shown.size() && shown[i]);
        listLayout->addWidget(box);
        m_boxes << box;
    }
    listLayout->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    // Grows by 24 px per title from 40, capped at 360: 5 titles give 160 px, 20 titles give 360 px
    // and the list scrolls.
    scroll->setMinimumHeight(qMin(360, 40 + 24 * int(titles.size())));

    m_ok = new QPushButton(QStringLiteral("&OK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &ColumnChooser::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    setMinimumWidth(240);
}

QVector<bool> ColumnChooser::ticked() const
{
    QVector<bool> out;
    for (auto* b : m_boxes) out << b->isChecked();
    return out;
}

void ColumnChooser::accept()
{
    // One ticked box is enough to close the dialog as accepted; with none, the message is shown
    // and the dialog stays open, so an OK through this slot never hands back an all-false
    // ticked().
    for (auto* b : m_boxes)
        if (b->isChecked()) {
            QDialog::accept();
            return;
        }
    Dialogs::info(QStringLiteral("Selecione pelo menos uma coluna."));
}

} // namespace ui
