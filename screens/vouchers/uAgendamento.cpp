/*
 * Runs a three-tab chooser: procedures found by a text search, the partners offering the current
 * procedure, then the free slots of the current partner row. Each later tab reloads its row set
 * when it is entered, either by a tab change or by the user focusing its grid, and m_entrando
 * blocks nested entries while a reload runs. The header labels follow the current row of all three
 * row sets. Confirming hands the current rows to AgendaSql::Confirma and copies its result into
 * dmCon's v fields; FormShow first resets those to -1. The availability button opens TfDispAgenda,
 * which reaches cdsParceiro and vAgenda through the source registered below.
 */
#include "screens/vouchers/uAgendamento.h"

#include "core/dCon.h"
#include "screens/vouchers/AgendaSql.h"
#include "screens/vouchers/BuscaProcedimento.h"
#include "screens/vouchers/DispAgenda.h"
#include "screens/vouchers/uDispAgenda.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"
#include "ui/ValueLabel.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Cleared by the destructor, so the source lambdas below test it before use.
TfAgendamento* fAgendamento = nullptr;
// registrado exists only so that this call runs during static initialization.
static const bool registrado = RegistraTela("fAgendamento", fAgendamento);

// Availability entry opened from here offers a slot for the current partner row.
static const bool fonte = DispAgenda::DefineFonte(
    DispAgenda::Agendamento,
    {[] { return fAgendamento ? &fAgendamento->cdsParceiro : nullptr; },
     [] { return fAgendamento ? &fAgendamento->cdsParceiro : nullptr; },
     [] { if (fAgendamento) fAgendamento->vAgenda = true; }});

namespace {

ui::GridColumn coluna(const QString& titulo, const QString& campo, int largura, const QString& formato = {})
{
    ui::GridColumn c(titulo, campo, true, largura);
    c.format = formato;
    return c;
}

// Grey caption placed to the left of each header value.
QLabel* titulo(const QString& texto, QWidget* parent)
{
    auto* l = new QLabel(texto, parent);
    l->setStyleSheet(QStringLiteral("color: #555;"));
    return l;
}

// Bold, mouse-selectable header value; nome becomes the object name.
QLabel* valorCabecalho(const QString& nome, const QString& legenda, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(nome);
    ui::valueLabel(l, legenda);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Empty when the row set is closed or has no current row, so the header clears instead of reading
// a missing row.
QString atual(const db::RowSet& rs, const QString& campo)
{
    if (!rs.isActive() || rs.current() < 0) return {};
    return rs.asString(campo);
}

// The guard used before every field read on this screen.
bool temLinhas(const db::RowSet& rs) { return rs.isActive() && !rs.isEmpty(); }

} // namespace

// Only builds and wires the widgets; the row sets get their connection and are opened in FormShow.
TfAgendamento::TfAgendamento(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fAgendamento"));
    setWindowTitle(QStringLiteral("Agendamento"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    resize(900, 560);

    // ---- header: what has been chosen so far
    auto* cabecalho = new QFrame(this);
    cabecalho->setObjectName(QStringLiteral("Panel1"));
    cabecalho->setStyleSheet(QStringLiteral(
        "#Panel1 { background: #f3f6fa; border-bottom: 1px solid #d5dde8; }"));
    lbProcedimento = valorCabecalho(QStringLiteral("lbProcedimento"), QStringLiteral("Procedimento"), cabecalho);
    lbParceiro = valorCabecalho(QStringLiteral("lbParceiro"), QStringLiteral("Parceiro"), cabecalho);
    lbValor = valorCabecalho(QStringLiteral("lbValor"), QStringLiteral("Valor"), cabecalho);
    lbAgendamento = valorCabecalho(QStringLiteral("lbAgendamento"), QStringLiteral("Agendamento"), cabecalho);
    auto* gc = new QGridLayout(cabecalho);
    gc->setContentsMargins(12, 8, 12, 8);
    gc->setHorizontalSpacing(10);
    gc->setVerticalSpacing(4);
    gc->addWidget(titulo(QStringLiteral("Procedimento"), cabecalho), 0, 0);
    gc->addWidget(lbProcedimento, 0, 1);
    gc->addWidget(titulo(QStringLiteral("Valor"), cabecalho), 0, 2);
    gc->addWidget(lbValor, 0, 3);
    gc->addWidget(titulo(QStringLiteral("Parceiro"), cabecalho), 1, 0);
    gc->addWidget(lbParceiro, 1, 1);
    gc->addWidget(titulo(QStringLiteral("Agendamento"), cabecalho), 1, 2);
    gc->addWidget(lbAgendamento, 1, 3);
    // Columns 1 and 3 hold the values; the 3:1 stretch gives the procedure and partner names most
    // of the width.
    gc->setColumnStretch(1, 3);
    gc->setColumnStretch(3, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);

    // ---- page 1: procedure
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    const BuscaProcedimento busca = MontaBuscaProcedimento(TabSheet1);
    auto* lbBusca = busca.rotulo;
    edBusPro = busca.campo;
    btBusPro = busca.botao;
    grProcedimento = ui::listGrid(&cdsProcedimento, QStringLiteral("grProcedimento"), TabSheet1);
    grProcedimento->setColumns({coluna(QStringLiteral("Procedimento"), QStringLiteral("procedimento"), 160),
                                coluna(QStringLiteral("Descrição"), QStringLiteral("descricao"), 320),
                                coluna(QStringLiteral("Especialidade"), QStringLiteral("especialidade"), 180),
                                coluna(QStringLiteral("Exame"), QStringLiteral("exame"), 180)});
    auto* hb = new QHBoxLayout;
    hb->addWidget(lbBusca);
    hb->addWidget(edBusPro, 1);
    hb->addWidget(btBusPro);
    auto* v1 = new QVBoxLayout(TabSheet1);
    v1->setContentsMargins(8, 8, 8, 8);
    v1->addLayout(hb);
    v1->addWidget(grProcedimento, 1);
    PageControl1->addTab(TabSheet1, QStringLiteral("Procedimento"));

    // ---- page 2: partner
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Panel5 = new QFrame(TabSheet2);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    btDispAgenda = new QPushButton(QStringLiteral("&Disp. Agenda"), Panel5);
    btDispAgenda->setObjectName(QStringLiteral("btDispAgenda"));
    btDispAgenda->setToolTip(QStringLiteral("Disponibilizar Agenda?"));
    auto* h5 = new QHBoxLayout(Panel5);
    h5->setContentsMargins(0, 0, 0, 0);
    h5->addWidget(btDispAgenda);
    h5->addStretch(1);
    // Hidden until grParceiroEnter finds partner rows.
    Panel5->setVisible(false);
    btDispAgenda->setVisible(false);
    grParceiro = ui::listGrid(&cdsParceiro, QStringLiteral("grParceiro"), TabSheet2);
    grParceiro->setColumns({coluna(QStringLiteral("Parceiro"), QStringLiteral("nome"), 340),
                            coluna(QStringLiteral("Valor"), QStringLiteral("total"), 80, QStringLiteral(",0.00")),
                            coluna(QStringLiteral("Último Atendimento"), QStringLiteral("ultatendimento"), 130,
                                   QStringLiteral("dd/MM/yyyy hh:mm")),
                            coluna(QStringLiteral("Forma de Atendimento"), QStringLiteral("fatendimento"), 230),
                            coluna(QStringLiteral("Ag. Disp."), QStringLiteral("agdisponivel"), 60)});
    auto* v2 = new QVBoxLayout(TabSheet2);
    v2->setContentsMargins(8, 8, 8, 8);
    v2->addWidget(Panel5);
    v2->addWidget(grParceiro, 1);
    PageControl1->addTab(TabSheet2, QStringLiteral("Parceiro"));

    // ---- page 3: slot
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    grAgendamento = ui::listGrid(&cdsAgenda, QStringLiteral("grAgendamento"), TabSheet3);
    ui::GridColumn cep = coluna(QStringLiteral("CEP"), QStringLiteral("cep"), 80);
    // Still part of the column list, but not shown.
    cep.visible = false;
    grAgendamento->setColumns({coluna(QStringLiteral("Agendamento"), QStringLiteral("ndthinicial"), 145),
                               coluna(QStringLiteral("Valor"), QStringLiteral("total"), 80, QStringLiteral(",0.00")),
                               coluna(QStringLiteral("Endereço"), QStringLiteral("logradouro"), 185),
                               coluna(QStringLiteral("Número"), QStringLiteral("numero"), 60),
                               coluna(QStringLiteral("Bairro"), QStringLiteral("bairro"), 110),
                               coluna(QStringLiteral("Cidade"), QStringLiteral("cidade"), 110),
                               coluna(QStringLiteral("UF"), QStringLiteral("uf"), 35), cep,
                               coluna(QStringLiteral("Complemento"), QStringLiteral("complemento"), 120)});
    auto* v3 = new QVBoxLayout(TabSheet3);
    v3->setContentsMargins(8, 8, 8, 8);
    v3->addWidget(grAgendamento, 1);
    PageControl1->addTab(TabSheet3, QStringLiteral("Agendamento"));

    // ---- bottom buttons
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btSalvar = new QPushButton(QStringLiteral("C&onfirmar"), this);
    btSalvar->setObjectName(QStringLiteral("btSalvar"));
    btProximo = new QPushButton(QStringLiteral("&Próximo"), this);
    btProximo->setObjectName(QStringLiteral("btProximo"));
    auto* hbot = new QHBoxLayout;
    hbot->setContentsMargins(8, 0, 8, 8);
    hbot->addStretch(1);
    // With autoDefault off, a focused button does not take Enter; Enter reaches returnPressed in
    // the search box and enterPressed in the grids.
    for (QPushButton* b : {btCancelar, btSalvar, btProximo, btBusPro, btDispAgenda}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }
    hbot->addWidget(btCancelar);
    hbot->addWidget(btSalvar);
    hbot->addWidget(btProximo);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(cabecalho);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 0, 8, 0);
    corpo->addWidget(PageControl1, 1);
    v->addLayout(corpo, 1);
    v->addLayout(hbot);

    connect(btBusPro, &QPushButton::clicked, this, &TfAgendamento::btBusProClick);
    connect(edBusPro, &QLineEdit::returnPressed, this, &TfAgendamento::btBusProClick);
    connect(btProximo, &QPushButton::clicked, this, &TfAgendamento::btProximoClick);
    connect(btSalvar, &QPushButton::clicked, this, &TfAgendamento::btSalvarClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfAgendamento::btCancelarClick);
    connect(btDispAgenda, &QPushButton::clicked, this, &TfAgendamento::btDispAgendaClick);
    connect(grProcedimento, &ui::DbGrid::titleClicked, this, &TfAgendamento::grProcedimentoTitleClick);
    // Enter or a double-click in any grid acts as Próximo.
    for (ui::DbGrid* g : {grProcedimento, grParceiro, grAgendamento}) {
        connect(g, &ui::DbGrid::enterPressed, this, &TfAgendamento::btProximoClick);
        connect(g, &ui::DbGrid::rowDoubleClicked, this, &TfAgendamento::btProximoClick);
    }
    // Lets eventFilter see the user moving focus into these two grids.
    grParceiro->installEventFilter(this);
    grAgendamento->installEventFilter(this);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfAgendamento::PageControl1Change);
    // Any row move or reload in any of the three row sets refreshes the whole header.
    for (db::RowSet* rs : {&cdsProcedimento, &cdsParceiro, &cdsAgenda}) {
        connect(rs, &db::RowSet::currentChanged, this, &TfAgendamento::mostraCabecalho);
        connect(rs, &db::RowSet::rowsReset, this, &TfAgendamento::mostraCabecalho);
    }
}

TfAgendamento::~TfAgendamento()
{
    // Clears the global only when it points at this instance.
    if (fAgendamento == this) fAgendamento = nullptr;
}

QString TfAgendamento::arquivoLayout(const char* nome) const
{
    // Plain concatenation with no separator added, so vDirCOL must already end in one; e.g. "dir/"
    // and "agpr.col" give "dir/agpr.col".
    return dmCon->vDirCOL.isEmpty() ? QString() : dmCon->vDirCOL + QString::fromLatin1(nome);
}

int TfAgendamento::procedimentoAtual() const
{
    // 0 when there is no procedure row; passed on as the service of the partner query.
    return temLinhas(cdsProcedimento) ? cdsProcedimento.asInt(QStringLiteral("id")) : 0;
}

// lbValor stays empty when there is no partner row or its total is null.
void TfAgendamento::mostraCabecalho()
{
    lbProcedimento->setText(atual(cdsProcedimento, QStringLiteral("descricao")));
    lbParceiro->setText(atual(cdsParceiro, QStringLiteral("nome")));
    lbValor->setText(temLinhas(cdsParceiro) && !cdsParceiro.isNull(QStringLiteral("total"))
                         ? cdsParceiro.asCurrency(QStringLiteral("total")).format() : QString());
    lbAgendamento->setText(atual(cdsAgenda, QStringLiteral("ndthinicial")));
}

void TfAgendamento::FormShow()
{
    // The connection is set before every open that follows.
    for (db::RowSet* rs : {&cdsProcedimento, &cdsParceiro, &cdsAgenda}) rs->setConnection(&dmCon->SQLConexao);
    vSqlProc = AgendaSql::SqlProcBase;
    // The first listing uses the empty-search SQL; a real search starts in btBusProClick.
    AgendaSql::PreparaProcedimentos(cdsProcedimento, AgendaSql::SqlProcedimentosVazio());
    cdsProcedimento.open();
    m_empresa = dmCon->vEmpUser;
    // Order matters: partners read the current procedure, and slots read the current partner row,
    // so each opens after the one it depends on.
    abreParceiros(procedimentoAtual());
    abreAgenda();
    Panel5->setVisible(false);
    btDispAgenda->setVisible(false);

    // -1 means nothing chosen; fromCents(-100) is -1.00, matching the ids.
    dmCon->vIDAgenda = dmCon->vIDParc = dmCon->vIDMedico = dmCon->vIDServ = -1;
    dmCon->vVlrServ = dmCon->vComServ = dmCon->vTotServ = db::Currency::fromCents(-100);

    if (!dmCon->vDirCOL.isEmpty()) {
        grProcedimento->loadLayout(arquivoLayout(LayoutProcedimentos));
        grParceiro->loadLayout(arquivoLayout(LayoutParceiros));
        grAgendamento->loadLayout(arquivoLayout(LayoutAgenda));
    }
    {
        // Blocked so that this programmatic return to the first tab runs no reload handler.
        const QSignalBlocker b(PageControl1);
        PageControl1->setCurrentWidget(TabSheet1);
    }
    edBusPro->setFocus();
}

void TfAgendamento::FormClose()
{
    edBusPro->clear();
    // Closed from the slots back to the procedures, the reverse of their dependence.
    cdsAgenda.close();
    cdsParceiro.close();
    cdsProcedimento.close();
    if (dmCon->vDirCOL.isEmpty()) return;
    grProcedimento->saveLayout(arquivoLayout(LayoutProcedimentos));
    grParceiro->saveLayout(arquivoLayout(LayoutParceiros));
    grAgendamento->saveLayout(arquivoLayout(LayoutAgenda));
}

void TfAgendamento::abreParceiros(int servico)
{
    // m_empresa is read from dmCon->vEmpUser in FormShow, so it is only set once the form has been
    // shown.
    AgendaSql::PreparaParceiros(cdsParceiro, m_empresa, servico);
    cdsParceiro.open();
}

void TfAgendamento::abreAgenda()
{
    // With no partner row, all three keys are 0.
    const bool linha = temLinhas(cdsParceiro);
    AgendaSql::PreparaAgenda(cdsAgenda, linha ? cdsParceiro.asInt(QStringLiteral("servico")) : 0,
                             linha ? cdsParceiro.asInt(QStringLiteral("parceiro")) : 0,
                             linha ? cdsParceiro.asInt(QStringLiteral("medico")) : 0);
    cdsAgenda.open();
}

void TfAgendamento::btBusProClick()
{
    guarded([this] {
        // Closed before the new procedure SQL is prepared, then reopened with it.
        cdsProcedimento.close();
        AgendaSql::PreparaProcedimentos(cdsProcedimento, AgendaSql::SqlProcedimentos(edBusPro->text()));
        cdsProcedimento.open();
        grProcedimento->setFocus();
    });
}

void TfAgendamento::grProcedimentoTitleClick(const QString& field)
{
    // A first click on a column sorts it descending, the next ones reverse it.
    if (!grProcedimento->sortField().isEmpty() && field.compare(grProcedimento->sortField(), Qt::CaseInsensitive) == 0)
        Ascending = !Ascending;
    else
        Ascending = false;
    // Example: a first click on "descricao" sorts it descending, a second click sorts it
    // ascending, and a click on "exame" then starts descending again; the field match ignores
    // case.
    cdsProcedimento.sortBy(field, Ascending);
    grProcedimento->setSortMarker(field, Ascending);
    // After a sort the first row becomes current, so the header and the later tabs follow it.
    cdsProcedimento.first();
}

void TfAgendamento::grParceiroEnter()
{
    // Blocks a nested entry, from the tab change or from the focus filter, while a reload is in
    // progress.
    if (m_entrando) return;
    m_entrando = true;
    guarded([this] {
        const int proc = procedimentoAtual();
        // Partners are reloaded only when the current partner row belongs to another procedure or
        // there are no rows, so going back and forth keeps the user's partner choice.
        const bool mesmo = temLinhas(cdsParceiro) && cdsParceiro.asInt(QStringLiteral("servico")) == proc;
        if (!mesmo) abreParceiros(proc);
        const bool linhas = temLinhas(cdsParceiro);
        // The availability button is offered only when there are partners.
        Panel5->setVisible(linhas);
        btDispAgenda->setVisible(linhas);
        grParceiro->setFocus();
    });
    m_entrando = false;
}

void TfAgendamento::grAgendamentoEnter()
{
    if (m_entrando) return;
    m_entrando = true;
    guarded([this] {
        // Unlike the partner page, the slots are always reloaded, so a partner change is always
        // picked up.
        abreAgenda();
        grAgendamento->setFocus();
    });
    m_entrando = false;
}

void TfAgendamento::PageControl1Change(int index)
{
    // Tab changes while the form is hidden reload nothing.
    if (!isVisible()) return;
    if (index == PageControl1->indexOf(TabSheet2)) grParceiroEnter();
    else if (index == PageControl1->indexOf(TabSheet3)) grAgendamentoEnter();
}

bool TfAgendamento::eventFilter(QObject* watched, QEvent* event)
{
    // The user moving into a grid (click, Tab) enters its page as well; the
    // focus the screen sets itself comes with the page change already handled.
    if (event->type() == QEvent::FocusIn && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // setFocus calls from code use another reason, so they do not trigger a second entry here.
        const bool usuario = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
            || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        if (usuario && watched == grParceiro) grParceiroEnter();
        else if (usuario && watched == grAgendamento) grAgendamentoEnter();
    }
    // Never consumes the event; the base filter still sees it.
    return Form::eventFilter(watched, event);
}

void TfAgendamento::btProximoClick()
{
    // Each page needs rows in its own row set before moving on; the last page confirms instead of
    // advancing.
    QWidget* pagina = PageControl1->currentWidget();
    if (pagina == TabSheet1 && !temLinhas(cdsProcedimento)) {
        Dialogs::info(QStringLiteral("Necessário selecionar procedimento antes de prosseguir."));
        edBusPro->setFocus();
        return;
    }
    if (pagina == TabSheet2 && !temLinhas(cdsParceiro)) {
        Dialogs::info(QStringLiteral("Necessário selecionar um parceiro antes de prosseguir."));
        grParceiro->setFocus();
        return;
    }
    if (pagina == TabSheet3) {
        if (!temLinhas(cdsAgenda)) {
            Dialogs::info(QStringLiteral("Necessário selecionar um agendamento antes de prosseguir."));
            grAgendamento->setFocus();
            return;
        }
        btSalvarClick();
        return;
    }
    // Example: from tab 0, proxima is 1; the tab change then runs PageControl1Change and loads the
    // partners.
    const int proxima = PageControl1->currentIndex() + 1;
    if (proxima < PageControl1->count()) PageControl1->setCurrentIndex(proxima);
}

void TfAgendamento::btSalvarClick()
{
    // Each part is filled only when its row set has rows; the missing parts go to Confirma empty,
    // and Confirma decides whether the set is complete.
    std::optional<AgendaSql::Procedimento> proc;
    std::optional<AgendaSql::Parceiro> parc;
    std::optional<AgendaSql::Horario> hor;
    if (temLinhas(cdsProcedimento)) proc = AgendaSql::Procedimento{cdsProcedimento.asInt(QStringLiteral("id"))};
    if (temLinhas(cdsParceiro))
        parc = AgendaSql::Parceiro{cdsParceiro.asInt(QStringLiteral("parceiro")),
                                   cdsParceiro.asInt(QStringLiteral("medico")),
                                   cdsParceiro.asInt(QStringLiteral("servico"))};
    if (temLinhas(cdsAgenda))
        hor = AgendaSql::Horario{cdsAgenda.asInt(QStringLiteral("id")),
                                 cdsAgenda.asInt(QStringLiteral("parceiro")),
                                 cdsAgenda.asInt(QStringLiteral("medico")),
                                 cdsAgenda.asInt(QStringLiteral("idservico")),
                                 cdsAgenda.asCurrency(QStringLiteral("valor")),
                                 cdsAgenda.asCurrency(QStringLiteral("comissao")),
                                 cdsAgenda.asCurrency(QStringLiteral("total"))};
    const auto e = AgendaSql::Confirma(proc, parc, hor);
    // An empty result keeps the form open, and the dmCon fields keep their -1 values.
    if (!e) {
        Dialogs::info(QStringLiteral("Não é possível concluir, revise o processo."));
        return;
    }
    dmCon->vIDAgenda = e->agenda;
    dmCon->vIDParc = e->parceiro;
    dmCon->vIDMedico = e->medico;
    dmCon->vIDServ = e->servico;
    dmCon->vVlrServ = e->valor;
    dmCon->vComServ = e->comissao;
    dmCon->vTotServ = e->total;
    // The result is set before closing so the modal caller sees Accepted.
    setResult(QDialog::Accepted);
    closeForm();
}

void TfAgendamento::btCancelarClick()
{
    closeForm();
}

void TfAgendamento::btDispAgendaClick()
{
    // Reset here; the registered source raises it again only when the availability screen created
    // a slot.
    vAgenda = false;
    // Tells TfDispAgenda which registered source to read and notify.
    dmCon->vOrigAge = DispAgenda::Agendamento;
    AbreFormModal<TfDispAgenda>();
    if (!vAgenda) return;
    guarded([this] {
        // The same partner row stays current: the new slot is its own.
        const bool linha = temLinhas(cdsParceiro);
        // The keys are read before reopening, because reopening can move the current row.
        const int parceiro = linha ? cdsParceiro.asInt(QStringLiteral("parceiro")) : 0;
        const int medico = linha ? cdsParceiro.asInt(QStringLiteral("medico")) : 0;
        // Reopened with the SQL already prepared, so the partner list keeps the same procedure.
        cdsParceiro.open();
        for (int r = 0; linha && r < cdsParceiro.rowCount(); ++r)
            if (cdsParceiro.value(r, QStringLiteral("parceiro")).toInt() == parceiro
                && cdsParceiro.value(r, QStringLiteral("medico")).toInt() == medico) {
                cdsParceiro.setCurrent(r);
                break;
            }
        // The slots are reopened only if they were open, so the slot page still loads them when it
        // is entered.
        if (cdsAgenda.isActive()) cdsAgenda.open();
    });
}
