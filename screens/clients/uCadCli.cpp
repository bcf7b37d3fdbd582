/*
 * The registration window for one client. The client's editors are bound by ligaCampos to the row
 * set of the client list (cdsCli), while the addresses live in the window's own cdsEnde, loaded by
 * the current client's id and company. New addresses get negative temporary ids until the save
 * assigns real ones. Leaving the CEP box can fill the address from the postal code lookup, and
 * leaving the CPF box checks the check digits and looks for other holders of the number. Salvar
 * checks the request, posts any address still being typed, writes everything through
 * CadastroCliente::Salva in one transaction, copies the assigned numbers back with Confirma, can
 * print the card, and closes.
 */
#include "screens/clients/uCadCli.h"

#include "screens/base/BotoesItem.h"
#include "screens/base/uPadCad.h"
#include "core/dCon.h"
#include "core/IniFile.h"
#include "core/uFuncoes.h"
#include "screens/clients/CadastroCliente.h"
#include "screens/clients/CepLookup.h"
#include "screens/clients/ClienteSql.h"
#include "screens/clients/Cpf.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"
#include "ui/FieldExit.h"
#include "ui/FieldHelpers.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

// Points to the open registration window while it exists; the destructor clears it only when it
// still points to that window.
TfCadCli* fCadCli = nullptr;
static const bool registrado = RegistraTela("fCadCli", fCadCli);

namespace {

// "12345-678" becomes "12345678"; letters and blanks are dropped.
QString digitos(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.isDigit()) out += c;
    return out;
}

} // namespace

const QStringList& TfCadCli::UFs()
{
    // The 27 two-letter codes offered by the state box, matching the FixedText(2) uf column.
    static const QStringList ufs{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                 "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    return ufs;
}

TfCadCli::TfCadCli(QWidget* parent) : TfCadPadrao(parent)
{
    setObjectName(QStringLiteral("fCadCli"));
    setWindowTitle(QStringLiteral("Cliente"));
    resize(840, 680);

    // ---- client
    auto* gbCliente = new QGroupBox(QStringLiteral("Dados do Cliente"), this);
    auto* gc = grade(gbCliente);
    gc->setContentsMargins(10, 8, 10, 10);

    DBEdit1 = campo("DBEdit1");
    DBEdit2 = campo("DBEdit2");
    JvDBDateEdit1 = new ui::DateEdit(gbCliente);
    JvDBDateEdit1->setObjectName(QStringLiteral("JvDBDateEdit1"));
    DBRadioGroup1 = grupoSexo(gbCliente);
    DBEdit3 = campo("DBEdit3");
    DBEdit4 = campo("DBEdit4");
    DBEdit6 = campo("DBEdit6");
    DBEdit7 = campo("DBEdit7");
    DBEdit2->setFixedWidth(130);
    JvDBDateEdit1->setFixedWidth(120);

    gc->addWidget(rotulo(QStringLiteral("Nome"), DBEdit1, true), 0, 0, 1, 3);
    gc->addWidget(rotulo(QStringLiteral("CPF"), DBEdit2, true), 0, 3);
    gc->addWidget(DBEdit1, 1, 0, 1, 3);
    gc->addWidget(DBEdit2, 1, 3);
    gc->addWidget(rotulo(QStringLiteral("Data Nascimento"), JvDBDateEdit1), 2, 0);
    gc->addWidget(DBRadioGroup1, 2, 1, 2, 1);
    gc->addWidget(rotulo(QStringLiteral("Telefone"), DBEdit4), 2, 2);
    gc->addWidget(rotulo(QStringLiteral("Email"), DBEdit3), 2, 3);
    gc->addWidget(JvDBDateEdit1, 3, 0);
    gc->addWidget(DBEdit4, 3, 2);
    gc->addWidget(DBEdit3, 3, 3);
    gc->addWidget(rotulo(QStringLiteral("Nº Cartão SUS"), DBEdit6), 4, 0, 1, 2);
    gc->addWidget(rotulo(QStringLiteral("Filiação Materna"), DBEdit7), 4, 2, 1, 2);
    gc->addWidget(DBEdit6, 5, 0, 1, 2);
    gc->addWidget(DBEdit7, 5, 2, 1, 2);
    gc->setColumnStretch(0, 0);
    gc->setColumnStretch(1, 1);
    gc->setColumnStretch(2, 1);
    gc->setColumnStretch(3, 2);
    gc->setRowMinimumHeight(1, 26);

    // ---- addresses
    pgEndereco = new QTabWidget(this);
    pgEndereco->setObjectName(QStringLiteral("pgEndereco"));
    auto* tsEndereco = new QWidget(pgEndereco);
    tsEndereco->setObjectName(QStringLiteral("tsEndereco"));
    pgEndereco->addTab(tsEndereco, QStringLiteral("Endereço"));
    auto* ve = new QVBoxLayout(tsEndereco);
    ve->setContentsMargins(10, 8, 10, 10);
    ve->setSpacing(8);
    auto* ge = grade();
    DBEdit12 = campo("DBEdit12");
    DBEdit13 = campo("DBEdit13");
    DBEdit14 = campo("DBEdit14");
    DBEdit15 = campo("DBEdit15");
    DBEdit17 = campo("DBEdit17");
    DBEdit5 = campo("DBEdit5");
    DBComboBox1 = new QComboBox(tsEndereco);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems(UFs());
    DBComboBox1->setMaxVisibleItems(14);
    DBEdit23 = campo("DBEdit23");
    // destinatario stays bound to cdsEnde through this hidden box but cannot be typed.
    DBEdit23->setVisible(false);
    DBEdit12->setFixedWidth(100);
    DBEdit14->setFixedWidth(90);
    DBComboBox1->setFixedWidth(70);

    ge->addWidget(rotulo(QStringLiteral("CEP"), DBEdit12, true), 0, 0);
    ge->addWidget(rotulo(QStringLiteral("Logradouro"), DBEdit13, true), 0, 1, 1, 2);
    ge->addWidget(rotulo(QStringLiteral("Número"), DBEdit14, true), 0, 3);
    ge->addWidget(DBEdit12, 1, 0);
    ge->addWidget(DBEdit13, 1, 1, 1, 2);
    ge->addWidget(DBEdit14, 1, 3);
    ge->addWidget(rotulo(QStringLiteral("Complemento"), DBEdit17), 2, 0, 1, 2);
    ge->addWidget(rotulo(QStringLiteral("Bairro"), DBEdit15), 2, 2, 1, 2);
    ge->addWidget(DBEdit17, 3, 0, 1, 2);
    ge->addWidget(DBEdit15, 3, 2, 1, 2);
    ge->addWidget(rotulo(QStringLiteral("Cidade"), DBEdit5), 4, 0, 1, 2);
    ge->addWidget(rotulo(QStringLiteral("UF"), DBComboBox1), 4, 2);
    ge->addWidget(DBEdit5, 5, 0, 1, 2);
    ge->addWidget(DBComboBox1, 5, 2, Qt::AlignLeft);
    ge->addWidget(DBEdit23, 5, 3);
    ge->setColumnStretch(1, 1);
    ge->setColumnStretch(2, 1);
    ve->addLayout(ge);

    // The address item buttons, btNItem through btDItem, are added here for cdsEnde; the tab order
    // below uses them.
    montaBotoesItem(tsEndereco, ve, "Ende", cdsEnde, DBEdit12, QStringLiteral("Excluir Endereço?"));

    JvDBGrid1 = new ui::DbGrid(tsEndereco);
    JvDBGrid1->setObjectName(QStringLiteral("JvDBGrid1"));
    JvDBGrid1->setRowSet(&cdsEnde);
    JvDBGrid1->setColumns(ClienteSql::colunasEnderecos());
    JvDBGrid1->setMinimumHeight(110);
    ve->addWidget(JvDBGrid1, 1);
    defineGrade(JvDBGrid1, QLatin1String(ArquivoLayout));

    // ---- bottom: card number and the window's buttons
    auto* hbBaixo = linhaBotoes();
    auto* lbCarteira = new QLabel(QStringLiteral("Carteirinha: "), this);
    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    lbCarteira->setBuddy(DBText1);
    DBText1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont forte = DBText1->font();
    forte.setBold(true);
    forte.setPointSizeF(forte.pointSizeF() * 1.15);
    DBText1->setFont(forte);
    lbCarteira->setFont(forte);
    // Enter on a focused button presses it, as on the address buttons.
    for (QPushButton* b : {btSalvar, btCancelar}) b->setAutoDefault(true);
    hbBaixo->insertWidget(0, lbCarteira);
    hbBaixo->insertWidget(1, DBText1);

    auto* main = corpo();
    main->setSpacing(10);
    main->addWidget(gbCliente);
    main->addWidget(pgEndereco, 1);
    main->addLayout(hbBaixo);

    // Typing order: the client, then the address, then the window's buttons.
    QWidget* ordem[] = {DBEdit1, DBEdit2, JvDBDateEdit1, DBRadioGroup1->buttons().value(0),
                        DBRadioGroup1->buttons().value(1), DBEdit4, DBEdit3, DBEdit6, DBEdit7,
                        btNItem, DBEdit12, DBEdit13, DBEdit14, DBEdit17, DBEdit15, DBEdit5, DBComboBox1,
                        btSItem, btEItem, btCItem, btDItem, JvDBGrid1, btSalvar, btCancelar};
    // Each widget is chained to the previous one, so Tab follows the array from the name box to
    // Cancelar.
    for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);

    // ---- addresses row set
    cdsEnde.setConnection(dmCon ? &dmCon->SQLConexao : nullptr);
    cdsEnde.setSql(ClienteSql::enderecos());
    ClienteSql::declaraEnderecos(cdsEnde);
    // New addresses get their defaults and temporary id from cdsEndeNewRecord, and each post first
    // passes VerificaEndereco.
    cdsEnde.onNewRecord = [this](db::RowSet&) { cdsEndeNewRecord(); };
    cdsEnde.onBeforePost = [this](db::RowSet&) { return cdsEndeBeforePost(); };

    ui::EditOptions up;
    up.charCase = ui::CharCase::Upper;
    ui::EditOptions cep;
    cep.mask = QStringLiteral("99999-999");
    ui::bindLineEdit(DBEdit12, &cdsEnde, QStringLiteral("cep"), cep);
    ui::bindLineEdit(DBEdit13, &cdsEnde, QStringLiteral("logradouro"), up);
    ui::bindLineEdit(DBEdit14, &cdsEnde, QStringLiteral("numero"), up);
    ui::bindLineEdit(DBEdit15, &cdsEnde, QStringLiteral("bairro"), up);
    ui::bindLineEdit(DBEdit17, &cdsEnde, QStringLiteral("complemento"), up);
    ui::bindLineEdit(DBEdit5, &cdsEnde, QStringLiteral("cidade"), up);
    ui::bindComboBox(DBComboBox1, &cdsEnde, QStringLiteral("uf"));
    ui::bindLineEdit(DBEdit23, &cdsEnde, QStringLiteral("destinatario"), up);

    // The exit handler runs only while the window is shown, so closing or hiding it starts no
    // lookup and no dialog.
    auto* saida = new ui::FieldExit(this, [this](QObject* campo) {
        if (!isVisible()) return;
        if (campo == DBEdit2) guarded([this] { DBEdit2Exit(); });
        else guarded([this] { DBEdit12Exit(); });
    });
    saida->watch(DBEdit2);
    saida->watch(DBEdit12);

    religa();
}

TfCadCli::~TfCadCli()
{
    // Members such as cdsEnde are destroyed before the base destructor deletes child widgets like
    // the grid, so the grid is detached first to keep it from referring to a destroyed set.
    JvDBGrid1->setRowSet(nullptr);
    if (fCadCli == this) fCadCli = nullptr;
}

// Binds the client editors and the card label to the given row set, upper-casing the text fields
// and masking the CPF.
void TfCadCli::ligaCampos(db::RowSet* rows)
{
    ui::EditOptions up;
    up.charCase = ui::CharCase::Upper;
    ui::EditOptions cpf;
    cpf.mask = QStringLiteral("000.000.000-00");
    ui::EditOptions normal;
    liga(ui::bindLineEdit(DBEdit1, rows, QStringLiteral("nome"), up));
    liga(ui::bindLineEdit(DBEdit2, rows, QStringLiteral("cpf"), cpf));
    liga(ui::bindDateEdit(JvDBDateEdit1, rows, QStringLiteral("dtnasc")));
    liga(ui::bindRadioGroup(DBRadioGroup1, rows, QStringLiteral("sexo")));
    liga(ui::bindLineEdit(DBEdit3, rows, QStringLiteral("email"), normal));
    liga(ui::bindLineEdit(DBEdit4, rows, QStringLiteral("telefone"), up));
    liga(ui::bindLineEdit(DBEdit6, rows, QStringLiteral("cartaosus"), up));
    liga(ui::bindLineEdit(DBEdit7, rows, QStringLiteral("filiacaomaterna"), up));
    liga(ui::bindLabel(DBText1, rows, QStringLiteral("carteira")));
}

// ---------------------------------------------------------------- showing and closing

void TfCadCli::FormShow()
{
    // The base show runs first, so the client row it leaves current is the one whose addresses are
    // loaded.
    TfCadPadrao::FormShow();
    abreEnderecos();
    pgEndereco->setCurrentIndex(0);
    DBEdit1->setFocus();
}

void TfCadCli::abreEnderecos()
{
    db::RowSet* cli = cdsCli();
    auto ou0 = [cli](const char* f) -> QVariant {
        // With no current client row, or a null field, 0 is used: a new client, whose id is still
        // null, loads the addresses of client 0 and company 0.
        if (!cli || !cli->isActive() || cli->current() < 0) return 0;
        const QVariant v = cli->value(QString::fromLatin1(f));
        return v.isNull() ? QVariant(0) : v;
    };
    // Closing before binding the parameters makes open() read the addresses again for the current
    // client.
    cdsEnde.close();
    cdsEnde.setParam(QStringLiteral("cliente"), ou0("id"));
    cdsEnde.setParam(QStringLiteral("empresa"), ou0("empresa"));
    cdsEnde.open();
}

void TfCadCli::cancela()
{
    // The list's row set keeps no change of a client not saved.
    TfCadPadrao::cancela();
    // The address set drops every change not yet written, as the client row does in the base
    // cancel.
    if (cdsEnde.isActive()) cdsEnde.cancelUpdates();
}

void TfCadCli::FormClose()
{
    TfCadPadrao::FormClose();
    cdsEnde.close();
}

// ---------------------------------------------------------------- addresses

void TfCadCli::cdsEndeNewRecord()
{
    db::RowSet* cli = cdsCli();
    const QVariant menor = cdsEnde.min(QStringLiteral("id"));
    // A temporary id sits below the lowest in the set and is never above -1. With no rows (null)
    // or a minimum of 5 it is -1; with a minimum of -3 it is -4. Below 1 marks an address as not
    // stored.
    int id = (menor.isNull() ? 0 : menor.toInt()) - 1;
    if (id >= 0) id = -1;
    cdsEnde.setValue(QStringLiteral("id"), id);
    // A client with no id yet gives cliente 0; with no current client row, empresa stays null.
    // Confirma fills both after the save.
    QVariant cliente = 0, empresa;
    if (cli && cli->isActive() && cli->current() >= 0) {
        if (!cli->isNull(QStringLiteral("id"))) cliente = cli->value(QStringLiteral("id"));
        empresa = cli->value(QStringLiteral("empresa"));
    }
    cdsEnde.setValue(QStringLiteral("cliente"), cliente);
    cdsEnde.setValue(QStringLiteral("empresa"), empresa);
    cdsEnde.setValue(QStringLiteral("tipo"), 0);
    // New addresses start as type 0 with state BA.
    cdsEnde.setValue(QStringLiteral("uf"), QStringLiteral("BA"));
}

bool TfCadCli::cdsEndeBeforePost()
{
    // The check needs only the values being posted, so the stored values are passed empty.
    auto r = CadastroCliente::VerificaEndereco({cdsEnde.rowValues(cdsEnde.current()), {}});
    // Returning false stops the post after the refusal has been shown.
    if (!r) return true;
    recusa(*r);
    return false;
}

void TfCadCli::btNItemClick()
{
    // The set is reopened when closed so the insert has rows to go into.
    if (!cdsEnde.isActive()) abreEnderecos();
    cdsEnde.first();
    cdsEnde.insert();
    DBEdit12->setFocus();
}

// ---------------------------------------------------------------- leaving the CEP and CPF fields

void TfCadCli::DBEdit12Exit()
{
    // The lookup is offered only while an address is being inserted or edited.
    if (!cdsEnde.isEditing()) return;
    const QString cep = digitos(DBEdit12->text());
    if (cep.trimmed().isEmpty()) return;
    if (!Dialogs::confirm(QStringLiteral("Deseja procurar endereço nos Correios?"))) return;
    QString url = QString::fromLatin1(kUrlCepPadrao);
    // A [CEP] URL entry in the configuration file replaces the default pattern, and a blank entry
    // falls back to it.
    if (dmCon && !dmCon->vArqIni.isEmpty()) url = IniFile(dmCon->vArqIni).ReadString(QStringLiteral("CEP"), QStringLiteral("URL"), url);
    if (url.trimmed().isEmpty()) url = QString::fromLatin1(kUrlCepPadrao);
    const ResultadoCep r = BuscaCep(cep, url.trimmed());
    // The lookup blocks, so the edit state is checked again before anything is written into the
    // row.
    if (!cdsEnde.isEditing()) return;
    switch (r.situacao) {
    case ResultadoCep::SemConexao:
        Dialogs::info(QStringLiteral("Sem conexão com a internet!"));
        return;
    case ResultadoCep::NaoEncontrado:
        Dialogs::info(QStringLiteral("Nenhum Endereço encontrado"));
        return;
    case ResultadoCep::Encontrado:
        break;
    }
    // With several answers each one is written in turn, so the fields end with the last answer's
    // values.
    for (const EnderecoCep& e : r.enderecos) {
        QString logradouro = (e.tipoLogradouro + QLatin1Char(' ') + e.logradouro).toUpper();
        while (logradouro.startsWith(QLatin1Char(' '))) logradouro.remove(0, 1);
        cdsEnde.setValue(QStringLiteral("logradouro"), logradouro);
        cdsEnde.setValue(QStringLiteral("complemento"), e.complemento.toUpper());
        cdsEnde.setValue(QStringLiteral("bairro"), e.bairro.toUpper());
        cdsEnde.setValue(QStringLiteral("cidade"), e.cidade.toUpper());
        cdsEnde.setValue(QStringLiteral("uf"), e.uf.toUpper());
    }
}

void TfCadCli::DBEdit2Exit()
{
    db::RowSet* cli = cdsCli();
    if (!cli || !cli->isActive() || cli->current() < 0) return;
    // The box's text is checked, with its mask characters removed by ValidaCPF; the duplicate
    // search below reads the row's stored value.
    if (!ValidaCPF(DBEdit2->text())) {
        Dialogs::info(QStringLiteral("CPF Inválido!"));
        focusAgain(DBEdit2);
    }
    const QString cpf = cli->asString(QStringLiteral("cpf")).trimmed();
    if (cpf.isEmpty()) return;
    // The client's own id and company are left out of the search; a new client with a null id
    // matches any holder.
    if (CadastroCliente::CpfCadastrado(dmCon->SQLConexao, cpf, cli->value(QStringLiteral("id")),
                                       cli->value(QStringLiteral("empresa")))) {
        Dialogs::info(QStringLiteral("CPF/CNPJ já cadastrado! "));
        focusAgain(DBEdit2);
    }
}

// ---------------------------------------------------------------- saving

void TfCadCli::recusa(const CadastroCliente::Recusa& r)
{
    using CadastroCliente::Campo;
    // Each refusal field is paired with the widget that shows it; DBEdit1 is passed separately,
    // and Nome has no pair in the table.
    Tela::MostraRecusa(r, {{Campo::Telefone, DBEdit4}, {Campo::Nascimento, JvDBDateEdit1},
                           {Campo::Logradouro, DBEdit13}, {Campo::Numero, DBEdit14}, {Campo::Cidade, DBEdit5},
                           {Campo::Uf, DBComboBox1}},
                       DBEdit1);
}

void TfCadCli::btSalvarClick()
{
    using namespace CadastroCliente;
    db::RowSet* cli = cdsCli();
    // Having no current client row is refused as a missing name.
    if (!cli || !cli->isActive() || cli->current() < 0) return recusa({QStringLiteral("Informe o Nome!"), Campo::Nome});
    // The client is checked before the address edit is touched, so the client's refusals come
    // first.
    if (auto r = Verifica(PedidoDe(*cli, cdsEnde, dmCon->vEmpUser))) return recusa(*r);
    // An address still being typed is finished first (or the save stops at its message).
    if (cdsEnde.isEditing() && !cdsEnde.post()) return;
    // The client row is put into edit before the request is built again from it.
    if (!cli->isEditing()) cli->edit();

    // Until the unit has stored everything the rows stay as typed: a failure
    // leaves the window as the user had it, ready to save again.
    const auto r = Salva(dmCon->SQLConexao, PedidoDe(*cli, cdsEnde, dmCon->vEmpUser));
    if (const auto* recusado = std::get_if<Recusa>(&r)) return recusa(*recusado);
    const Salvo& salvo = std::get<Salvo>(r);
    // The ids, card, password and time assigned by Salva go into the rows, and both sets' changes
    // then count as written.
    Confirma(*cli, cdsEnde, salvo);

    // The card printout is offered only for a client saved for the first time.
    if (salvo.novo && Dialogs::confirm(QStringLiteral("Imprimir Carteirinha?"))) {
        // The print goes through the list screen, when there is one, and acts on the list's
        // current row.
        if (TfPadCad* l = listaAtual()) guarded([l] { l->ImprimeAtual(); });
    }
    vClose = false;
    closeForm();
}
