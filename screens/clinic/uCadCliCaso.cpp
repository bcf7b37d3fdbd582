/*
 * Edits one clinic case, medical or surgical depending on the Tipo it was built with: client card,
 * partner, accommodation, dates, physicians, an optional procedure, and an item grid over cdsItem.
 * The item editor shows only the fields the current item's type needs. Each item post or delete
 * writes the item sum back into the case row. Saving validates the case and hands it to
 * CasoClinico::Grava. Generating a voucher first opens the slot screen, then fills fFicha and
 * saves through the same path. At most one form of each kind exists; De creates it on demand and
 * the destructor releases its slot.
 */
#include "screens/clinic/uCadCliCaso.h"

#include "screens/base/BotoesItem.h"
#include "screens/base/uPadCad.h"
#include "core/dCon.h"
#include "db/LookupField.h"
#include "db/Literals.h"
#include "screens/clinic/VoucherCaso.h"
#include "screens/vouchers/uFicha.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldExit.h"
#include "ui/ScreenRegistry.h"
#include "ui/ValueLabel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Owned through FormParent; each pointer is set by De and reset in the destructor when it points
// at the object being destroyed.
TfCadCliCaso* fCadCliMed = nullptr;
TfCadCliCaso* fCadCliCir = nullptr;
// Runs during static initialization. The && chain calls each registration in turn and stops at the
// first one that returns false. It makes both screens openable by name, plain or modal, and lets
// the voucher generator reopen the right form for either origin.
static const bool registrados =
    RegistraTela(QStringLiteral("fCadCliMed"), {}, [] { TfCadCliCaso::De(CasoClinico::Medica()); }, {},
                 [] { return AbreFormModal<QDialog>(TfCadCliCaso::De(CasoClinico::Medica())); })
    && RegistraTela(QStringLiteral("fCadCliCir"), {}, [] { TfCadCliCaso::De(CasoClinico::Cirurgica()); }, {},
                    [] { return AbreFormModal<QDialog>(TfCadCliCaso::De(CasoClinico::Cirurgica())); })
    && GerGuia::DefineChamador(GerGuia::ClinicaMedica, [] { return TfCadCliCaso::De(CasoClinico::Medica()); })
    && GerGuia::DefineChamador(GerGuia::ClinicaCirurgica, [] { return TfCadCliCaso::De(CasoClinico::Cirurgica()); });

using CasoClinico::Campo;

namespace {

QPushButton* botao(const char* name, const QString& text, QStyle::StandardPixmap icon, QWidget* parent)
{
    QPushButton* b = BotoesItem::botao(name, text, icon, parent);
    // With autoDefault off, a focused button does not become the default and take Enter, which
    // FormKeyDown handles itself.
    b->setAutoDefault(false);
    return b;
}

QComboBox* suspensa(const QString& name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumWidth(220);
    c->setMaxVisibleItems(20);
    return c;
}

// A framed, read-only label whose text can still be selected and copied.
QLabel* texto(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumHeight(24);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// A label showing an amount as ",0.00".
ui::FieldBinding* ligaValor(QLabel* label, db::RowSet* rows, const QString& field)
{
    auto* b = new ui::FieldBinding(
        label, rows, field,
        [label](const QVariant& v) {
            // A null or invalid value shows a formatted default Currency, so an empty total reads
            // as an amount instead of going blank.
            label->setText(v.isNull() || !v.isValid() ? db::Currency().format() : v.value<db::Currency>().format());
        },
        [](bool) {});
    b->refresh();
    return b;
}

db::Currency moeda(const QVariant& v)
{
    // Gives the same null handling as ligaValor to amounts read from row sets and sums.
    return v.isNull() || !v.isValid() ? db::Currency() : v.value<db::Currency>();
}

} // namespace

TfCadCliCaso* TfCadCliCaso::De(const CasoClinico::Tipo& tipo)
{
    // Only the surgical origem uses the surgical slot; any other origem shares the medical one.
    // The reference lets a new form be stored straight into the chosen global.
    TfCadCliCaso*& f = tipo.origem == CasoClinico::Cirurgica().origem ? fCadCliCir : fCadCliMed;
    if (!f) f = new TfCadCliCaso(tipo, FormParent());
    return f;
}

TfCadCliCaso::TfCadCliCaso(const CasoClinico::Tipo& tipo, QWidget* parent) : TfCadFormulario(parent), m_tipo(tipo)
{
    setObjectName(tipo.telaCadastro);
    setWindowTitle(tipo.titulo);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(1000, 700);
    SpeedButton1->setToolTip(QStringLiteral("Pesquisar Cliente"));
    SpeedButton1->setAccessibleName(QStringLiteral("Pesquisar Cliente"));

    // Without dmCon every row set gets a null connection.
    db::Connection* conn = dmCon ? &dmCon->SQLConexao : nullptr;
    for (db::RowSet* rs : {&cdsItem, &sdsMedico, &sdsMedico2, &sdsMedico3, &sdsMedico4, &sdsMedico5, &sdsMedico6,
                           &sdsServico, &sdsServico2, &sdsParceiro, &sdsCliente})
        rs->setConnection(conn);
    // The case physician, item physician and name lookup lists run the partner query. sdsMedico6
    // runs the physician query. sdsMedico4 and sdsMedico5 get their SQL from restringeMedicos, per
    // partner.
    for (db::RowSet* rs : {&sdsMedico, &sdsMedico2, &sdsMedico3}) rs->setSql(CasoClinico::SqlParceiros);
    sdsMedico6.setSql(CasoClinico::SqlMedicos);
    for (db::RowSet* rs : {&sdsServico, &sdsServico2}) {
        rs->setSql(CasoClinico::SqlServicos);
        // The computed total field is what lkServicoExit copies into an empty item value.
        rs->addField(QStringLiteral("total"), db::FieldType::Currency);
    }

    // Order matters: montaItens puts m_cabecalho into the main layout, and declaraItens binds the
    // item editors that montaItens creates.
    montaCabecalho();
    montaItens();
    declaraItens();
}

TfCadCliCaso::~TfCadCliCaso()
{
    // Child widgets are deleted by the base class after members such as cdsItem are gone, so the
    // grid is detached from the row set first.
    JvDBGrid1->setRowSet(nullptr);
    if (fCadCliMed == this) fCadCliMed = nullptr;
    if (fCadCliCir == this) fCadCliCir = nullptr;
}

// ---------------------------------------------------------------- building

void TfCadCliCaso::montaCabecalho()
{
    JvDBComboEdit1 = TfCadFormulario::campo("JvDBComboEdit1", 170);
    DBText3 = texto("DBText3", this);
    DBText4 = texto("DBText4", this);
    JvDBComboEdit2 = TfCadFormulario::campo("JvDBComboEdit2", 70);
    // The partner code is only shown here; it comes from the list's row.
    JvDBComboEdit2->setEnabled(false);
    Label6 = texto("Label6", this);
    ui::valueLabel(Label6, QStringLiteral("Nome do parceiro"));
    Label6->setText(QStringLiteral("Clínica"));
    DBRadioGroup1 = new ui::RadioGroup(QStringLiteral("Acomodação"), this);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->setItems({QStringLiteral("APARTAMENTO"), QStringLiteral("ENFERMARIA")}, {0, 1});
    DBRadioGroup1->setColumns(2);
    JvDBDateEdit1 = new ui::DateEdit(this);
    JvDBDateEdit1->setObjectName(QStringLiteral("JvDBDateEdit1"));
    JvDBDateEdit1->setFixedWidth(130);
    JvDBDateEdit2 = new ui::DateEdit(this);
    JvDBDateEdit2->setObjectName(QStringLiteral("JvDBDateEdit2"));
    JvDBDateEdit2->setFixedWidth(130);
    DBText5 = texto("DBText5", this);
    DBText5->setMinimumWidth(150);
    JvDBLookupCombo1 = suspensa(QStringLiteral("JvDBLookupCombo1"), this);
    // In the surgical form the second physician combo takes the name JvDBLookupCombo3, so the
    // procedure combo can use JvDBLookupCombo2.
    lkMedico2Caso = suspensa(m_tipo.servicoNoCaso ? QStringLiteral("JvDBLookupCombo3") : QStringLiteral("JvDBLookupCombo2"), this);
    if (m_tipo.servicoNoCaso) lkProcedimento = suspensa(QStringLiteral("JvDBLookupCombo2"), this);
    btGerarGuia = botao("btGerarGuia", QStringLiteral("Gerar Voucher"), QStyle::SP_FileDialogNewFolder, this);
    btGerarGuia->setIcon(QIcon(QStringLiteral(":/imagens/imprimir.png")));
    btGerarGuia->setMinimumHeight(30);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(2);
    auto* cartao = new QHBoxLayout;
    cartao->setSpacing(2);
    cartao->addWidget(JvDBComboEdit1);
    cartao->addWidget(SpeedButton1);
    g->addWidget(rotulo(m_tipo.rotuloCliente, JvDBComboEdit1, true), 0, 0);
    g->addWidget(rotulo(QStringLiteral("Nome"), DBText3, true), 0, 1, 1, 2);
    g->addWidget(rotulo(QStringLiteral("Carteirinha"), DBText4, true), 0, 3);
    g->addLayout(cartao, 1, 0);
    g->addWidget(DBText3, 1, 1, 1, 2);
    g->addWidget(DBText4, 1, 3);

    auto* parceiro = new QHBoxLayout;
    parceiro->setSpacing(4);
    parceiro->addWidget(JvDBComboEdit2);
    parceiro->addWidget(Label6, 1);
    g->addWidget(rotulo(QStringLiteral("Parceiro"), JvDBComboEdit2), 2, 0, 1, 2);
    g->addLayout(parceiro, 3, 0, 1, 2);
    g->addWidget(DBRadioGroup1, 2, 2, 2, 2);

    g->addWidget(rotulo(QStringLiteral("Data Internamento"), JvDBDateEdit1), 4, 0);
    g->addWidget(rotulo(m_tipo.rotuloAltaCadastro, JvDBDateEdit2), 4, 1);
    g->addWidget(rotulo(QStringLiteral("Voucher Nº"), DBText5), 4, 3);
    g->addWidget(JvDBDateEdit1, 5, 0);
    g->addWidget(JvDBDateEdit2, 5, 1);
    g->addWidget(DBText5, 5, 3);

    g->addWidget(rotulo(QStringLiteral("Médico (Aparece no Voucher)"), JvDBLookupCombo1), 6, 0, 1, 2);
    g->addWidget(rotulo(QStringLiteral("Médico 2 (Aparece no Voucher)"), lkMedico2Caso), 6, 2);
    g->addWidget(JvDBLookupCombo1, 7, 0, 1, 2);
    g->addWidget(lkMedico2Caso, 7, 2);
    // linha is one past the last header row used, so the button sits bottom-aligned in row 7, or
    // in row 9 when the procedure row exists.
    int linha = 8;
    if (lkProcedimento) {
        g->addWidget(rotulo(QStringLiteral("Procedimento (Aparece no Voucher)"), lkProcedimento), 8, 0, 1, 3);
        g->addWidget(lkProcedimento, 9, 0, 1, 3);
        linha = 10;
    }
    g->addWidget(btGerarGuia, linha - 1, 3, Qt::AlignBottom);
    // Columns 0 to 2 share any extra width; column 3 keeps its natural width.
    for (int c = 0; c < 4; ++c) g->setColumnStretch(c, c == 3 ? 0 : 1);
    m_cabecalho = g;
}

void TfCadCliCaso::montaItens()
{
    pgItens = new QTabWidget(this);
    pgItens->setObjectName(QStringLiteral("pgItens"));
    auto* aba = new QWidget(pgItens);
    aba->setObjectName(QStringLiteral("tsItens"));
    pgItens->addTab(aba, QStringLiteral("Perocedimentos"));
    auto* va = new QVBoxLayout(aba);
    va->setContentsMargins(10, 8, 10, 10);
    va->setSpacing(8);

    DBRadioGroup2 = new ui::RadioGroup(QStringLiteral("Tipo"), aba);
    DBRadioGroup2->setObjectName(QStringLiteral("DBRadioGroup2"));
    QVariantList valores;
    // Each radio value is the type's position in tiposItem, so the stored tipo can index
    // descricoes and EditorDoTipo directly.
    for (int i = 0; i < m_tipo.tiposItem.size(); ++i) valores << i;
    DBRadioGroup2->setItems(m_tipo.tiposItem, valores);
    DBRadioGroup2->setColumns(m_tipo.tiposItem.size());
    va->addWidget(DBRadioGroup2);

    edOutros = new QLineEdit(aba);
    edOutros->setObjectName(QStringLiteral("edOutros"));
    lkMedico = suspensa(QStringLiteral("lkMedico"), aba);
    lkMedico2 = suspensa(QStringLiteral("lkMedico2"), aba);
    if (m_tipo.servicoNoItem) lkServico = suspensa(QStringLiteral("lkServico"), aba);
    edValor = new ui::CalcEdit(aba);
    edValor->setObjectName(QStringLiteral("edValor"));
    edValor->setFixedWidth(130);
    auto rotuloItem = [aba](const char* name, const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, aba);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(buddy);
        return l;
    };
    lbOutros = rotuloItem("lbOutros", QStringLiteral("Descrição"), edOutros);
    lbMedico = rotuloItem("lbMedico", m_tipo.rotuloPessoa, lkMedico);
    lbMedico2 = rotuloItem("lbMedico2", m_tipo.rotuloPessoa2, lkMedico2);
    if (lkServico) lbServico = rotuloItem("lbServico", QStringLiteral("Serviço"), lkServico);
    lbValor = rotuloItem("lbValor", QStringLiteral("Valor"), edValor);

    // The editor fields, left to right; each type shows some of them.
    auto* editor = new QHBoxLayout;
    editor->setSpacing(12);
    auto coluna = [&](QLabel* l, QWidget* w, int stretch) {
        auto* v = new QVBoxLayout;
        v->setSpacing(2);
        v->addWidget(l);
        v->addWidget(w);
        editor->addLayout(v, stretch);
    };
    edOutros->setMinimumWidth(260);
    coluna(lbOutros, edOutros, 0);
    coluna(lbMedico, lkMedico, 0);
    coluna(lbMedico2, lkMedico2, 0);
    if (lkServico) coluna(lbServico, lkServico, 0);
    coluna(lbValor, edValor, 0);
    editor->addStretch(1);
    auto* caixaEditor = new QWidget(aba);
    caixaEditor->setMinimumHeight(48);
    caixaEditor->setLayout(editor);
    editor->setContentsMargins(0, 0, 0, 0);
    va->addWidget(caixaEditor);

    // Builds the item buttons for cdsItem, passing the first type button and the delete
    // confirmation text.
    montaBotoesItem(aba, va, "Item", cdsItem, DBRadioGroup2->buttons().value(0), QStringLiteral("Excluir Procedimento?"),
                    false);

    JvDBGrid1 = new ui::DbGrid(aba);
    JvDBGrid1->setObjectName(QStringLiteral("JvDBGrid1"));
    JvDBGrid1->setRowSet(&cdsItem);
    QVector<ui::GridColumn> colunas{
        ui::GridColumn(QStringLiteral("Descrição"), QStringLiteral("descricao"), true, 230),
        ui::GridColumn(m_tipo.rotuloPessoa, QStringLiteral("nmedico"), true, 200),
        ui::GridColumn(m_tipo.rotuloPessoa2, QStringLiteral("nmedico2"), true, 180)};
    if (m_tipo.servicoNoItem)
        colunas << ui::GridColumn(QStringLiteral("Serviço"), QStringLiteral("nservico"), true, 150);
    colunas << ui::GridColumn(QStringLiteral("Valor"), QStringLiteral("valor"), true, 100, {}, {}, QStringLiteral(",0.00"));
    JvDBGrid1->setColumns(colunas);
    JvDBGrid1->horizontalHeader()->setStretchLastSection(true);
    JvDBGrid1->setMinimumHeight(150);
    va->addWidget(JvDBGrid1, 1);
    defineGrade(JvDBGrid1, m_tipo.layoutItens);

    // ---- footer
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFixedHeight(64);
    DBText1 = texto("DBText1", this);
    DBText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBText1->setMinimumWidth(130);
    QFont grande = DBText1->font();
    grande.setBold(true);
    // The case total is shown bold at 1.3 times the label's point size.
    grande.setPointSizeF(grande.pointSizeF() * 1.3);
    DBText1->setFont(grande);
    DBText2 = texto("DBText2", this);
    DBText2->setMinimumWidth(70);

    auto* rodape = new QGridLayout;
    rodape->setHorizontalSpacing(12);
    rodape->setVerticalSpacing(2);
    rodape->addWidget(rotulo(QStringLiteral("Observações"), DBMemo1, true), 0, 0);
    rodape->addWidget(DBMemo1, 1, 0, 3, 1);
    rodape->addWidget(rotulo(QStringLiteral("Total: "), DBText1, true), 0, 1);
    rodape->addWidget(DBText1, 1, 1);
    rodape->addWidget(rotulo(QStringLiteral("ID:"), DBText2, true), 0, 2);
    rodape->addWidget(DBText2, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btSalvar);
    botoes->addWidget(btCancelar);
    rodape->addLayout(botoes, 3, 1, 1, 2);
    rodape->setColumnStretch(0, 1);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(8);
    main->addLayout(m_cabecalho);
    main->addWidget(pgItens, 1);
    main->addLayout(rodape);

    // The tab order is one chain through every widget; optional combos join only when they exist,
    // and each pair of neighbours is linked in turn.
    QList<QWidget*> ordem{JvDBComboEdit1, SpeedButton1};
    ordem << DBRadioGroup1->buttons().value(0) << DBRadioGroup1->buttons().value(1) << JvDBDateEdit1 << JvDBDateEdit2
          << JvDBLookupCombo1 << lkMedico2Caso;
    if (lkProcedimento) ordem << lkProcedimento;
    ordem << btGerarGuia << btNItem;
    for (QRadioButton* r : DBRadioGroup2->buttons()) ordem << r;
    ordem << edOutros << lkMedico << lkMedico2;
    if (lkServico) ordem << lkServico;
    ordem << edValor << btSItem << btEItem << btCItem << btDItem << JvDBGrid1 << DBMemo1 << btSalvar << btCancelar;
    for (int i = 1; i < ordem.size(); ++i) setTabOrder(ordem[i - 1], ordem[i]);

    // Every click handler runs inside guarded.
    auto ligaBotao = [this](QAbstractButton* b, void (TfCadCliCaso::*h)()) {
        connect(b, &QAbstractButton::clicked, this, [this, h] { guarded([this, h] { (this->*h)(); }); });
    };
    ligaBotao(SpeedButton1, &TfCadCliCaso::JvDBComboEdit1ButtonClick);
    ligaBotao(btGerarGuia, &TfCadCliCaso::btGerarGuiaClick);

    // The client lookup runs when focus leaves the card field, but only while the form is visible.
    auto* saida = new ui::FieldExit(this, [this](QObject*) {
        if (isVisible()) guarded([this] { JvDBComboEdit1Exit(); });
    });
    saida->watch(JvDBComboEdit1);
}

void TfCadCliCaso::declaraItens()
{
    using db::FieldType;
    // The base item fields are declared first; then lookup fields add the names shown in the grid:
    // nmedico from sdsMedico2, nmedico2 from sdsMedico6, and nservico from sdsServico2 when items
    // carry a service.
    CasoClinico::DeclaraCamposItem(m_tipo, cdsItem);
    auto nome = [this](const char* campo, const char* chave, db::RowSet* lista, const char* resultado) {
        cdsItem.addField(db::lookupField(QString::fromLatin1(campo), FieldType::Text, lista, QString::fromLatin1(chave),
                                         QString::fromLatin1(resultado), 100));
    };
    nome("nmedico", "medico", &sdsMedico2, "nome");
    nome("nmedico2", "medico2", &sdsMedico6, "nome");
    if (m_tipo.servicoNoItem) nome("nservico", "servico", &sdsServico2, "procedimento");

    cdsItem.onNewRecord = [this](db::RowSet&) { cdsItemNewRecord(); };
    cdsItem.onBeforePost = [this](db::RowSet&) { return cdsItemBeforePost(); };
    cdsItem.onAfterPost = [this](db::RowSet&) { cdsItemAfterPost(); };
    // A delete uses the post handler too, so the case total drops with the removed item.
    cdsItem.onAfterDelete = [this](db::RowSet&) { cdsItemAfterPost(); };
    // Row moves, state changes, reloads and value edits all refresh which editor fields are
    // visible.
    connect(&cdsItem, &db::RowSet::currentChanged, this, [this] { dsItemDataChange(); });
    connect(&cdsItem, &db::RowSet::stateChanged, this, [this] { dsItemDataChange(); });
    connect(&cdsItem, &db::RowSet::rowsReset, this, [this] { dsItemDataChange(); });
    connect(&cdsItem, &db::RowSet::valueChanged, this, [this] { dsItemDataChange(); });

    ui::EditOptions up;
    up.charCase = ui::CharCase::Upper;
    ui::bindRadioGroup(DBRadioGroup2, &cdsItem, QStringLiteral("tipo"));
    connect(DBRadioGroup2, &ui::RadioGroup::itemChosen, this, [this] { guarded([this] { DBRadioGroup2Click(); }); });
    ui::bindLineEdit(edOutros, &cdsItem, QStringLiteral("descricao"), up);
    ui::bindLookupCombo(lkMedico, &cdsItem, QStringLiteral("medico"), &sdsMedico3, QStringLiteral("id"),
                        QStringLiteral("nome"));
    ui::bindLookupCombo(lkMedico2, &cdsItem, QStringLiteral("medico2"), &sdsMedico5, QStringLiteral("id"),
                        QStringLiteral("nome"));
    if (lkServico) {
        ui::bindLookupCombo(lkServico, &cdsItem, QStringLiteral("servico"), &sdsServico, QStringLiteral("id"),
                            QStringLiteral("procedimento"));
        connect(lkServico, &QComboBox::activated, this, [this] { guarded([this] { lkServicoExit(); }); });
    }
    ui::bindCalcEdit(edValor, &cdsItem, QStringLiteral("valor"));
    // The second physician is one of the item's partner's.
    new ui::FieldBinding(
        lkMedico2, &cdsItem, QStringLiteral("medico"),
        [this](const QVariant& v) { guarded([&] { restringeMedicos(sdsMedico5, v, m_parceiroItem); }); }, [](bool) {});
}

// ---------------------------------------------------------------- binding to the list's row

void TfCadCliCaso::ligaCampos(db::RowSet* rows)
{
    ui::EditOptions cartao;
    cartao.dropLowerCase = true;
    liga(ui::bindLineEdit(JvDBComboEdit1, rows, QStringLiteral("carteira"), cartao));
    liga(ui::bindLabel(DBText3, rows, QStringLiteral("nome")));
    liga(ui::bindLabel(DBText4, rows, QStringLiteral("carteira")));
    liga(ui::bindLineEdit(JvDBComboEdit2, rows, QStringLiteral("parceiro")));
    liga(ui::bindRadioGroup(DBRadioGroup1, rows, QStringLiteral("tipo")));
    liga(ui::bindDateEdit(JvDBDateEdit1, rows, QStringLiteral("dtint")));
    liga(ui::bindDateEdit(JvDBDateEdit2, rows, QStringLiteral("dtalta")));
    liga(ui::bindLabel(DBText5, rows, QStringLiteral("codbarras")));
    liga(ui::bindLookupCombo(JvDBLookupCombo1, rows, QStringLiteral("medico"), &sdsMedico, QStringLiteral("id"),
                             QStringLiteral("nome")));
    liga(ui::bindLookupCombo(lkMedico2Caso, rows, QStringLiteral("medico2"), &sdsMedico4, QStringLiteral("id"),
                             QStringLiteral("nome")));
    if (lkProcedimento)
        liga(ui::bindLookupCombo(lkProcedimento, rows, QStringLiteral("servico"), &sdsServico, QStringLiteral("id"),
                                 QStringLiteral("procedimento")));
    liga(ligaValor(DBText1, rows, QStringLiteral("total")));
    liga(ui::bindLabel(DBText2, rows, QStringLiteral("id")));
    liga(ui::bindMemo(DBMemo1, rows, QStringLiteral("observacao")));
    // The same restriction applies to the case header: the case's medico value limits sdsMedico4,
    // the second physician list.
    liga(new ui::FieldBinding(
        lkMedico2Caso, rows, QStringLiteral("medico"),
        [this](const QVariant& v) { guarded([&] { restringeMedicos(sdsMedico4, v, m_parceiroCaso); }); },
        [](bool) {}));
}

void TfCadCliCaso::restringeMedicos(db::RowSet& medicos, const QVariant& parceiro, QVariant& atual)
{
    // While hidden it only reloads a list that is already open. An open list is left alone when
    // the partner equals the one remembered in atual. Otherwise atual is updated and the list
    // reopened.
    if (!isVisible() && !medicos.isActive()) return;
    if (medicos.isActive() && parceiro == atual) return;
    atual = parceiro;
    medicos.close();
    medicos.open(CasoClinico::SqlMedicosDo(parceiro));
}

// ---------------------------------------------------------------- showing and closing

void TfCadCliCaso::FormShow()
{
    // Forgetting both remembered partners makes the next restriction reopen even when a partner
    // value repeats from the last showing.
    m_parceiroCaso = m_parceiroItem = QVariant();
    for (db::RowSet* rs : {&sdsMedico, &sdsMedico2, &sdsMedico3, &sdsMedico6}) {
        rs->close();
        rs->open();
    }
    db::RowSet* cab = cdsCad();
    const bool haLinha = cab && cab->isActive() && cab->current() >= 0;
    const QVariant parceiro = haLinha ? cab->value(QStringLiteral("parceiro")) : QVariant();
    for (db::RowSet* rs : {&sdsServico, &sdsServico2}) {
        rs->close();
        // With no row, or a null partner, the service lists are filtered by partner 0.
        rs->setParam(QStringLiteral("parceiro"), parceiro.isNull() ? QVariant(0) : parceiro);
        rs->open();
    }
    restringeMedicos(sdsMedico4, haLinha ? cab->value(QStringLiteral("medico")) : QVariant(), m_parceiroCaso);
    restringeMedicos(sdsMedico5, QVariant(), m_parceiroItem);
    TfCadFormulario::FormShow();

    // Refreshes the partner name label from the current row.
    JvDBComboEdit2Exit();
    cdsItem.close();
    // With no current row, the case id and company passed for the item query are null.
    cdsItem.open(CasoClinico::SqlItens(m_tipo, haLinha ? cab->value(QStringLiteral("id")) : QVariant(),
                                       haLinha ? cab->value(QStringLiteral("empresa")) : QVariant()));
    pgItens->setCurrentIndex(0);
    const CasoClinico::Caso caso = haLinha ? CasoClinico::LeCaso(*cab) : CasoClinico::Caso();
    // A case that already has a voucher barcode cannot be saved again or billed again. A case with
    // a null id, never saved, can be saved but not billed.
    const bool semVoucher = caso.codbarras.trimmed().isEmpty();
    btSalvar->setEnabled(semVoucher);
    btGerarGuia->setEnabled(!caso.id.isNull() && semVoucher);
    pControla();
    dsItemDataChange();
    JvDBComboEdit1->setFocus();
}

void TfCadCliCaso::FormClose()
{
    cdsItem.close();
    for (db::RowSet* rs : {&sdsMedico, &sdsMedico2, &sdsMedico3, &sdsMedico4, &sdsMedico5, &sdsMedico6, &sdsServico,
                           &sdsServico2, &sdsParceiro, &sdsCliente})
        rs->close();
    JvDBComboEdit1->setFocus();
    TfCadFormulario::FormClose();
}

bool TfCadCliCaso::FormKeyDown(QKeyEvent* event)
{
    // Return and Enter count only without Ctrl or Alt; Shift is still allowed.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (enter && focusWidget() == JvDBComboEdit1) {
        // An empty card opens the client search; otherwise on to the accommodation.
        if (JvDBComboEdit1->text().trimmed().isEmpty()) JvDBComboEdit1ButtonClick();
        else if (QRadioButton* r = DBRadioGroup1->buttons().value(0)) r->setFocus();
        return true;
    }
    // Enter in the value field while an item is being edited stores that item, the same as the
    // store button.
    if (enter && focusWidget() == edValor && cdsItem.isEditing()) {
        btSItemClick();
        return true;
    }
    return TfCadFormulario::FormKeyDown(event);
}

// ---------------------------------------------------------------- client and partner

void TfCadCliCaso::JvDBComboEdit1ButtonClick()
{
    const QString carteira = escolheCliente();
    db::RowSet* cab = cdsCad();
    // Nothing happens if the search returns no card or the case row is not being edited.
    if (carteira.isEmpty() || !cab || !cab->isEditing()) return;
    cab->setValue(QStringLiteral("carteira"), carteira);
    // A card that is not found stops here, leaving focus on the card field.
    if (!JvDBComboEdit1Exit()) return;
    if (QRadioButton* r = DBRadioGroup1->buttons().value(0)) r->setFocus();
}

bool TfCadCliCaso::JvDBComboEdit1Exit()
{
    db::RowSet* cab = cdsCad();
    // When the case row is not being edited there is nothing to resolve, and the call counts as
    // success.
    if (!cab || !cab->isEditing()) return true;
    const QString carteira = cab->asString(QStringLiteral("carteira")).trimmed();
    // Resets the client fields: name and CPF to null, client and client company to 0.
    auto limpa = [cab] {
        cab->setValue(QStringLiteral("nome"), QVariant());
        cab->setValue(QStringLiteral("cpf"), QVariant());
        cab->setValue(QStringLiteral("cliente"), 0);
        cab->setValue(QStringLiteral("empcliente"), 0);
    };
    if (carteira.isEmpty()) {
        limpa();
        return true;
    }
    sdsCliente.close();
    sdsCliente.open(CasoClinico::SqlClientePorCarteira(carteira));
    // An unknown card clears the client, shows a message and returns false, so
    // JvDBComboEdit1ButtonClick does not move focus on.
    if (sdsCliente.isEmpty()) {
        Dialogs::info(QStringLiteral("Cliente não localizado!"));
        limpa();
        JvDBComboEdit1->setFocus();
        return false;
    }
    cab->setValue(QStringLiteral("nome"), sdsCliente.value(QStringLiteral("nome")));
    cab->setValue(QStringLiteral("cpf"), sdsCliente.value(QStringLiteral("cpf")));
    cab->setValue(QStringLiteral("cliente"), sdsCliente.value(QStringLiteral("id")));
    cab->setValue(QStringLiteral("empcliente"), sdsCliente.value(QStringLiteral("empresa")));
    return true;
}

void TfCadCliCaso::JvDBComboEdit2Exit()
{
    db::RowSet* cab = cdsCad();
    const QVariant parceiro = cab && cab->current() >= 0 ? cab->value(QStringLiteral("parceiro")) : QVariant();
    if (parceiro.isNull()) {
        Label6->clear();
        return;
    }
    sdsParceiro.close();
    sdsParceiro.open(CasoClinico::SqlParceiro(parceiro));
    // An unknown partner clears the name and shows a message; the partner code itself is left as
    // it is.
    if (sdsParceiro.isEmpty()) {
        Label6->clear();
        Dialogs::info(QStringLiteral("Parceiro não localizado!"));
        return;
    }
    Label6->setText(sdsParceiro.asString(QStringLiteral("nome")));
}

// ---------------------------------------------------------------- items

void TfCadCliCaso::cdsItemNewRecord()
{
    // When no case row set exists, an empty static row set is passed so PreencheNovoItem always
    // gets a row set.
    static const db::RowSet semCaso;
    db::RowSet* cab = cdsCad();
    CasoClinico::PreencheNovoItem(m_tipo, cdsItem, cab ? *cab : semCaso);
}

bool TfCadCliCaso::cdsItemBeforePost()
{
    auto r = CasoClinico::VerificaItem(m_tipo, CasoClinico::LeItem(cdsItem, cdsItem.current()));
    // A refusal is shown and the post is cancelled, so the item stays in editing.
    if (!r) return true;
    recusa(*r);
    return false;
}

void TfCadCliCaso::cdsItemAfterPost()
{
    db::RowSet* cab = cdsCad();
    // Nothing is written without a current case row. Otherwise the row is put into editing if
    // needed, and the total becomes the sum of item values; moeda turns a null sum, as with no
    // items, into the default amount.
    if (!cab || cab->current() < 0) return;
    if (!cab->isEditing()) cab->edit();
    cab->setValue(QStringLiteral("total"), moeda(cdsItem.sum(QStringLiteral("valor"))));
}

void TfCadCliCaso::DBRadioGroup2Click()
{
    const int tipo = DBRadioGroup2->itemIndex();
    // Choosing a type while editing replaces the description with that type's default.
    // QList::value gives an empty string for an index past descricoes.
    if (tipo >= 0 && cdsItem.isEditing()) cdsItem.setValue(QStringLiteral("descricao"), m_tipo.descricoes.value(tipo));
    dsItemDataChange();
}

void TfCadCliCaso::dsItemDataChange()
{
    const bool linha = cdsItem.isActive() && cdsItem.current() >= 0;
    // With no current item, -1 asks EditorDoTipo for the no-row layout.
    const CasoClinico::Editor e = CasoClinico::EditorDoTipo(m_tipo, linha ? DBRadioGroup2->itemIndex() : -1);
    lbOutros->setVisible(e.descricao);
    edOutros->setVisible(e.descricao);
    lbMedico->setVisible(e.medico);
    lkMedico->setVisible(e.medico);
    lbMedico2->setVisible(e.medico2);
    lkMedico2->setVisible(e.medico2);
    if (lkServico) {
        lbServico->setVisible(e.servico);
        lkServico->setVisible(e.servico);
    }
    lbValor->setVisible(e.valor);
    edValor->setVisible(e.valor);
    lbMedico->setText(e.rotuloMedico);
    lbMedico2->setText(e.rotuloMedico2);
}

void TfCadCliCaso::lkServicoExit()
{
    // The value is filled in only when the item is being edited and its value is still null, so a
    // typed amount is never overwritten. It also needs the chosen service to be found in
    // sdsServico.
    if (!cdsItem.isEditing() || !cdsItem.isNull(QStringLiteral("valor"))) return;
    if (!sdsServico.locate(QStringLiteral("id"), cdsItem.value(QStringLiteral("servico")))) return;
    cdsItem.setValue(QStringLiteral("valor"), moeda(sdsServico.value(QStringLiteral("total"))));
}

void TfCadCliCaso::btNItemClick()
{
    // Ignored when the item list is closed or an item is already being edited.
    if (!cdsItem.isActive() || cdsItem.isEditing()) return;
    TfCadFormulario::btNItemClick();
}

void TfCadCliCaso::btSItemClick()
{
    // An invalid amount stops the post and leaves the item in editing.
    if (!edValor->validate()) return;
    cdsItem.post();
}

void TfCadCliCaso::btEItemClick()
{
    cdsItem.edit();
    if (!cdsItem.isEditing()) return;
    // qMax turns -1, no type chosen, into the first type button.
    const int tipo = qMax(0, DBRadioGroup2->itemIndex());
    if (QRadioButton* r = DBRadioGroup2->buttons().value(tipo)) r->setFocus();
}

// ---------------------------------------------------------------- refusals

void TfCadCliCaso::recusa(const CasoClinico::Recusa& r)
{
    // Sends focus to the widget for the refused field. lkProcedimento and lkServico may be null
    // for a kind that has no such combo.
    Tela::MostraRecusa(r, {{Campo::Carteira, JvDBComboEdit1}, {Campo::DataInternamento, JvDBDateEdit1},
                           {Campo::DataAlta, JvDBDateEdit2}, {Campo::Medico, JvDBLookupCombo1},
                           {Campo::Procedimento, lkProcedimento}, {Campo::Cancelar, btCancelar},
                           {Campo::Descricao, edOutros}, {Campo::MedicoItem, lkMedico},
                           {Campo::ServicoItem, lkServico}, {Campo::ValorItem, edValor}});
}

// ---------------------------------------------------------------- saving

void TfCadCliCaso::btSalvarClick()
{
    // Both dates are checked before anything else; focus goes to the first invalid one.
    for (ui::DateEdit* d : {JvDBDateEdit1, JvDBDateEdit2})
        if (!d->validate()) {
            d->setFocus();
            return;
        }
    db::RowSet* cab = cdsCad();
    if (!cab || !cab->isActive() || cab->current() < 0) return;
    // Case-level refusals are shown before any pending item is posted.
    if (auto r = CasoClinico::Verifica(CasoClinico::LeCaso(*cab))) return recusa(*r);
    // An item still being typed is stored first (or the save stops at its refusal).
    if (cdsItem.isEditing() && !cdsItem.post()) return;
    const auto gravado = CasoClinico::Grava(dmCon->SQLConexao, m_tipo, *cab, cdsItem, dmCon->vEmpUser);
    // Grava returns a variant; holding a Recusa means nothing was accepted and the form stays
    // open.
    if (auto* r = std::get_if<CasoClinico::Recusa>(&gravado)) return recusa(*r);
    vClose = false;
    closeForm();
}

// ---------------------------------------------------------------- billing through a voucher

void TfCadCliCaso::btGerarGuiaClick()
{
    db::RowSet* cab = cdsCad();
    if (!cab || !cab->isActive() || cab->current() < 0) return;
    // A pending item is posted first so the count passed to Verifica includes it; if it is
    // refused, billing stops.
    if (cdsItem.isEditing() && !cdsItem.post()) return;
    const CasoClinico::Caso caso = CasoClinico::LeCaso(*cab);
    if (auto r = VoucherCaso::Verifica(m_tipo, caso, cdsItem.isActive() ? cdsItem.rowCount() : 0)) return recusa(*r);

    // The flag is cleared before the modal slot screen opens and checked afterwards; if it is
    // still false, for example after a cancel, nothing is billed.
    vGerGuia = false;
    dmCon->vOrigGerVoucher = m_tipo.origem;
    AbreTelaModal(QStringLiteral("fGerGuia"));
    if (!vGerGuia) return;

    AbreForm(fFicha);
    const int empresa = cab->asInt(QStringLiteral("empresa"));
    fFicha->FaturaCaso(m_tipo.origem, empresa, caso.id.toInt());
    const int servico = VoucherCaso::Servico(m_tipo, caso);
    // The price check must return at least one row. Otherwise the voucher gets no item or client,
    // only the remarks.
    auto rs = dmCon->SQLConexao.select(
        VoucherCaso::SqlParceiroServico(m_tipo, empresa, caso.parceiro.toInt(), servico));
    if (rs->next()) {
        QList<VoucherCaso::Parcela> parcelas;
        // Every item row becomes one Parcela of its type and value; Divide then splits them into
        // partner and clinic shares.
        for (int r = 0; r < cdsItem.rowCount(); ++r)
            parcelas << VoucherCaso::Parcela{cdsItem.value(r, QStringLiteral("tipo")).toInt(),
                                             moeda(cdsItem.value(r, QStringLiteral("valor")))};
        // The single item is booked at vIDAgenda, the slot chosen on the generator screen.
        fFicha->AcrescentaItem(VoucherCaso::Item(m_tipo, caso, vIDAgenda, parcelas));
        fFicha->InformaCliente(caso.carteira);
    }
    fFicha->InformaObservacao(VoucherCaso::Observacao(m_tipo, caso.dhint, caso.dhalta));

    // The case is then saved through the normal save path, which can still refuse and leave the
    // form open.
    if (TfPadCad* l = listaAtual()) l->FechaAoVoltar();
    btSalvarClick();
}
