/*
 * Builds the base list screen: a tool bar of record actions, a search panel whose fields go into
 * loPesquisa, and a grid over the cdsCad row set. Each action runs its handler inside guarded. The
 * Novo, Editar, Salvar, Cancelar and Excluir handlers act on cdsCad, and dsCadStateChange enables
 * them according to whether it is editing. The grid's context menu offers exports of the grid's
 * table, and clicking a title sorts by that column. Closing the screen drops the sort and closes
 * the row set.
 */
#include "screens/base/uPadCad.h"

#include "core/dCon.h"
#include "ui/Dialogs.h"
#include "ui/StandardIcon.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

TfPadCad::TfPadCad(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fPadCad"));
    setWindowTitle(QStringLiteral("Cadastro"));
    // The window stays on top and has minimise and maximise buttons. The white palette needs
    // autoFillBackground, or the background is not painted.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(860, 560);

    // Without dmCon the row set is left with no connection.
    if (dmCon) cdsCad.setConnection(&dmCon->SQLConexao);

    // ---- tool bar
    tbCadastro = new QToolBar(this);
    tbCadastro->setObjectName(QStringLiteral("tbCadastro"));
    tbCadastro->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbCadastro->setIconSize(QSize(24, 24));
    tbCadastro->setMovable(false);
    tbCadastro->setFloatable(false);

    const QString cad = QStringLiteral("Cadastro");
    acNovo = makeAction(QStringLiteral("&Novo"), cad, StandardIcon(QStyle::SP_FileIcon), &TfPadCad::acNovoExecute);
    acEditar = makeAction(QStringLiteral("&Editar"), cad, QIcon(QStringLiteral(":/imagens/editar.png")),
                          &TfPadCad::acEditarExecute);
    acSalvar = makeAction(QStringLiteral("&Salvar"), cad, StandardIcon(QStyle::SP_DialogSaveButton),
                          &TfPadCad::acSalvarExecute);
    acCancelar = makeAction(QStringLiteral("&Cancelar"), cad, StandardIcon(QStyle::SP_DialogCancelButton),
                            &TfPadCad::acCancelarExecute);
    acExcluir = makeAction(QStringLiteral("E&xcluir"), cad, StandardIcon(QStyle::SP_TrashIcon),
                           &TfPadCad::acExcluirExecute);
    acImprimir = makeAction(QStringLiteral("&Imprimir"), cad, QIcon(QStringLiteral(":/imagens/imprimir.png")),
                            &TfPadCad::acImprimirExecute);
    acFechar = makeAction(QStringLiteral("&Fechar"), cad, StandardIcon(QStyle::SP_DialogCloseButton),
                          &TfPadCad::acFecharExecute);
    acNovo->setObjectName(QStringLiteral("acNovo"));
    acEditar->setObjectName(QStringLiteral("acEditar"));
    acSalvar->setObjectName(QStringLiteral("acSalvar"));
    acCancelar->setObjectName(QStringLiteral("acCancelar"));
    acExcluir->setObjectName(QStringLiteral("acExcluir"));
    acImprimir->setObjectName(QStringLiteral("acImprimir"));
    acFechar->setObjectName(QStringLiteral("acFechar"));

    tbCadastro->addAction(acNovo);
    tbCadastro->addAction(acEditar);
    tbCadastro->addAction(acSalvar);
    tbCadastro->addAction(acCancelar);
    tbCadastro->addAction(acExcluir);
    // Both separators are kept in members so their visibility can be changed later. sepImprimir
    // starts hidden together with acImprimir.
    sepImprimir = tbCadastro->addSeparator();
    sepImprimir->setVisible(false);
    tbCadastro->addAction(acImprimir);
    sepFechar = tbCadastro->addSeparator();
    tbCadastro->addAction(acFechar);

    // Salvar, Cancelar, Excluir and Imprimir start hidden. Only Novo, Editar and Fechar show until
    // something makes the others visible.
    acSalvar->setVisible(false);
    acCancelar->setVisible(false);
    acExcluir->setVisible(false);
    acImprimir->setVisible(false);

    // ---- exports
    const QString exp = QStringLiteral("Exportar");
    // The export actions have no icon and share the category "Exportar".
    acExpCsv = makeAction(QStringLiteral("Exportar CSV"), exp, {}, &TfPadCad::acExpCsvExecute);
    acExpXML = makeAction(QStringLiteral("Exportar XML"), exp, {}, &TfPadCad::acExpXMLExecute);
    acExpExcel = makeAction(QStringLiteral("Exportar Excel"), exp, {}, &TfPadCad::acExpExcelExecute);
    acExpWord = makeAction(QStringLiteral("Exportar Word"), exp, {}, &TfPadCad::acExpWordExecute);
    acExpHTML = makeAction(QStringLiteral("Exportar HTML"), exp, {}, &TfPadCad::acExpHTMLExecute);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    mnExportar = new QMenu(exp, pmGrid);
    mnExportar->setObjectName(QStringLiteral("mnExportar"));
    mnExportar->addAction(acExpCsv);
    mnExportar->addAction(acExpXML);
    mnExportar->addAction(acExpExcel);
    mnExportar->addAction(acExpWord);
    mnExportar->addAction(acExpHTML);
    // addMenu returns the submenu's action. It gets the same category property that makeAction
    // gives the other actions.
    acExportar = pmGrid->addMenu(mnExportar);
    acExportar->setObjectName(QStringLiteral("acExportar"));
    acExportar->setProperty(CategoryProperty, exp);

    // ---- search panel
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(120);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Plain);
    auto* panelLayout = new QGridLayout(Panel1);
    panelLayout->setContentsMargins(10, 8, 10, 8);
    loPesquisa = new QGridLayout;
    loPesquisa->setHorizontalSpacing(10);
    loPesquisa->setVerticalSpacing(3);
    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addLayout(loPesquisa);
    fields->addStretch(1);
    // The fields span both rows of column 0, and the button sits in row 1, column 1. The stretch
    // on column 0 and row 0 gives the fields all the free space and keeps the button in the
    // bottom-right corner.
    panelLayout->addLayout(fields, 0, 0, 2, 1);
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    QFont bold = btPesquisar->font();
    bold.setBold(true);
    btPesquisar->setFont(bold);
    btPesquisar->setIcon(QIcon(QStringLiteral(":/imagens/pesquisar.png")));
    btPesquisar->setMinimumSize(110, 30);
    // With autoDefault off, Enter in a search field does not press Pesquisar.
    btPesquisar->setAutoDefault(false);
    panelLayout->addWidget(btPesquisar, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    panelLayout->setColumnStretch(0, 1);
    panelLayout->setRowStretch(0, 1);

    // ---- grid
    grCad = new ui::DbGrid(this);
    grCad->setObjectName(QStringLiteral("grCad"));
    grCad->setRowSet(&cdsCad);
    grCad->setRowHeight(20);
    grCad->setTitleHeight(17);
    grCad->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, mapped to screen coordinates through the grid's viewport.
    connect(grCad, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmGrid->popup(grCad->viewport()->mapToGlobal(pos)); });
    connect(grCad, &ui::DbGrid::titleClicked, this,
            [this](const QString& field) { guarded([&] { grCadTitleClick(field); }); });

    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(tbCadastro);
    mainLayout->addWidget(Panel1);
    // A stretch factor of 1 gives the grid all the height left under the tool bar and the panel.
    mainLayout->addWidget(grCad, 1);

    connect(&cdsCad, &db::RowSet::stateChanged, this, [this] { guarded([this] { dsCadStateChange(); }); });
    // Called once so the actions match the starting state before any signal arrives.
    dsCadStateChange();
}

TfPadCad::~TfPadCad()
{
    // The grid's model must let go of the row set before it goes.
    grCad->setRowSet(nullptr);
}

QAction* TfPadCad::makeAction(const QString& text, const QString& category, const QIcon& icon,
                              void (TfPadCad::*handler)())
{
    auto* a = new QAction(icon, text, this);
    a->setProperty(CategoryProperty, category);
    QString plain = text;
    // The mnemonic marker is removed for the tool tip, so "&Novo" becomes "Novo" and "E&xcluir"
    // becomes "Excluir".
    plain.remove(QLatin1Char('&'));
    a->setToolTip(plain);
    // handler is a pointer to a member function. Each trigger calls it on this screen inside
    // guarded.
    connect(a, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    return a;
}

void TfPadCad::acNovoExecute()
{
    cdsCad.insert();
}

void TfPadCad::acEditarExecute()
{
    // edit() is not attempted on an empty list; the message is shown instead.
    if (cdsCad.isEmpty()) {
        Dialogs::info(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    cdsCad.edit();
}

void TfPadCad::acSalvarExecute()
{
    // Posts only while editing, and stops if the post fails. When browsing, applyUpdates still
    // runs and writes any changes posted earlier.
    if (cdsCad.isEditing() && !cdsCad.post()) return;
    cdsCad.applyUpdates();
}

void TfPadCad::acCancelarExecute()
{
    cdsCad.cancel();
}

void TfPadCad::acExcluirExecute()
{
    if (cdsCad.isEmpty()) {
        Dialogs::info(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    if (!Dialogs::confirm(QStringLiteral("Excluir Registro?"))) return;
    // The deletion is written at once, without waiting for Salvar.
    cdsCad.remove();
    cdsCad.applyUpdates();
}

void TfPadCad::acFecharExecute()
{
    closeForm();
}

bool TfPadCad::exportGrid(ui::ExportFormat format)
{
    // The result is returned, but the five export handlers below ignore it.
    return ui::RunExport(this, format, grCad->exportTable());
}

void TfPadCad::acExpCsvExecute() { exportGrid(ui::ExportFormat::Csv); }
void TfPadCad::acExpXMLExecute() { exportGrid(ui::ExportFormat::Xml); }
void TfPadCad::acExpExcelExecute() { exportGrid(ui::ExportFormat::Excel); }
void TfPadCad::acExpWordExecute() { exportGrid(ui::ExportFormat::Word); }
void TfPadCad::acExpHTMLExecute() { exportGrid(ui::ExportFormat::Html); }

void TfPadCad::dsCadStateChange()
{
    // Novo, Editar and Excluir are enabled only while browsing, and Salvar and Cancelar only while
    // editing.
    const bool browsing = !cdsCad.isEditing();
    acNovo->setEnabled(browsing);
    acEditar->setEnabled(browsing);
    acExcluir->setEnabled(browsing);
    acCancelar->setEnabled(!browsing);
    acSalvar->setEnabled(!browsing);
}

void TfPadCad::grCadTitleClick(const QString& field)
{
    // A first click sorts descending; further clicks on the same column reverse it.
    if (field.compare(grCad->sortField(), Qt::CaseInsensitive) == 0 && !grCad->sortField().isEmpty())
        Ascending = !Ascending;
    else
        Ascending = false;
    // For example, with no sort active, a click on column A sorts it descending. A second click on
    // A sorts ascending, and a click on column B goes back to descending. When sortField is empty,
    // the equality test above is ruled out, so the first click always sorts descending.
    cdsCad.sortBy(field, Ascending);
    grCad->setSortMarker(field, Ascending);
    // After sorting, the cursor moves to the first row.
    cdsCad.first();
}

void TfPadCad::FormClose()
{
    // Shown again, the list comes in its statement's order, as the first time.
    cdsCad.clearSort();
    grCad->clearSortMarker();
    Ascending = false;
    // The sort is cleared before the row set is closed, so the next opening starts from the
    // statement's own order.
    cdsCad.close();
}
