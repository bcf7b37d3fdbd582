/*
 * Builds and runs the voucher entry screen: a card box with its client lookup, a grid of booked
 * items, remarks, a payment-plan combo and the save and cancel buttons, all bound to in-memory row
 * sets. FormShow reopens every list and appends one new header row, and when an order id was
 * handed over it fills the client and books that order's item through the same path as the
 * scheduling button. Items come from the scheduling screen or from other screens through
 * AcrescentaItem, and each change retotals the header, whose total label follows the header's
 * value signals. Saving looks up a pending card, checks the voucher, takes the payment in
 * fPagFicha, then issues, prints and closes; a refused or failed issue undoes the payment and
 * keeps the screen open. The card lookup after leaving the box is queued and guarded by
 * m_saidaPendente so it runs once.
 */
#include "screens/vouchers/uFicha.h"

#include "ui/AbreForm.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"
#include "core/dCon.h"
#include "core/uFuncoes.h"
#include "db/Literals.h"
#include "db/Query.h"
#include "report/ReportEngine.h"
#include "screens/vouchers/EmissaoFicha.h"
#include "screens/vouchers/ImpressaoFicha.h"
#include "screens/vouchers/TelaFicha.h"
#include "screens/vouchers/uPagFicha.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/ValueLabel.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Shared instance pointer; the destructor clears it only while it still points at the form being
// destroyed.
TfFicha* fFicha = nullptr;
// Registered during static initialization under its screen name, instance pointer and action name;
// the bool only forces the call to run.
static const bool registrado = RegistraTela("fFicha", fFicha, "acFicha");

namespace {

using TelaFicha::ehEnter;
using TelaFicha::moeda;
using TelaFicha::rotulo;

// Read-only value label: selectable by mouse but not editable, with its caption passed to
// ui::valueLabel (lbPedido passes an empty one).
QLabel* valor(const char* nome, const QString& legenda, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nome));
    ui::valueLabel(l, legenda);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

TfFicha::TfFicha(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fFicha"));
    setWindowTitle(QStringLiteral("Voucher de Encaminhamento"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    resize(860, 600);

    // Without a data module every row set gets a null connection, so the screen can still be
    // built.
    db::Connection* conn = dmCon ? &dmCon->SQLConexao : nullptr;
    for (db::RowSet* rs : {&cdsCad, &cdsICad, &sdsPlanPag, &sdsCliente, &sdsParceiro, &sdsAgenda})
        rs->setConnection(conn);
    Ficha::DeclaraCabecalho(cdsCad);
    Ficha::DeclaraItens(cdsICad, dmCon ? &dmCon->sdsServico : nullptr, sdsAgenda);
    // New item rows get their defaults from cdsICadNewRecord, which reads dmCon when the row is
    // created.
    cdsICad.onNewRecord = [this](db::RowSet&) { cdsICadNewRecord(); };
    Ficha::DeclaraPlanos(sdsPlanPag);
    sdsParceiro.setSql(Ficha::SqlParceiro);
    Ficha::DeclaraAgenda(sdsAgenda);

    // ---- top panel: client and partner
    auto* topo = new QWidget(this);
    JvDBComboEdit1 = new QLineEdit(topo);
    JvDBComboEdit1->setObjectName(QStringLiteral("JvDBComboEdit1"));
    JvDBComboEdit1->setAccessibleName(QStringLiteral("Cliente"));
    JvDBComboEdit1->setMaximumWidth(220);
    // The search icon sits inside the box; its action opens the client search
    // (JvDBComboEdit1ButtonClick).
    acBuscaCliente = JvDBComboEdit1->addAction(QIcon(QStringLiteral(":/imagens/pesquisar.png")),
                                              QLineEdit::TrailingPosition);
    acBuscaCliente->setObjectName(QStringLiteral("acBuscaCliente"));
    acBuscaCliente->setText(QStringLiteral("Pesquisar Cliente"));
    acBuscaCliente->setToolTip(QStringLiteral("Pesquisar Cliente"));
    ui::EditOptions cartao;
    cartao.dropLowerCase = true;
    // The box edits the header's carteira field, so lookups read the card from cdsCad rather than
    // from the widget text.
    ui::bindLineEdit(JvDBComboEdit1, &cdsCad, QStringLiteral("carteira"), cartao);

    lbNome = valor("lbNome", QStringLiteral("Nome do cliente"), topo);
    lbCarteira = valor("lbCarteira", QStringLiteral("Carteirinha do cliente"), topo);
    // Its text names itself ("Pedido 1.35", or the printout under way).
    lbPedido = valor("lbPedido", QString(), topo);
    {
        QFont f = lbPedido->font();
        f.setBold(true);
        lbPedido->setFont(f);
        lbPedido->setStyleSheet(QStringLiteral("color: #B03A2E;"));
    }
    // Hidden until an order or a printout name gives it text.
    lbPedido->hide();
    lbParceiro = valor("lbParceiro", QStringLiteral("Parceiro"), topo);
    lbEndereco = valor("lbEndereco", QStringLiteral("Endereço"), topo);
    lbEndereco->setWordWrap(true);
    btAgendamento = new QPushButton(QStringLiteral("Agendamento"), topo);
    btAgendamento->setObjectName(QStringLiteral("btAgendamento"));
    btRemAge = new QPushButton(QStringLiteral("Remover"), topo);
    btRemAge->setObjectName(QStringLiteral("btRemAge"));

    auto* g = new QGridLayout(topo);
    g->setContentsMargins(12, 12, 12, 6);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(8);
    g->addWidget(rotulo(QStringLiteral("Cliente"), topo, JvDBComboEdit1), 0, 0, Qt::AlignRight);
    g->addWidget(JvDBComboEdit1, 0, 1);
    g->addWidget(lbPedido, 0, 2, 1, 2, Qt::AlignRight);
    g->addWidget(rotulo(QStringLiteral("Nome"), topo), 1, 0, Qt::AlignRight);
    g->addWidget(lbNome, 1, 1, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Carteirinha"), topo), 2, 0, Qt::AlignRight);
    g->addWidget(lbCarteira, 2, 1, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Parceiro"), topo), 3, 0, Qt::AlignRight);
    g->addWidget(lbParceiro, 3, 1, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Endereço"), topo), 4, 0, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(lbEndereco, 4, 1, 1, 3);
    auto* botoesItem = new QHBoxLayout;
    botoesItem->addStretch(1);
    botoesItem->addWidget(btAgendamento);
    botoesItem->addWidget(btRemAge);
    g->addLayout(botoesItem, 5, 0, 1, 4);
    // Column 3 takes the spare width, which widens the value labels that span columns 1 to 3.
    g->setColumnStretch(3, 1);

    // ---- items
    JvDBGrid1 = new ui::DbGrid(this);
    JvDBGrid1->setObjectName(QStringLiteral("JvDBGrid1"));
    JvDBGrid1->setAccessibleName(QStringLiteral("Serviços do voucher"));
    JvDBGrid1->setRowSet(&cdsICad);
    // The scheduling time shows as day/month/year with hours and minutes, and the value uses the
    // ",0.00" pattern.
    JvDBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("Procedimento"), QStringLiteral("procedimento"), true, 130),
        ui::GridColumn(QStringLiteral("Descrição"), QStringLiteral("descricao"), true, 360),
        ui::GridColumn(QStringLiteral("Agendamento"), QStringLiteral("dthinicial"), true, 130, Qt::AlignCenter, {},
                       QStringLiteral("dd/MM/yyyy hh:mm")),
        ui::GridColumn(QStringLiteral("Valor"), QStringLiteral("total"), true, 100, {}, {}, QStringLiteral(",0.00")),
    });

    // ---- bottom panel: total, remarks, plan, buttons
    auto* baixo = new QWidget(this);
    lbTotal = valor("lbTotal", QStringLiteral("Total"), baixo);
    {
        QFont f = lbTotal->font();
        f.setBold(true);
        // Scaled by 1.4: a 10-point font becomes 14 points.
        f.setPointSizeF(f.pointSizeF() * 1.4);
        lbTotal->setFont(f);
    }
    auto* grupo = new QGroupBox(QStringLiteral("Observações (Aparece no Voucher)"), baixo);
    DBMemo1 = new QPlainTextEdit(grupo);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setAccessibleName(QStringLiteral("Observações"));
    DBMemo1->setTabChangesFocus(true);
    DBMemo1->setMaximumHeight(70);
    ui::bindMemo(DBMemo1, &cdsCad, QStringLiteral("observacao"));
    auto* vg = new QVBoxLayout(grupo);
    vg->addWidget(DBMemo1);
    JvDBLookupCombo1 = TelaFicha::comboPlano(baixo);
    // The lambda returns m_plano at the moment it is called, so the combo gets the current plan,
    // not the value at construction.
    TelaFicha::listaPlanos(JvDBLookupCombo1, sdsPlanPag, [this] { return QVariant(m_plano); });
    // activated is emitted only on a user choice, so setting the combo from code (mostraPlano)
    // does not overwrite m_plano.
    connect(JvDBLookupCombo1, &QComboBox::activated, this, [this](int i) {
        m_plano = JvDBLookupCombo1->itemData(i).toInt();
    });
    btConcluir = new QPushButton(QStringLiteral("&Salvar"), baixo);
    btConcluir->setObjectName(QStringLiteral("btConcluir"));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), baixo);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Starts on the constructor's connection, possibly null; Grava sets the live connection again
    // before printing.
    frxRel = new ReportEngine(conn, this);
    frxRel->setReportInfo(QStringLiteral("Voucher"), QStringLiteral("Voucher de Encaminhamento"),
                          QStringLiteral("Tarvello"));

    auto* gb = new QGridLayout(baixo);
    gb->setContentsMargins(12, 6, 12, 12);
    gb->setHorizontalSpacing(10);
    gb->addWidget(grupo, 0, 0, 3, 1);
    auto* total = new QHBoxLayout;
    total->addStretch(1);
    total->addWidget(rotulo(QStringLiteral("Total"), baixo));
    total->addWidget(lbTotal);
    gb->addLayout(total, 0, 1, 1, 2);
    gb->addWidget(rotulo(QStringLiteral("Forma de Pagamento"), baixo, JvDBLookupCombo1), 1, 1, Qt::AlignRight);
    gb->addWidget(JvDBLookupCombo1, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btConcluir);
    botoes->addWidget(btCancelar);
    gb->addLayout(botoes, 2, 1, 1, 2);
    gb->setColumnStretch(0, 1);

    TelaFicha::empilha(this, topo, JvDBGrid1, baixo);

    for (QPushButton* b : {btAgendamento, btRemAge, btConcluir, btCancelar}) {
        // Not auto-default, so no button becomes the default one; Enter is handled in FormKeyDown.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
    }
    setTabOrder(JvDBComboEdit1, btAgendamento);
    setTabOrder(btAgendamento, btRemAge);
    setTabOrder(btRemAge, JvDBGrid1);
    setTabOrder(JvDBGrid1, DBMemo1);
    setTabOrder(DBMemo1, JvDBLookupCombo1);
    setTabOrder(JvDBLookupCombo1, btConcluir);
    setTabOrder(btConcluir, btCancelar);

    // Handlers that query the database run through guarded; Cancel only closes and is connected
    // directly.
    connect(btAgendamento, &QPushButton::clicked, this, [this] { guarded([this] { btAgendamentoClick(); }); });
    connect(btRemAge, &QPushButton::clicked, this, [this] { guarded([this] { btRemAgeClick(); }); });
    connect(btConcluir, &QPushButton::clicked, this, [this] { guarded([this] { btConcluirClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, &TfFicha::btCancelarClick);
    connect(acBuscaCliente, &QAction::triggered, this, [this] { guarded([this] { JvDBComboEdit1ButtonClick(); }); });
    // An empty field name is taken as a whole-row change; that or a change to total, in any letter
    // case, refreshes the total label.
    connect(&cdsCad, &db::RowSet::valueChanged, this, [this](int, const QString& f) {
        if (f.isEmpty() || f.compare(QLatin1String("total"), Qt::CaseInsensitive) == 0) mostraTotal();
    });
    connect(&cdsCad, &db::RowSet::rowsReset, this, &TfFicha::mostraTotal);
    connect(&cdsCad, &db::RowSet::rowInserted, this, &TfFicha::mostraTotal);
    // The filter watches focus leaving the card box to queue the card lookup (eventFilter).
    JvDBComboEdit1->installEventFilter(this);
}

TfFicha::~TfFicha()
{
    // Only the registered instance clears the global, so destroying another instance leaves the
    // registered one reachable.
    if (fFicha == this) fFicha = nullptr;
}

// ---------------------------------------------------------------- show and close

void TfFicha::FormShow()
{
    // Column layout loaded from the user's column directory and saved back in FormClose; skipped
    // when no directory is set.
    if (!dmCon->vDirCOL.isEmpty()) JvDBGrid1->loadLayout(dmCon->vDirCOL + QString::fromLatin1(ArquivoLayout));

    // Plans are reopened for the current user's company; the plan goes back to cash and any
    // earlier payment is dropped before the new voucher starts.
    sdsPlanPag.close();
    sdsPlanPag.setParam(QStringLiteral("empresa"), dmCon->vEmpUser);
    m_plano = Pagamento::PlanoDinheiro;
    m_pagamentos.clear();
    sdsPlanPag.open();

    // Header and items are reopened empty on each show; the shared services list is opened only
    // when closed and then kept open.
    cdsCad.close();
    cdsCad.open();
    cdsICad.close();
    cdsICad.open();
    if (!dmCon->sdsServico.isActive()) dmCon->sdsServico.open();
    sdsCliente.close();
    m_carteiraBuscada.clear();
    m_saidaPendente = false;
    FechaParceiro();

    // vAbreAge true makes the next scheduling click open the scheduling screen; the header then
    // gets its single new row, filled by PreencheNovoCabecalho.
    vAbreAge = true;
    cdsCad.append();
    Ficha::PreencheNovoCabecalho(cdsCad);
    // With vClose true, closing asks first until the voucher is discarded, saved or the close is
    // confirmed.
    vClose = true;
    btConcluir->setEnabled(true);
    btCancelar->setEnabled(true);
    mostraCliente();
    mostraTotal();
    JvDBComboEdit1->setFocus();

    // Taken once: an order chosen later elsewhere never becomes this voucher's.
    m_pedido = dmCon->vIDPedido;
    // Focus goes to Salvar only when the order was accepted; a finished order has cleared vClose
    // and queued the close.
    if (m_pedido != 0) {
        PreenchePedido();
        if (isVisible() && vClose) btConcluir->setFocus();
    }
}

void TfFicha::PreenchePedido()
{
    // Reads the order within the user's company; with no row the screen stays as a blank voucher.
    db::Query q(dmCon->SQLConexao);
    q.open(Ficha::SqlPedido(m_pedido, dmCon->vEmpUser));
    if (q.eof()) return;
    // The label reads "Pedido <empresa>.<id>": company 1 and id 35 give "Pedido 1.35".
    lbPedido->setText(QStringLiteral("Pedido ") + q.field(QStringLiteral("empresa")).toString() + QLatin1Char('.')
                      + q.field(QStringLiteral("id")).toString());
    lbPedido->show();
    // Status 1 is refused: vClose is cleared so the close asks nothing, and the close is queued so
    // it runs after FormShow returns.
    if (q.field(QStringLiteral("status")).toInt() == 1) {
        Dialogs::info(QStringLiteral("Pedido finalizado não pode ser reaberto!"));
        vClose = false;
        QMetaObject::invokeMethod(this, [this] { closeForm(); }, Qt::QueuedConnection);
        return;
    }
    // An order whose client no longer exists gets no item: it is not half taken.
    const QString carteira = q.field(QStringLiteral("carteira")).toString();
    // The card is stored even when blank, so the header shows what the order holds.
    cdsCad.setValue(QStringLiteral("carteira"), carteira);
    if (carteira.trimmed().isEmpty()) {
        Dialogs::info(QStringLiteral("Cliente não localizado!"));
        return;
    }
    // BuscaCliente shows its own message when the card finds nobody; the scheduling globals are
    // then left untouched.
    if (!BuscaCliente()) return;
    const int agenda = q.field(QStringLiteral("agenda")).toInt();
    // The order's values go into the same dmCon globals the scheduling screen fills, so
    // btAgendamentoClick builds the item exactly as after a manual booking.
    dmCon->vIDAgenda = agenda;
    dmCon->vIDParc = q.field(QStringLiteral("parceiro")).toInt();
    dmCon->vIDServ = q.field(QStringLiteral("servico")).toInt();
    dmCon->vVlrServ = moeda(q.field(QStringLiteral("valor")));
    dmCon->vComServ = moeda(q.field(QStringLiteral("comissao")));
    dmCon->vTotServ = moeda(q.field(QStringLiteral("total")));
    // The order names no physician: the booked slot's is the one attending.
    db::Query m(dmCon->SQLConexao);
    // Q() renders the slot id as an SQL literal; no slot row leaves the physician at 0.
    m.open(QStringLiteral("select medico from agenda where id = ") + Q(agenda));
    dmCon->vIDMedico = m.eof() ? 0 : m.field(QStringLiteral("medico")).toInt();
    // vAbreAge false makes btAgendamentoClick skip the scheduling screen this once and use the
    // globals just set; that method sets it back to true.
    vAbreAge = false;
    btAgendamentoClick();
}

void TfFicha::FormCloseQuery(bool& canClose)
{
    // vClose false means the close was already decided (cancel, discard, save or finished order),
    // so no question is asked.
    if (!vClose) return;
    if (!Dialogs::confirm(QStringLiteral("Deseja cancelar a operação e fechar a tela?"))) {
        canClose = false;
        return;
    }
    // Confirmed: the pending header edit is dropped and vClose cleared, so a later close query
    // does not ask again.
    if (cdsCad.isEditing()) cdsCad.cancel();
    vClose = false;
}

void TfFicha::Descarta()
{
    if (cdsCad.isEditing()) cdsCad.cancel();
    vClose = false;
    closeForm();
}

void TfFicha::FormClose()
{
    // Clears the handed-over order globally and locally, the clinic case and the payment, then
    // closes every list and empties the labels, so the next FormShow starts from nothing.
    dmCon->vIDPedido = 0;
    m_pedido = 0;
    vCliTip = vCliEmp = vCliID = 0;
    lbPedido->hide();
    lbPedido->clear();
    m_pagamentos.clear();
    for (db::RowSet* rs : {&sdsPlanPag, &cdsCad, &cdsICad, &sdsCliente, &sdsParceiro, &sdsAgenda})
        rs->close();
    m_carteiraBuscada.clear();
    m_saidaPendente = false;
    mostraCliente();
    mostraParceiro();
    if (!dmCon->vDirCOL.isEmpty()) JvDBGrid1->saveLayout(dmCon->vDirCOL + QString::fromLatin1(ArquivoLayout));
}

void TfFicha::btCancelarClick()
{
    // Clearing vClose before closing keeps FormCloseQuery from asking.
    if (cdsCad.isEditing()) cdsCad.cancel();
    vClose = false;
    closeForm();
}

// ---------------------------------------------------------------- keys

bool TfFicha::FormKeyDown(QKeyEvent* event)
{
    // Enter is handled by focused widget; returning true consumes the key, false leaves it for the
    // widget.
    if (ehEnter(event)) {
        QWidget* f = focusWidget();
        if (f == JvDBComboEdit1) {
            // AoEnterCarteira decides from the typed text whether Enter opens the client search or
            // moves on to Agendamento.
            if (Ficha::AoEnterCarteira(JvDBComboEdit1->text()) == Ficha::EnterCarteira::BuscaCliente)
                guarded([this] { JvDBComboEdit1ButtonClick(); });
            else
                btAgendamento->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (f == JvDBLookupCombo1) {
            // Enter on the plan combo moves focus to Salvar and runs the save.
            btConcluir->setFocus(Qt::TabFocusReason);
            guarded([this] { btConcluirClick(); });
            return true;
        }
        if (auto* b = qobject_cast<QPushButton*>(f)) {
            // A disabled button swallows Enter without acting.
            if (b->isEnabled()) b->click();
            return true;
        }
        // In the remarks Enter is not consumed, so it reaches the memo.
        if (f == DBMemo1) return false;
    }
    return Form::FormKeyDown(event);
}

bool TfFicha::eventFilter(QObject* watched, QEvent* event)
{
    // Only while visible, so focus lost while hiding or closing queues no lookup.
    if (watched == JvDBComboEdit1 && event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or a popup is not leaving the box. The
        // lookup runs after the focus change; a button clicked meanwhile
        // runs it first (SaidaCarteira), and then it is not run again.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // If the form is hidden by the time the queued call runs, SaidaCarteira clears the
            // flag and skips the lookup.
            m_saidaPendente = true;
            QMetaObject::invokeMethod(this, [this] { guarded([this] { SaidaCarteira(); }); }, Qt::QueuedConnection);
        }
    }
    return Form::eventFilter(watched, event);
}

// ---------------------------------------------------------------- client

void TfFicha::JvDBComboEdit1Exit()
{
    // Unconditional lookup, without the pending flag.
    BuscaCliente();
}

// The lookup of a card box that was left, once; false when it refused the card
// (its message shown, the cursor back in the box).
bool TfFicha::SaidaCarteira()
{
    // No pending lookup counts as accepted, so callers go on.
    if (!m_saidaPendente) return true;
    m_saidaPendente = false;
    // The flag is cleared even when the screen is hidden or the header closed, so a stale lookup
    // never runs later.
    if (!isVisible() || !cdsCad.isActive()) return true;
    // An empty card is not a refusal: BuscaCliente returns false for it with no message and leaves
    // m_carteiraBuscada empty. Card "123" not found gives false; card "  " gives true.
    return BuscaCliente() || m_carteiraBuscada.isEmpty();
}

bool TfFicha::BuscaCliente()
{
    // The trimmed card is recorded before any result, so btConcluirClick and Voucher can compare
    // it with the card on screen.
    const QString carteira = cdsCad.asString(QStringLiteral("carteira")).trimmed();
    m_carteiraBuscada = carteira;
    // An empty card clears the client silently and reports false.
    if (carteira.isEmpty()) {
        sdsCliente.close();
        mostraCliente();
        return false;
    }
    sdsCliente.close();
    sdsCliente.open(Ficha::SqlCliente(carteira));
    // Not found: the client is closed and the labels cleared before the message, so Voucher takes
    // no client from an earlier card; focus returns to the box.
    if (sdsCliente.isEmpty()) {
        sdsCliente.close();
        mostraCliente();
        Dialogs::info(QStringLiteral("Cliente não localizado!"));
        JvDBComboEdit1->setFocus();
        return false;
    }
    mostraCliente();
    return true;
}

void TfFicha::JvDBComboEdit1ButtonClick()
{
    // Cleared first, so an empty value after the modal search means nothing was chosen.
    dmCon->vCartCli.clear();
    AbreTelaModal(QStringLiteral("fBusCli"));
    if (dmCon->vCartCli.isEmpty()) return;
    // The header is put in edit before the card is written; focus moves on only when the client is
    // found.
    if (!cdsCad.isEditing()) cdsCad.edit();
    cdsCad.setValue(QStringLiteral("carteira"), dmCon->vCartCli);
    if (BuscaCliente()) btAgendamento->setFocus(Qt::OtherFocusReason);
}

void TfFicha::mostraCliente()
{
    // Both labels go blank whenever the lookup is closed or empty.
    const bool achou = sdsCliente.isActive() && !sdsCliente.isEmpty();
    lbNome->setText(achou ? sdsCliente.asString(QStringLiteral("nome")) : QString());
    lbCarteira->setText(achou ? sdsCliente.asString(QStringLiteral("carteira")) : QString());
}

// ---------------------------------------------------------------- items

void TfFicha::AbreParceiro(int parceiro, int agenda, int medico, int medico2)
{
    // Both lists are reopened with new parameters: the partner query takes the partner, slot and
    // both physicians, the slot list only the partner.
    sdsParceiro.close();
    sdsParceiro.setParam(QStringLiteral("parceiro"), parceiro);
    sdsParceiro.setParam(QStringLiteral("agenda"), agenda);
    sdsParceiro.setParam(QStringLiteral("medico"), medico);
    sdsParceiro.setParam(QStringLiteral("medico2"), medico2);
    sdsParceiro.open();
    sdsAgenda.close();
    sdsAgenda.setParam(QStringLiteral("idparceiro"), parceiro);
    sdsAgenda.open();
    mostraParceiro();
}

void TfFicha::FechaParceiro()
{
    sdsParceiro.close();
    sdsAgenda.close();
    mostraParceiro();
}

void TfFicha::mostraParceiro()
{
    const bool aberto = sdsParceiro.isActive() && !sdsParceiro.isEmpty();
    lbParceiro->setText(aberto ? sdsParceiro.asString(QStringLiteral("nome")) : QString());
    lbEndereco->setText(aberto ? sdsParceiro.asString(QStringLiteral("nendereco")) : QString());
}

void TfFicha::cdsICadNewRecord()
{
    Ficha::PreencheNovoItem(cdsICad, dmCon->vEmpUser);
}

bool TfFicha::AceitaParceiro(int parceiro, int medico) const
{
    // A hidden screen or closed or empty items accept anything; otherwise the current item's
    // partner and physician must both match. With items of partner 7 and physician 3, (7, 4) is
    // refused.
    if (!isVisible() || !cdsICad.isActive() || cdsICad.isEmpty()) return true;
    return cdsICad.asInt(QStringLiteral("parceiro")) == parceiro && cdsICad.asInt(QStringLiteral("medico")) == medico;
}

void TfFicha::AcrescentaItem(const Ficha::Item& item)
{
    // Only the first item opens the partner display; later items leave it as it is.
    if (cdsICad.isEmpty()) AbreParceiro(item.parceiro, item.agenda, item.medico, item.medico2);
    cdsICad.append();
    Ficha::EscreveItem(cdsICad, item);
    cdsICad.post();
    TotalizaItens();
}

void TfFicha::FaturaCaso(int tipo, int empresa, int id)
{
    // Stored only; Voucher() hands the three values to issuing.
    vCliTip = tipo;
    vCliEmp = empresa;
    vCliID = id;
}

bool TfFicha::InformaCliente(const QString& carteira)
{
    if (!cdsCad.isEditing()) cdsCad.edit();
    cdsCad.setValue(QStringLiteral("carteira"), carteira);
    return BuscaCliente();
}

void TfFicha::InformaObservacao(const QString& texto)
{
    if (!cdsCad.isEditing()) cdsCad.edit();
    cdsCad.setValue(QStringLiteral("observacao"), texto);
}

void TfFicha::TotalizaItens()
{
    // Without a header row there is nothing to total.
    if (!cdsCad.isActive() || cdsCad.isEmpty()) return;
    if (!cdsCad.isEditing()) cdsCad.edit();
    // The header takes its partner from the current item row; with no items the old partner stays
    // and the sums are zero. Items totalling 100.00 and 50.00 give a header total of 150.00.
    if (!cdsICad.isEmpty()) cdsCad.setValue(QStringLiteral("parceiro"), cdsICad.value(QStringLiteral("parceiro")));
    cdsCad.setValue(QStringLiteral("valor"), moeda(cdsICad.sum(QStringLiteral("valor"))));
    cdsCad.setValue(QStringLiteral("comissao"), moeda(cdsICad.sum(QStringLiteral("comissao"))));
    cdsCad.setValue(QStringLiteral("total"), moeda(cdsICad.sum(QStringLiteral("total"))));
}

void TfFicha::btAgendamentoClick()
{
    // Clicked right out of the card box: a card that found nobody stops here.
    if (!SaidaCarteira()) return;
    // vAbreAge false means PreenchePedido already filled the globals: the scheduling screen is
    // skipped this once and the flag restored.
    if (vAbreAge) {
        // Nothing chosen unless the scheduling screen says otherwise.
        dmCon->vIDAgenda = -1;
        AbreTelaModal(QStringLiteral("fAgendamento"));
    } else {
        vAbreAge = true;
    }
    // -1 means the scheduling screen closed without a slot chosen.
    if (dmCon->vIDAgenda == -1) return;

    // Refused when the items already belong to another partner or physician; the list stays as it
    // was.
    if (!AceitaParceiro(dmCon->vIDParc, dmCon->vIDMedico)) {
        Dialogs::info(Ficha::MsgParceiroDiferente);
        return;
    }
    // The item is built from the dmCon globals; medico2 is not set here.
    Ficha::Item item;
    item.agenda = dmCon->vIDAgenda;
    item.parceiro = dmCon->vIDParc;
    item.servico = dmCon->vIDServ;
    item.valor = dmCon->vVlrServ;
    item.comissao = dmCon->vComServ;
    item.total = dmCon->vTotServ;
    item.medico = dmCon->vIDMedico;
    AcrescentaItem(item);
    DBMemo1->setFocus(Qt::OtherFocusReason);
}

void TfFicha::btRemAgeClick()
{
    if (!cdsICad.isActive() || cdsICad.isEmpty()) return;
    if (!Dialogs::confirm(QStringLiteral("Remover Serviço?"))) return;
    // Removes the current grid row and retotals; removing the last item also clears the partner
    // display, so the next item may come from any partner.
    cdsICad.remove();
    TotalizaItens();
    if (cdsICad.isEmpty()) FechaParceiro();
}

void TfFicha::mostraTotal()
{
    const bool ha = cdsCad.isActive() && !cdsCad.isEmpty();
    // Without a header row the label shows a default-constructed Currency.
    lbTotal->setText(ha ? moeda(cdsCad.value(QStringLiteral("total"))).format() : db::Currency().format());
}

// ---------------------------------------------------------------- payment

void TfFicha::DesfazPagamento()
{
    // Runs on a cancelled payment, on a refusal and on an issuing error, so each leaves the screen
    // ready to be saved again.
    m_pagamentos.clear();
    TotalizaItens();
    m_plano = Pagamento::PlanoDinheiro;
    // Set from code, so activated is not emitted and m_plano stays cash.
    TelaFicha::mostraPlano(JvDBLookupCombo1, m_plano);
    btCancelar->setEnabled(true);
    btConcluir->setEnabled(true);
}

// ---------------------------------------------------------------- saving

Ficha::Voucher TfFicha::Voucher() const
{
    // Built fresh on each call; company, user, order and clinic case are filled even with no
    // header row.
    Ficha::Voucher v;
    v.empresa = dmCon->vEmpUser;
    v.usuario = dmCon->vIdUser;
    v.pedido = m_pedido;
    v.cliTip = vCliTip;
    v.cliEmp = vCliEmp;
    v.cliID = vCliID;
    if (cdsCad.isActive() && !cdsCad.isEmpty()) {
        v.carteira = cdsCad.asString(QStringLiteral("carteira")).trimmed();
        v.parceiro = cdsCad.asInt(QStringLiteral("parceiro"));
        v.valor = moeda(cdsCad.value(QStringLiteral("valor")));
        v.comissao = moeda(cdsCad.value(QStringLiteral("comissao")));
        v.total = moeda(cdsCad.value(QStringLiteral("total")));
        v.observacao = cdsCad.asString(QStringLiteral("observacao"));
    }
    // The client found for the card on screen (not one found for an earlier card).
    if (sdsCliente.isActive() && !sdsCliente.isEmpty() && m_carteiraBuscada == v.carteira) {
        v.cliente = sdsCliente.asInt(QStringLiteral("id"));
        v.empcliente = sdsCliente.asInt(QStringLiteral("empresa"));
        v.nomeCliente = sdsCliente.asString(QStringLiteral("nome"));
    }
    if (cdsICad.isActive())
        for (int r = 0; r < cdsICad.rowCount(); ++r) {
            Ficha::Item i;
            auto inteiro = [&](const char* n) { return cdsICad.value(r, QString::fromLatin1(n)).toInt(); };
            i.id = inteiro("id");
            i.agenda = inteiro("agenda");
            i.parceiro = inteiro("parceiro");
            i.medico = inteiro("medico");
            i.medico2 = inteiro("medico2");
            i.servico = inteiro("servico");
            i.valor = moeda(cdsICad.value(r, QStringLiteral("valor")));
            i.comissao = moeda(cdsICad.value(r, QStringLiteral("comissao")));
            i.total = moeda(cdsICad.value(r, QStringLiteral("total")));
            i.procedimento = cdsICad.value(r, QStringLiteral("procedimento")).toString();
            i.descricao = cdsICad.value(r, QStringLiteral("descricao")).toString();
            i.dthinicial = cdsICad.value(r, QStringLiteral("dthinicial")).toDateTime();
            v.itens << i;
        }
    // Payment lines are empty until a payment is concluded in btConcluirClick.
    v.pagamentos = m_pagamentos;
    v.plano = m_plano;
    return v;
}

void TfFicha::recusa(const EmissaoFicha::Recusa& r)
{
    using EmissaoFicha::Campo;
    // A refusal's field is mapped to the widget that edits it: card box, scheduling button or item
    // grid.
    Tela::MostraRecusa(r, {{Campo::Carteira, JvDBComboEdit1}, {Campo::Agendamento, btAgendamento},
                           {Campo::Itens, JvDBGrid1}});
}

void TfFicha::btConcluirClick()
{
    // Disabled while the payment is taken, which also keeps Enter on the plan combo from saving
    // twice.
    if (!btConcluir->isEnabled()) return;
    // A card typed but not looked up yet (the box was never left, or was left
    // for this button): looked up once, one message when it finds nobody.
    if (m_saidaPendente || cdsCad.asString(QStringLiteral("carteira")).trimmed() != m_carteiraBuscada) {
        // Card "123" looked up, then changed to "456" without leaving the box: the mismatch runs
        // one lookup; if nobody is found the save stops, but an emptied card goes on to the check.
        m_saidaPendente = false;
        if (!BuscaCliente() && !m_carteiraBuscada.isEmpty()) return;
    }
    // Checked before any button is disabled, so a refusal leaves the screen as it was.
    if (auto r = EmissaoFicha::Verifica(dmCon->SQLConexao, Voucher())) return recusa(*r);

    btCancelar->setEnabled(false);
    btConcluir->setEnabled(false);
    // Created once and reused; Prepara hands it the voucher as it stands.
    if (!fPagFicha) fPagFicha = new TfPagFicha(FormParent());
    fPagFicha->Prepara(Voucher());
    // The amount due, surcharges included, shows here too while the payment is taken.
    const auto total = connect(fPagFicha, &TfPagFicha::TotalAlterado, this, [this](db::Currency t) {
        if (!cdsCad.isEditing()) cdsCad.edit();
        cdsCad.setValue(QStringLiteral("total"), t);
    });
    AbreFormModal(fPagFicha);
    disconnect(total);
    // vClosePag false means the payment was not concluded: it is dropped and both buttons are
    // enabled again.
    if (!fPagFicha->vClosePag) {
        DesfazPagamento();
        return;
    }
    // The accepted lines and final total are written before Grava, which takes a new Voucher()
    // snapshot including them.
    m_pagamentos = fPagFicha->Pagamentos();
    if (!cdsCad.isEditing()) cdsCad.edit();
    cdsCad.setValue(QStringLiteral("total"), fPagFicha->Total());
    Grava();
}

void TfFicha::Grava()
{
    // This one snapshot is both issued and used for the printouts' company and partner.
    const Ficha::Voucher v = Voucher();
    std::variant<EmissaoFicha::Recusa, EmissaoFicha::Emitida> resultado;
    try {
        resultado = EmissaoFicha::Emite(dmCon->SQLConexao, v);
    } catch (...) {
        // Nothing was written: the voucher stays on screen to be saved again,
        // and the error reaches the error box.
        DesfazPagamento();
        throw;
    }
    if (const auto* r = std::get_if<EmissaoFicha::Recusa>(&resultado)) {
        DesfazPagamento();
        return recusa(*r);
    }
    const auto& emitida = std::get<EmissaoFicha::Emitida>(resultado);
    // vWhe from the issued voucher filters the printouts; vIDPedido is cleared so the next
    // FormShow does not pick this order up again.
    vWhe = emitida.vWhe;
    dmCon->vIDPedido = 0;

    // The voucher is issued whatever happens to its printouts: a printing
    // error is shown and the screen still closes (it can be reprinted).
    frxRel->setConnection(&dmCon->SQLConexao);
    guarded([&] {
        ImpressaoFicha::Imprime(*frxRel, dmCon->vNomRel, ImpressaoFicha::Impressos(v.empresa, v.parceiro), vWhe,
                                false, this, [this](const QString& nome) {
                                    // Each printout's name shows in lbPedido while it runs; an
                                    // empty name hides the label.
                                    lbPedido->setText(nome);
                                    lbPedido->setVisible(!nome.isEmpty());
                                });
    });
    lbPedido->hide();

    btCancelar->setEnabled(true);
    btConcluir->setEnabled(true);
    if (cdsCad.isEditing()) cdsCad.cancel();
    // vClose false lets the close through without the cancel question.
    vClose = false;
    closeForm();
}
