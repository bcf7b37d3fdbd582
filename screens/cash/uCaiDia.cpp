/*
 * Builds and drives the daily cash-register screen for the logged-in operator and company: a top
 * panel of buttons and three tabs backed by seven row sets. Carrega is the single load path. It
 * binds the row sets and report engine to the main connection and closes them. It reopens the
 * current-period query and, only when that returns a row, the flow, movement, payment-plan and
 * balance queries. It always opens the last-period and last-count queries, then copies first-row
 * values into labels through mostraValores. As the ResumoCaixa the opening/closing dialog reads,
 * the form exposes whatever the last Carrega loaded.
 */
#include "screens/cash/uCaiDia.h"

#include "core/dCon.h"
#include "report/ReportEngine.h"
#include "screens/cash/Caixa.h"
#include "screens/cash/Contagem.h"
#include "screens/cash/GradeContagem.h"
#include "screens/cash/uCaiAbr.h"
#include "screens/cash/uCaiFec.h"
#include "ui/AbreForm.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"
#include "ui/StandardIcon.h"
#include "ui/ValueLabel.h"

#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Global screen pointer, cleared by the destructor; registration under the screen and action names
// happens during static initialisation, and the result is kept only so the call runs.
TfCaiDia* fCaiDia = nullptr;
static const bool registrado = RegistraTela("fCaiDia", fCaiDia, "acCaiDia");

namespace {

// Shared by the opening-time label and the cash-flow date column; seconds are shown here, unlike
// the closed-periods list.
const QString kDataHora = QStringLiteral("dd/MM/yyyy hh:mm:ss");
// Text colours for credit (C) and debit (D) rows of the cash-flow grid.
const QColor kVerde(0, 128, 0);
const QColor kVermelho(255, 0, 0);

// Builds one grid column; an empty display function leaves the grid's own formatting, and
// alignment keeps the GridColumn default.
ui::GridColumn coluna(const QString& titulo, const QString& campo, int largura,
                      std::function<QString(const QVariant&)> exibe = {})
{
    ui::GridColumn c;
    c.title = titulo;
    c.field = campo;
    c.width = largura;
    c.display = std::move(exibe);
    return c;
}

QString moeda(const QVariant& v) { return Caixa::FormataMoeda(v); }

// Null or invalid values give an empty cell instead of being converted to a Currency, so missing
// differences stay blank.
QString diferenca(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return {};
    return GradeContagem::Texto(v.value<db::Currency>());
}

// An absent closing time shows nothing rather than a converted null date.
QString dataHora(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return {};
    return v.toDateTime().toString(kDataHora);
}

// Grey caption used for the left column of the last-period form.
QLabel* rotulo(const QString& texto, QWidget* parent)
{
    auto* l = new QLabel(texto, parent);
    l->setStyleSheet(QStringLiteral("color: #555;"));
    return l;
}

// Bold, right-aligned, mouse-selectable value label; the object name makes it findable and the
// caption goes to ui::valueLabel with the label.
QLabel* valor(const QString& nome, const QString& legenda, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(nome);
    ui::valueLabel(l, legenda);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Builds the whole widget tree once; no data is read here, because the row sets get their
// connection and SQL only in Carrega.
TfCaiDia::TfCaiDia(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fCaiDia"));
    setWindowTitle(QStringLiteral("Caixa Diário"));
    // Kept above other windows and given min/max buttons.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    resize(980, 580);

    // dmCon may be null at construction, so the engine can start without a connection; Carrega and
    // ImprimeCaixa set it again before use.
    frxRel = new ReportEngine(dmCon ? &dmCon->SQLConexao : nullptr, this);
    frxRel->setObjectName(QStringLiteral("frxRel"));
    // Report variables are resolved on demand through frxRelGetValue.
    frxRel->OnGetValue = [this](const QString& name) { return frxRelGetValue(name); };

    // ---- top panel
    auto* painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("Panel1"));
    painel->setStyleSheet(QStringLiteral(
        "#Panel1 { background: #f3f6fa; border-bottom: 1px solid #d5dde8; }"));
    btCaixa = new QPushButton(QStringLiteral("Abrir Caixa"), painel);
    btCaixa->setObjectName(QStringLiteral("btCaixa"));
    // Auto-default off so this button is not the one Enter presses in a dialog context.
    btCaixa->setAutoDefault(false);
    btCaixa->setMinimumSize(130, 32);
    QFont fb = btCaixa->font();
    fb.setBold(true);
    btCaixa->setFont(fb);
    btFechados = new QPushButton(QStringLiteral("Caixas Fechados"), painel);
    btFechados->setObjectName(QStringLiteral("btFechados"));
    btFechados->setAutoDefault(false);
    btFechados->setMinimumHeight(32);
    btFechados->setToolTip(QStringLiteral("Caixas fechados da empresa, com as diferenças da conferência"));
    Label1 = new QLabel(QStringLiteral("Data/Hora Abertura: "), painel);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Hidden until Carrega finds an open period.
    Label1->setVisible(false);
    SpeedButton1 = new QToolButton(painel);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(StandardIcon(QStyle::SP_BrowserReload));
    SpeedButton1->setIconSize(QSize(20, 20));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setAccessibleName(QStringLiteral("Atualizar"));
    SpeedButton1->setToolTip(QStringLiteral("Atualizar"));
    auto* hp = new QHBoxLayout(painel);
    hp->setContentsMargins(12, 8, 12, 8);
    hp->setSpacing(12);
    hp->addWidget(btCaixa);
    hp->addWidget(Label1);
    hp->addStretch(1);
    hp->addWidget(btFechados);
    hp->addWidget(SpeedButton1);

    // ---- pages
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Dados Gerais
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    gbCaixaAtual = new QGroupBox(QStringLiteral("Caixa Atual"), TabSheet1);
    gbCaixaAtual->setObjectName(QStringLiteral("gbCaixaAtual"));
    lbSaldoAtual = valor(QStringLiteral("lbSaldoAtual"), QStringLiteral("Saldo Atual"), gbCaixaAtual);
    QFont fs = lbSaldoAtual->font();
    // The balance is drawn at 1.6 times the base size, e.g. 9 pt becomes 14.4 pt.
    fs.setPointSizeF(fs.pointSizeF() * 1.6);
    lbSaldoAtual->setFont(fs);
    lbSaldoAtual->setStyleSheet(QStringLiteral("color: #1b4f8a;"));
    Label7 = new QLabel(QStringLiteral("Operador: "), gbCaixaAtual);
    Label7->setObjectName(QStringLiteral("Label7"));
    // The grid reads sdsFormaPag by address, so the row set must outlive it; both belong to this
    // form.
    JvDBGrid1 = ui::listGrid(&sdsFormaPag, QStringLiteral("JvDBGrid1"), gbCaixaAtual);
    JvDBGrid1->setColumns({coluna(QStringLiteral("Forma de Pagamento"), QStringLiteral("nome"), 260),
                           coluna(QStringLiteral("Valor"), QStringLiteral("valor"), 120, moeda)});
    auto* hs = new QHBoxLayout;
    auto* lSaldo = new QLabel(QStringLiteral("Saldo Atual:"), gbCaixaAtual);
    QFont fl = lSaldo->font();
    fl.setPointSizeF(fl.pointSizeF() * 1.2);
    lSaldo->setFont(fl);
    hs->addWidget(lSaldo);
    hs->addStretch(1);
    hs->addWidget(lbSaldoAtual);
    auto* vca = new QVBoxLayout(gbCaixaAtual);
    vca->addLayout(hs);
    vca->addWidget(Label7);
    vca->addWidget(JvDBGrid1, 1);

    gbUltimoCaixa = new QGroupBox(QStringLiteral("Último Caixa"), TabSheet1);
    gbUltimoCaixa->setObjectName(QStringLiteral("gbUltimoCaixa"));
    lbUltAbertura = valor(QStringLiteral("lbUltAbertura"), QStringLiteral("Abertura"), gbUltimoCaixa);
    lbUltFechamento = valor(QStringLiteral("lbUltFechamento"), QStringLiteral("Fechamento"), gbUltimoCaixa);
    lbUltSaldoInicial = valor(QStringLiteral("lbUltSaldoInicial"), QStringLiteral("Saldo Inicial"), gbUltimoCaixa);
    lbUltSaldoFinal = valor(QStringLiteral("lbUltSaldoFinal"), QStringLiteral("Saldo Final"), gbUltimoCaixa);
    btImprimir = new QPushButton(QStringLiteral("Imprimir"), gbUltimoCaixa);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    btImprimir->setAutoDefault(false);
    btImprimir->setIcon(QIcon(QStringLiteral(":/imagens/imprimir.png")));
    btImprimir->setToolTip(QStringLiteral("Imprimir (F3)"));
    auto* fu = new QFormLayout;
    fu->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fu->setVerticalSpacing(10);
    fu->addRow(rotulo(QStringLiteral("Abertura:"), gbUltimoCaixa), lbUltAbertura);
    fu->addRow(rotulo(QStringLiteral("Fechamento:"), gbUltimoCaixa), lbUltFechamento);
    fu->addRow(rotulo(QStringLiteral("Saldo Inicial:"), gbUltimoCaixa), lbUltSaldoInicial);
    fu->addRow(rotulo(QStringLiteral("Saldo Final:"), gbUltimoCaixa), lbUltSaldoFinal);
    grUltContagem = ui::listGrid(&sdsUltContagem, QStringLiteral("grUltContagem"), gbUltimoCaixa);
    grUltContagem->setColumns({coluna(QStringLiteral("Conferência"), QStringLiteral("nome"), 135),
                               coluna(QStringLiteral("Esperado"), QStringLiteral("esperado"), 90, moeda),
                               coluna(QStringLiteral("Contado"), QStringLiteral("contado"), 90, moeda),
                               coluna(QStringLiteral("Diferença"), QStringLiteral("diferenca"), 90, diferenca)});
    // Colours only the difference column; a null value or an invalid colour from
    // GradeContagem::Cor leaves the grid's default.
    grUltContagem->setCellColor([](int, const QString& field, const QVariant& value) -> std::optional<QColor> {
        if (field != QLatin1String("diferenca") || value.isNull()) return std::nullopt;
        const QColor c = GradeContagem::Cor(value.value<db::Currency>());
        return c.isValid() ? std::optional(c) : std::nullopt;
    });
    lbUltDiferenca = valor(QStringLiteral("lbUltDiferenca"), QStringLiteral("Diferença na conferência"), gbUltimoCaixa);
    auto* vuc = new QVBoxLayout(gbUltimoCaixa);
    vuc->addLayout(fu);
    vuc->addWidget(grUltContagem, 1);
    auto* hd = new QHBoxLayout;
    hd->addWidget(rotulo(QStringLiteral("Diferença na conferência:"), gbUltimoCaixa));
    hd->addStretch(1);
    hd->addWidget(lbUltDiferenca);
    vuc->addLayout(hd);
    auto* hi = new QHBoxLayout;
    hi->addStretch(1);
    hi->addWidget(btImprimir);
    vuc->addLayout(hi);

    auto* h1 = new QHBoxLayout(TabSheet1);
    h1->setContentsMargins(10, 10, 10, 10);
    h1->setSpacing(10);
    h1->addWidget(gbCaixaAtual, 1);
    h1->addWidget(gbUltimoCaixa, 1);
    PageControl1->addTab(TabSheet1, QStringLiteral("Dados Gerais"));

    // Últimos Movimentos
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    JvDBGrid2 = ui::listGrid(&sdsMovimento, QStringLiteral("JvDBGrid2"), TabSheet2);
    JvDBGrid2->setColumns({coluna(QStringLiteral("Voucher Nº"), QStringLiteral("codbarras"), 100),
                           coluna(QStringLiteral("Valor"), QStringLiteral("total"), 100, moeda),
                           coluna(QStringLiteral("Paciente"), QStringLiteral("nome"), 230),
                           coluna(QStringLiteral("Carteirinha"), QStringLiteral("carteira"), 130),
                           coluna(QStringLiteral("Especialista"), QStringLiteral("nomeparceiro"), 230)});
    auto* v2 = new QVBoxLayout(TabSheet2);
    v2->setContentsMargins(6, 6, 6, 6);
    v2->addWidget(JvDBGrid2);
    PageControl1->addTab(TabSheet2, QStringLiteral("Últimos Movimentos"));

    // Fluxo de Caixa
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    JvDBGrid3 = ui::listGrid(&sdsFluxoCaixa, QStringLiteral("JvDBGrid3"), TabSheet3);
    // The type column is built separately so its single letter can be centred.
    ui::GridColumn tipo = coluna(QStringLiteral("C/D"), QStringLiteral("tipo"), 45);
    tipo.alignment = Qt::AlignCenter;
    JvDBGrid3->setColumns({coluna(QStringLiteral("Lançamento"), QStringLiteral("lancamento"), 120),
                           coluna(QStringLiteral("Valor"), QStringLiteral("valor"), 100, moeda), tipo,
                           coluna(QStringLiteral("Dt. Lanc."), QStringLiteral("dthlanc"), 140, dataHora),
                           coluna(QStringLiteral("Histórico"), QStringLiteral("historico"), 300)});
    // Delegates to the static colouring rule, which needs no instance.
    JvDBGrid3->setCellColor([](int, const QString& field, const QVariant& value) {
        return JvDBGrid3DrawColumnCell(field, value);
    });
    auto* v3 = new QVBoxLayout(TabSheet3);
    v3->setContentsMargins(6, 6, 6, 6);
    v3->addWidget(JvDBGrid3);
    PageControl1->addTab(TabSheet3, QStringLiteral("Fluxo de Caixa"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(painel);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 8, 8, 8);
    corpo->addWidget(PageControl1);
    v->addLayout(corpo, 1);

    // Every user action goes through these four slots.
    connect(btCaixa, &QPushButton::clicked, this, &TfCaiDia::btCaixaClick);
    connect(btImprimir, &QPushButton::clicked, this, &TfCaiDia::btImprimirClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfCaiDia::SpeedButton1Click);
    connect(btFechados, &QPushButton::clicked, this, &TfCaiDia::btFechadosClick);
}

TfCaiDia::~TfCaiDia()
{
    // Clears the global only when it points to this instance, so destroying another instance
    // leaves the registered screen reachable.
    if (fCaiDia == this) fCaiDia = nullptr;
}

QVariant TfCaiDia::saldoAtual() const
{
    // Null when the balance query is closed (no open period) or returned no row.
    return sdsSaldoAtual.isActive() && !sdsSaldoAtual.isEmpty() ? sdsSaldoAtual.value(0, QStringLiteral("valor"))
                                                                : QVariant();
}

bool TfCaiDia::caixaAberto() const
{
    // The current-period query returns a row only for an open period, so an inactive or empty set
    // means the register is closed.
    return sqlCaixa.isActive() && !sqlCaixa.isEmpty();
}

int TfCaiDia::caixaAtual() const
{
    // Zero stands for no open period.
    return caixaAberto() ? sqlCaixa.value(0, QStringLiteral("id")).toInt() : 0;
}

QDateTime TfCaiDia::aberturaAtual() const
{
    return caixaAberto() ? sqlCaixa.value(0, QStringLiteral("dthabertura")).toDateTime() : QDateTime();
}

QString TfCaiDia::arquivoLayout(const QString& nome) const
{
    // Without a layout directory the grids keep their built-in columns.
    return dmCon->vDirCOL.isEmpty() ? QString() : dmCon->vDirCOL + nome;
}

// Closes all seven row sets; used at the start of every load and on close.
void TfCaiDia::fechaDatasets()
{
    for (db::RowSet* rs : {&sqlCaixa, &sdsFluxoCaixa, &sdsMovimento, &sdsFormaPag, &sdsSaldoAtual, &sdsUltCaixa, &sdsUltContagem})
        rs->close();
}

void TfCaiDia::Carrega()
{
    // Each load starts on the first tab.
    PageControl1->setCurrentWidget(TabSheet1);
    // Layouts are reloaded on every load, not just the first showing.
    if (!dmCon->vDirCOL.isEmpty()) {
        JvDBGrid1->loadLayout(arquivoLayout(QStringLiteral("cdca.col")));
        JvDBGrid2->loadLayout(arquivoLayout(QStringLiteral("cdum.col")));
        JvDBGrid3->loadLayout(arquivoLayout(QStringLiteral("cdfc.col")));
    }

    db::Connection* conn = &dmCon->SQLConexao;
    // Rebinding on each load covers construction having run without dmCon.
    for (db::RowSet* rs : {&sqlCaixa, &sdsFluxoCaixa, &sdsMovimento, &sdsFormaPag, &sdsSaldoAtual, &sdsUltCaixa, &sdsUltContagem})
        rs->setConnection(conn);
    frxRel->setConnection(conn);
    // Closing first lets each set take new SQL and leaves the period-dependent sets closed when no
    // period is open, so saldoAtual and those grids show nothing.
    fechaDatasets();

    const int empresa = dmCon->vEmpUser;
    const int usuario = dmCon->vIdUser;
    Label7->setText(QStringLiteral("Operador: ") + dmCon->vNomUser);
    try {
        // The first row's id and opening time from this query drive the four period queries below.
        sqlCaixa.setSql(Caixa::SqlCaixaAtual(usuario, empresa));
        sqlCaixa.open();
        if (caixaAberto()) {
            btCaixa->setText(QStringLiteral("Fechar Caixa"));
            Label1->setText(QStringLiteral("Data/Hora Abertura: ") + aberturaAtual().toString(kDataHora));
            Label1->setVisible(true);
            const int caixa = caixaAtual();
            const QDateTime abertura = aberturaAtual();
            // These four open only when a period exists because they are keyed by its id or
            // opening time.
            Caixa::PreparaFluxoCaixa(sdsFluxoCaixa, empresa, caixa);
            sdsFluxoCaixa.open();
            Caixa::PreparaMovimento(sdsMovimento, abertura, empresa, usuario);
            sdsMovimento.open();
            Caixa::PreparaFormaPag(sdsFormaPag, caixa, abertura, usuario, empresa);
            sdsFormaPag.open();
            Caixa::PreparaSaldoAtual(sdsSaldoAtual, empresa, caixa, usuario);
            sdsSaldoAtual.open();
        } else {
            btCaixa->setText(QStringLiteral("Abrir Caixa"));
            Label1->setVisible(false);
        }
        // The last-period recap is loaded whether or not a period is open.
        Caixa::PreparaUltCaixa(sdsUltCaixa, empresa, usuario);
        sdsUltCaixa.open();
        Contagem::PreparaUltContagem(sdsUltContagem, empresa, usuario);
        sdsUltContagem.open();
    } catch (...) {
        mostraValores();
        throw;
    }
    mostraValores();
}

void TfCaiDia::mostraValores()
{
    // First-row value, or null for a closed or empty set.
    auto primeiro = [](const db::RowSet& rs, const char* campo) -> QVariant {
        if (!rs.isActive() || rs.isEmpty()) return {};
        return rs.value(0, QString::fromLatin1(campo));
    };
    lbSaldoAtual->setText(Caixa::FormataMoeda(primeiro(sdsSaldoAtual, "valor")));
    lbUltAbertura->setText(dataHora(primeiro(sdsUltCaixa, "dthabertura")));
    lbUltFechamento->setText(dataHora(primeiro(sdsUltCaixa, "dthfechamento")));
    lbUltSaldoInicial->setText(Caixa::FormataMoeda(primeiro(sdsUltCaixa, "saldoinicial")));
    lbUltSaldoFinal->setText(Caixa::FormataMoeda(primeiro(sdsUltCaixa, "saldofinal")));
    // The count's total difference; empty when the period closed without one.
    const QVariant soma = sdsUltContagem.isActive() && !sdsUltContagem.isEmpty()
        ? sdsUltContagem.sum(QStringLiteral("diferenca")) : QVariant();
    lbUltDiferenca->setText(soma.isNull() ? QString() : GradeContagem::Texto(soma.value<db::Currency>()));
    const QColor cor = soma.isNull() ? QColor() : GradeContagem::Cor(soma.value<db::Currency>());
    // An invalid colour clears the style sheet, returning the label to its default text colour.
    lbUltDiferenca->setStyleSheet(cor.isValid() ? QStringLiteral("color: %1;").arg(cor.name()) : QString());
}

void TfCaiDia::FormShow()
{
    // Called directly, so a load failure propagates from FormShow, while the button handlers wrap
    // Carrega in guarded.
    Carrega();
}

void TfCaiDia::SpeedButton1Click()
{
    // Refresh is a full Carrega run through guarded.
    guarded([this] { Carrega(); });
}

void TfCaiDia::btCaixaClick()
{
    // Reloads first so the dialog reads fresh period state through this form's ResumoCaixa
    // methods; the dialog is created once with this form as parent and reused.
    guarded([this] { Carrega(); });
    if (!fCaiAbr) fCaiAbr = new TfCaiAbr(this);
    fCaiAbr->setResumo(this);
    AbreFormModal(fCaiAbr);
    // Reloads after the modal dialog returns so an opening or closing it performed shows at once.
    guarded([this] { Carrega(); });
}

QVariant TfCaiDia::frxRelGetValue(const QString& name) const
{
    // Every variable is resolved for the logged-in company and user on the main connection.
    return Caixa::VariavelRelatorio(name, dmCon->SQLConexao, dmCon->vEmpUser, dmCon->vIdUser);
}

void TfCaiDia::ImprimeCaixa()
{
    guarded([this] {
        frxRel->setConnection(&dmCon->SQLConexao);
        // The template path is the fourth entry of vNomRel; with fewer than four entries an empty
        // path is passed on.
        const QString caminho = dmCon->vNomRel.size() > 3 ? dmCon->vNomRel.at(3) : QString();
        // All steps share one guarded block, so a failure at any step skips the rest and nothing
        // is printed.
        frxRel->LoadTemplate(caminho);
        frxRel->PrepareReport();
        frxRel->Print();
    });
}

void TfCaiDia::btFechadosClick()
{
    guarded([] { AbreForm(fCaiFec); });
}

void TfCaiDia::btImprimirClick()
{
    ImprimeCaixa();
}

std::optional<QColor> TfCaiDia::JvDBGrid3DrawColumnCell(const QString& field, const QVariant& value)
{
    // Only the type column is coloured; the field name ignores case but the value does not, so
    // lowercase c or d get no colour.
    if (field.compare(QLatin1String("tipo"), Qt::CaseInsensitive) != 0) return std::nullopt;
    const QString t = value.toString();
    if (t == QLatin1String("C")) return kVerde;
    if (t == QLatin1String("D")) return kVermelho;
    return std::nullopt;
}

bool TfCaiDia::FormKeyDown(QKeyEvent* event)
{
    // Plain F3 prints and consumes the key; Shift+F3 or any other key goes to the base form.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        btImprimirClick();
        return true;
    }
    return Form::FormKeyDown(event);
}

void TfCaiDia::FormClose()
{
    // Data is closed first; layouts are saved only when a layout directory is set, mirroring the
    // check in Carrega.
    fechaDatasets();
    if (dmCon->vDirCOL.isEmpty()) return;
    JvDBGrid1->saveLayout(arquivoLayout(QStringLiteral("cdca.col")));
    JvDBGrid2->saveLayout(arquivoLayout(QStringLiteral("cdum.col")));
    JvDBGrid3->saveLayout(arquivoLayout(QStringLiteral("cdfc.col")));
}
