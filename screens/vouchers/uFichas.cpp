/*
 * Lists issued vouchers for reprinting, and prints or previews the selected one. The constructor
 * declares the fields of cdsCad and binds them to grid columns. It colours rows whose status is 3
 * in red and adds a hidden label and a Visualizar action next to the inherited print action.
 * AbreLista and btPesquisarClick each reload cdsCad; the second builds its condition from the
 * search boxes and keeps it in vWhe. Printing and preview both go through imprime, which first
 * asks Recusa whether the current row may be printed. It then replaces vWhe with the voucher's
 * filter, which frxRelGetValue reads whenever the report asks for a variable.
 */
#include "screens/vouchers/uFichas.h"

#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"
#include "ui/ValueLabel.h"
#include "core/dCon.h"
#include "report/ReportEngine.h"
#include "screens/vouchers/ImpressaoFicha.h"
#include "screens/vouchers/ListasSql.h"
#include "ui/BoundEditors.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

TfFichas* fFichas = nullptr;
// The bool is kept only so that the registration call runs during static initialisation.
static const bool registrado = RegistraTela("fFichas", fFichas, "acFichas");

namespace {
// The status the row colouring treats as cancelled; Recusa refuses the same value in its case 3.
constexpr int StatusCancelado = 3;
}

TfFichas::TfFichas(QWidget* parent) : TfPesqCliente(QString::fromLatin1(ArquivoLayout), parent)
{
    setObjectName(QStringLiteral("fFichas"));
    setWindowTitle(QStringLiteral("Voucher de Encaminhamento (Reimpressão)"));
    resize(1180, 640);

    using db::FieldType;
    // Each call appends one field to cdsCad; size is left at 0 for the integer and memo fields.
    auto campo = [this](const char* name, FieldType type, int size = 0) {
        cdsCad.addField(QString::fromLatin1(name), type, size);
    };
    campo("nomecliente", FieldType::Text, 80);
    campo("carteira", FieldType::Text, 60);
    campo("parceiro", FieldType::Integer);
    campo("nomeparceiro", FieldType::Text, 120);
    campo("telefone", FieldType::Text, 80);
    campo("logradouro", FieldType::Text, 80);
    campo("numero", FieldType::Text, 15);
    campo("bairro", FieldType::Text, 60);
    campo("cidade", FieldType::Text, 60);
    campo("uf", FieldType::Text, 2);
    campo("cep", FieldType::Text, 10);
    campo("complemento", FieldType::Text, 80);
    campo("ndthinicial", FieldType::Text, 24);
    campo("descricao", FieldType::Text, 150);
    campo("observacao", FieldType::Memo);
    campo("nomeempresa", FieldType::Text, 100);
    campo("nomeemissor", FieldType::Text, 100);
    campo("codbarras", FieldType::Text, 60);
    campo("cliente", FieldType::Integer);
    campo("empcliente", FieldType::Integer);
    campo("status", FieldType::Integer);
    // Only this combined address is shown in the grid; logradouro, numero, bairro and the other
    // parts are declared but get no column.
    campo("nendereco", FieldType::Text, 314);

    grCad->setColumns({
        ui::GridColumn(QStringLiteral("Paciente"), QStringLiteral("nomecliente"), true, 260),
        ui::GridColumn(QStringLiteral("Carteirinha"), QStringLiteral("carteira"), true, 130),
        ui::GridColumn(QStringLiteral("Especialista"), QStringLiteral("nomeparceiro"), true, 240),
        ui::GridColumn(QStringLiteral("Telefone"), QStringLiteral("telefone"), true, 120),
        ui::GridColumn(QStringLiteral("Agendamento"), QStringLiteral("ndthinicial"), true, 130, Qt::AlignCenter),
        ui::GridColumn(QStringLiteral("Endereço"), QStringLiteral("nendereco"), true, 300),
        ui::GridColumn(QStringLiteral("Procedimentos"), QStringLiteral("descricao"), true, 200),
        ui::GridColumn(QStringLiteral("Observações"), QStringLiteral("observacao"), true, 200),
        ui::GridColumn(QStringLiteral("Emp. Emissor"), QStringLiteral("nomeempresa"), true, 180),
        ui::GridColumn(QStringLiteral("Usuário Emissor"), QStringLiteral("nomeemissor"), true, 150),
        ui::GridColumn(QStringLiteral("Voucher Nº"), QStringLiteral("codbarras"), true, 100, Qt::AlignCenter),
    });
    grCad->horizontalHeader()->setStretchLastSection(true);
    // Cancelled vouchers in red.
    grCad->setCellColor([this](int row, const QString&, const QVariant&) -> std::optional<QColor> {
        // Status is read from the model row, not from the painted cell, so every column of a
        // cancelled voucher turns red; every other row keeps its default colour through nullopt.
        if (cdsCad.value(row, QStringLiteral("status")).toInt() == StatusCancelado) return QColor(Qt::red);
        return std::nullopt;
    });

    lbNomRel = new QLabel(Panel1);
    lbNomRel->setObjectName(QStringLiteral("lbNomRel"));
    ui::valueLabel(lbNomRel, QStringLiteral("Imprimindo"));
    lbNomRel->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f4e79;"));
    lbNomRel->setVisible(false);
    // The label stays hidden until the callback built in imprime receives a non-empty printout
    // name.
    loPesquisa->addWidget(lbNomRel, 2, 2, Qt::AlignLeft);

    acImprimir->setVisible(true);
    sepImprimir->setVisible(true);
    acImprimir->setToolTip(QStringLiteral("Imprimir o voucher novamente"));
    acVisualizar = new QAction(QStringLiteral("&Visualizar"), this);
    acVisualizar->setObjectName(QStringLiteral("acVisualizar"));
    acVisualizar->setProperty(CategoryProperty, QStringLiteral("Cadastro"));
    // The action is placed just before Exportar in the grid's context menu.
    pmGrid->insertAction(acExportar, acVisualizar);
    connect(acVisualizar, &QAction::triggered, this, [this] { guarded([this] { acVisualizarExecute(); }); });

    // dmCon may still be null here, so the engine can start without a connection; imprime sets the
    // connection again before every print.
    frxRel = new ReportEngine(dmCon ? &dmCon->SQLConexao : nullptr, this);
    frxRel->setReportInfo(QStringLiteral("Voucher"), QStringLiteral("Voucher de Encaminhamento"),
                          QStringLiteral("Tarvello"));
}

TfFichas::~TfFichas()
{
    // The global pointer is cleared only while it still points at this instance.
    if (fFichas == this) fFichas = nullptr;
}

void TfFichas::AbreLista()
{
    // vSql keeps the base query, while the list itself is opened with the separate opening query.
    vSql = ListasSql::fichasBase();
    cdsCad.close();
    cdsCad.open(ListasSql::fichasAbertura());
}

void TfFichas::btPesquisarClick()
{
    // The condition lives in vWhe only until the next print overwrites it with a voucher filter.
    vWhe = ListasSql::fichasCondicao(edNome->text(), edCPF->text(), edCarteira->text(), rgSexo->itemIndex());
    cdsCad.close();
    cdsCad.open(ListasSql::fichasPesquisa(vWhe));
    grCad->setFocus();
}

// Emptiness is checked before status. Status 0, or any value other than 1, 2 or 3, returns nullopt
// and means printable. For example, status 2 with visualizar true yields the "já pago" wording,
// and with false the "atendimento já pago" one.
std::optional<QString> TfFichas::Recusa(bool vazia, int status, bool visualizar)
{
    if (vazia) return QStringLiteral("Nenhum registro selecionado!");
    switch (status) {
    case 1: return QStringLiteral("Não é possível imprimir Voucher com atendimento já realizado!");
    case 2:
        return visualizar ? QStringLiteral("Não é possível imprimir Voucher já pago!")
                          : QStringLiteral("Não é possível imprimir Voucher com atendimento já pago!");
    case 3: return QStringLiteral("Não é possível imprimir Voucher cancelado!");
    default: return std::nullopt;
    }
}

void TfFichas::imprime(bool visualizar)
{
    // A closed list and an empty list both count as nothing selected. The status is then forced to
    // 0 so no missing row is read, and Recusa refuses on vazia alone.
    const bool vazia = !cdsCad.isActive() || cdsCad.isEmpty();
    const int status = vazia ? 0 : cdsCad.asInt(QStringLiteral("status"));
    if (auto r = Recusa(vazia, status, visualizar)) {
        Dialogs::info(*r);
        return;
    }
    // This overwrites the search condition held in vWhe; frxRelGetValue resolves report variables
    // against this filter.
    vWhe = ImpressaoFicha::Filtro(cdsCad.asString(QStringLiteral("codbarras")), cdsCad.asInt(QStringLiteral("cliente")),
                                  cdsCad.asInt(QStringLiteral("empcliente")));
    // The printouts are chosen from the user's company and the voucher's partner.
    const QList<ImpressaoFicha::Impresso> impressos =
        ImpressaoFicha::Impressos(dmCon->vEmpUser, cdsCad.asInt(QStringLiteral("parceiro")));
    frxRel->setConnection(&dmCon->SQLConexao);
    // rotulo stays empty for a preview, so only a real print shows the printout name; an empty
    // name hides lbNomRel again.
    std::function<void(const QString&)> rotulo;
    if (!visualizar)
        rotulo = [this](const QString& nome) {
            lbNomRel->setText(nome);
            lbNomRel->setVisible(!nome.isEmpty());
        };
    ImpressaoFicha::Imprime(*frxRel, dmCon->vNomRel, impressos, vWhe, visualizar, this, rotulo);
}

void TfFichas::acImprimirExecute()
{
    imprime(false);
}

void TfFichas::acVisualizarExecute()
{
    imprime(true);
}

// The grid's action reprints the current row, with the same refusals as the print action.
void TfFichas::grCadAcao()
{
    acImprimirExecute();
}

QVariant TfFichas::frxRelGetValue(const QString& name) const
{
    // Without dmCon an empty QVariant is returned.
    return dmCon ? ImpressaoFicha::Variavel(name, vWhe, dmCon->SQLConexao) : QVariant();
}
