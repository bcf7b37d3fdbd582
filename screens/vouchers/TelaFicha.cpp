/*
 * Builds the pieces that the voucher screens lay out the same way: bold captions, a payment-plan
 * combo kept in step with a row set, a margin-free vertical stack, an Enter-key test and a
 * QVariant-to-money conversion. listaPlanos refills the combo on every rowsReset of the row set.
 * It then reselects, through mostraPlano, whatever plan the callback returns at that moment.
 */
#include "screens/vouchers/TelaFicha.h"

#include "db/RowSet.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace TelaFicha {

QLabel* rotulo(const QString& texto, QWidget* parent, QWidget* buddy)
{
    auto* l = new QLabel(texto, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    if (buddy) l->setBuddy(buddy);
    return l;
}

QComboBox* comboPlano(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("JvDBLookupCombo1"));
    c->setAccessibleName(QStringLiteral("Forma de Pagamento"));
    c->setMinimumWidth(200);
    return c;
}

void listaPlanos(QComboBox* combo, db::RowSet& planos, std::function<QVariant()> atual)
{
    // The lambda holds planos by reference, so the row set must outlive the combo while the
    // connection made below can still fire.
    auto preenche = [combo, &planos, atual] {
        {
            // Clearing and refilling would otherwise emit a currentIndexChanged for each step, and
            // listeners would see passing indexes that no user picked.
            const QSignalBlocker b(combo);
            combo->clear();
            if (planos.isActive())
                for (int r = 0; r < planos.rowCount(); ++r)
                    combo->addItem(planos.value(r, QStringLiteral("nome")).toString(), planos.value(r, QStringLiteral("id")));
        }
        mostraPlano(combo, atual());
    };
    // The combo is the context object, so the connection ends when the combo is destroyed.
    QObject::connect(&planos, &db::RowSet::rowsReset, combo, preenche);
    preenche();
}

void mostraPlano(QComboBox* combo, const QVariant& plano)
{
    const QSignalBlocker b(combo);
    // findData gives -1 for a plan not in the list, so an unlisted plan leaves no selection, just
    // as a null one does.
    combo->setCurrentIndex(plano.isNull() ? -1 : combo->findData(plano));
}

void empilha(QWidget* janela, QWidget* topo, QWidget* grade, QWidget* baixo)
{
    auto* v = new QVBoxLayout(janela);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(topo);
    v->addWidget(grade, 1);
    v->addWidget(baixo);
}

bool ehEnter(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
           && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

db::Currency moeda(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return {};
    if (v.metaType() == QMetaType::fromType<db::Currency>()) return v.value<db::Currency>();
    db::Currency c;
    // Text that Currency::parse rejects falls back to the variant's double value.
    if (!db::Currency::parse(v.toString(), &c)) c = db::Currency::fromDouble(v.toDouble());
    return c;
}

} // namespace TelaFicha
