/*
 * Builds the medical-prescription list on the shared list base, in the same way as the
 * hospitalization sheets: a configuration of query, layout file, report and four search fields,
 * the fields bound by index, the row set's fields declared and the grid columns set. The opening
 * and search statements come from PrescricaoMedica using the base's vSql. The record window is a
 * single global, created the first time it is needed and reused by every later opening.
 */
#include "screens/clinic/uPreMedica.h"

#include "ui/AbreForm.h"
#include "ui/ScreenRegistry.h"
#include "core/dCon.h"
#include "screens/clinic/PrescricaoMedica.h"
#include "screens/clinic/uCadPreMedica.h"

#include <QHeaderView>
#include <QLineEdit>

TfPreMedica* fPreMedica = nullptr;
static const bool registrado = RegistraTela("fPreMedica", fPreMedica);

namespace {

TfListaFormulario::Config configuracao()
{
    TfListaFormulario::Config c;
    c.sqlLista = PrescricaoMedica::SqlLista;
    c.arquivoLayout = QString::fromLatin1(TfPreMedica::ArquivoLayout);
    c.slotRelatorio = 8;
    c.nomeRelatorio = QStringLiteral("Prescrição Médica");
    // Fields in the order of the panel; the search reads them in its own order.
    c.pesquisa = {{QStringLiteral("edNome"), QStringLiteral("Nome")},
                  {QStringLiteral("edCategoria"), QStringLiteral("Categoria")},
                  {QStringLiteral("edLeito"), QStringLiteral("Leito Nº")},
                  {QStringLiteral("edProntuario"), QStringLiteral("Nº Prontuário")}};
    return c;
}

} // namespace

TfPreMedica::TfPreMedica(QWidget* parent) : TfListaFormulario(configuracao(), parent)
{
    setObjectName(QStringLiteral("fPreMedica"));
    setWindowTitle(QStringLiteral("Prescrição Médica"));
    resize(1100, 620);
    // Indexes follow c.pesquisa: name 0, category 1, bed 2, record number 3.
    edNome = camposPesquisa[0];
    edCategoria = camposPesquisa[1];
    edLeito = camposPesquisa[2];
    edProntuario = camposPesquisa[3];

    // The user row set is passed only when the data module exists, a null pointer otherwise.
    PrescricaoMedica::DeclaraCampos(cdsCad, dmCon ? &dmCon->sdsUsuarios : nullptr);

    const QString dataHora = QStringLiteral("dd/MM/yyyy hh:mm");
    using ui::GridColumn;
    grCad->setColumns({
        GridColumn(QStringLiteral("Nome"), QStringLiteral("nome"), true, 300),
        GridColumn(QStringLiteral("Categoria"), QStringLiteral("categoria"), true, 110),
        GridColumn(QStringLiteral("Nº Prontuário"), QStringLiteral("prontuario"), true, 100),
        GridColumn(QStringLiteral("Nº Leito"), QStringLiteral("leito"), true, 70),
        GridColumn(QStringLiteral("Data/Hora Admissão"), QStringLiteral("dthadmissao"), true, 125, Qt::AlignCenter,
                   {}, dataHora),
        GridColumn(QStringLiteral("Usuário Cadastro"), QStringLiteral("nusucad"), true, 130),
        GridColumn(QStringLiteral("Data/Hora Cadastro"), QStringLiteral("dthcad"), true, 125, Qt::AlignCenter, {},
                   dataHora),
        GridColumn(QStringLiteral("Usuário Alteração"), QStringLiteral("nusualt"), true, 130),
        GridColumn(QStringLiteral("Data/Hora Alteração"), QStringLiteral("dthalt"), true, 125, Qt::AlignCenter, {},
                   dataHora),
    });
}

TfPreMedica::~TfPreMedica()
{
    if (fPreMedica == this) fPreMedica = nullptr;
}

QString TfPreMedica::sqlAbertura() const
{
    return PrescricaoMedica::SqlAbertura(vSql);
}

QString TfPreMedica::sqlPesquisa() const
{
    // The condition takes the record number third and the bed fourth, so edProntuario is passed
    // before edLeito although the bed field comes first in the panel.
    return PrescricaoMedica::SqlPesquisa(vSql, PrescricaoMedica::CondicaoPesquisa(
                                                   edNome->text(), edCategoria->text(), edProntuario->text(),
                                                   edLeito->text()));
}

void TfPreMedica::abreCadastro()
{
    // Created once with the main window's parent and kept; vLista is set again on each opening so
    // the window always refers back to this list.
    if (!fCadPreMedica) fCadPreMedica = new TfCadPreMedica(FormParent());
    fCadPreMedica->vLista = this;
    AbreFormModal(fCadPreMedica);
}
