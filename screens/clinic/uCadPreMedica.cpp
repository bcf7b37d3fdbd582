/*
 * Builds the prescription's record window: header editors bound to the current row of the
 * prescription list, and a tab with a line editor, line buttons and a grid over the window's own
 * line cache, cdsItem. Each showing reopens cdsItem with the lines of the header row's id.
 * PrescricaoMedica fills each new line from the header and may refuse a line before it is posted.
 * Saving checks both dates, lets PrescricaoMedica::Verifica refuse the header, stores any line
 * still being typed, and then writes header and lines together with PrescricaoMedica::Grava.
 */
#include "screens/clinic/uCadPreMedica.h"

#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"
#include "core/dCon.h"
#include "screens/clinic/PrescricaoMedica.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// One window serves the whole program; it is registered under its name when the program loads, and
// the destructor clears this pointer again.
TfCadPreMedica* fCadPreMedica = nullptr;
static const bool registrado = RegistraTela("fCadPreMedica", fCadPreMedica);

namespace {

} // namespace

TfCadPreMedica::TfCadPreMedica(QWidget* parent) : TfCadFormulario(parent)
{
    setObjectName(QStringLiteral("fCadPreMedica"));
    setWindowTitle(QStringLiteral("Prescrição Médica"));
    // The window stays above other windows while it is open.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(900, 640);
    vSql = PrescricaoMedica::SqlLinhas;

    // ---- header
    DBEdit1 = campo("DBEdit1");
    DBEdit2 = campo("DBEdit2");
    DBEdit6 = campo("DBEdit6");
    DBEdit3 = campo("DBEdit3");
    DBEdit4 = new ui::DateEdit(this, true);
    DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
    DBEdit4->setFixedWidth(150);
    auto* g = grade();
    g->addWidget(rotulo(QStringLiteral("Nome"), DBEdit1, true), 0, 0, 1, 4);
    g->addLayout(linhaNome(DBEdit1), 1, 0, 1, 4);
    g->addWidget(rotulo(QStringLiteral("Categoria"), DBEdit2), 2, 0);
    g->addWidget(rotulo(QStringLiteral("Nº do Prontuário"), DBEdit6), 2, 1);
    g->addWidget(rotulo(QStringLiteral("Leito Nº"), DBEdit3), 2, 2);
    g->addWidget(rotulo(QStringLiteral("Data Admissão"), DBEdit4), 2, 3);
    g->addWidget(DBEdit2, 3, 0);
    g->addWidget(DBEdit6, 3, 1);
    g->addWidget(DBEdit3, 3, 2);
    g->addWidget(DBEdit4, 3, 3);
    // Only the first three header columns grow; the admission date keeps its fixed width of 150.
    for (int c = 0; c < 3; ++c) g->setColumnStretch(c, 1);

    // ---- lines
    pgPrescricao = new QTabWidget(this);
    pgPrescricao->setObjectName(QStringLiteral("pgPrescricao"));
    auto* aba = new QWidget(pgPrescricao);
    aba->setObjectName(QStringLiteral("tsPrescricao"));
    pgPrescricao->addTab(aba, QStringLiteral("Prescrição Médica"));
    auto* va = new QVBoxLayout(aba);
    va->setContentsMargins(10, 8, 10, 10);
    va->setSpacing(8);
    DBEdit5 = new ui::DateEdit(aba, true);
    DBEdit5->setObjectName(QStringLiteral("DBEdit5"));
    DBEdit5->setFixedWidth(150);
    DBEdit7 = new QLineEdit(aba);
    DBEdit7->setObjectName(QStringLiteral("DBEdit7"));
    auto* gl = grade();
    auto* l5 = new QLabel(QStringLiteral("Data/Hora Medicação"), aba);
    l5->setBuddy(DBEdit5);
    auto* l7 = new QLabel(QStringLiteral("Prescrição"), aba);
    l7->setBuddy(DBEdit7);
    gl->addWidget(l5, 0, 0);
    gl->addWidget(l7, 0, 1);
    gl->addWidget(DBEdit5, 1, 0);
    gl->addWidget(DBEdit7, 1, 1);
    gl->setColumnStretch(1, 1);
    va->addLayout(gl);

    // Builds the line buttons over cdsItem with "Ende" in their names, and with the confirmation
    // text shown before a line is deleted.
    montaBotoesItem(aba, va, "Ende", cdsItem, DBEdit5, QStringLiteral("Excluir Prescrição Médica?"), false);

    grCad = new ui::DbGrid(aba);
    grCad->setObjectName(QStringLiteral("grCad"));
    grCad->setRowSet(&cdsItem);
    // One format serves all three date columns of the grid, for example 05/03/2024 14:30.
    const QString dataHora = QStringLiteral("dd/MM/yyyy hh:mm");
    grCad->setColumns({
        ui::GridColumn(QStringLiteral("Data/Hora Medicação"), QStringLiteral("dthmedicacao"), true, 125,
                       Qt::AlignCenter, {}, dataHora),
        ui::GridColumn(QStringLiteral("Prescrição"), QStringLiteral("prescricao"), true, 300),
        ui::GridColumn(QStringLiteral("Data/Hora Cadastro"), QStringLiteral("dthcad"), true, 125, Qt::AlignCenter,
                       {}, dataHora),
        ui::GridColumn(QStringLiteral("Usuário Cadastro"), QStringLiteral("nusucad"), true, 110),
        ui::GridColumn(QStringLiteral("Data/Hora Alteração"), QStringLiteral("dthalt"), true, 125, Qt::AlignCenter,
                       {}, dataHora),
        ui::GridColumn(QStringLiteral("Usuário Alteração"), QStringLiteral("nusualt"), true, 110),
    });
    grCad->horizontalHeader()->setStretchLastSection(true);
    grCad->setMinimumHeight(140);
    va->addWidget(grCad, 1);
    // The grid's column layout is kept in the file named by ArquivoLayout.
    defineGrade(grCad, QLatin1String(ArquivoLayout));

    auto* main = corpo();
    main->addLayout(g);
    main->addLayout(criaCarimbos());
    main->addWidget(pgPrescricao, 1);
    main->addLayout(linhaBotoes());

    QWidget* ordem[] = {DBEdit1, SpeedButton1, DBEdit2, DBEdit6, DBEdit3, DBEdit4, btNItem, DBEdit5, DBEdit7,
                        btSItem, btEItem, btCItem, btDItem, grCad, btSalvar, btCancelar};
    // The 16 entries make 15 setTabOrder calls, each linking a widget to the one before it.
    for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);

    // ---- line cache
    cdsItem.setConnection(dmCon ? &dmCon->SQLConexao : nullptr);
    PrescricaoMedica::DeclaraCamposLinha(cdsItem, dmCon ? &dmCon->sdsUsuarios : nullptr);
    // onNewRecord fills each new line, and onBeforePost can stop a post by returning false.
    cdsItem.onNewRecord = [this](db::RowSet&) { cdsItemNewRecord(); };
    cdsItem.onBeforePost = [this](db::RowSet&) { return cdsItemBeforePost(); };
    ui::EditOptions up;
    up.charCase = ui::CharCase::Upper;
    // The line editors are bound once here rather than in ligaCampos, because cdsItem is the same
    // row set for every showing.
    ui::bindDateEdit(DBEdit5, &cdsItem, QStringLiteral("dthmedicacao"));
    ui::bindLineEdit(DBEdit7, &cdsItem, QStringLiteral("prescricao"), up);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButton1Click(); }); });
}

TfCadPreMedica::~TfCadPreMedica()
{
    // The grid is detached first because cdsItem, a member, is destroyed before the base widget
    // deletes its child grid.
    grCad->setRowSet(nullptr);
    // The global is reset only when it still points at this window.
    if (fCadPreMedica == this) fCadPreMedica = nullptr;
}

void TfCadPreMedica::ligaCampos(db::RowSet* rows)
{
    ligaTexto(DBEdit1, rows, "nome");
    ligaTexto(DBEdit2, rows, "categoria");
    ligaTexto(DBEdit6, rows, "prontuario");
    ligaTexto(DBEdit3, rows, "leito");
    liga(ui::bindDateEdit(DBEdit4, rows, QStringLiteral("dthadmissao")));
    ligaCarimbos(rows);
}

// ---------------------------------------------------------------- showing and closing

void TfCadPreMedica::FormShow()
{
    TfCadFormulario::FormShow();
    // Each showing starts with line changes stamped again.
    vAltItem = true;
    db::RowSet* cab = cdsCad();
    // Without a current header row the id is a null QVariant, and that null is what SqlLinhasDa
    // receives.
    const QVariant id = cab && cab->current() >= 0 ? cab->value(QStringLiteral("id")) : QVariant();
    // Closing first drops the lines of the previous showing before this header's lines are loaded.
    cdsItem.close();
    cdsItem.open(PrescricaoMedica::SqlLinhasDa(vSql, id));
    pgPrescricao->setCurrentIndex(0);
    pControla();
    DBEdit1->setFocus();
}

void TfCadPreMedica::FormClose()
{
    // The line cache is closed with the window, so no lines remain in it until the next showing.
    TfCadFormulario::FormClose();
    cdsItem.close();
}

bool TfCadPreMedica::FormKeyDown(QKeyEvent* event)
{
    // Enter on the prescription text stores the line being typed.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == DBEdit7
        && cdsItem.isEditing()) {
        guarded([this] { btSItemClick(); });
        // The key is consumed, so the base handler does not act on the same Enter.
        return true;
    }
    return TfCadFormulario::FormKeyDown(event);
}

// ---------------------------------------------------------------- the client registry

void TfCadPreMedica::SpeedButton1Click()
{
    const QString carteira = escolheCliente();
    if (carteira.isEmpty()) return;
    db::RowSet* cab = cdsCad();
    if (!cab || cab->current() < 0) return;
    // Only the client's name is copied into the header row.
    const QVariant nome = dmCon->SQLConexao.scalar(PrescricaoMedica::SqlNomeCliente(carteira));
    // A null result, when no client has that card, leaves the header unchanged.
    if (nome.isNull()) return;
    if (!cab->isEditing()) cab->edit();
    cab->setValue(QStringLiteral("nome"), nome);
}

// ---------------------------------------------------------------- lines

void TfCadPreMedica::cdsItemNewRecord()
{
    // This empty set stands in for the header when there is none, so PreencheNovaLinha always
    // receives a row set.
    static const db::RowSet semCabecalho;
    db::RowSet* cab = cdsCad();
    PrescricaoMedica::PreencheNovaLinha(cdsItem, cab ? *cab : semCabecalho, carimbo());
}

bool TfCadPreMedica::cdsItemBeforePost()
{
    // The stamp is passed as a function rather than as a value, together with vAltItem, which says
    // whether the line is stamped as changed.
    auto r = PrescricaoMedica::AntesDeGravarLinha(cdsItem, vAltItem, [this] { return carimbo(); });
    if (!r) return true;
    // The refusal is shown, and a refusal about the prescription text puts focus on DBEdit7.
    Tela::MostraRecusa(*r, {{PrescricaoMedica::Campo::Prescricao, DBEdit7}});
    return false;
}

void TfCadPreMedica::btNItemClick()
{
    cdsItem.first();
    if (cdsItem.isEditing()) return;     // the line being typed was refused
    // Insertion runs only after the check above, so a refused line is never left behind by a new
    // one.
    cdsItem.insert();
    DBEdit5->setFocus();
}

void TfCadPreMedica::btSItemClick()
{
    // A date that fails to parse leaves the line in edit state, with nothing posted.
    if (!DBEdit5->validate()) return;
    cdsItem.post();
}

// ---------------------------------------------------------------- saving

void TfCadPreMedica::btSalvarClick()
{
    // Both the admission date and the date of the line being typed must parse before anything is
    // saved.
    if (!datasValidas({DBEdit4, DBEdit5})) return;
    db::RowSet* cab = cdsCad();
    if (!cab) return;
    if (auto r = PrescricaoMedica::Verifica(*cab))
        return Tela::MostraRecusa(*r, {{PrescricaoMedica::Campo::Nome, DBEdit1}});
    // A line still being typed is stored first (or the save stops at its refusal).
    if (cdsItem.isEditing() && !cdsItem.post()) return;
    // Header and lines are written in one call, with the current stamp and vAltItem.
    PrescricaoMedica::Grava(dmCon->SQLConexao, *cab, cdsItem, carimbo(), vAltItem);
    vClose = false;
    closeForm();
}
