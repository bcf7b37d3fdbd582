/*
 * Builds the hospitalization sheet's record window and binds its editors to the row set handed to
 * ligaCampos, which is the current row of the sheet list. The constructor creates the patient,
 * responsible person, admission and discharge, diagnosis and clinical history editors, lays them
 * out as grids of labels over fields, and chains the tab order. SpeedButton1 lets the user pick a
 * client by card number, reads that client with the query in vSql, and copies the values
 * Internamento::DadosDoCliente derives into the sheet row. Saving upper-cases the history, checks
 * the three dates, lets Internamento::Verifica refuse the row, then writes it with
 * Internamento::Grava and the current stamp.
 */
#include "screens/clinic/uCadInternamento.h"

#include "ui/Dialogs.h"
#include "core/dCon.h"
#include "db/RowSet.h"
#include "screens/clinic/Internamento.h"
#include "ui/BoundEditors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TfCadInternamento::TfCadInternamento(QWidget* parent) : TfCadFormulario(parent)
{
    setObjectName(QStringLiteral("fCadInternamento"));
    setWindowTitle(QStringLiteral("Ficha de Internamento"));
    resize(900, 760);
    // vSql is the client query that SpeedButton1Click hands to Formularios::SqlPorCarteira
    // together with the chosen card number.
    vSql = Internamento::SqlCliente;

    DBEdit1 = campo("DBEdit1");
    DBEdit2 = campo("DBEdit2");
    JvDBDateEdit1 = new ui::DateEdit(this);
    JvDBDateEdit1->setObjectName(QStringLiteral("JvDBDateEdit1"));
    JvDBDateEdit1->setFixedWidth(120);
    DBEdit4 = campo("DBEdit4");
    DBEdit5 = campo("DBEdit5");
    DBEdit6 = campo("DBEdit6");
    DBEdit7 = campo("DBEdit7");
    DBRadioGroup1 = grupoSexo(this);
    DBEdit21 = campo("DBEdit21");
    DBEdit8 = campo("DBEdit8");
    DBEdit9 = campo("DBEdit9");
    DBEdit10 = campo("DBEdit10");
    DBEdit11 = campo("DBEdit11");
    DBEdit12 = campo("DBEdit12", 100);
    DBEdit13 = campo("DBEdit13");
    DBEdit14 = campo("DBEdit14");
    DBEdit15 = campo("DBEdit15");
    DBEdit3 = new ui::DateEdit(this, true);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->setFixedWidth(150);
    DBEdit16 = campo("DBEdit16");
    DBEdit20 = new ui::DateEdit(this, true);
    DBEdit20->setObjectName(QStringLiteral("DBEdit20"));
    DBEdit20->setFixedWidth(150);
    DBEdit17 = campo("DBEdit17");
    DBEdit18 = campo("DBEdit18");
    DBEdit19 = campo("DBEdit19");
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setTabChangesFocus(true);
    DBMemo1->setMinimumHeight(90);
    // Leaving the memo runs DBMemo1Exit through guarded, so the history text is upper-cased as
    // soon as focus moves away.
    MemoMaiusculas(DBMemo1, [this] { guarded([this] { DBMemo1Exit(); }); });

    // ---- patient
    auto* g = grade();
    // Each block of the grid is a label row followed by a field row: row 0 holds the labels for
    // Nome and Categoria, and row 1 holds their editors, with the name line spanning columns 0 to
    // 2.
    g->addWidget(rotulo(QStringLiteral("Nome"), DBEdit1, true), 0, 0, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Categoria"), DBEdit2, true), 0, 3);
    g->addLayout(linhaNome(DBEdit1), 1, 0, 1, 3);
    g->addWidget(DBEdit2, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Data de Nascimento"), JvDBDateEdit1), 2, 0);
    g->addWidget(rotulo(QStringLiteral("RG/CPF"), DBEdit4), 2, 1);
    g->addWidget(rotulo(QStringLiteral("Profissão"), DBEdit5), 2, 2);
    g->addWidget(rotulo(QStringLiteral("Nº do Prontuário"), DBEdit6), 2, 3);
    g->addWidget(JvDBDateEdit1, 3, 0);
    g->addWidget(DBEdit4, 3, 1);
    g->addWidget(DBEdit5, 3, 2);
    g->addWidget(DBEdit6, 3, 3);
    g->addWidget(rotulo(QStringLiteral("Telefone"), DBEdit7), 4, 0);
    // The sex group spans rows 4 and 5 of column 1, so it takes the place of both a label and a
    // field.
    g->addWidget(DBRadioGroup1, 4, 1, 2, 1);
    g->addWidget(rotulo(QStringLiteral("Nº Cartão SUS"), DBEdit21), 4, 2);
    g->addWidget(rotulo(QStringLiteral("Estado Civil"), DBEdit8), 4, 3);
    g->addWidget(DBEdit7, 5, 0);
    g->addWidget(DBEdit21, 5, 2);
    g->addWidget(DBEdit8, 5, 3);
    g->addWidget(rotulo(QStringLiteral("Endereço"), DBEdit9), 6, 0, 1, 2);
    g->addWidget(rotulo(QStringLiteral("Bairro"), DBEdit10), 6, 2);
    g->addWidget(DBEdit9, 7, 0, 1, 2);
    g->addWidget(DBEdit10, 7, 2);
    g->addWidget(rotulo(QStringLiteral("Cidade"), DBEdit11), 8, 0, 1, 2);
    g->addWidget(rotulo(QStringLiteral("CEP"), DBEdit12), 8, 2);
    g->addWidget(DBEdit11, 9, 0, 1, 2);
    g->addWidget(DBEdit12, 9, 2);
    // The four patient columns share any extra width equally.
    for (int c = 0; c < 4; ++c) g->setColumnStretch(c, 1);

    // ---- responsible person
    auto* gbResp = new QGroupBox(QStringLiteral("RESPONSÁVEL"), this);
    auto* gr = grade(gbResp);
    gr->addWidget(rotulo(QStringLiteral("Nome Responsável"), DBEdit13, true), 0, 0);
    gr->addWidget(rotulo(QStringLiteral("Endereço Responsável"), DBEdit14, true), 0, 1);
    gr->addWidget(rotulo(QStringLiteral("Telefone Responsável"), DBEdit15, true), 0, 2);
    gr->addWidget(DBEdit13, 1, 0);
    gr->addWidget(DBEdit14, 1, 1);
    gr->addWidget(DBEdit15, 1, 2);
    // The stretches 3, 3 and 2 give name and address 3/8 of the spare width each and the phone
    // 2/8.
    gr->setColumnStretch(0, 3);
    gr->setColumnStretch(1, 3);
    gr->setColumnStretch(2, 2);

    // ---- admission and discharge
    auto* ga = grade();
    ga->addWidget(rotulo(QStringLiteral("Data Admissão"), DBEdit3, true), 0, 0);
    ga->addWidget(rotulo(QStringLiteral("Médico Admissão"), DBEdit16, true), 0, 1);
    ga->addWidget(rotulo(QStringLiteral("Data Alta"), DBEdit20, true), 0, 2);
    ga->addWidget(rotulo(QStringLiteral("Médico Alta"), DBEdit17, true), 0, 3);
    ga->addWidget(DBEdit3, 1, 0);
    ga->addWidget(DBEdit16, 1, 1);
    ga->addWidget(DBEdit20, 1, 2);
    ga->addWidget(DBEdit17, 1, 3);
    // Only the two physician columns grow; the date columns keep their fixed width of 150.
    ga->setColumnStretch(1, 1);
    ga->setColumnStretch(3, 1);

    // ---- diagnosis
    auto* gbDiag = new QGroupBox(QStringLiteral("DIAGNÓSTICO"), this);
    auto* gd = grade(gbDiag);
    gd->addWidget(rotulo(QStringLiteral("Provisório"), DBEdit18, true), 0, 0);
    gd->addWidget(rotulo(QStringLiteral("Definitivo"), DBEdit19, true), 0, 1);
    gd->addWidget(DBEdit18, 1, 0);
    gd->addWidget(DBEdit19, 1, 1);

    auto* main = corpo();
    main->addLayout(g);
    main->addWidget(gbResp);
    main->addLayout(ga);
    main->addWidget(gbDiag);
    main->addWidget(rotulo(QStringLiteral("História Clínica"), DBMemo1, true));
    main->addWidget(DBMemo1, 1);
    main->addLayout(criaCarimbos());
    main->addLayout(linhaBotoes());

    // Tab order runs top to bottom; the sex group is entered through its first two buttons, taken
    // by index.
    QWidget* ordem[] = {DBEdit1, SpeedButton1, DBEdit2, JvDBDateEdit1, DBEdit4, DBEdit5, DBEdit6, DBEdit7,
                        DBRadioGroup1->buttons().value(0), DBRadioGroup1->buttons().value(1), DBEdit21, DBEdit8,
                        DBEdit9, DBEdit10, DBEdit11, DBEdit12, DBEdit13, DBEdit14, DBEdit15, DBEdit3, DBEdit16,
                        DBEdit20, DBEdit17, DBEdit18, DBEdit19, DBMemo1, btSalvar, btCancelar};
    // Starting at 1 links each widget to the one before it, so the 28 entries make 27 setTabOrder
    // calls.
    for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButton1Click(); }); });
}

TfCadInternamento::~TfCadInternamento() = default;

// Binds each editor to its column of the sheet row; dates, the sex group, the masked CEP and the
// memo go through liga with their own binders, plain text fields through ligaTexto, and the stamps
// last.
void TfCadInternamento::ligaCampos(db::RowSet* rows)
{
    ligaTexto(DBEdit1, rows, "nome");
    ligaTexto(DBEdit2, rows, "categoria");
    liga(ui::bindDateEdit(JvDBDateEdit1, rows, QStringLiteral("dtnasc")));
    ligaTexto(DBEdit4, rows, "rgcpf");
    ligaTexto(DBEdit5, rows, "profissao");
    ligaTexto(DBEdit6, rows, "prontuario");
    ligaTexto(DBEdit7, rows, "telefone");
    liga(ui::bindRadioGroup(DBRadioGroup1, rows, QStringLiteral("sexo")));
    ligaTexto(DBEdit21, rows, "cartaosus");
    ligaTexto(DBEdit8, rows, "estcivil");
    ligaTexto(DBEdit9, rows, "endereco");
    ligaTexto(DBEdit10, rows, "bairro");
    ligaTexto(DBEdit11, rows, "cidade");
    ui::EditOptions cep;
    // The mask takes five digits, a dash and three digits, for example 12345-678.
    cep.mask = QStringLiteral("99999-999");
    liga(ui::bindLineEdit(DBEdit12, rows, QStringLiteral("cep"), cep));
    ligaTexto(DBEdit13, rows, "nomeresp");
    ligaTexto(DBEdit14, rows, "enderecoresp");
    ligaTexto(DBEdit15, rows, "telefoneresp");
    liga(ui::bindDateEdit(DBEdit3, rows, QStringLiteral("dthadmissao")));
    ligaTexto(DBEdit16, rows, "medicoadmissao");
    liga(ui::bindDateEdit(DBEdit20, rows, QStringLiteral("dthalta")));
    ligaTexto(DBEdit17, rows, "medicoalta");
    ligaTexto(DBEdit18, rows, "diagprovisorio");
    ligaTexto(DBEdit19, rows, "diagdefinitivo");
    liga(ui::bindMemo(DBMemo1, rows, QStringLiteral("histclinica")));
    ligaCarimbos(rows);
}

void TfCadInternamento::FormShow()
{
    // The base showing runs first, then focus goes to the name field.
    TfCadFormulario::FormShow();
    DBEdit1->setFocus();
}

void TfCadInternamento::SpeedButton1Click()
{
    const QString carteira = escolheCliente();
    // An empty card number means no client was chosen, and the row is left untouched.
    if (carteira.isEmpty()) return;
    db::RowSet* ficha = cdsCad();
    // With no current row there is nothing to fill in.
    if (!ficha || ficha->current() < 0) return;
    auto rs = dmCon->SQLConexao.select(Formularios::SqlPorCarteira(vSql, carteira));
    // When no client matches the card, nothing is copied.
    if (!rs->next()) return;
    QHash<QString, QVariant> cliente;
    // Field names are lower-cased as keys, so the lookup in DadosDoCliente does not depend on the
    // case in which the database reports them.
    for (int i = 0; i < rs->fieldCount(); ++i) cliente.insert(rs->fields()[i].name.toLower(), rs->value(i));
    // A row already in insert or edit state is left in that state; only a browsed row is switched
    // to editing.
    if (!ficha->isEditing()) ficha->edit();
    const QHash<QString, QVariant> dados = Internamento::DadosDoCliente(cliente);
    // Every key DadosDoCliente returns is written to the sheet row, overwriting what the user had
    // typed in those columns.
    for (auto it = dados.cbegin(); it != dados.cend(); ++it) ficha->setValue(it.key(), it.value());
}

void TfCadInternamento::DBMemo1Exit()
{
    const QString texto = DBMemo1->toPlainText();
    // The text is replaced only when upper-casing would change it and the memo can be edited,
    // because setPlainText resets the cursor and the undo history.
    if (texto != texto.toUpper() && !DBMemo1->isReadOnly()) DBMemo1->setPlainText(texto.toUpper());
}

void TfCadInternamento::btSalvarClick()
{
    // The history is upper-cased here too, in case its exit hook has not run before the save.
    DBMemo1Exit();
    // Any date that fails to parse stops the save before anything is checked or written.
    if (!datasValidas({JvDBDateEdit1, DBEdit3, DBEdit20})) return;
    db::RowSet* ficha = cdsCad();
    if (!ficha) return;
    // A refusal is shown to the user, and a refusal about the name puts focus on DBEdit1.
    if (auto r = Internamento::Verifica(*ficha))
        return Tela::MostraRecusa(*r, {{Internamento::Campo::Nome, DBEdit1}});
    // The row is written with the stamp returned by carimbo() before the window closes.
    Internamento::Grava(dmCon->SQLConexao, *ficha, carimbo());
    vClose = false;
    closeForm();
}
