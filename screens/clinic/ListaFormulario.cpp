/*
 * Base list window for clinic forms. The constructor builds one labelled upper-case search field
 * for each configured pair, connects Enter and the search button to the same search, and sets up
 * the report engine. FormShow reopens the users and the list and loads the grid layout, which
 * FormCloseQuery saves. Novo and Editar hand the current row to the derived record window through
 * abreCadastro and then drop whatever it left pending. Printing puts the current row's key in
 * vWhe, which frxRelGetValue passes to the shared report variables.
 */
#include "screens/clinic/ListaFormulario.h"

#include "ui/Dialogs.h"
#include "core/dCon.h"
#include "report/ReportEngine.h"
#include "report/ReportVariables.h"
#include "screens/clinic/Formularios.h"
#include "ui/BoundEditors.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfListaFormulario::TfListaFormulario(const Config& config, QWidget* parent) : TfPadCad(parent), m_config(config)
{
    vSql = config.sqlLista;
    resize(1180, 640);

    ui::EditOptions upper;
    upper.charCase = ui::CharCase::Upper;
    int coluna = 0;
    // Each pair is an object name and a caption. The caption goes in grid row 0 and the field in
    // row 1, one column per pair.
    for (const auto& [objeto, rotulo] : config.pesquisa) {
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(objeto);
        ui::setupLineEdit(e, upper);
        e->setClearButtonEnabled(true);
        // Together with the stretch of 2 on column 0, the first field (the name in both lists)
        // gets the most room.
        e->setMinimumWidth(coluna == 0 ? 300 : 150);
        auto* l = new QLabel(rotulo, Panel1);
        l->setBuddy(e);
        loPesquisa->addWidget(l, 0, coluna);
        loPesquisa->addWidget(e, 1, coluna);
        // Pressing Enter in any search field runs the same search as the button.
        connect(e, &QLineEdit::returnPressed, this, [this] { guarded([this] { btPesquisarClick(); }); });
        // The tab order follows the configuration order, then moves to the button and then to the
        // grid.
        if (!camposPesquisa.isEmpty()) setTabOrder(camposPesquisa.last(), e);
        camposPesquisa << e;
        ++coluna;
    }
    loPesquisa->setColumnStretch(0, 2);
    if (!camposPesquisa.isEmpty()) {
        setTabOrder(camposPesquisa.last(), btPesquisar);
        setTabOrder(btPesquisar, grCad);
    }
    connect(btPesquisar, &QPushButton::clicked, this, [this] { guarded([this] { btPesquisarClick(); }); });

    acImprimir->setVisible(true);
    sepImprimir->setVisible(true);
    grCad->horizontalHeader()->setStretchLastSection(true);

    // dmCon may not exist yet, so the engine can start without a connection. acImprimirExecute
    // sets the connection again before each print.
    frxRel = new ReportEngine(dmCon ? &dmCon->SQLConexao : nullptr, this);
    frxRel->setReportInfo(config.nomeRelatorio, config.nomeRelatorio, QStringLiteral("Tarvello"));
    frxRel->OnGetValue = [this](const QString& name) { return frxRelGetValue(name); };
}

TfListaFormulario::~TfListaFormulario() = default;

void TfListaFormulario::FormShow()
{
    // Closing before opening makes each show read the users again.
    dmCon->sdsUsuarios.close();
    dmCon->sdsUsuarios.open();
    cdsCad.close();
    cdsCad.open(sqlAbertura());
    grCad->loadLayout(dmCon->vDirCOL + m_config.arquivoLayout);
    if (!camposPesquisa.isEmpty()) camposPesquisa.first()->setFocus();
}

void TfListaFormulario::btPesquisarClick()
{
    cdsCad.close();
    cdsCad.open(sqlPesquisa());
    grCad->setFocus();
}

void TfListaFormulario::FormCloseQuery(bool& canClose)
{
    (void)canClose;
    grCad->saveLayout(dmCon->vDirCOL + m_config.arquivoLayout);
}

void TfListaFormulario::FormClose()
{
    TfPadCad::FormClose();
    // The search texts are cleared, so the next show starts with empty fields, matching the
    // unfiltered opening.
    for (QLineEdit* e : std::as_const(camposPesquisa)) e->clear();
}

void TfListaFormulario::acNovoExecute()
{
    // New does nothing while the list is not open.
    if (!cdsCad.isActive()) return;
    TfPadCad::acNovoExecute();
    abreCadastro();
    depoisDoCadastro();
}

void TfListaFormulario::acEditarExecute()
{
    // Emptiness is read before the base action runs. With an empty list no record window opens.
    const bool vazia = cdsCad.isEmpty();
    TfPadCad::acEditarExecute();
    if (vazia) return;
    abreCadastro();
    depoisDoCadastro();
}

void TfListaFormulario::depoisDoCadastro()
{
    // The row still being edited is cancelled first, then the changes held in the cache are
    // dropped. Nothing the record window left unsaved stays in the list.
    if (cdsCad.isEditing()) cdsCad.cancel();
    if (cdsCad.hasChanges()) cdsCad.cancelUpdates();
}

void TfListaFormulario::acImprimirExecute()
{
    if (cdsCad.isEmpty()) {
        Dialogs::info(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    // The report is limited to the current row through its id and empresa.
    vWhe = Formularios::CondicaoImpressao(cdsCad.value(QStringLiteral("id")), cdsCad.value(QStringLiteral("empresa")));
    frxRel->setConnection(&dmCon->SQLConexao);
    frxRel->LoadTemplate(dmCon->vNomRel.value(m_config.slotRelatorio));
    frxRel->PrepareReport();
    frxRel->ShowPreview(this);
}

QVariant TfListaFormulario::frxRelGetValue(const QString& name) const
{
    return report::VariavelComum(name, dmCon->SQLConexao, vWhe);
}
