/*
 * Collects how a voucher is paid: one or more lines, each with a payment plan and an amount. Each
 * line also carries the surcharge its plan adds, and the screen shows the change owed. Prepara
 * loads the voucher's earlier lines into the local set cdsPagamento and starts a new pending line.
 * The plan box and the value box edit that pending line, and btAddPagClick prices it and posts it.
 * The onBeforePost hook refuses every post unless vPostPag is raised, so lines enter the set only
 * inside Prepara, btAddPagClick and btConcluirClick. Every change recomputes the total from
 * m_totalItens and the posted lines and emits TotalAlterado; closing without Concluir restores the
 * items total.
 */
#include "screens/vouchers/uPagFicha.h"

#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"
#include "core/dCon.h"
#include "core/uFuncoes.h"
#include "screens/vouchers/Ficha.h"
#include "screens/vouchers/Pagamento.h"
#include "screens/vouchers/TelaFicha.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/ValueLabel.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

TfPagFicha* fPagFicha = nullptr;
static const bool registrado = RegistraTela("fPagFicha", fPagFicha);

namespace {

using TelaFicha::ehEnter;
using TelaFicha::moeda;
using TelaFicha::rotulo;

} // namespace

TfPagFicha::TfPagFicha(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fPagFicha"));
    setWindowTitle(QStringLiteral("Pagamento - Voucher de Encaminhamento"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    resize(560, 420);

    db::Connection* conn = dmCon ? &dmCon->SQLConexao : nullptr;
    sdsPlanPag.setConnection(conn);
    Ficha::DeclaraPlanos(sdsPlanPag);
    Ficha::DeclaraPagamentos(cdsPagamento, sdsPlanPag);
    // A line is accepted only by "Adicionar" and "Concluir", never by moving around.
    cdsPagamento.onBeforePost = [this](db::RowSet&) { return vPostPag; };

    auto* topo = new QWidget(this);
    JvDBLookupCombo1 = TelaFicha::comboPlano(topo);
    JvDBCalcEdit1 = new ui::CalcEdit(topo);
    JvDBCalcEdit1->setObjectName(QStringLiteral("JvDBCalcEdit1"));
    JvDBCalcEdit1->setAccessibleName(QStringLiteral("Valor"));
    JvDBCalcEdit1->setMinimumWidth(130);
    btAddPag = new QPushButton(QStringLiteral("&Adicionar"), topo);
    btAddPag->setObjectName(QStringLiteral("btAddPag"));
    btRemPag = new QPushButton(QStringLiteral("&Remover"), topo);
    btRemPag->setObjectName(QStringLiteral("btRemPag"));
    auto* g = new QGridLayout(topo);
    g->setContentsMargins(12, 12, 12, 6);
    g->setHorizontalSpacing(10);
    g->addWidget(rotulo(QStringLiteral("Forma de Pagamento"), topo, JvDBLookupCombo1), 0, 0);
    g->addWidget(rotulo(QStringLiteral("Valor"), topo, JvDBCalcEdit1), 0, 1);
    g->addWidget(JvDBLookupCombo1, 1, 0);
    g->addWidget(JvDBCalcEdit1, 1, 1);
    g->addWidget(btAddPag, 1, 2);
    g->addWidget(btRemPag, 1, 3);
    g->setColumnStretch(0, 1);

    JvDBGrid1 = new ui::DbGrid(this);
    JvDBGrid1->setObjectName(QStringLiteral("JvDBGrid1"));
    JvDBGrid1->setAccessibleName(QStringLiteral("Formas de pagamento"));
    JvDBGrid1->setRowSet(&cdsPagamento);
    JvDBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("Forma de Pagamento"), QStringLiteral("nomeplano"), true, 300),
        ui::GridColumn(QStringLiteral("Valor"), QStringLiteral("valor"), true, 120, {}, {}, QStringLiteral(",0.00")),
    });

    auto* baixo = new QWidget(this);
    lbTotal = new QLabel(baixo);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    ui::valueLabel(lbTotal, QStringLiteral("Total"));
    lbRecebido = new QLabel(baixo);
    lbRecebido->setObjectName(QStringLiteral("lbRecebido"));
    ui::valueLabel(lbRecebido, QStringLiteral("Valor Recebido"));
    for (QLabel* l : {lbTotal, lbRecebido}) {
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.3);
        l->setFont(f);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
    }
    pnTroco = new QFrame(baixo);
    pnTroco->setObjectName(QStringLiteral("pnTroco"));
    pnTroco->setFrameShape(QFrame::StyledPanel);
    pnTroco->setStyleSheet(QStringLiteral("#pnTroco { background: #FFF4D6; border: 1px solid #E0B84C; }"));
    lbTroco = new QLabel(pnTroco);
    lbTroco->setObjectName(QStringLiteral("lbTroco"));
    {
        QFont f = lbTroco->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.4);
        lbTroco->setFont(f);
    }
    auto* nota = new QLabel(QStringLiteral("* Descontado da Forma de Pag. DINHEIRO"), pnTroco);
    auto* vt = new QVBoxLayout(pnTroco);
    vt->setContentsMargins(10, 6, 10, 6);
    vt->addWidget(lbTroco);
    vt->addWidget(nota);
    pnTroco->hide();
    btConcluir = new QPushButton(QStringLiteral("&Concluir"), baixo);
    btConcluir->setObjectName(QStringLiteral("btConcluir"));

    auto* gb = new QGridLayout(baixo);
    gb->setContentsMargins(12, 6, 12, 12);
    gb->setHorizontalSpacing(10);
    gb->addWidget(pnTroco, 0, 0, 2, 1);
    gb->addWidget(rotulo(QStringLiteral("Total"), baixo), 0, 1, Qt::AlignRight);
    gb->addWidget(lbTotal, 0, 2);
    gb->addWidget(rotulo(QStringLiteral("Valor Recebido"), baixo), 1, 1, Qt::AlignRight);
    gb->addWidget(lbRecebido, 1, 2);
    gb->addWidget(btConcluir, 2, 2);
    gb->setColumnStretch(0, 1);

    TelaFicha::empilha(this, topo, JvDBGrid1, baixo);

    for (QPushButton* b : {btAddPag, btRemPag, btConcluir}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
    }
    setTabOrder(JvDBLookupCombo1, JvDBCalcEdit1);
    setTabOrder(JvDBCalcEdit1, btAddPag);
    setTabOrder(btAddPag, btRemPag);
    setTabOrder(btRemPag, JvDBGrid1);
    setTabOrder(JvDBGrid1, btConcluir);

    connect(btAddPag, &QPushButton::clicked, this, [this] { guarded([this] { btAddPagClick(); }); });
    connect(btRemPag, &QPushButton::clicked, this, [this] { guarded([this] { btRemPagClick(); }); });
    connect(btConcluir, &QPushButton::clicked, this, [this] { guarded([this] { btConcluirClick(); }); });
    connect(JvDBCalcEdit1, &ui::CalcEdit::valueEdited, this, [this] {
        guarded([&] {
            // Empty or invalid text writes a null valor rather than a number.
            const bool vazio = JvDBCalcEdit1->isNull() || !JvDBCalcEdit1->hasValidValue();
            // The box keeps what is being typed while a new line starts under it.
            const QScopedValueRollback<bool> digitando(m_digitando, true);
            // m_digitando stays true until this scope ends, even if an exception is thrown. The
            // valueChanged and stateChanged handlers fired by EditaPagamento therefore skip
            // mostraValorPendente and leave the typed text alone.
            EditaPagamento(QStringLiteral("valor"), vazio ? QVariant() : QVariant::fromValue(JvDBCalcEdit1->value()));
        });
    });

    // The plan box shows the current line's plan; picking one edits the line being typed.
    auto planoAtual = [this] {
        // With no open set or no current row, the plan box is given a null plan.
        return cdsPagamento.isActive() && cdsPagamento.current() >= 0 ? cdsPagamento.value(QStringLiteral("plano"))
                                                                      : QVariant();
    };
    TelaFicha::listaPlanos(JvDBLookupCombo1, sdsPlanPag, planoAtual);
    auto mostraPlano = [this, planoAtual] { TelaFicha::mostraPlano(JvDBLookupCombo1, planoAtual()); };
    connect(JvDBLookupCombo1, &QComboBox::activated, this, [this](int i) {
        // activated fires only when the user picks an entry, so mostraPlano setting the box in
        // code does not feed back into EditaPagamento.
        guarded([&] { EditaPagamento(QStringLiteral("plano"), JvDBLookupCombo1->itemData(i)); });
    });
    // Any row move, state change, reset or removal refreshes the plan box, the value box and both
    // sums.
    auto sincroniza = [this, mostraPlano] { mostraPlano(); mostraValorPendente(); mostraValores(); };
    connect(&cdsPagamento, &db::RowSet::currentChanged, this, sincroniza);
    connect(&cdsPagamento, &db::RowSet::stateChanged, this, sincroniza);
    connect(&cdsPagamento, &db::RowSet::rowsReset, this, sincroniza);
    connect(&cdsPagamento, &db::RowSet::rowRemoved, this, sincroniza);
    connect(&cdsPagamento, &db::RowSet::valueChanged, this, [this, mostraPlano](int, const QString& campo) {
        mostraPlano();
        // A change to valor skips mostraValorPendente, so the box is not rewritten from the field
        // it has just fed; changes to any other field do refresh it.
        if (campo.compare(QLatin1String("valor"), Qt::CaseInsensitive) != 0) mostraValorPendente();
        mostraValores();
    });
}

TfPagFicha::~TfPagFicha()
{
    if (fPagFicha == this) fPagFicha = nullptr;
}

// ---------------------------------------------------------------- the payment model

void TfPagFicha::Prepara(const Ficha::Voucher& v)
{
    // m_totalItens keeps the rounded items total, and every later total is computed from it;
    // m_total is the total shown and emitted.
    m_empresa = v.empresa;
    m_total = v.total;
    m_totalItens = Arredonda(v.total);
    vClosePag = false;
    sdsPlanPag.close();
    sdsPlanPag.setParam(QStringLiteral("empresa"), v.empresa);
    sdsPlanPag.open();
    cdsPagamento.close();
    cdsPagamento.createLocal();
    // vPostPag is raised only around this loop, so the hook lets each earlier line be posted with
    // its own plan, value and surcharge.
    vPostPag = true;
    for (const Pagamento::Linha& l : v.pagamentos) {
        cdsPagamento.append();
        cdsPagamento.setValue(QStringLiteral("plano"), l.plano);
        cdsPagamento.setValue(QStringLiteral("valor"), l.valor);
        cdsPagamento.setValue(QStringLiteral("acrescimo"), l.acrescimo);
        cdsPagamento.post();
    }
    vPostPag = false;
    // Leaves a pending insert row that carries the voucher's plan; a plan of 0 or less leaves the
    // plan empty.
    NovoPagamento(v.plano);
}

bool TfPagFicha::temPagamentoPendente() const
{
    // Pending means the current row is in Insert state; an existing line opened for Edit does not
    // count.
    return cdsPagamento.isActive() && cdsPagamento.state() == db::RowState::Insert;
}

void TfPagFicha::NovoPagamento(int plano)
{
    // Does nothing while a row is already inserting or editing, so at most one pending line exists
    // at a time.
    if (!cdsPagamento.isActive() || cdsPagamento.isEditing()) return;
    cdsPagamento.append();
    if (plano > 0) cdsPagamento.setValue(QStringLiteral("plano"), plano);
}

void TfPagFicha::EditaPagamento(const QString& campo, const QVariant& valor)
{
    if (!cdsPagamento.isActive()) return;
    // A posted line opened for Edit is abandoned unless vPostPag is raised, as it is in
    // btConcluirClick. Example: if a posted line is current and the clerk types 50, that edit is
    // cancelled, a new line with valor 50 is appended, and the posted line is left unchanged.
    if (cdsPagamento.state() == db::RowState::Edit && !vPostPag) cdsPagamento.cancel();
    if (!cdsPagamento.isEditing()) NovoPagamento();
    cdsPagamento.setValue(campo, valor);
}

bool TfPagFicha::AceitaPagamento()
{
    // Posts only when vPostPag is raised and a row is being edited. An amount of zero or less
    // cancels the line and returns false.
    if (!vPostPag || !cdsPagamento.isEditing()) return false;
    if (moeda(cdsPagamento.value(QStringLiteral("valor"))) <= db::Currency()) {
        cdsPagamento.cancel();
        return false;
    }
    return cdsPagamento.post();
}

QList<Pagamento::Linha> TfPagFicha::Pagamentos() const
{
    QList<Pagamento::Linha> out;
    if (!cdsPagamento.isActive()) return out;
    // The pending row is skipped, so sums and the payment list cover posted lines only; a row in
    // Edit state is included with its edited values.
    const int pendente = temPagamentoPendente() ? cdsPagamento.current() : -1;
    for (int r = 0; r < cdsPagamento.rowCount(); ++r) {
        if (r == pendente) continue;
        Pagamento::Linha l;
        l.plano = cdsPagamento.value(r, QStringLiteral("plano")).toInt();
        l.nomeplano = cdsPagamento.value(r, QStringLiteral("nomeplano")).toString();
        l.valor = moeda(cdsPagamento.value(r, QStringLiteral("valor")));
        l.acrescimo = moeda(cdsPagamento.value(r, QStringLiteral("acrescimo")));
        out << l;
    }
    return out;
}

void TfPagFicha::defineTotal(db::Currency total)
{
    m_total = total;
    mostraValores();
    // TotalAlterado is emitted on every call, even when the total has not changed.
    emit TotalAlterado(total);
}

void TfPagFicha::mostraTroco(bool haLinhas, db::Currency recebido, db::Currency total)
{
    // Without lines the change panel is hidden; otherwise Pagamento::Troco decides, and the panel
    // is hidden whenever it returns none.
    const auto troco = haLinhas ? Pagamento::Troco(recebido, total) : std::nullopt;
    if (troco) lbTroco->setText(QStringLiteral("Troco: ") + troco->format());
    pnTroco->setVisible(troco.has_value());
}

void TfPagFicha::mostraValores()
{
    lbTotal->setText(m_total.format());
    lbRecebido->setText(Pagamento::SomaValor(Pagamentos()).format());
}

void TfPagFicha::mostraValorPendente()
{
    // While typing the box is left alone; with no current row it is cleared.
    if (m_digitando) return;
    if (!cdsPagamento.isActive() || cdsPagamento.current() < 0) {
        JvDBCalcEdit1->setNull();
        return;
    }
    const QVariant v = cdsPagamento.value(QStringLiteral("valor"));
    if (v.isNull()) JvDBCalcEdit1->setNull();
    else JvDBCalcEdit1->setValue(moeda(v));
}

// ---------------------------------------------------------------- show and close

void TfPagFicha::FormShow()
{
    vClosePag = false;
    if (!dmCon->vDirCOL.isEmpty()) JvDBGrid1->loadLayout(dmCon->vDirCOL + QString::fromLatin1(ArquivoLayout));

    const db::Currency T = m_totalItens;
    const int plano = temPagamentoPendente() ? cdsPagamento.asInt(QStringLiteral("plano")) : 0;
    const Pagamento::Plano p = Ficha::LePlano(dmCon->SQLConexao, plano, m_empresa);
    // The starting total comes from m_total, the items total T and the plan of the pending line. A
    // plan of 0 is used when no line is pending.
    defineTotal(Pagamento::TotalInicial(m_total, T, p));

    const QList<Pagamento::Linha> linhas = Pagamentos();
    if (!linhas.isEmpty()) {
        // Lines kept from an earlier visit: the amount due is computed from them.
        defineTotal(Arredonda(Pagamento::SomaAcrescimo(linhas)) + T);
        mostraTroco(true, Arredonda(Pagamento::SomaValor(linhas)), Arredonda(m_total));
    } else {
        pnTroco->hide();
    }
    mostraValorPendente();
    mostraValores();
    JvDBLookupCombo1->setFocus();
}

void TfPagFicha::FormClose()
{
    // Not concluded: the surcharges are dropped.
    if (!vClosePag) defineTotal(m_totalItens);
    if (!dmCon->vDirCOL.isEmpty()) JvDBGrid1->saveLayout(dmCon->vDirCOL + QString::fromLatin1(ArquivoLayout));
}

bool TfPagFicha::FormKeyDown(QKeyEvent* event)
{
    // Enter walks from the plan box to the value box, then adds the line; on any push button it
    // clicks that button; every other key, or Enter elsewhere, goes to the base form.
    if (ehEnter(event)) {
        QWidget* w = focusWidget();
        if (w == JvDBLookupCombo1) {
            JvDBCalcEdit1->setFocus(Qt::TabFocusReason);
            JvDBCalcEdit1->selectAll();
            return true;
        }
        if (w == JvDBCalcEdit1) {
            btAddPag->setFocus(Qt::TabFocusReason);
            guarded([this] { btAddPagClick(); });
            return true;
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            b->click();
            return true;
        }
    }
    return Form::FormKeyDown(event);
}

// ---------------------------------------------------------------- lines

void TfPagFicha::recusa(const Pagamento::Recusa& r)
{
    using Pagamento::Foco;
    // Maps each focus target a refusal can name to its widget, so MostraRecusa can send the clerk
    // to the field at fault.
    Tela::MostraRecusa(r, {{Foco::Plano, JvDBLookupCombo1}, {Foco::Valor, JvDBCalcEdit1}, {Foco::Grade, JvDBGrid1}});
}

void TfPagFicha::btAddPagClick()
{
    // Text that is not an amount is refused before anything is taken from it.
    if (!JvDBCalcEdit1->validate()) return;
    // With no pending line, for example when a posted row is current, there is nothing to add.
    if (!temPagamentoPendente()) return;
    db::RowSet& pag = cdsPagamento;
    // The plan and amount are checked before the plan is read from the database.
    if (auto r = Pagamento::VerificaLinha(pag.asInt(QStringLiteral("plano")), moeda(pag.value(QStringLiteral("valor")))))
        return recusa(*r);
    const Pagamento::Plano plano = Ficha::LePlano(dmCon->SQLConexao, pag.asInt(QStringLiteral("plano")), m_empresa);
    const db::Currency T = m_totalItens;
    // NovaLinha may change valor and sets acrescimo from the plan and T; both are written to the
    // row before it is posted.
    const Pagamento::Linha linha = Pagamento::NovaLinha(plano, moeda(pag.value(QStringLiteral("valor"))), T);
    pag.setValue(QStringLiteral("valor"), linha.valor);
    pag.setValue(QStringLiteral("acrescimo"), linha.acrescimo);
    vPostPag = true;
    // The result is not checked; a non-positive amount is cancelled inside AceitaPagamento, and
    // the totals below still count posted lines only.
    AceitaPagamento();
    vPostPag = false;

    const QList<Pagamento::Linha> linhas = Pagamentos();
    // The total is recomputed from T and every posted line rather than accumulated, so adding and
    // removing lines cannot drift.
    const db::Currency total = Pagamento::Total(T, linhas);
    defineTotal(total);
    mostraTroco(true, Pagamento::SomaValor(linhas), total);
    JvDBGrid1->setFocus();
}

void TfPagFicha::btRemPagClick()
{
    db::RowSet& pag = cdsPagamento;
    // When nothing is posted there is nothing to remove, even if a line is pending.
    if (Pagamentos().isEmpty()) return;
    if (temPagamentoPendente()) pag.cancel();   // the line being typed is dropped
    else pag.remove();

    const QList<Pagamento::Linha> linhas = Pagamentos();
    const db::Currency total = Pagamento::Total(m_totalItens, linhas);
    defineTotal(total);
    // The change panel hides once no posted lines remain.
    mostraTroco(!linhas.isEmpty(), Pagamento::SomaValor(linhas), total);
    JvDBGrid1->setFocus();
    // If the set ends up empty, a fresh cash line is started so the clerk can type again at once.
    if (pag.isEmpty()) {
        NovoPagamento(Pagamento::PlanoDinheiro);
        JvDBLookupCombo1->setFocus();
    }
}

void TfPagFicha::btConcluirClick()
{
    const QList<Pagamento::Linha> linhas = Pagamentos();
    // PlanoAPrazo is passed as a callback, so its query runs from inside Conclui rather than
    // beforehand.
    const Pagamento::Conclusao c = Pagamento::Conclui(linhas, m_total, [this] {
        return Ficha::PlanoAPrazo(dmCon->SQLConexao, Pagamento::PlanoDinheiro, m_empresa);
    });
    if (c.recusa) return recusa(*c.recusa);
    db::RowSet& pag = cdsPagamento;
    // A line being typed and never added is not part of the payment.
    if (temPagamentoPendente()) pag.cancel();
    // When Conclui names a change line, that row's valor is rewritten to valorTroco and reposted
    // under vPostPag, and the change panel is hidden.
    if (c.linhaTroco >= 0) {
        pnTroco->hide();
        vPostPag = true;
        pag.setCurrent(c.linhaTroco);
        pag.edit();
        pag.setValue(QStringLiteral("valor"), c.valorTroco);
        AceitaPagamento();
        vPostPag = false;
    }
    // A raised vClosePag makes FormClose keep the total with surcharges instead of restoring the
    // items total.
    vClosePag = true;
    closeForm();
}
