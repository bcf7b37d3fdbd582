/*
 * The order list screen: it registers itself, declares the list's fields and grid columns, and
 * fills the list from ListasSql statements. The inherited show calls AbreLista, which opens the
 * opening statement, and a search replaces it with the search statement built from the user's
 * company and the search boxes. Enter or a double click reaches grCadAcao, which opens the current
 * order: its id is written to dmCon->vIDPedido first, and then the screen registered as "fFicha"
 * is opened.
 */
#include "screens/vouchers/uPedidos.h"

#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"
#include "core/dCon.h"
#include "screens/vouchers/ListasSql.h"
#include "screens/vouchers/uFicha.h"
#include "ui/BoundEditors.h"

#include <QHeaderView>
#include <QLineEdit>

TfPedidos* fPedidos = nullptr;
// This runs at static initialization, and the flag is kept only so that the registration call
// runs.
static const bool registrado = RegistraTela("fPedidos", fPedidos, "acPedidos");

TfPedidos::TfPedidos(QWidget* parent) : TfPesqCliente(QString::fromLatin1(ArquivoLayout), parent)
{
    setObjectName(QStringLiteral("fPedidos"));
    setWindowTitle(QStringLiteral("Pedidos"));
    resize(1100, 600);

    using db::FieldType;
    auto campo = [this](const char* name, FieldType type, int size = 0, bool key = false) {
        cdsCad.addField(QString::fromLatin1(name), type, size, key);
    };
    campo("nomecliente", FieldType::Text, 80);
    campo("carteira", FieldType::Text, 60);
    campo("nomeparceiro", FieldType::Text, 120);
    campo("telefone", FieldType::Text, 80);
    campo("ndthinicial", FieldType::Text, 24);
    campo("nendereco", FieldType::Text, 314);
    campo("descricao", FieldType::Text, 150);
    campo("observacao", FieldType::Memo);
    // The key is id plus empresa, and AbrePedido reads id from the current row.
    campo("id", FieldType::Integer, 0, true);
    campo("empresa", FieldType::Integer, 0, true);
    campo("emppedido", FieldType::Integer);

    grCad->setColumns({
        ui::GridColumn(QStringLiteral("Paciente"), QStringLiteral("nomecliente"), true, 260),
        ui::GridColumn(QStringLiteral("Carteirinha"), QStringLiteral("carteira"), true, 130),
        ui::GridColumn(QStringLiteral("Especialista"), QStringLiteral("nomeparceiro"), true, 220),
        ui::GridColumn(QStringLiteral("Telefone"), QStringLiteral("telefone"), true, 120),
        ui::GridColumn(QStringLiteral("Agendamento"), QStringLiteral("ndthinicial"), true, 130, Qt::AlignCenter),
        ui::GridColumn(QStringLiteral("Endereço"), QStringLiteral("nendereco"), true, 300),
        ui::GridColumn(QStringLiteral("Procedimentos"), QStringLiteral("descricao"), true, 200),
        ui::GridColumn(QStringLiteral("Observações"), QStringLiteral("observacao"), true, 200),
    });
    grCad->horizontalHeader()->setStretchLastSection(true);
}

TfPedidos::~TfPedidos()
{
    // The global is cleared only while it still points here, so destroying another instance leaves
    // the live one registered.
    if (fPedidos == this) fPedidos = nullptr;
}

const QString TfPedidos::MsgDescartaVoucher =
    QStringLiteral("Há um voucher em andamento. Deseja descartá-lo e abrir o pedido selecionado?");

void TfPedidos::AbreLista()
{
    // Closing first lets the row set be reopened with the new statement even when it is already
    // active, and the search does the same.
    vSql = ListasSql::pedidosBase();
    cdsCad.close();
    cdsCad.open(ListasSql::pedidosAbertura());
}

void TfPedidos::btPesquisarClick()
{
    // The condition is also kept in vWhe, and rgSexo is passed as its item index rather than as
    // text.
    vWhe = ListasSql::pedidosCondicao(dmCon->vEmpUser, edNome->text(), edCPF->text(), edCarteira->text(),
                                      rgSexo->itemIndex());
    cdsCad.close();
    cdsCad.open(ListasSql::pedidosPesquisa(vWhe));
    grCad->setFocus();
}

void TfPedidos::grCadAcao()
{
    AbrePedido();
}

void TfPedidos::AbrePedido()
{
    if (!cdsCad.isActive() || cdsCad.isEmpty()) {
        Dialogs::info(QStringLiteral("Não há nenhum pedido selecionado."));
        return;
    }
    // A voucher being entered never takes another order: the clerk either
    // discards it to start this one, or keeps it and the order waits.
    if (fFicha && fFicha->isVisible()) {
        if (!Dialogs::confirm(MsgDescartaVoucher)) return;
        fFicha->Descarta();
        // Descarta may leave the voucher open; then the order is not opened and vIDPedido keeps
        // its old value.
        if (fFicha->isVisible()) return;
    }
    dmCon->vIDPedido = cdsCad.asInt(QStringLiteral("id"));
    // Every registered screen named fFicha is opened; with none registered nothing opens, though
    // vIDPedido has already changed.
    for (const TelaRegistrada& t : TelasRegistradas())
        if (t.nome == QLatin1String("fFicha")) t.abre();
}
