/*
 * Builds the hospitalization-sheet list on the shared list base: a configuration (list query,
 * column-layout file, report slot and name, four search fields) goes to the base constructor, then
 * the constructor binds the search fields, declares the row set's fields and sets the grid
 * columns. The opening and search statements are both built by Internamento from the base's vSql,
 * the search adding a condition made from the four fields. Double-click or Enter on a row runs
 * acEditarExecute, and every opening of the record window creates a new modal window that points
 * back at this list through vLista.
 */
#include "screens/clinic/uFicInternamento.h"

#include "ui/AbreForm.h"
#include "ui/ScreenRegistry.h"
#include "core/dCon.h"
#include "screens/clinic/Internamento.h"
#include "screens/clinic/uCadInternamento.h"

#include <QHeaderView>
#include <QLineEdit>

TfFicInternamento* fFicInternamento = nullptr;
// Initialising a namespace-scope constant makes the registration run during static initialisation,
// before any code of the program asks for the screen.
static const bool registrado = RegistraTela("fFicInternamento", fFicInternamento);

namespace {

// Built in a free function because the configuration must exist before the TfListaFormulario base
// is constructed.
TfListaFormulario::Config configuracao()
{
    TfListaFormulario::Config c;
    c.sqlLista = Internamento::SqlLista;
    c.arquivoLayout = QString::fromLatin1(TfFicInternamento::ArquivoLayout);
    c.slotRelatorio = 7;
    c.nomeRelatorio = QStringLiteral("Ficha de Internamento");
    // The order of these pairs is the order of camposPesquisa, which the constructor reads by
    // index: edNome is 0, edCategoria 1, edRGCPF 2, edProntuario 3.
    c.pesquisa = {{QStringLiteral("edNome"), QStringLiteral("Nome")},
                  {QStringLiteral("edCategoria"), QStringLiteral("Categoria")},
                  {QStringLiteral("edRGCPF"), QStringLiteral("RG/CPF")},
                  {QStringLiteral("edProntuario"), QStringLiteral("Nº Prontuário")}};
    return c;
}

} // namespace

TfFicInternamento::TfFicInternamento(QWidget* parent) : TfListaFormulario(configuracao(), parent)
{
    setObjectName(QStringLiteral("fFicInternamento"));
    setWindowTitle(QStringLiteral("Ficha de Internamento"));
    // Reordering c.pesquisa without changing these indexes would bind each member to another
    // field's edit box.
    edNome = camposPesquisa[0];
    edCategoria = camposPesquisa[1];
    edRGCPF = camposPesquisa[2];
    edProntuario = camposPesquisa[3];

    // The user row set is passed only when the data module exists; without it the fields are
    // declared with a null pointer in its place.
    Internamento::DeclaraCampos(cdsCad, dmCon ? &dmCon->sdsUsuarios : nullptr);

    // Shared by the four date-and-time columns (admission, discharge, creation, change); the birth
    // date uses a date-only format.
    const QString dataHora = QStringLiteral("dd/MM/yyyy hh:mm");
    using ui::GridColumn;
    // In the columns below, date columns leave the sixth argument empty and give their display
    // format in the seventh; only CEP fills the sixth, with "99999-999".
    grCad->setColumns({
        GridColumn(QStringLiteral("Nome"), QStringLiteral("nome"), true, 260),
        GridColumn(QStringLiteral("Categoria"), QStringLiteral("categoria"), true, 110),
        GridColumn(QStringLiteral("Data de Nascimento"), QStringLiteral("dtnasc"), true, 120, Qt::AlignCenter, {},
                   QStringLiteral("dd/MM/yyyy")),
        GridColumn(QStringLiteral("RG/CPF"), QStringLiteral("rgcpf"), true, 120),
        GridColumn(QStringLiteral("Profissão"), QStringLiteral("profissao"), true, 120),
        GridColumn(QStringLiteral("Prontuário"), QStringLiteral("prontuario"), true, 90),
        GridColumn(QStringLiteral("Telefone"), QStringLiteral("telefone"), true, 110),
        GridColumn(QStringLiteral("Sexo"), QStringLiteral("sexo"), true, 45, Qt::AlignCenter),
        GridColumn(QStringLiteral("Estado Civil"), QStringLiteral("estcivil"), true, 90),
        GridColumn(QStringLiteral("Endereço"), QStringLiteral("endereco"), true, 220),
        GridColumn(QStringLiteral("Bairro"), QStringLiteral("bairro"), true, 120),
        GridColumn(QStringLiteral("Cidade"), QStringLiteral("cidade"), true, 140),
        GridColumn(QStringLiteral("CEP"), QStringLiteral("cep"), true, 80, Qt::AlignCenter,
                   QStringLiteral("99999-999")),
        GridColumn(QStringLiteral("Nome Responsável"), QStringLiteral("nomeresp"), true, 200),
        GridColumn(QStringLiteral("Endereço Responsável"), QStringLiteral("enderecoresp"), true, 200),
        GridColumn(QStringLiteral("Telefone Responsável"), QStringLiteral("telefoneresp"), true, 120),
        GridColumn(QStringLiteral("Data/Hora Admissão"), QStringLiteral("dthadmissao"), true, 120, Qt::AlignCenter,
                   {}, dataHora),
        GridColumn(QStringLiteral("Data/Hora Alta"), QStringLiteral("dthalta"), true, 120, Qt::AlignCenter, {},
                   dataHora),
        GridColumn(QStringLiteral("Médico Admissão"), QStringLiteral("medicoadmissao"), true, 160),
        GridColumn(QStringLiteral("Médico Alta"), QStringLiteral("medicoalta"), true, 160),
        GridColumn(QStringLiteral("Diagnóstico Provisório"), QStringLiteral("diagprovisorio"), true, 200),
        GridColumn(QStringLiteral("Diagnóstico Definitivo"), QStringLiteral("diagdefinitivo"), true, 200),
        GridColumn(QStringLiteral("História Clínica"), QStringLiteral("histclinica"), true, 260),
        GridColumn(QStringLiteral("Data/Hora Cadastro"), QStringLiteral("dthcad"), true, 120, Qt::AlignCenter, {},
                   dataHora),
        GridColumn(QStringLiteral("Usuário Cadastro"), QStringLiteral("nusucad"), true, 140),
        GridColumn(QStringLiteral("Data/Hora Alteração"), QStringLiteral("dthalt"), true, 120, Qt::AlignCenter, {},
                   dataHora),
        GridColumn(QStringLiteral("Usuário Alteração"), QStringLiteral("nusualt"), true, 140),
    });
    // With stretching off, the last column keeps its width of 140 instead of widening to fill the
    // grid.
    grCad->horizontalHeader()->setStretchLastSection(false);

    // Double-click and Enter both open the current row for editing, through the same
    // acEditarExecute as the Editar action.
    connect(grCad, &ui::DbGrid::rowDoubleClicked, this, [this] { guarded([this] { acEditarExecute(); }); });
    connect(grCad, &ui::DbGrid::enterPressed, this, [this] { guarded([this] { acEditarExecute(); }); });
}

TfFicInternamento::~TfFicInternamento()
{
    // The global is cleared only when it points at this instance, so destroying some other
    // instance leaves it untouched.
    if (fFicInternamento == this) fFicInternamento = nullptr;
}

QString TfFicInternamento::sqlAbertura() const
{
    return Internamento::SqlAbertura(vSql);
}

QString TfFicInternamento::sqlPesquisa() const
{
    // The fields are passed in the order of the panel: name, category, RG/CPF, record number.
    return Internamento::SqlPesquisa(
        vSql, Internamento::CondicaoPesquisa(edNome->text(), edCategoria->text(), edRGCPF->text(), edProntuario->text()));
}

void TfFicInternamento::abreCadastro()
{
    // A fresh record window for each showing.
    TfCadInternamento cadastro(FormParent());
    cadastro.vLista = this;
    AbreFormModal(&cadastro);
}
