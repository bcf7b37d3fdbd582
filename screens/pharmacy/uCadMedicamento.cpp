/*
 * Runs the entry window for one pharmacy hand-out: a member section bound to the row set given to
 * ligaCampos, and an in-memory item row set, cdsItem, edited through a medicine combo, a quantity
 * spin box and a grid. A card number is turned into a client when the card field is left or when
 * the client search window returns one, and the client's name, cpf, id and company are filled into
 * the pending row of cdsCad(). Items get their id and starting quantity on insert, and the
 * medicine's name, unit, lot, validity, cost and value when posted. FormShow must run before items
 * are entered because it opens sdsMedicamento and creates cdsItem. Saving posts any open item,
 * builds a Dispensa::Lancamento, checks it, asks for confirmation, writes it, drops the pending
 * row, reloads the list and closes the window.
 */
#include "screens/pharmacy/uCadMedicamento.h"

#include "core/dCon.h"
#include "screens/base/uPadCad.h"
#include "screens/clients/uBusCli.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldExit.h"
#include "ui/FieldHelpers.h"
#include "ui/ScreenRegistry.h"
#include "ui/ValueLabel.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

// Shared instance that TfMedicamento creates on first use and reuses afterwards; the destructor
// sets it back to null.
TfCadMedicamento* fCadMedicamento = nullptr;
// Runs the registration during static initialisation; the stored flag exists only so the call is
// made.
static const bool registrado = RegistraTela("fCadMedicamento", fCadMedicamento);

TfCadMedicamento::TfCadMedicamento(QWidget* parent) : TfCadPadrao(parent)
{
    setObjectName(QStringLiteral("fCadMedicamento"));
    setWindowTitle(QStringLiteral("Farmácia"));
    resize(760, 560);

    // ---- member
    auto* gbPaciente = new QGroupBox(QStringLiteral("Paciente"), this);
    auto* gp = grade(gbPaciente);
    gp->setContentsMargins(10, 8, 10, 10);
    JvDBComboEdit1 = new QLineEdit(gbPaciente);
    JvDBComboEdit1->setObjectName(QStringLiteral("JvDBComboEdit1"));
    JvDBComboEdit1->setFixedWidth(190);
    // The search icon sits inside the card field; it is connected to the client search further
    // down.
    acBuscaCliente = JvDBComboEdit1->addAction(QIcon(QStringLiteral(":/imagens/pesquisar.png")),
                                               QLineEdit::TrailingPosition);
    acBuscaCliente->setObjectName(QStringLiteral("acBuscaCliente"));
    acBuscaCliente->setToolTip(QStringLiteral("Pesquisar cliente"));
    lbNome = new QLabel(gbPaciente);
    lbNome->setObjectName(QStringLiteral("lbNome"));
    lbCarteira = new QLabel(gbPaciente);
    lbCarteira->setObjectName(QStringLiteral("lbCarteira"));
    // Both value labels use a bold copy of lbNome's font.
    QFont forte = lbNome->font();
    forte.setBold(true);
    lbNome->setFont(forte);
    lbCarteira->setFont(forte);
    lbNome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbCarteira->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui::valueLabel(lbNome, QStringLiteral("Nome"));
    ui::valueLabel(lbCarteira, QStringLiteral("Carteirinha"));
    auto* lbCartao = ui::buddyLabel(QStringLiteral("Carteira"), JvDBComboEdit1, gbPaciente);
    gp->addWidget(lbCartao, 0, 0);
    gp->addWidget(new QLabel(QStringLiteral("Nome"), gbPaciente), 0, 1);
    gp->addWidget(new QLabel(QStringLiteral("Carteirinha"), gbPaciente), 0, 2);
    gp->addWidget(JvDBComboEdit1, 1, 0);
    gp->addWidget(lbNome, 1, 1);
    gp->addWidget(lbCarteira, 1, 2);
    gp->setColumnStretch(1, 1);

    // ---- medicines
    pgMedicamentos = new QTabWidget(this);
    pgMedicamentos->setObjectName(QStringLiteral("pgMedicamentos"));
    auto* tsMedicamentos = new QWidget(pgMedicamentos);
    tsMedicamentos->setObjectName(QStringLiteral("tsMedicamentos"));
    pgMedicamentos->addTab(tsMedicamentos, QStringLiteral("Medicamentos"));
    auto* vm = new QVBoxLayout(tsMedicamentos);
    vm->setContentsMargins(10, 8, 10, 10);
    vm->setSpacing(8);

    JvDBLookupCombo1 = new QComboBox(tsMedicamentos);
    JvDBLookupCombo1->setObjectName(QStringLiteral("JvDBLookupCombo1"));
    JvDBLookupCombo1->setMinimumWidth(380);
    JvDBLookupCombo1->setMaxVisibleItems(16);
    JvDBSpinEdit1 = new QSpinBox(tsMedicamentos);
    JvDBSpinEdit1->setObjectName(QStringLiteral("JvDBSpinEdit1"));
    JvDBSpinEdit1->setRange(0, 999999);
    JvDBSpinEdit1->setFixedWidth(90);
    lbUnidade = new QLabel(tsMedicamentos);
    lbUnidade->setObjectName(QStringLiteral("lbUnidade"));
    ui::valueLabel(lbUnidade, QStringLiteral("Unidade"));
    auto* gi = grade();
    gi->addWidget(ui::buddyLabel(QStringLiteral("Medicamento"), JvDBLookupCombo1, tsMedicamentos), 0, 0);
    gi->addWidget(ui::buddyLabel(QStringLiteral("Quantidade"), JvDBSpinEdit1, tsMedicamentos), 0, 1, 1, 2);
    gi->addWidget(JvDBLookupCombo1, 1, 0);
    gi->addWidget(JvDBSpinEdit1, 1, 1);
    gi->addWidget(lbUnidade, 1, 2);
    gi->setColumnStretch(0, 1);
    gi->setColumnMinimumWidth(2, 110);
    vm->addLayout(gi);

    montaBotoesItem(tsMedicamentos, vm, "Item", cdsItem, JvDBLookupCombo1, QStringLiteral("Excluir Lançamento?"));

    grCad = new ui::DbGrid(tsMedicamentos);
    grCad->setObjectName(QStringLiteral("grCad"));
    // The grid shows cdsItem; the destructor detaches it because cdsItem, as a member, is
    // destroyed before the child widgets are.
    grCad->setRowSet(&cdsItem);
    grCad->setColumns({
        ui::GridColumn(QStringLiteral("Medicamento"), QStringLiteral("nmedicamento"), true, 380),
        ui::GridColumn(QStringLiteral("Quantidade"), QStringLiteral("quantidade"), true, 90),
        ui::GridColumn(QStringLiteral("Unidade de Medida"), QStringLiteral("unmed"), true, 150),
    });
    grCad->horizontalHeader()->setStretchLastSection(true);
    vm->addWidget(grCad, 1);
    defineGrade(grCad, QLatin1String(ArquivoLayout));

    auto* main = corpo();
    main->setSpacing(10);
    main->addWidget(gbPaciente);
    main->addWidget(pgMedicamentos, 1);
    main->addLayout(linhaBotoes());

    // Consecutive pairs are chained, so these 11 widgets make 10 setTabOrder calls; the loop
    // starts at 1 to pair each widget with the one before it.
    QWidget* ordem[] = {JvDBComboEdit1, btNItem, JvDBLookupCombo1, JvDBSpinEdit1, btSItem, btEItem,
                        btCItem, btDItem, grCad, btSalvar, btCancelar};
    for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);

    // ---- medicine list and items
    sdsMedicamento.setConnection(dmCon ? &dmCon->SQLConexao : nullptr);
    Dispensa::DeclaraCamposMedicamentos(sdsMedicamento);
    Dispensa::DeclaraCamposItem(cdsItem);
    // New items are numbered and get a starting quantity here.
    cdsItem.onNewRecord = [this](db::RowSet&) { cdsItemNewRecord(); };
    // Returning false from this hook stops the post, leaving the item open for correction.
    cdsItem.onBeforePost = [this](db::RowSet&) { return cdsItemBeforePost(); };
    // The unit label is refreshed when the cursor moves, when the rows are reloaded and when any
    // value changes, so picking a medicine in the combo shows its unit straight away.
    connect(&cdsItem, &db::RowSet::currentChanged, this, [this] { mostraUnidade(); });
    connect(&cdsItem, &db::RowSet::rowsReset, this, [this] { mostraUnidade(); });
    connect(&cdsItem, &db::RowSet::valueChanged, this, [this] { mostraUnidade(); });
    // The combo writes the chosen medicine's id into cdsItem's medicamento field and lists the
    // medicines by nnome.
    ui::bindLookupCombo(JvDBLookupCombo1, &cdsItem, QStringLiteral("medicamento"), &sdsMedicamento,
                        QStringLiteral("id"), QStringLiteral("nnome"));
    ui::bindSpinEdit(JvDBSpinEdit1, &cdsItem, QStringLiteral("quantidade"));

    connect(acBuscaCliente, &QAction::triggered, this, [this] { guarded([this] { JvDBComboEdit1ButtonClick(); }); });

    // The lookup runs only while the window is visible, so focus leaving the card field as the
    // window hides does not start a client query.
    auto* saida = new ui::FieldExit(this, [this](QObject*) {
        if (isVisible()) guarded([this] { JvDBComboEdit1Exit(); });
    });
    saida->watch(JvDBComboEdit1);
}

TfCadMedicamento::~TfCadMedicamento()
{
    // Without this, the grid would keep a pointer to cdsItem after cdsItem is destroyed.
    grCad->setRowSet(nullptr);
    // Only an instance that is still registered clears the global pointer; an older instance must
    // not null out a newer one.
    if (fCadMedicamento == this) fCadMedicamento = nullptr;
}

void TfCadMedicamento::ligaCampos(db::RowSet* rows)
{
    // The card field and lbCarteira both show carteira; the card editor drops lower-case letters.
    ui::EditOptions cartao;
    cartao.dropLowerCase = true;
    liga(ui::bindLineEdit(JvDBComboEdit1, rows, QStringLiteral("carteira"), cartao));
    liga(ui::bindLabel(lbNome, rows, QStringLiteral("nome")));
    liga(ui::bindLabel(lbCarteira, rows, QStringLiteral("carteira")));
}

// ---------------------------------------------------------------- showing and closing

void TfCadMedicamento::FormShow()
{
    // The medicine list is read again for the user's company each time the window is shown, so
    // items use the data as it was at that moment.
    TfCadPadrao::FormShow();
    sdsMedicamento.close();
    sdsMedicamento.open(Dispensa::SqlMedicamentos(dmCon->vEmpUser));
    // Closing cdsItem and then creating it locally empties out any items left from an earlier
    // hand-out.
    cdsItem.close();
    cdsItem.createLocal();
    pgMedicamentos->setCurrentIndex(0);
    JvDBComboEdit1->setFocus();
}

// The list's pending row is dropped; it holds no change written or to write.
void TfCadMedicamento::cancela()
{
    if (db::RowSet* rows = cdsCad(); rows && rows->isEditing()) rows->cancel();
}

void TfCadMedicamento::FormClose()
{
    TfCadPadrao::FormClose();
    cdsItem.close();
    sdsMedicamento.close();
}

bool TfCadMedicamento::FormKeyDown(QKeyEvent* event)
{
    // Both Return and keypad Enter count, but not when Ctrl or Alt is held.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (enter) {
        QWidget* w = focusWidget();
        if (w == JvDBComboEdit1) {
            // A blank card number asks for the client; otherwise on to the
            // medicine, or to "Novo" when no item is being entered.
            if (JvDBComboEdit1->text().trimmed().isEmpty()) JvDBComboEdit1ButtonClick();
            else if (JvDBLookupCombo1->isEnabled()) JvDBLookupCombo1->setFocus();
            else btNItem->setFocus();
            // Returning true consumes the key, so the default Enter handling does not run as well.
            return true;
        }
        if (w == JvDBLookupCombo1) {
            JvDBSpinEdit1->setFocus();
            return true;
        }
        // The spin box's inner editor is its child, so focus may rest there rather than on the
        // spin box itself.
        if (w == JvDBSpinEdit1 || (w && w->parent() == JvDBSpinEdit1)) {
            // Enter on the quantity posts the item, but only when the store button is enabled.
            if (btSItem->isEnabled()) btSItem->click();
            return true;
        }
    }
    // The lower-case letters of the card number are dropped as they are typed.
    return Form::FormKeyDown(event);
}

void TfCadMedicamento::recusa(const Dispensa::Recusa& r)
{
    using Dispensa::Campo;
    // Maps each field a refusal can name to the widget that shows it.
    Tela::MostraRecusa(r, {{Campo::Carteira, JvDBComboEdit1}, {Campo::Medicamento, JvDBLookupCombo1},
                           {Campo::Quantidade, JvDBSpinEdit1}});
}

// ---------------------------------------------------------------- member

void TfCadMedicamento::limpaMembro()
{
    db::RowSet* rows = cdsCad();
    // Member fields are changed only while the pending row is being edited; the card number itself
    // is left as it is.
    if (!rows || !rows->isEditing()) return;
    for (const char* f : {"nome", "cpf", "cliente", "empcliente"}) rows->setValue(QString::fromLatin1(f), QVariant());
}

void TfCadMedicamento::JvDBComboEdit1Exit()
{
    db::RowSet* rows = cdsCad();
    if (!rows || !rows->isEditing()) return;
    // The card number is read from the row, not from the widget, so the binding must already have
    // written it.
    const QString carteira = rows->asString(QStringLiteral("carteira"));
    if (carteira.isEmpty()) {
        limpaMembro();
        return;
    }
    // The shared temporary query is closed on every path after it is opened.
    db::Query& q = dmCon->sqlTemp;
    q.close();
    q.open(Dispensa::SqlCliente(carteira));
    // An unknown card clears any client filled in before, so an old name cannot stay next to a new
    // card number.
    if (q.isEmpty()) {
        q.close();
        limpaMembro();
        recusa({QStringLiteral("Cliente não localizado!"), Dispensa::Campo::Carteira});
        // Leaving the field moves the cursor on after this: it is brought back.
        focusAgain(JvDBComboEdit1);
        return;
    }
    // The query's id becomes cliente and its empresa becomes empcliente in the pending row.
    rows->setValue(QStringLiteral("nome"), q.field(QStringLiteral("nome")));
    rows->setValue(QStringLiteral("cpf"), q.field(QStringLiteral("cpf")));
    rows->setValue(QStringLiteral("cliente"), q.field(QStringLiteral("id")));
    rows->setValue(QStringLiteral("empcliente"), q.field(QStringLiteral("empresa")));
    q.close();
}

void TfCadMedicamento::JvDBComboEdit1ButtonClick()
{
    // Cleared first, so a card left over from an earlier search is not taken as a new choice.
    dmCon->vCartCli.clear();
    AbreFormModal<TfBusCli>();
    db::RowSet* rows = cdsCad();
    if (dmCon->vCartCli.isEmpty() || !rows || !rows->isEditing()) return;
    // The chosen card is written to the row and then goes through the same lookup as leaving the
    // field.
    rows->setValue(QStringLiteral("carteira"), dmCon->vCartCli);
    JvDBComboEdit1Exit();
    // If the lookup found no client, focus stays where that lookup put it.
    if (rows->isNull(QStringLiteral("cliente"))) return;
    if (JvDBLookupCombo1->isEnabled()) JvDBLookupCombo1->setFocus();
    else btNItem->setFocus();
}

// ---------------------------------------------------------------- items

void TfCadMedicamento::cdsItemNewRecord()
{
    // The new item id is one more than the largest id so far: ids 1, 2 and 5 give 6, and an empty
    // list gives 1.
    const QVariant maior = cdsItem.max(QStringLiteral("id"));
    cdsItem.setValue(QStringLiteral("id"), (maior.isNull() ? 0 : maior.toInt()) + 1);
    cdsItem.setValue(QStringLiteral("quantidade"), 0);
}

bool TfCadMedicamento::cdsItemBeforePost()
{
    // The medicine and quantity are checked first; a refusal shows its message and blocks the
    // post.
    Dispensa::Item item;
    item.medicamento = cdsItem.asInt(QStringLiteral("medicamento"));
    item.quantidade = cdsItem.asInt(QStringLiteral("quantidade"));
    if (auto r = Dispensa::VerificaItem(item)) {
        recusa(*r);
        return false;
    }
    // What the medicine list holds now (read when the window was shown).
    if (!sdsMedicamento.locate(QStringLiteral("id"), item.medicamento)) {
        recusa({QStringLiteral("Informe o Medicamento!"), Dispensa::Campo::Medicamento});
        return false;
    }
    // The name, unit, lot, validity, cost and value are copied in when the item is posted, so the
    // item keeps the values that sdsMedicamento held when the window was shown.
    cdsItem.setValue(QStringLiteral("nmedicamento"), sdsMedicamento.value(QStringLiteral("nome")));
    for (const char* f : {"unmed", "lote", "validade", "custo", "valor"})
        cdsItem.setValue(QString::fromLatin1(f), sdsMedicamento.value(QString::fromLatin1(f)));
    return true;
}

void TfCadMedicamento::btSItemClick()
{
    // Focus moves to Novo only after a successful post; after a refusal it stays where the refusal
    // left it.
    if (cdsItem.post()) btNItem->setFocus();
}

void TfCadMedicamento::mostraUnidade()
{
    QString unidade;
    // The label is left blank when there is no current item, when no medicine is chosen or when
    // the medicine is not in the list.
    if (cdsItem.isActive() && cdsItem.current() >= 0 && sdsMedicamento.isActive()) {
        const QVariant med = cdsItem.value(QStringLiteral("medicamento"));
        // This reads rows by index instead of using locate, so sdsMedicamento's current row does
        // not move.
        for (int r = 0; !med.isNull() && r < sdsMedicamento.rowCount(); ++r)
            if (sdsMedicamento.value(r, QStringLiteral("id")) == med) {
                unidade = sdsMedicamento.value(r, QStringLiteral("unmed")).toString();
                break;
            }
    }
    lbUnidade->setText(unidade);
}

// ---------------------------------------------------------------- saving

Dispensa::Lancamento TfCadMedicamento::lancamento() const
{
    // Company and user come from the session; the member fields are filled only when the list has
    // a current row, otherwise they keep their defaults.
    Dispensa::Lancamento l;
    l.empresa = dmCon->vEmpUser;
    l.usuario = dmCon->vIdUser;
    if (db::RowSet* rows = cdsCad(); rows && rows->isActive() && rows->current() >= 0) {
        l.carteira = rows->asString(QStringLiteral("carteira"));
        l.cliente = rows->asInt(QStringLiteral("cliente"));
        l.empcliente = rows->asInt(QStringLiteral("empcliente"));
    }
    // Every row of cdsItem becomes an item; a null cost or value leaves that Item field at its
    // default.
    for (int r = 0; r < cdsItem.rowCount(); ++r) {
        Dispensa::Item i;
        i.medicamento = cdsItem.value(r, QStringLiteral("medicamento")).toInt();
        i.quantidade = cdsItem.value(r, QStringLiteral("quantidade")).toInt();
        i.lote = cdsItem.value(r, QStringLiteral("lote")).toString();
        i.validade = cdsItem.value(r, QStringLiteral("validade")).toDate();
        const QVariant custo = cdsItem.value(r, QStringLiteral("custo"));
        const QVariant valor = cdsItem.value(r, QStringLiteral("valor"));
        if (!custo.isNull()) i.custo = custo.value<db::Currency>();
        if (!valor.isNull()) i.valor = valor.value<db::Currency>();
        l.itens << i;
    }
    return l;
}

void TfCadMedicamento::btSalvarClick()
{
    // An item still being typed is finished first (or the save stops at its message).
    if (cdsItem.isEditing() && !cdsItem.post()) return;
    const Dispensa::Lancamento l = lancamento();
    // Whole-entry checks run only after any open item has been posted, so that item is included in
    // them.
    if (auto r = Dispensa::Verifica(l)) return recusa(*r);
    if (!Dialogs::confirm(QStringLiteral("Deseja realmente lançar os medicamentos listados?"))) return;

    // The hand-out is written through the main connection.
    Dispensa::Lanca(dmCon->SQLConexao, l);

    // Stored: the list shows the new rows as the database holds them.
    cancela();
    vClose = false;
    if (TfPadCad* l = listaAtual()) l->Recarrega();
    closeForm();
}
