/*
 * Implements the base record window. It reaches the list's row set through vLista, binds its
 * editors to that row set again on each show, and drops pending work on Cancelar or on a confirmed
 * close. The optional item section connects the five item buttons to a second row set, and
 * pControla keeps them enabled according to that row set's edit state. The items' grid reads its
 * column layout from the layout directory when shown and writes it back when closed. The building
 * helpers give the editors, labels, sex group and layouts a uniform spacing.
 */
#include "screens/base/uCadPadrao.h"

#include "core/dCon.h"
#include "db/RowSet.h"
#include "screens/base/BotoesItem.h"
#include "screens/base/uPadCad.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfCadPadrao::TfCadPadrao(QWidget* parent) : Form(parent)
{
    btSalvar = BotoesItem::botao("btSalvar", QStringLiteral("&Salvar"), QStyle::SP_DialogSaveButton, this);
    btCancelar = BotoesItem::botao("btCancelar", QStringLiteral("&Cancelar"), QStyle::SP_DialogCancelButton, this);
    for (QPushButton* b : {btSalvar, btCancelar}) {
        b->setMinimumSize(110, 32);
        b->setAutoDefault(false);
    }
    connect(btSalvar, &QPushButton::clicked, this, [this] { guarded([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { guarded([this] { btCancelarClick(); }); });
}

TfCadPadrao::~TfCadPadrao() = default;

TfPadCad* TfCadPadrao::listaAtual() const
{
    return vLista.data();
}

db::RowSet* TfCadPadrao::cdsCad() const
{
    // This is null when vLista was never set or when the list has been destroyed, since QPointer
    // clears itself, so callers must check for null.
    TfPadCad* l = listaAtual();
    return l ? &l->cdsCad : nullptr;
}

void TfCadPadrao::religa()
{
    db::RowSet* rows = cdsCad();
    // ligaCampos runs only when rebind returns true and the row set exists. refresh runs every
    // time, so the editors show the current row's values.
    if (m_ligacoes.rebind(rows) && rows) ligaCampos(rows);
    m_ligacoes.refresh();
}

// ---------------------------------------------------------------- showing and closing

void TfCadPadrao::FormShow()
{
    religa();
    // vClose is set on every show, so a plain close asks before the work is abandoned.
    vClose = true;
    if (m_grade && dmCon) m_grade->loadLayout(dmCon->vDirCOL + m_layout);
}

void TfCadPadrao::cancela()
{
    if (db::RowSet* rows = cdsCad()) {
        // cancel drops the row's pending edit, and cancelUpdates drops changes that were posted
        // but not yet written.
        rows->cancel();
        // A failed save may have left the row posted but not written.
        rows->cancelUpdates();
    }
}

void TfCadPadrao::btCancelarClick()
{
    cancela();
    // vClose is cleared before closeForm so that FormCloseQuery does not ask again.
    vClose = false;
    closeForm();
}

void TfCadPadrao::FormCloseQuery(bool& canClose)
{
    // After Cancelar, or after a close that was already confirmed, the window closes without
    // asking.
    if (!vClose) return;
    if (!Dialogs::confirm(QStringLiteral("Deseja cancelar a operação e fechar a tela?"))) {
        canClose = false;
        return;
    }
    cancela();
    // vClose is cleared so that a repeated close query does not ask a second time.
    vClose = false;
}

void TfCadPadrao::FormClose()
{
    if (m_grade && dmCon) m_grade->saveLayout(dmCon->vDirCOL + m_layout);
}

bool TfCadPadrao::FormKeyDown(QKeyEvent* event)
{
    // enterMovesOn gets the key first. The base Form sees it only when enterMovesOn does not
    // handle it.
    return enterMovesOn(event) || Form::FormKeyDown(event);
}

// ---------------------------------------------------------------- items

void TfCadPadrao::montaBotoesItem(QWidget* aba, QBoxLayout* destino, const char* sufixo, db::RowSet& itens,
                                  QWidget* primeiro, const QString& perguntaExclusao, bool enterPressiona)
{
    // The buttons are kept in members so that pControla and the derived windows can reach them.
    std::tie(btNItem, btSItem, btEItem, btCItem, btDItem) = BotoesItem::monta(aba, destino, sufixo, enterPressiona);
    m_itens = &itens;
    m_primeiroItem = primeiro;
    m_perguntaExclusao = perguntaExclusao;
    const std::pair<QPushButton*, void (TfCadPadrao::*)()> botoes[] = {
        {btNItem, &TfCadPadrao::btNItemClick}, {btSItem, &TfCadPadrao::btSItemClick},
        {btEItem, &TfCadPadrao::btEItemClick}, {btCItem, &TfCadPadrao::btCItemClick},
        {btDItem, &TfCadPadrao::btDItemClick}};
    for (const auto& [b, h] : botoes)
        connect(b, &QPushButton::clicked, this, [this, h = h] { guarded([this, h] { (this->*h)(); }); });
    // Each state change of the items' row set updates the buttons. pControla is called once here
    // to set the starting state.
    connect(&itens, &db::RowSet::stateChanged, this, [this] { pControla(); });
    pControla();
}

void TfCadPadrao::defineGrade(ui::DbGrid* grade, const QString& arquivoLayout)
{
    m_grade = grade;
    m_layout = arquivoLayout;
}

void TfCadPadrao::pControla()
{
    // Does nothing until montaBotoesItem has run, as in windows without items.
    if (m_itens) BotoesItem::habilita(m_itens->isEditing(), btNItem, btSItem, btEItem, btCItem, btDItem);
}

void TfCadPadrao::btNItemClick()
{
    // This needs montaBotoesItem to have run first, because m_itens and m_primeiroItem are used
    // without a check.
    m_itens->append();
    m_primeiroItem->setFocus();
}

void TfCadPadrao::btSItemClick()
{
    m_itens->post();
}

void TfCadPadrao::btEItemClick()
{
    m_itens->edit();
    // Focus moves only if edit() actually left the row set editing.
    if (m_itens->isEditing()) m_primeiroItem->setFocus();
}

void TfCadPadrao::btCItemClick()
{
    m_itens->cancel();
}

void TfCadPadrao::btDItemClick()
{
    BotoesItem::exclui(*m_itens, m_perguntaExclusao);
}

// ---------------------------------------------------------------- building

QLineEdit* TfCadPadrao::campo(const char* objectName, int largura)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(objectName));
    // A width of zero or less leaves the width to the layout.
    if (largura > 0) e->setFixedWidth(largura);
    return e;
}

QLabel* TfCadPadrao::rotulo(const QString& text, QWidget* buddy, bool primeiro)
{
    // Air between one line of fields and the labels of the next.
    return ui::buddyLabel(text, buddy, this, !primeiro);
}

ui::RadioGroup* TfCadPadrao::grupoSexo(QWidget* parent)
{
    auto* g = new ui::RadioGroup(QStringLiteral("Sexo"), parent);
    g->setObjectName(QStringLiteral("DBRadioGroup1"));
    g->setItems({QStringLiteral("Masculino"), QStringLiteral("Feminino")}, {QStringLiteral("M"), QStringLiteral("F")});
    g->setColumns(2);
    return g;
}

QGridLayout* TfCadPadrao::grade(QWidget* parent)
{
    auto* g = new QGridLayout(parent);
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(2);
    return g;
}

QVBoxLayout* TfCadPadrao::corpo()
{
    // The layout is installed on the window itself, so it is meant to be called once per window.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(8);
    return v;
}

QHBoxLayout* TfCadPadrao::linhaBotoes()
{
    // The stretch first pushes Salvar and Cancelar to the right.
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(btSalvar);
    h->addWidget(btCancelar);
    return h;
}
