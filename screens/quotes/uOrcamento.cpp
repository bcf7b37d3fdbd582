/*
 * The quote builder: a procedure search grid feeds the quote's lines, held in the local row set
 * cdsProc, and every change to the lines rebuilds the partner list sdsMedico from their service
 * ids. Partners that cannot do every line are drawn in orange. Gerar Voucher runs the slot chooser
 * modally and, when it reports a choice through vGerGuia, turns the lines into voucher items at
 * the selected partner and hands them to the voucher window. The menu opens a stored quote, whose
 * services come back through AdicionaServico, or saves the current lines through the save window.
 * The global fOrcamento is how the registry and the slot chooser reach the instance, and the
 * destructor clears it.
 */
#include "screens/quotes/uOrcamento.h"

#include "core/dCon.h"
#include "screens/quotes/Orcamento.h"
#include "screens/quotes/OrcamentoSalvo.h"
#include "screens/quotes/uAbrirOrc.h"
#include "screens/quotes/uSalvarOrc.h"
#include "screens/vouchers/AgendaSql.h"
#include "screens/vouchers/BuscaProcedimento.h"
#include "screens/vouchers/uFicha.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"
#include "ui/ValueLabel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TfOrcamento* fOrcamento = nullptr;
// Registered during static initialisation with the screen registry, which is given fOrcamento to
// track the instance.
static const bool registrado = RegistraTela("fOrcamento", fOrcamento, "acOrcamento");
// The quote builder is the slot chooser's caller of origin 0.
static const bool chamador = GerGuia::DefineChamador(GerGuia::Orcamento, [] { return fOrcamento; });

const QColor TfOrcamento::CorIncompleto = QColor(219, 102, 15);

namespace {

// A visible column of the given width; formato is empty for plain text, ",0.00" for money or a
// date pattern.
ui::GridColumn coluna(const QString& titulo, const QString& campo, int largura, const QString& formato = {})
{
    ui::GridColumn c(titulo, campo, true, largura);
    c.format = formato;
    return c;
}

// A row set never opened counts as empty, so the handlers can run before FormShow.
bool temLinhas(const db::RowSet& rs) { return rs.isActive() && !rs.isEmpty(); }

} // namespace

TfOrcamento::TfOrcamento(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fOrcamento"));
    setWindowTitle(QStringLiteral("Orçamento"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    resize(1120, 660);

    menu = new QMenuBar(this);
    acAbrirOrc = menu->addAction(QStringLiteral("&Abrir"));
    acAbrirOrc->setObjectName(QStringLiteral("acAbrirOrc"));
    acSalvarOrc = menu->addAction(QStringLiteral("&Salvar"));
    acSalvarOrc->setObjectName(QStringLiteral("acSalvarOrc"));

    // ---- search
    const BuscaProcedimento busca = MontaBuscaProcedimento(this);
    auto* lbBusca = busca.rotulo;
    edBusPro = busca.campo;
    btBusPro = busca.botao;
    btGerarGuia = new QPushButton(QStringLiteral("Gerar Voucher"), this);
    btGerarGuia->setObjectName(QStringLiteral("btGerarGuia"));
    auto* topo = new QHBoxLayout;
    topo->addWidget(lbBusca);
    topo->addWidget(edBusPro, 1);
    topo->addWidget(btBusPro);
    topo->addSpacing(16);
    topo->addWidget(btGerarGuia);

    grProcedimento = ui::listGrid(&cdsProcedimento, QStringLiteral("grProcedimento"), this);
    grProcedimento->setColumns({coluna(QStringLiteral("Procedimento"), QStringLiteral("procedimento"), 150),
                                coluna(QStringLiteral("Descrição"), QStringLiteral("descricao"), 360),
                                coluna(QStringLiteral("Especialidade"), QStringLiteral("especialidade"), 200),
                                coluna(QStringLiteral("Exame"), QStringLiteral("exame"), 200)});

    btAdicionar = new QPushButton(QStringLiteral("Adicionar"), this);
    btAdicionar->setObjectName(QStringLiteral("btAdicionar"));
    btRemAge = new QPushButton(QStringLiteral("Remover"), this);
    btRemAge->setObjectName(QStringLiteral("btRemAge"));
    lbTotal = new QLabel(this);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    // The label shows how many lines the quote has, not a sum of money; mostraTotal sets it.
    ui::valueLabel(lbTotal, QStringLiteral("Total Serviços"));
    QFont forte = lbTotal->font();
    forte.setBold(true);
    lbTotal->setFont(forte);
    auto* barra = new QHBoxLayout;
    barra->addWidget(btAdicionar);
    barra->addWidget(btRemAge);
    barra->addStretch(1);
    barra->addWidget(new QLabel(QStringLiteral("Total Serviços:"), this));
    barra->addWidget(lbTotal);

    // ---- lines beside partners
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    grOrcamento = ui::listGrid(&cdsProc, QStringLiteral("grOrcamento"), Splitter1);
    grOrcamento->setColumns({coluna(QStringLiteral("Procedimento"), QStringLiteral("procedimento"), 95),
                             coluna(QStringLiteral("Descrição"), QStringLiteral("descricao"), 220)});
    // "total" is the partner's money total, "totalserv" how many of the lines it can serve.
    grMedico = ui::listGrid(&sdsMedico, QStringLiteral("grMedico"), Splitter1);
    grMedico->setColumns({coluna(QStringLiteral("Parceiro"), QStringLiteral("nome"), 230),
                          coluna(QStringLiteral("Total"), QStringLiteral("total"), 70, QStringLiteral(",0.00")),
                          coluna(QStringLiteral("Total Serviços"), QStringLiteral("totalserv"), 85),
                          coluna(QStringLiteral("Agenda?"), QStringLiteral("agdisponivel"), 60),
                          coluna(QStringLiteral("Telefone"), QStringLiteral("telefone"), 105),
                          coluna(QStringLiteral("Último Atendimento"), QStringLiteral("ultatendimento"), 120,
                                 QStringLiteral("dd/MM/yyyy hh:mm"))});
    // A partner that cannot do the whole quote is drawn in orange.
    grMedico->setCellColor([this](int row, const QString&, const QVariant&) -> std::optional<QColor> {
        // The colour callback can be asked about rows outside the set, which get no colour.
        if (row < 0 || row >= sdsMedico.rowCount()) return std::nullopt;
        // cdsProc.rowCount() counts every line, duplicates included, the same way totalserv counts
        // a repeated service.
        if (Orcamento::Incompleto(sdsMedico.value(row, QStringLiteral("totalserv")).toInt(), cdsProc.rowCount()))
            return CorIncompleto;
        return std::nullopt;
    });
    Splitter1->addWidget(grOrcamento);
    Splitter1->addWidget(grMedico);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 2);
    Splitter1->setSizes({340, 760});

    for (QPushButton* b : {btBusPro, btGerarGuia, btAdicionar, btRemAge}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }

    auto* v = new QVBoxLayout(this);
    v->setMenuBar(menu);
    v->setContentsMargins(8, 4, 8, 8);
    v->addLayout(topo);
    v->addWidget(grProcedimento, 2);
    v->addLayout(barra);
    v->addWidget(Splitter1, 3);

    // Wraps a member handler in guarded, so every signal connected through it runs its handler
    // inside guarded.
    auto protegido = [this](void (TfOrcamento::*h)()) { return [this, h] { guarded([this, h] { (this->*h)(); }); }; };
    connect(btBusPro, &QPushButton::clicked, this, protegido(&TfOrcamento::btBusProClick));
    connect(edBusPro, &QLineEdit::returnPressed, this, protegido(&TfOrcamento::btBusProClick));
    connect(btAdicionar, &QPushButton::clicked, this, protegido(&TfOrcamento::btAdicionarClick));
    connect(grProcedimento, &ui::DbGrid::enterPressed, this, protegido(&TfOrcamento::btAdicionarClick));
    connect(grProcedimento, &ui::DbGrid::rowDoubleClicked, this, protegido(&TfOrcamento::btAdicionarClick));
    connect(btRemAge, &QPushButton::clicked, this, protegido(&TfOrcamento::btRemAgeClick));
    connect(btGerarGuia, &QPushButton::clicked, this, protegido(&TfOrcamento::btGerarGuiaClick));
    connect(acAbrirOrc, &QAction::triggered, this, protegido(&TfOrcamento::acAbrirOrcExecute));
    connect(acSalvarOrc, &QAction::triggered, this, protegido(&TfOrcamento::acSalvarOrcExecute));

    // The fields are defined once here; FormShow's createLocal builds the empty local set from
    // them each time the window is shown.
    for (const char* n : {"id"}) cdsProc.addField(QString::fromLatin1(n), db::FieldType::Integer);
    cdsProc.addField(QStringLiteral("procedimento"), db::FieldType::Text, 150);
    cdsProc.addField(QStringLiteral("descricao"), db::FieldType::Text, 150);
}

TfOrcamento::~TfOrcamento()
{
    // Cleared only when the global still points at this instance, not at a newer one.
    if (fOrcamento == this) fOrcamento = nullptr;
}

QString TfOrcamento::arquivoLayout(const char* nome) const
{
    return dmCon->vDirCOL + QString::fromLatin1(nome);
}

// The ids in row order, duplicates kept; empty when cdsProc is not open.
QList<int> TfOrcamento::Servicos() const
{
    QList<int> ids;
    for (int r = 0; cdsProc.isActive() && r < cdsProc.rowCount(); ++r)
        ids << cdsProc.value(r, QStringLiteral("id")).toInt();
    return ids;
}

void TfOrcamento::FormShow()
{
    // Reset so that a voucher made in an earlier showing does not skip the close confirmation.
    vGerGuia = false;
    for (db::RowSet* rs : {&cdsProcedimento, &sdsMedico}) rs->setConnection(&dmCon->SQLConexao);
    // The base statement ProcuraServico extends when a stored quote is opened.
    vSqlProc = AgendaSql::SqlProcBase;
    guarded([this] {
        // The search grid opens on the empty statement, with no procedures until the first search.
        AgendaSql::PreparaProcedimentos(cdsProcedimento, AgendaSql::SqlProcedimentosVazio());
        cdsProcedimento.open();
        cdsProc.close();
        // A new local set on every showing, so the builder starts without lines, and abreMedicos
        // then finds no partner rows.
        cdsProc.createLocal();
        abreMedicos();
    });
    if (!dmCon->vDirCOL.isEmpty()) {
        grProcedimento->loadLayout(arquivoLayout(LayoutProcedimentos));
        grOrcamento->loadLayout(arquivoLayout(LayoutLinhas));
        grMedico->loadLayout(arquivoLayout(LayoutParceiros));
    }
    edBusPro->setFocus();
}

void TfOrcamento::FormCloseQuery(bool& canClose)
{
    // Only asks when lines exist and no voucher was made: after a voucher vGerGuia is true, so the
    // closeForm in btGerarGuiaClick closes without a question.
    if (!vGerGuia && temLinhas(cdsProc)
        && !Dialogs::confirm(QStringLiteral("Deseja cancelar a operação e fechar a tela?"))) {
        canClose = false;
        return;
    }
    // Layouts are saved only when closing goes ahead and a layout directory is set.
    if (dmCon->vDirCOL.isEmpty()) return;
    grProcedimento->saveLayout(arquivoLayout(LayoutProcedimentos));
    grOrcamento->saveLayout(arquivoLayout(LayoutLinhas));
    grMedico->saveLayout(arquivoLayout(LayoutParceiros));
}

void TfOrcamento::FormClose()
{
    edBusPro->clear();
    cdsProcedimento.close();
    cdsProc.close();
    sdsMedico.close();
    vFiltro.clear();
    // cdsProc is closed by now, so the total shows 0.
    mostraTotal();
    vGerGuia = false;
}

void TfOrcamento::mostraTotal()
{
    lbTotal->setText(QString::number(cdsProc.isActive() ? cdsProc.rowCount() : 0));
}

// Rebuilds the filter, the base statement and the partner query from the current lines, then
// repaints the partner grid so the orange rows follow the new line count even when the partner
// rows stay the same.
void TfOrcamento::abreMedicos()
{
    const QList<int> ids = Servicos();
    vFiltro = Orcamento::Filtro(ids);
    vSqlMed = Orcamento::SqlMedicoBase(ids);
    Orcamento::PreparaMedicos(sdsMedico, ids, dmCon->vEmpUser);
    sdsMedico.open();
    mostraTotal();
    grMedico->viewport()->update();
}

// Replaces the search grid contents with the procedures that match the typed text.
void TfOrcamento::btBusProClick()
{
    cdsProcedimento.close();
    AgendaSql::PreparaProcedimentos(cdsProcedimento, AgendaSql::SqlProcedimentos(edBusPro->text()));
    cdsProcedimento.open();
    grProcedimento->setFocus();
}

// Copies the current search row as a new line; adding the same service twice gives two lines, and
// the partner list is rebuilt after each addition.
void TfOrcamento::btAdicionarClick()
{
    if (!temLinhas(cdsProcedimento)) return;
    cdsProc.append();
    cdsProc.setValue(QStringLiteral("id"), cdsProcedimento.value(QStringLiteral("id")));
    cdsProc.setValue(QStringLiteral("procedimento"), cdsProcedimento.value(QStringLiteral("procedimento")));
    cdsProc.setValue(QStringLiteral("descricao"), cdsProcedimento.value(QStringLiteral("descricao")));
    cdsProc.post();
    abreMedicos();
}

bool TfOrcamento::ProcuraServico(int servico)
{
    // vSqlProc is joined directly to "where", so the base statement has to end in whitespace.
    AgendaSql::PreparaProcedimentos(cdsProcedimento,
                                    vSqlProc + QStringLiteral("where se.id = ") + QString::number(servico)
                                        + QStringLiteral(" order by se.descricao "));
    cdsProcedimento.open();
    // Leaves the search grid showing only that service; true when it was found.
    return temLinhas(cdsProcedimento);
}

bool TfOrcamento::AdicionaServico(int servico)
{
    // When the service is not found, nothing is appended and the caller learns it from the false.
    if (!ProcuraServico(servico)) return false;
    btAdicionarClick();
    return true;
}

void TfOrcamento::btRemAgeClick()
{
    // Removes the current line, then the partners are recomputed for the rest.
    if (!temLinhas(cdsProc)) return;
    cdsProc.remove();
    abreMedicos();
}

void TfOrcamento::btGerarGuiaClick()
{
    // Needs at least one line and one partner row; the current partner row is the one used.
    if (!temLinhas(cdsProc) || !temLinhas(sdsMedico)) {
        Dialogs::info(QStringLiteral("Não há Procedimentos/Parceiros para gerar o Voucher."));
        return;
    }
    // A voucher already being entered takes more items of its own partner and physician only.
    if (fFicha && !fFicha->AceitaParceiro(sdsMedico.asInt(QStringLiteral("parceiro")),
                                          sdsMedico.asInt(QStringLiteral("medico")))) {
        Dialogs::info(Ficha::MsgParceiroDiferente);
        return;
    }
    vGerGuia = false;
    // Tells the slot chooser that the builder called it; the chooser reports back by setting
    // vGerGuia and vIDAgenda on this window, and while vGerGuia stays false nothing is generated.
    dmCon->vOrigGerVoucher = GerGuia::Orcamento;
    AbreTelaModal(QStringLiteral("fGerGuia"));
    if (!vGerGuia) return;

    // The partner row and the lines as they were when the slot was chosen.
    const int parceiro = sdsMedico.asInt(QStringLiteral("parceiro"));
    const int medico = sdsMedico.asInt(QStringLiteral("medico"));
    const QList<Ficha::Item> itens =
        Orcamento::Itens(dmCon->SQLConexao, dmCon->vEmpUser, Servicos(), parceiro, medico, vIDAgenda);

    // Opens the voucher window before the items are appended to it; the builder then closes
    // without the confirmation, since vGerGuia is true.
    AbreForm(fFicha);
    for (const Ficha::Item& i : itens) fFicha->AcrescentaItem(i);
    closeForm();
}

void TfOrcamento::acAbrirOrcExecute()
{
    // A fresh window each time, destroyed when the modal call returns; the callback captures this
    // and is used only while the modal runs.
    const auto abrir = std::make_unique<TfAbrirOrc>(FormParent());
    abrir->AdicionaServico = [this](int servico) { return AdicionaServico(servico); };
    AbreFormModal(abrir.get());
}

void TfOrcamento::acSalvarOrcExecute()
{
    if (!temLinhas(cdsProc)) {
        Dialogs::info(QStringLiteral("Não há itens para salvar."));
        return;
    }
    // The remarks offered: the partner chosen and its price for the quote.
    QString observacao;
    if (temLinhas(sdsMedico))
        observacao = OrcamentoSalvo::ObservacaoPadrao(sdsMedico.asString(QStringLiteral("nome")),
                                                      sdsMedico.asCurrency(QStringLiteral("total")))
                         .left(120)
                         .toUpper();
    const auto salvar = std::make_unique<TfSalvarOrc>(FormParent());
    // The save window gets the ids in line order together with the proposed remarks.
    salvar->Prepara(Servicos(), observacao);
    AbreFormModal(salvar.get());
}
