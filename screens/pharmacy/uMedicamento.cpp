/*
 * Shows the list of pharmacy hand-outs in cdsCad, whose fields are the smedicamento columns plus
 * display-only names that are never written back. It is first opened with SqlAbertura for the
 * user's company and user; the last statement is kept in m_sqlAtual so that Recarrega can repeat
 * it. A search builds a Dispensa::Filtro, keeps the resulting condition in vWhe and opens
 * SqlPesquisa. Novo opens the shared hand-out window modally, pointing it at this list. Delete
 * checks the row with VerificaExclusao, asks for confirmation, calls Exclui and reloads.
 */
#include "screens/pharmacy/uMedicamento.h"

#include "core/dCon.h"
#include "screens/pharmacy/uCadMedicamento.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/Dialogs.h"
#include "ui/FieldHelpers.h"
#include "ui/ScreenRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfMedicamento* fMedicamento = nullptr;
// Registered under the action name acMedicamentos.
static const bool registrado = RegistraTela("fMedicamento", fMedicamento, "acMedicamentos");

TfMedicamento::TfMedicamento(QWidget* parent) : TfPadCad(parent)
{
    setObjectName(QStringLiteral("fMedicamento"));
    setWindowTitle(QStringLiteral("Farmácia"));
    resize(1100, 640);

    // ---- rows: hand-outs with the member's, the medicine's and the user's names
    using db::FieldType;
    // Adds a field that is stored in the table; key marks it as part of the primary key.
    auto campo = [this](const char* name, FieldType type, int size = 0, bool key = false) {
        cdsCad.addField(QString::fromLatin1(name), type, size, key);
    };
    // Display-only text fields: they are filled by the query but marked non-persistent, so they
    // are not written to smedicamento.
    auto exibido = [this](const char* name, int size) {
        db::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = FieldType::Text;
        f.size = size;
        f.persistent = false;
        cdsCad.addField(f);
    };
    campo("id", FieldType::Integer, 0, true);
    campo("empresa", FieldType::Integer, 0, true);
    campo("cliente", FieldType::Integer);
    campo("empcliente", FieldType::Integer);
    campo("medicamento", FieldType::Integer);
    campo("quantidade", FieldType::Float);
    campo("empusu", FieldType::Integer);
    campo("usuario", FieldType::Integer);
    campo("dthsaida", FieldType::DateTime);
    campo("lote", FieldType::Text, 20);
    campo("validade", FieldType::Date);
    campo("custo", FieldType::Currency);
    campo("valor", FieldType::Currency);
    exibido("nome", 80);
    exibido("cpf", 20);
    exibido("carteira", 60);
    exibido("nmedicamento", 80);
    exibido("nusuario", 120);
    // Rows are identified by id and empresa together.
    cdsCad.setKeyFields({QStringLiteral("id"), QStringLiteral("empresa")});
    cdsCad.setTable(QStringLiteral("smedicamento"));

    grCad->setColumns({
        ui::GridColumn(QStringLiteral("ID"), QStringLiteral("id"), true, 60),
        ui::GridColumn(QStringLiteral("Paciente"), QStringLiteral("nome"), true, 280),
        ui::GridColumn(QStringLiteral("CPF"), QStringLiteral("cpf"), true, 115, {}, QStringLiteral("000.000.000-00")),
        ui::GridColumn(QStringLiteral("Carteira"), QStringLiteral("carteira"), true, 140),
        ui::GridColumn(QStringLiteral("Medicamento"), QStringLiteral("nmedicamento"), true, 250),
        ui::GridColumn(QStringLiteral("Data/Hora Saída"), QStringLiteral("dthsaida"), true, 125, Qt::AlignCenter, {},
                       QStringLiteral("dd/MM/yyyy hh:mm")),
        ui::GridColumn(QStringLiteral("Usuário Responsável"), QStringLiteral("nusuario"), true, 200),
    });
    grCad->horizontalHeader()->setStretchLastSection(true);

    // ---- search panel
    edNome = new QLineEdit(Panel1);
    edNome->setObjectName(QStringLiteral("edNome"));
    edMedicamento = new QLineEdit(Panel1);
    edMedicamento->setObjectName(QStringLiteral("edMedicamento"));
    ui::EditOptions upper;
    upper.charCase = ui::CharCase::Upper;
    // Both text filters are forced to upper case and get a clear button.
    for (QLineEdit* e : {edNome, edMedicamento}) {
        ui::setupLineEdit(e, upper);
        e->setClearButtonEnabled(true);
    }
    edNome->setMinimumWidth(320);
    edMedicamento->setMinimumWidth(260);
    edDtlanc = new ui::DateEdit(Panel1);
    edDtlanc->setObjectName(QStringLiteral("edDtlanc"));
    edDtlanc->setFixedWidth(120);
    cbLancamentos = new QCheckBox(QStringLiteral("Somente meus lançamentos"), Panel1);
    cbLancamentos->setObjectName(QStringLiteral("cbLancamentos"));
    cbLancamentos->setChecked(true);

    auto rotulo = [this](const QString& text, QWidget* buddy) { return ui::buddyLabel(text, buddy, Panel1); };
    loPesquisa->addWidget(rotulo(QStringLiteral("Paciente, CPF ou Carteira"), edNome), 0, 0);
    loPesquisa->addWidget(rotulo(QStringLiteral("Nome do medicamento"), edMedicamento), 0, 1);
    loPesquisa->addWidget(rotulo(QStringLiteral("Data de Lançamento"), edDtlanc), 0, 2);
    loPesquisa->addWidget(edNome, 1, 0);
    loPesquisa->addWidget(edMedicamento, 1, 1);
    loPesquisa->addWidget(edDtlanc, 1, 2);
    loPesquisa->addWidget(cbLancamentos, 2, 0);
    loPesquisa->setVerticalSpacing(4);

    // Enter in any of the three search fields runs the search, just like the button.
    for (QLineEdit* e : {edNome, edMedicamento, static_cast<QLineEdit*>(edDtlanc)})
        connect(e, &QLineEdit::returnPressed, this, [this] { guarded([this] { btPesquisarClick(); }); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { guarded([this] { btPesquisarClick(); }); });

    setTabOrder(edNome, edMedicamento);
    setTabOrder(edMedicamento, edDtlanc);
    setTabOrder(edDtlanc, cbLancamentos);
    setTabOrder(cbLancamentos, btPesquisar);
    setTabOrder(btPesquisar, grCad);

    // ---- actions: new and delete; a hand-out is never edited
    acEditar->setVisible(false);
    acExcluir->setVisible(true);
}

TfMedicamento::~TfMedicamento()
{
    if (fMedicamento == this) fMedicamento = nullptr;
    // Clears the hand-out window's pointer to this list so it is not left pointing at a destroyed
    // window.
    if (fCadMedicamento && fCadMedicamento->vLista == this) fCadMedicamento->vLista = nullptr;
}

void TfMedicamento::abre(const QString& sql)
{
    // The statement is stored before the list is opened, so Recarrega repeats the last search.
    m_sqlAtual = sql;
    cdsCad.close();
    cdsCad.open(sql);
}

void TfMedicamento::Recarrega()
{
    // A pending row is dropped before the list is reopened.
    if (cdsCad.isEditing()) cdsCad.cancel();
    // With no stored statement, the list falls back to the opening query.
    abre(m_sqlAtual.isEmpty() ? Dispensa::SqlAbertura(dmCon->vEmpUser, dmCon->vIdUser) : m_sqlAtual);
}

void TfMedicamento::FormShow()
{
    vSql = Dispensa::SqlBase();
    abre(Dispensa::SqlAbertura(dmCon->vEmpUser, dmCon->vIdUser));
    // The column layout loaded here is saved again in FormCloseQuery.
    grCad->loadLayout(dmCon->vDirCOL + QLatin1String(ArquivoLayout));
    grCad->setFocus();
}

void TfMedicamento::FormCloseQuery(bool& canClose)
{
    (void)canClose;
    grCad->saveLayout(dmCon->vDirCOL + QLatin1String(ArquivoLayout));
    edNome->clear();
    edMedicamento->clear();
    edDtlanc->clearDate();
    // The filters go back to their defaults, with only the user's own hand-outs shown.
    cbLancamentos->setChecked(true);
}

void TfMedicamento::btPesquisarClick()
{
    // An invalid date stops the search before any query is built.
    if (!edDtlanc->validate()) return;
    Dispensa::Filtro f;
    f.paciente = edNome->text();
    f.medicamento = edMedicamento->text();
    f.data = edDtlanc->date();
    f.somenteMeus = cbLancamentos->isChecked();
    vWhe = Dispensa::Condicao(f, dmCon->vEmpUser, dmCon->vIdUser);
    abre(Dispensa::SqlPesquisa(vWhe));
    grCad->setFocus();
}

void TfMedicamento::acNovoExecute()
{
    // The hand-out window keeps the member in a pending row of this list.
    if (!cdsCad.isActive()) Recarrega();
    // The base action starts the pending row that the hand-out window fills in.
    TfPadCad::acNovoExecute();
    // The window is created once with FormParent() as its parent and reused afterwards.
    if (!fCadMedicamento) fCadMedicamento = new TfCadMedicamento(FormParent());
    fCadMedicamento->vLista = this;
    AbreFormModal(fCadMedicamento);
    // A window closed some other way leaves no pending row behind.
    if (cdsCad.isEditing()) cdsCad.cancel();
}

void TfMedicamento::acExcluirExecute()
{
    if (cdsCad.isEmpty()) {
        Dialogs::info(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    Dispensa::Saida s;
    s.id = cdsCad.asInt(QStringLiteral("id"));
    s.empresa = cdsCad.asInt(QStringLiteral("empresa"));
    s.empusu = cdsCad.asInt(QStringLiteral("empusu"));
    s.usuario = cdsCad.asInt(QStringLiteral("usuario"));
    s.medicamento = cdsCad.asInt(QStringLiteral("medicamento"));
    // Quantity is read as a double because the field is declared Float.
    s.quantidade = cdsCad.asDouble(QStringLiteral("quantidade"));
    if (auto r = Dispensa::VerificaExclusao(s, dmCon->vEmpUser, dmCon->vIdUser)) {
        Dialogs::info(r->mensagem);
        return;
    }
    if (!Dialogs::confirm(QStringLiteral("Excluir Registro?"))) return;
    // The list is reloaded whether or not the row was still there, so it always matches the
    // database.
    const bool excluido = Dispensa::Exclui(dmCon->SQLConexao, s);
    Recarrega();
    if (!excluido) Dialogs::info(QStringLiteral("Este lançamento já foi excluído."));
}
