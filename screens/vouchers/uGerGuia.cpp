/*
 * Shows the free schedule slots of the partner fixed by the screen that asked for a voucher, and
 * returns the chosen slot to that caller. dmCon->vOrigGerVoucher names the origin, and
 * GerGuia::ChamadorDe turns it into the caller object. That object supplies the filter and display
 * row on open, and receives vIDAgenda and a raised vGerGuia on conclusion. At static
 * initialisation a source is registered with DispAgenda for each of three origins. As a result,
 * the availability screen opened from here offers slots for the same partner and raises vAgenda
 * when it creates one. After that screen closes, btDispAgendaClick reloads the list and moves to
 * the newest slot.
 */
#include "screens/vouchers/uGerGuia.h"

#include "core/dCon.h"
#include "screens/vouchers/DispAgenda.h"
#include "screens/vouchers/GerGuia.h"
#include "screens/vouchers/uDispAgenda.h"
#include "ui/AbreForm.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"
#include "ui/ValueLabel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfGerGuia* fGerGuia = nullptr;
static const bool registrado = RegistraTela("fGerGuia", fGerGuia);

namespace {

// Availability entry opened from here offers a slot for the caller's partner
// and tells this screen when it made one.
DispAgenda::Fonte fonteDoChamador(int origem)
{
    // The caller is looked up again on every call rather than captured, so each lambda follows
    // whatever ChamadorDe returns at that moment and yields null when the origin has no caller.
    return {[origem]() -> const db::RowSet* {
                const GerGuia::Chamador* c = GerGuia::ChamadorDe(origem);
                return c ? c->linhaParceiro() : nullptr;
            },
            [origem]() -> const db::RowSet* {
                const GerGuia::Chamador* c = GerGuia::ChamadorDe(origem);
                return c ? c->linhaExibicao() : nullptr;
            },
            [] { if (fGerGuia) fGerGuia->vAgenda = true; }};
}

// The lambda is invoked at once during static initialisation; the bool only forces the
// registration loop to run.
const bool fontes = [] {
    for (int o : {GerGuia::Orcamento, GerGuia::ClinicaMedica, GerGuia::ClinicaCirurgica})
        DispAgenda::DefineFonte(GerGuia::OrigemDispAgenda(o), fonteDoChamador(o));
    return true;
}();

// A thin wrapper that puts visibility last with a default of true, so only the CEP column needs to
// pass false.
ui::GridColumn coluna(const QString& titulo, const QString& campo, int largura, bool visivel = true)
{
    return ui::GridColumn(titulo, campo, visivel, largura);
}

// A closed row set and an empty row set both count as having no slots.
bool temLinhas(const db::RowSet& rs) { return rs.isActive() && !rs.isEmpty(); }

} // namespace

TfGerGuia::TfGerGuia(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fGerGuia"));
    setWindowTitle(QStringLiteral("Gerar Voucher"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    resize(820, 420);

    auto* titulo = new QLabel(QStringLiteral("Agendas disponíveis"), this);
    QFont ft = titulo->font();
    ft.setBold(true);
    titulo->setFont(ft);
    lbParceiro = new QLabel(this);
    lbParceiro->setObjectName(QStringLiteral("lbParceiro"));
    ui::valueLabel(lbParceiro, QStringLiteral("Parceiro"));
    lbParceiro->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbParceiro->setStyleSheet(QStringLiteral("color: #555;"));

    grAgenda = ui::listGrid(&sdsAgenda, QStringLiteral("grAgenda"), this);
    grAgenda->setAccessibleName(QStringLiteral("Agendas disponíveis"));
    grAgenda->setColumns({coluna(QStringLiteral("Agendamento"), QStringLiteral("ndthinicial"), 145),
                          coluna(QStringLiteral("Endereço"), QStringLiteral("logradouro"), 200),
                          coluna(QStringLiteral("Número"), QStringLiteral("numero"), 60),
                          coluna(QStringLiteral("Bairro"), QStringLiteral("bairro"), 110),
                          coluna(QStringLiteral("Cidade"), QStringLiteral("cidade"), 110),
                          coluna(QStringLiteral("UF"), QStringLiteral("uf"), 35),
                          coluna(QStringLiteral("CEP"), QStringLiteral("cep"), 80, false),
                          coluna(QStringLiteral("Complemento"), QStringLiteral("complemento"), 120)});
    titulo->setBuddy(grAgenda);

    btDispAgenda = new QPushButton(QStringLiteral("&Disponibilizar Agenda"), this);
    btDispAgenda->setObjectName(QStringLiteral("btDispAgenda"));
    btDispAgenda->setToolTip(QStringLiteral("Disponibilizar Agenda?"));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btConcluir = new QPushButton(QStringLiteral("&Gerar Voucher"), this);
    btConcluir->setObjectName(QStringLiteral("btConcluir"));
    // None of the three buttons becomes the dialog's default on focus, so Enter is left to the
    // grid's enterPressed handler.
    for (QPushButton* b : {btDispAgenda, btCancelar, btConcluir}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
    }

    auto* hb = new QHBoxLayout;
    hb->addWidget(btDispAgenda);
    hb->addStretch(1);
    hb->addWidget(btCancelar);
    hb->addWidget(btConcluir);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    auto* cabecalho = new QHBoxLayout;
    cabecalho->addWidget(titulo);
    cabecalho->addSpacing(12);
    cabecalho->addWidget(lbParceiro, 1);
    v->addLayout(cabecalho);
    v->addWidget(grAgenda, 1);
    v->addLayout(hb);

    connect(btConcluir, &QPushButton::clicked, this, &TfGerGuia::btConcluirClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfGerGuia::btCancelarClick);
    connect(btDispAgenda, &QPushButton::clicked, this, &TfGerGuia::btDispAgendaClick);
    connect(grAgenda, &ui::DbGrid::enterPressed, this, &TfGerGuia::grAgendaEnter);
    connect(grAgenda, &ui::DbGrid::rowDoubleClicked, this, &TfGerGuia::grAgendaEnter);
}

TfGerGuia::~TfGerGuia()
{
    if (fGerGuia == this) fGerGuia = nullptr;
}

QString TfGerGuia::arquivoLayout() const
{
    // An empty vDirCOL gives an empty path; FormShow and FormClose check vDirCOL themselves before
    // loading or saving.
    return dmCon->vDirCOL.isEmpty() ? QString() : dmCon->vDirCOL + QString::fromLatin1(Layout);
}

void TfGerGuia::FormShow()
{
    if (!dmCon->vDirCOL.isEmpty()) grAgenda->loadLayout(arquivoLayout());
    sdsAgenda.setConnection(&dmCon->SQLConexao);
    guarded([this] { abreAgenda(); });
    grAgenda->setFocus();
}

void TfGerGuia::FormClose()
{
    sdsAgenda.close();
    if (!dmCon->vDirCOL.isEmpty()) grAgenda->saveLayout(arquivoLayout());
}

void TfGerGuia::abreAgenda()
{
    const int origem = dmCon->vOrigGerVoucher;
    const GerGuia::Chamador* c = GerGuia::ChamadorDe(origem);
    // Without a caller, an empty Filtro is used.
    GerGuia::PreparaAgenda(sdsAgenda, origem, c ? GerGuia::LeFiltro(origem, *c) : GerGuia::Filtro{});
    sdsAgenda.open();
    const db::RowSet* exibicao = c ? c->linhaExibicao() : nullptr;
    // The partner name is shown only when the display row is open and positioned on a row;
    // otherwise the label is blanked.
    lbParceiro->setText(exibicao && exibicao->isActive() && exibicao->current() >= 0
                            ? exibicao->asString(QStringLiteral("nome")) : QString());
}

void TfGerGuia::grAgendaEnter()
{
    // Enter or double-click concludes when slots exist; on an empty list it opens availability
    // entry instead, so the clerk can create a slot straight away.
    if (temLinhas(sdsAgenda)) btConcluirClick();
    else btDispAgendaClick();
}

void TfGerGuia::btConcluirClick()
{
    if (!temLinhas(sdsAgenda)) {
        Dialogs::info(QStringLiteral("Selecione uma agenda para continuar."));
        grAgenda->setFocus();
        return;
    }
    // An origin with no caller still closes as Accepted, but hands nothing back.
    if (GerGuia::Chamador* c = GerGuia::ChamadorDe(dmCon->vOrigGerVoucher)) {
        c->vIDAgenda = sdsAgenda.asInt(QStringLiteral("id"));
        c->vGerGuia = true;
    }
    // The result is set before closeForm so the modal caller sees Accepted; Cancel closes without
    // setting it.
    setResult(QDialog::Accepted);
    closeForm();
}

void TfGerGuia::btCancelarClick()
{
    closeForm();
}

void TfGerGuia::btDispAgendaClick()
{
    // vAgenda is cleared first so that only a slot created during this visit counts.
    vAgenda = false;
    const int origemDisp = GerGuia::OrigemDispAgenda(dmCon->vOrigGerVoucher);
    // A negative origin from OrigemDispAgenda leaves vOrigAge as it was.
    if (origemDisp >= 0) dmCon->vOrigAge = origemDisp;
    // The call is modal, so the reload below runs only after the availability screen has closed.
    AbreFormModal<TfDispAgenda>();
    guarded([this] {
        abreAgenda();
        // The slot just offered is made current: its id is the highest of all.
        if (!vAgenda) return;
        // The scan is strict on >, so ties keep the first row. Example: ids 12, 40, 31 in rows 0
        // to 2 give maior 40 and melhor 1, so row 1 becomes current. An empty list leaves melhor
        // at -1 and moves nothing.
        int melhor = -1, maior = -1;
        for (int r = 0; r < sdsAgenda.rowCount(); ++r)
            if (const int id = sdsAgenda.value(r, QStringLiteral("id")).toInt(); id > maior) {
                maior = id;
                melhor = r;
            }
        if (melhor >= 0) sdsAgenda.setCurrent(melhor);
    });
    grAgenda->setFocus();
}
