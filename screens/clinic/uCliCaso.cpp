/*
 * Shows the search list of clinic cases of one kind, medical or surgical, with one window per kind
 * kept in fCliMed or fCliCir and registered with its menu entry when the program loads. The search
 * panel's fields become a CasoClinico::Criterios, which btPesquisarClick turns into the condition
 * vWhe before reopening cdsCad. The grid paints green the rows that have a voucher code. New and
 * Edit run the base action and then open the record window of the same kind modally, with vLista
 * pointing back at this list. After the record window closes, the list drops any edit or pending
 * change it left and closes too if vClose was set.
 */
#include "screens/clinic/uCliCaso.h"

#include "core/dCon.h"
#include "screens/clinic/uCadCliCaso.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/ScreenRegistry.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TfCliCaso* fCliMed = nullptr;
TfCliCaso* fCliCir = nullptr;

namespace {

// Each list under its own name, opened by its menu entry.
bool registra(const CasoClinico::Tipo& t, TfCliCaso*& var)
{
    // The lambdas hold the address of the global, so they create the window into fCliMed or
    // fCliCir and create it again after the destructor has cleared it.
    TfCliCaso** p = &var;
    auto cria = [p, &t] {
        if (!*p) *p = new TfCliCaso(t, FormParent());
    };
    // The menu opens the window non-modally through AbreForm, while the last lambda opens it
    // modally; both first create it when needed.
    auto abre = [p, cria] {
        cria();
        QDialog* d = *p;
        AbreForm(d);
    };
    return RegistraTela(t.tela, t.acaoMenu, cria, abre, [p, cria] {
        cria();
        return AbreFormModal<QDialog>(*p);
    });
}
// Both kinds are registered during static initialisation; with &&, the surgical kind is registered
// only if the medical one returned true.
const bool registrados = registra(CasoClinico::Medica(), fCliMed) && registra(CasoClinico::Cirurgica(), fCliCir);

// The same green marks the legend swatch and the rows that have a voucher.
const QColor Verde(0x00, 0x80, 0x00);

QLineEdit* campoNumero(const char* nome, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    // At most nine digits are accepted, so the largest value, 999999999, stays below the int limit
    // of 2147483647 when criterios() converts it.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
    e->setFixedWidth(90);
    e->setClearButtonEnabled(true);
    return e;
}

} // namespace

TfCliCaso::TfCliCaso(const CasoClinico::Tipo& tipo, QWidget* parent) : TfPadCad(parent), m_tipo(tipo)
{
    setObjectName(tipo.tela);
    setWindowTitle(tipo.titulo);
    resize(1100, 620);
    vSql = CasoClinico::SqlLista(tipo) + QLatin1Char(' ');
    CasoClinico::DeclaraCampos(tipo, cdsCad);
    // New rows are filled by PreencheNovoCaso from dmCon->vEmpUser.
    cdsCad.onNewRecord = [this](db::RowSet& rs) { CasoClinico::PreencheNovoCaso(rs, dmCon->vEmpUser); };

    // ---- search panel
    edID = campoNumero("edID", Panel1);
    edNome = new QLineEdit(Panel1);
    edNome->setObjectName(QStringLiteral("edNome"));
    ui::EditOptions upper;
    upper.charCase = ui::CharCase::Upper;
    ui::setupLineEdit(edNome, upper);
    edNome->setClearButtonEnabled(true);
    edNome->setMinimumWidth(280);
    edTipo = new QComboBox(Panel1);
    edTipo->setObjectName(QStringLiteral("edTipo"));
    edTipo->addItems({QStringLiteral("APARTAMENTO"), QStringLiteral("ENFERMARIA"), QStringLiteral("TODOS")});
    edTipo->setCurrentIndex(2);
    edTipo->setMinimumWidth(130);
    edDtInt = new ui::DateEdit(Panel1);
    edDtInt->setObjectName(QStringLiteral("edDtInt"));
    edDtInt->setFixedWidth(120);
    edDtAlta = new ui::DateEdit(Panel1);
    edDtAlta->setObjectName(QStringLiteral("edDtAlta"));
    edDtAlta->setFixedWidth(120);
    edVoucher = campoNumero("edVoucher", Panel1);

    const QList<QPair<QWidget*, QString>> campos{
        {edID, QStringLiteral("ID")},
        {edNome, QStringLiteral("Nome, CPF ou Carteira")},
        {edTipo, QStringLiteral("Tipo")},
        {edDtInt, QStringLiteral("Dt. Internamento")},
        {edDtAlta, tipo.rotuloAltaLista},
        {edVoucher, QStringLiteral("Voucher Nº")}};
    // Each label goes in row 0 above its field in row 1 of the same column, and the fields are
    // chained in tab order from left to right.
    for (int c = 0; c < campos.size(); ++c) {
        auto* l = new QLabel(campos[c].second, Panel1);
        l->setBuddy(campos[c].first);
        loPesquisa->addWidget(l, 0, c);
        loPesquisa->addWidget(campos[c].first, 1, c);
        if (c > 0) setTabOrder(campos[c - 1].first, campos[c].first);
    }
    // Column 1, the name field, takes the spare width.
    loPesquisa->setColumnStretch(1, 1);
    setTabOrder(edVoucher, btPesquisar);
    setTabOrder(btPesquisar, grCad);
    // Enter in any text or date field of the panel runs the search; the date editors are treated
    // here as line edits.
    for (QLineEdit* e : {edID, edNome, static_cast<QLineEdit*>(edDtInt), static_cast<QLineEdit*>(edDtAlta), edVoucher})
        connect(e, &QLineEdit::returnPressed, this, [this] { guarded([this] { btPesquisarClick(); }); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { guarded([this] { btPesquisarClick(); }); });

    // The legend of the green rows.
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedSize(14, 14);
    Panel2->setAutoFillBackground(true);
    QPalette p = Panel2->palette();
    p.setColor(QPalette::Window, Verde);
    Panel2->setPalette(p);
    Label7 = new QLabel(QStringLiteral("Voucher Emitido, não é possível a alteração sem o cancelamento do voucher."), Panel1);
    Label7->setObjectName(QStringLiteral("Label7"));
    auto* legenda = new QHBoxLayout;
    legenda->setContentsMargins(0, 8, 0, 0);
    legenda->addWidget(Panel2);
    legenda->addWidget(Label7);
    legenda->addStretch(1);
    // The legend spans all six panel columns in row 2.
    loPesquisa->addLayout(legenda, 2, 0, 1, campos.size());

    // ---- grid
    using ui::GridColumn;
    GridColumn id(QStringLiteral("ID"), QStringLiteral("id"), true, 60, Qt::AlignRight | Qt::AlignVCenter);
    // Some kinds show the id padded to four digits: 7 shows as 0007, 12345 stays 12345, and a null
    // id shows as empty.
    if (tipo.idQuatroDigitos)
        id.display = [](const QVariant& v) { return v.isNull() ? QString() : QStringLiteral("%1").arg(v.toInt(), 4, 10, QLatin1Char('0')); };
    GridColumn dtint(QStringLiteral("Dt. Internamento"), QStringLiteral("dtint"), true, 110, Qt::AlignCenter, {},
                     tipo.formatoData);
    GridColumn dtalta(tipo.rotuloAltaLista, QStringLiteral("dtalta"), true, 115, Qt::AlignCenter, {}, tipo.formatoData);
    // When the kind has no date format, both date columns show the date with its time through
    // CasoClinico::DataComHora.
    if (tipo.formatoData.isEmpty())
        for (GridColumn* c : {&dtint, &dtalta})
            c->display = [](const QVariant& v) { return CasoClinico::DataComHora(v.toDateTime()); };
    grCad->setColumns({
        id,
        GridColumn(tipo.rotuloCliente, QStringLiteral("nome"), true, 235),
        GridColumn(QStringLiteral("CPF"), QStringLiteral("cpf"), true, 110, {}, QStringLiteral("000.000.000-00")),
        GridColumn(QStringLiteral("Carteira"), QStringLiteral("carteira"), true, 135),
        GridColumn(QStringLiteral("Tipo"), QStringLiteral("ntipo"), true, 100),
        dtint,
        dtalta,
        GridColumn(QStringLiteral("Total"), QStringLiteral("total"), true, 95, {}, {}, QStringLiteral(",0.00")),
        GridColumn(QStringLiteral("Voucher Nº"), QStringLiteral("codbarras"), true, 110),
    });
    grCad->horizontalHeader()->setStretchLastSection(true);
    grCad->setCellColor([this](int row, const QString&, const QVariant&) -> std::optional<QColor> {
        // A voucher code that is blank after trimming counts as no voucher, and that row keeps its
        // default colour.
        if (cdsCad.value(row, QStringLiteral("codbarras")).toString().trimmed().isEmpty()) return std::nullopt;
        return Verde;
    });
    connect(grCad, &ui::DbGrid::enterPressed, this, [this] { guarded([this] { acEditarExecute(); }); });
    connect(grCad, &ui::DbGrid::rowDoubleClicked, this, [this] { guarded([this] { acEditarExecute(); }); });
}

TfCliCaso::~TfCliCaso()
{
    // Clearing the global lets the registered lambdas create a new window the next time one is
    // needed.
    if (fCliMed == this) fCliMed = nullptr;
    if (fCliCir == this) fCliCir = nullptr;
}

void TfCliCaso::FormShow()
{
    cdsCad.close();
    // Each showing reloads the list with the opening query, not with the last search.
    cdsCad.open(CasoClinico::SqlAbertura(m_tipo, vSql, dmCon->vEmpUser));
    // The column layout is read from the file that FormCloseQuery writes.
    grCad->loadLayout(dmCon->vDirCOL + m_tipo.layoutLista);
    edNome->setFocus();
}

CasoClinico::Criterios TfCliCaso::criterios() const
{
    CasoClinico::Criterios c;
    // An empty ID gives 0; the voucher number converts the same way.
    c.id = edID->text().toInt();
    c.nome = edNome->text();
    c.tipo = edTipo->currentIndex() < 2 ? edTipo->currentIndex() : -1;
    c.dtint = edDtInt->date();
    c.dtalta = edDtAlta->date();
    c.voucher = edVoucher->text().toLongLong();
    return c;
}

void TfCliCaso::btPesquisarClick()
{
    for (ui::DateEdit* d : {edDtInt, edDtAlta})
        if (!d->validate()) return;
    const CasoClinico::Criterios c = criterios();
    // The condition is kept in vWhe along with the reopened list.
    vWhe = CasoClinico::CondicaoPesquisa(m_tipo, dmCon->vEmpUser, c);
    cdsCad.close();
    cdsCad.open(CasoClinico::SqlPesquisa(m_tipo, vSql, vWhe, c.nome));
    grCad->setFocus();
}

bool TfCliCaso::FormKeyDown(QKeyEvent* event)
{
    // Enter on the type list searches, as in the other search fields.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == edTipo) {
        btPesquisarClick();
        // Consuming the key keeps the base handler from acting on the same Enter.
        return true;
    }
    return TfPadCad::FormKeyDown(event);
}

void TfCliCaso::FormCloseQuery(bool& canClose)
{
    (void)canClose;
    // Closing is never blocked; the query only saves the column layout.
    grCad->saveLayout(dmCon->vDirCOL + m_tipo.layoutLista);
}

void TfCliCaso::FormClose()
{
    TfPadCad::FormClose();
    for (QLineEdit* e : {edID, edNome, edVoucher}) e->clear();
    edDtInt->clearDate();
    edDtAlta->clearDate();
    edTipo->setCurrentIndex(2);
}

void TfCliCaso::acNovoExecute()
{
    // Without an open list there is nothing to add a row to.
    if (!cdsCad.isActive()) return;
    TfPadCad::acNovoExecute();
    abreCadastro();
}

void TfCliCaso::acEditarExecute()
{
    // With no row there is nothing to edit: the message alone.
    const bool vazia = cdsCad.isEmpty();
    TfPadCad::acEditarExecute();
    if (!vazia) abreCadastro();
}

void TfCliCaso::abreCadastro()
{
    // vClose is cleared before the record window opens and read after it returns, so only a
    // request made during this opening closes the list.
    vClose = false;
    // The record window of this kind, created on first use, is told which list to return to.
    TfCadCliCaso* cadastro = TfCadCliCaso::De(m_tipo);
    cadastro->vLista = this;
    AbreTelaModal(m_tipo.telaCadastro);
    // A row the record window left half-edited is dropped.
    if (cdsCad.isEditing()) cdsCad.cancel();
    // Changes the record window left pending in the list are discarded as well.
    if (cdsCad.hasChanges()) cdsCad.cancelUpdates();
    if (vClose) closeForm();
}
