#include "screens/clients/uCliente.h"

#include "core/dCon.h"
#include "db/DbError.h"
#include "report/ReportEngine.h"
#include "report/ReportVariables.h"
#include "screens/clients/ClienteSql.h"
#include "screens/clients/uCadCli.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/Dialogs.h"
#include "ui/FirstScreenful.h"
#include "ui/ScreenRegistry.h"
#include "ui/StandardIcon.h"

#include <QHeaderView>
#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

TfCliente* fCliente = nullptr;
static const bool registrado = RegistraTela("fCliente", fCliente, "acCliente");

TfCliente::TfCliente(QWidget* parent) : TfPadCad(parent)
{
    setObjectName(QStringLiteral("fCliente"));
    setWindowTitle(QStringLiteral("Clientes"));
    resize(1100, 640);

    // ---- rows: the client table, identified by id and company
    ClienteSql::declaraCampos(cdsCad);
    cdsCad.onNewRecord = [this](db::RowSet&) { cdsCadNewRecord(); };

    grCad->setColumns(ClienteSql::colunas());
    // No empty strip at the right of the grid.
    grCad->horizontalHeader()->setStretchLastSection(true);

    // ---- search panel
    montaPesquisa(*this, [this] { btPesquisarClick(); });

    btConfirmar = new QPushButton(QStringLiteral("C&onfirmar"), Panel1);
    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    btConfirmar->setIcon(StandardIcon(QStyle::SP_DialogApplyButton));
    btConfirmar->setMinimumSize(110, 30);
    btConfirmar->setAutoDefault(false);
    btConfirmar->setVisible(false);
    if (auto* pl = qobject_cast<QGridLayout*>(Panel1->layout()))
        pl->addWidget(btConfirmar, 0, 1, Qt::AlignRight | Qt::AlignBottom);
    connect(btConfirmar, &QPushButton::clicked, this, [this] { guarded([this] { btConfirmarClick(); }); });

    // ---- actions: editing happens in the registration window
    acExcluir->setVisible(true);
    acImprimir->setVisible(true);
    sepImprimir->setVisible(true);
    acImprimir->setToolTip(QStringLiteral("Imprimir a carteirinha"));

    acExpCart = new QAction(QStringLiteral("Carteirinha"), this);
    acExpCart->setObjectName(QStringLiteral("acExpCart"));
    acExpCart->setProperty(CategoryProperty, QStringLiteral("Exportar"));
    mnExportar->insertAction(acExpCsv, acExpCart);
    connect(acExpCart, &QAction::triggered, this, [this] { guarded([this] { acExpCartExecute(); }); });

    connect(grCad, &ui::DbGrid::rowDoubleClicked, this, [this] { guarded([this] { grCadDblClick(); }); });
    connect(grCad, &ui::DbGrid::enterPressed, this,
            [this] { guarded([this] { grCadKeyPress(QStringLiteral("\r")); }); });
    connect(grCad, &ui::DbGrid::keyTyped, this,
            [this](const QString& k) { guarded([this, k] { grCadKeyPress(k); }); });

    // ---- card report
    frxRel = new ReportEngine(dmCon ? &dmCon->SQLConexao : nullptr, this);
    frxRel->setReportInfo(QStringLiteral("Carteirinha"), QStringLiteral("Carteirinha Virtual"),
                          QStringLiteral("Tarvello"));
    frxRel->OnGetValue = [this](const QString& name) { return frxRelGetValue(name); };
}

TfCliente::~TfCliente()
{
    if (fCliente == this) fCliente = nullptr;
    if (fCadCli && fCadCli->vLista == this) fCadCli->vLista = nullptr;
}

void TfCliente::FormShow()
{
    vSql = ClienteSql::base();
    cdsCad.close();
    cdsCad.open(ClienteSql::abertura());
    if (dmCon) grCad->loadLayout(dmCon->vDirCOL + QLatin1String(ArquivoLayout));
    edNome->setFocus();
}

void TfCliente::FormCloseQuery(bool& canClose)
{
    (void)canClose;
    limpaPesquisa();
    if (dmCon) grCad->saveLayout(dmCon->vDirCOL + QLatin1String(ArquivoLayout));
    cdsCad.close();
}

void TfCliente::btPesquisarClick()
{
    vWhe = ClienteSql::condicaoPesquisa(edNome->text(), edCPF->text(), edCarteira->text(), rgSexo->itemIndex());
    cdsCad.close();
    // A common name finds thousands: the first screenful in name order at
    // once (walking the names when the name index holds the word many times
    // and no CPF or card narrows the search), every client found as soon as
    // it is painted.
    const QString nome = edNome->text();
    const QString todos = ClienteSql::pesquisa(vWhe, nome);
    const bool soNome = edCPF->text().trimmed().isEmpty() && edCarteira->text().trimmed().isEmpty();
    const QString contagem = soNome ? ClienteSql::contagemLimitada(nome) : QString();
    const bool comum = !contagem.isEmpty() && dmCon->SQLConexao.scalar(contagem).toInt() >= ClienteSql::NomeComum;
    // The walk may keep fewer than a screenful (deleted clients, the sex
    // chosen): its answer is read whole afterwards whatever its size.
    if (comum)
        openByScreenful(cdsCad, grCad->viewport(), ClienteSql::pesquisaEmOrdemDeNome(vWhe, nome, PrimeiraTela), todos,
                        0, {QStringLiteral("id"), QStringLiteral("empresa")});
    else
        openByScreenful(cdsCad, grCad->viewport(), todos + QStringLiteral(" limit ") + QString::number(PrimeiraTela),
                        todos, PrimeiraTela, {QStringLiteral("id"), QStringLiteral("empresa")});
    grCad->setFocus();
}

void TfCliente::cdsCadNewRecord()
{
    cdsCad.setValue(QStringLiteral("sexo"), QStringLiteral("M"));
    cdsCad.setValue(QStringLiteral("tipo"), 0);
}

void TfCliente::acNovoExecute()
{
    // After a failed search the rows are not open: the opening list is read
    // again so that the new client has a row to be typed into.
    if (!cdsCad.isActive()) cdsCad.open(ClienteSql::abertura());
    TfPadCad::acNovoExecute();
    abreCadastro();
}

void TfCliente::acEditarExecute()
{
    TfPadCad::acEditarExecute();
    abreCadastro();
}

void TfCliente::grCadDblClick()
{
    acEditarExecute();
}

void TfCliente::grCadKeyPress(const QString& key)
{
    if (key == QLatin1String("\r")) acEditarExecute();
}

void TfCliente::abreCadastro()
{
    if (!fCadCli) fCadCli = new TfCadCli(FormParent());
    fCadCli->vLista = this;
    AbreFormModal(fCadCli);
    // A window closed some other way leaves no half-edited row behind.
    if (cdsCad.isEditing()) {
        cdsCad.cancel();
        cdsCad.cancelUpdates();
    }
}

void TfCliente::acExcluirExecute()
{
    if (cdsCad.isEmpty()) {
        Dialogs::info(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    if (!Dialogs::confirm(QStringLiteral("Excluir Registro?"))) return;
    const QDateTime agora = dmCon->DataHoraServidor();
    cdsCad.edit();
    cdsCad.setValue(QStringLiteral("excluido"), 1);
    cdsCad.setValue(QStringLiteral("empusuexc"), dmCon->vEmpUser);
    cdsCad.setValue(QStringLiteral("usuexc"), dmCon->vIdUser);
    cdsCad.setValue(QStringLiteral("dthexcluido"), agora);
    cdsCad.post();
    try {
        cdsCad.applyUpdates();
    } catch (const db::DbError&) {
        // Not written: the row goes back to what the database holds.
        cdsCad.cancelUpdates();
        throw;
    }
    cdsCad.refresh();
}

void TfCliente::imprimeCarteira(int slot, bool preview)
{
    if (cdsCad.isEmpty()) {
        Dialogs::info(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    vWhe = ClienteSql::condicaoCarteira(cdsCad.asString(QStringLiteral("carteira")));
    frxRel->setConnection(&dmCon->SQLConexao);
    frxRel->LoadTemplate(dmCon->vNomRel.value(slot));
    frxRel->PrepareReport();
    if (preview) frxRel->ShowPreview(this);
    else frxRel->Print();
}

void TfCliente::acImprimirExecute()
{
    imprimeCarteira(0, false);
}

void TfCliente::acExpCartExecute()
{
    imprimeCarteira(2, true);
}

QVariant TfCliente::frxRelGetValue(const QString& name) const
{
    if (!dmCon) return name.compare(QLatin1String("vWhe"), Qt::CaseInsensitive) == 0 ? QVariant(vWhe) : QVariant();
    return report::VariavelComum(name, dmCon->SQLConexao, vWhe);
}
