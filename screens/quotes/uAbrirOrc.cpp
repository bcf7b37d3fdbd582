/*
 * Opens a stored quote into the builder: a search form over the company's quotes, a grid of quotes
 * beside a grid of the selected quote's lines, and buttons to open, delete or cancel. FormShow
 * binds both row sets to the connection, purges old quotes, restores grid layouts and opens the
 * list screenful first; each move of the current row in cdsOrcamento reloads cdsItens through
 * abreItens. Opening hands each line's service to the AdicionaServico callback in turn and closes
 * the window only when every one is accepted. Grid layouts are saved on close query when a layout
 * directory is set.
 */
#include "screens/quotes/uAbrirOrc.h"

#include "core/dCon.h"
#include "screens/quotes/OrcamentoSalvo.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/FirstScreenful.h"
#include "ui/Dialogs.h"
#include "ui/FieldHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// A row set never opened counts as empty, so the handlers can run before FormShow or after a
// failed open.
bool temLinhas(const db::RowSet& rs) { return rs.isActive() && !rs.isEmpty(); }

} // namespace

TfAbrirOrc::TfAbrirOrc(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fAbrirOrc"));
    setWindowTitle(QStringLiteral("Abrir Orçamento"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    resize(980, 600);

    // Every search field is upper-case, limited to tamanho characters, with a clear button;
    // largura 0 leaves the width to the layout, and Return in any field runs the search.
    auto campo = [this](const QString& nome, int largura, int tamanho) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        ui::EditOptions upper;
        upper.charCase = ui::CharCase::Upper;
        upper.maxLength = tamanho;
        ui::setupLineEdit(e, upper);
        e->setClearButtonEnabled(true);
        if (largura > 0) e->setFixedWidth(largura);
        connect(e, &QLineEdit::returnPressed, this, [this] { guarded([this] { btPesquisarClick(); }); });
        return e;
    };
    edNome = campo(QStringLiteral("edNome"), 0, 80);
    edCPF = campo(QStringLiteral("edCPF"), 130, 20);
    edCarteira = campo(QStringLiteral("edCarteira"), 160, 60);
    edObs = campo(QStringLiteral("edObs"), 0, 120);
    Edit1 = campo(QStringLiteral("Edit1"), 200, 100);
    // Index 0, "Ambos", adds no sex filter; the order of the items has to match the 1 and 2 that
    // btPesquisarClick maps to 'F' and 'M'.
    rgSexo = new ui::RadioGroup(QStringLiteral("Sexo"), this);
    rgSexo->setObjectName(QStringLiteral("rgSexo"));
    rgSexo->setItems({QStringLiteral("Ambos"), QStringLiteral("Feminino"), QStringLiteral("Masculino")});
    rgSexo->setColumns(3);
    rgSexo->setItemIndex(0);
    edDtCad = new ui::DateEdit(this);
    edDtCad->setObjectName(QStringLiteral("edDtCad"));
    edDtCad->setFixedWidth(130);
    // The date field is built apart from the others, but Return in it also runs the search.
    connect(edDtCad, &QLineEdit::returnPressed, this, [this] { guarded([this] { btPesquisarClick(); }); });
    btPesquisar = new QPushButton(QIcon(QStringLiteral(":/imagens/pesquisar.png")), QStringLiteral("&Pesquisar"), this);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));

    auto rotulo = [this](const QString& text, QWidget* buddy) { return ui::buddyLabel(text, buddy, this); };
    auto* busca = new QGridLayout;
    busca->setHorizontalSpacing(8);
    busca->setVerticalSpacing(3);
    busca->addWidget(rotulo(QStringLiteral("Nome"), edNome), 0, 0);
    busca->addWidget(rotulo(QStringLiteral("CPF"), edCPF), 0, 1);
    busca->addWidget(rotulo(QStringLiteral("Carteirinha"), edCarteira), 0, 2);
    busca->addWidget(rotulo(QStringLiteral("Data do Orçamento"), edDtCad), 0, 3);
    busca->addWidget(edNome, 1, 0);
    busca->addWidget(edCPF, 1, 1);
    busca->addWidget(edCarteira, 1, 2);
    busca->addWidget(edDtCad, 1, 3);
    busca->addWidget(rotulo(QStringLiteral("Observações"), edObs), 2, 0);
    // The user field spans columns 1 and 2, the sex group takes rows 2 and 3 of column 3, and
    // column 0 takes the slack width.
    busca->addWidget(rotulo(QStringLiteral("Usuário"), Edit1), 2, 1, 1, 2);
    busca->addWidget(edObs, 3, 0);
    busca->addWidget(Edit1, 3, 1, 1, 2);
    busca->addWidget(rgSexo, 2, 3, 2, 1);
    busca->addWidget(btPesquisar, 3, 4);
    busca->setColumnStretch(0, 1);

    // The column field names have to match those kLista selects: nome, observacao, nusuario and
    // dthcad.
    JvDBGrid1 = ui::listGrid(&cdsOrcamento, QStringLiteral("JvDBGrid1"), this);
    JvDBGrid1->setColumns({ui::GridColumn(QStringLiteral("Paciente"), QStringLiteral("nome"), true, 260),
                           ui::GridColumn(QStringLiteral("Observações"), QStringLiteral("observacao"), true, 330),
                           ui::GridColumn(QStringLiteral("Usuário"), QStringLiteral("nusuario"), true, 140),
                           ui::GridColumn(QStringLiteral("Lançamento"), QStringLiteral("dthcad"), true, 130, {}, {},
                                          QStringLiteral("dd/MM/yyyy hh:mm"))});
    // These fields come from SqlLinhas, which joins the service for its code and description.
    JvDBGrid2 = ui::listGrid(&cdsItens, QStringLiteral("JvDBGrid2"), this);
    JvDBGrid2->setColumns({ui::GridColumn(QStringLiteral("Procedimento"), QStringLiteral("procedimento"), true, 130),
                           ui::GridColumn(QStringLiteral("Descrição"), QStringLiteral("descricao"), true, 300)});
    auto* divisor = new QSplitter(Qt::Horizontal, this);
    divisor->addWidget(JvDBGrid1);
    divisor->addWidget(JvDBGrid2);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 2);

    btConcluir = new QPushButton(QStringLiteral("&Abrir"), this);
    btConcluir->setObjectName(QStringLiteral("btConcluir"));
    btExcluir = new QPushButton(QStringLiteral("&Excluir Orçamento"), this);
    btExcluir->setObjectName(QStringLiteral("btExcluir"));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // All four buttons share these settings, autoDefault off and a minimum width of 96.
    for (QPushButton* b : {btPesquisar, btConcluir, btExcluir, btCancelar}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }
    // The warning is about the purge FormShow runs each time the window opens.
    auto* nota = new QLabel(QStringLiteral("* O orçamento será excluído após 30 dias."), this);
    nota->setStyleSheet(QStringLiteral("color: #a33;"));
    auto* hb = new QHBoxLayout;
    hb->addWidget(nota);
    hb->addStretch(1);
    hb->addWidget(btExcluir);
    hb->addWidget(btConcluir);
    hb->addWidget(btCancelar);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->addLayout(busca);
    v->addWidget(divisor, 1);
    v->addLayout(hb);

    connect(btPesquisar, &QPushButton::clicked, this, [this] { guarded([this] { btPesquisarClick(); }); });
    connect(btConcluir, &QPushButton::clicked, this, [this] { guarded([this] { btConcluirClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { guarded([this] { btExcluirClick(); }); });
    // Cancel only closes the window and runs no query, so it is not wrapped in guarded.
    connect(btCancelar, &QPushButton::clicked, this, &TfAbrirOrc::btCancelarClick);
    for (ui::DbGrid* g : {JvDBGrid1, JvDBGrid2}) {
        // Enter or a double click in either grid opens the selected quote, the lines grid
        // included.
        connect(g, &ui::DbGrid::enterPressed, this, [this] { guarded([this] { btConcluirClick(); }); });
        connect(g, &ui::DbGrid::rowDoubleClicked, this, [this] { guarded([this] { btConcluirClick(); }); });
    }
    // Every move of the current quote reloads its lines, through guarded like every other handler
    // that queries.
    connect(&cdsOrcamento, &db::RowSet::currentChanged, this, [this] { guarded([this] { abreItens(); }); });
    setTabOrder(edNome, edCPF);
    setTabOrder(edCPF, edCarteira);
    setTabOrder(edCarteira, edDtCad);
    setTabOrder(edDtCad, edObs);
    setTabOrder(edObs, Edit1);
    setTabOrder(Edit1, btPesquisar);
    setTabOrder(btPesquisar, JvDBGrid1);
}

// The layout directory is joined to the file name with no separator added.
QString TfAbrirOrc::arquivoLayout(const char* nome) const
{
    return dmCon->vDirCOL + QString::fromLatin1(nome);
}

// The connections are set first because the purge and both openings use them; the purge runs
// before the list so purged quotes never appear, and in its own guarded call so a failed purge
// still lets the list open.
void TfAbrirOrc::FormShow()
{
    cdsOrcamento.setConnection(&dmCon->SQLConexao);
    cdsItens.setConnection(&dmCon->SQLConexao);
    guarded([this] { OrcamentoSalvo::Purga(dmCon->SQLConexao); });
    if (!dmCon->vDirCOL.isEmpty()) {
        JvDBGrid1->loadLayout(arquivoLayout(LayoutOrcamentos));
        JvDBGrid2->loadLayout(arquivoLayout(LayoutLinhas));
    }
    // A month of quotes may be thousands: the newest screenful first, the
    // whole list as soon as it is painted.
    guarded([this] {
        cdsOrcamento.close();
        // The first statement holds the newest PrimeiraTela quotes, 50, and the second the whole
        // list of the company.
        openByScreenful(cdsOrcamento, JvDBGrid1->viewport(), OrcamentoSalvo::SqlLista(dmCon->vEmpUser, PrimeiraTela),
                        OrcamentoSalvo::SqlLista(dmCon->vEmpUser), PrimeiraTela, {QStringLiteral("id")});
        // Loads the lines of the quote current once the list is open.
        abreItens();
    });
    edNome->setFocus();
}

// canClose is left untouched, so closing is never refused here; only the layouts are saved, and
// not without a layout directory.
void TfAbrirOrc::FormCloseQuery(bool& canClose)
{
    (void)canClose;
    if (dmCon->vDirCOL.isEmpty()) return;
    JvDBGrid1->saveLayout(arquivoLayout(LayoutOrcamentos));
    JvDBGrid2->saveLayout(arquivoLayout(LayoutLinhas));
}

// The lines are closed before the list they depend on.
void TfAbrirOrc::FormClose()
{
    cdsItens.close();
    cdsOrcamento.close();
}

// Used by the search: the result replaces the whole list at once, and the lines follow the new
// current row.
void TfAbrirOrc::abreLista(const QString& sql)
{
    cdsOrcamento.close();
    cdsOrcamento.setSql(sql);
    cdsOrcamento.open();
    abreItens();
}

// Closing first means an empty list leaves the lines grid empty, not showing the quote that was
// current before.
void TfAbrirOrc::abreItens()
{
    cdsItens.close();
    if (!temLinhas(cdsOrcamento)) return;
    cdsItens.open(OrcamentoSalvo::SqlLinhas(cdsOrcamento.asInt(QStringLiteral("empresa")),
                                            cdsOrcamento.asInt(QStringLiteral("id"))));
}

void TfAbrirOrc::btPesquisarClick()
{
    // sexo stays the null QChar for "Ambos", which SqlBusca reads as both.
    OrcamentoSalvo::Busca b;
    b.nome = edNome->text();
    b.cpf = edCPF->text();
    b.carteira = edCarteira->text();
    b.observacao = edObs->text();
    b.usuario = Edit1->text();
    if (rgSexo->itemIndex() == 1) b.sexo = QLatin1Char('F');
    else if (rgSexo->itemIndex() == 2) b.sexo = QLatin1Char('M');
    b.data = edDtCad->date();
    abreLista(OrcamentoSalvo::SqlBusca(dmCon->vEmpUser, b));
    JvDBGrid1->setFocus();
}

void TfAbrirOrc::btConcluirClick()
{
    // With no quote selected or no callback set, nothing happens and the window stays open.
    if (!temLinhas(cdsOrcamento) || !AdicionaServico) return;
    QList<int> servicos;
    // The services are taken in the row order of cdsItens, which SqlLinhas sorts from the highest
    // line id down.
    for (int r = 0; cdsItens.isActive() && r < cdsItens.rowCount(); ++r)
        servicos << cdsItens.value(r, QStringLiteral("servico")).toInt();
    // Services appended before a refused one stay in the builder, and the window stays open.
    for (int s : servicos)
        if (!AdicionaServico(s)) return;     // a service no longer offered ends the opening here
    closeForm();
}

void TfAbrirOrc::btExcluirClick()
{
    // Nothing happens without a selected quote, nor when the clerk declines the confirmation.
    if (!temLinhas(cdsOrcamento)) return;
    if (!Dialogs::confirm(QStringLiteral("Deseja realmente excluir o orçamento?"))) return;
    OrcamentoSalvo::Exclui(dmCon->SQLConexao, cdsOrcamento.asInt(QStringLiteral("empresa")),
                           cdsOrcamento.asInt(QStringLiteral("id")));
    // The position is taken before the reopen resets it; a reopened list is then placed on the
    // same index, clamped to its last row: deleting index 9 of 10 rows leaves 9, and min(9, 8)
    // selects index 8.
    const int linha = cdsOrcamento.current();
    cdsOrcamento.close();
    // open() without a statement reruns the set's current one, so a filtered search stays filtered
    // after the delete.
    cdsOrcamento.open();
    if (!cdsOrcamento.isEmpty()) cdsOrcamento.setCurrent(qMin(linha, cdsOrcamento.rowCount() - 1));
    abreItens();
}

void TfAbrirOrc::btCancelarClick()
{
    closeForm();
}
