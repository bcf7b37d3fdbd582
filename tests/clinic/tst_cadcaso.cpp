// The clinic case lists and records driven offscreen as a clerk uses them:
// the card field, the item editor following the type, the amounts typed the
// Brazilian way, the totals, the save and its refusals, closing, the lock once
// a voucher exists, and the search panel.
#include "support/Spoken.h"
#include "support/TestApp.h"
#include "clinic/Cadastros.h"

#include "core/dCon.h"
#include "db/Connection.h"
#include "screens/clients/uBusCli.h"
#include "screens/clinic/uCadCliCaso.h"
#include "screens/clinic/uCliCaso.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

namespace {

// The shared fixture. Company 1 starts with one case, 7, which has a voucher code and a single
// item of 100, while case 8 belongs to company 2. Partner 71 is the clinic partner and prices
// services 1154 and 2001. Partners 8 and 9 own the physicians 80 and 81, and 90. The price of 2001
// is valor 1500 plus comissao 300, which matches the 1.800,00 the tests expect when that service
// is picked.
const char* kFixture = R"(
INSERT INTO login (id, empresa, nome, login, email, senha) VALUES (1, 1, 'Ana Souza', 'ana', 'a@x', 'x');
INSERT INTO cliente (id, empresa, nome, cpf, sexo, senha, carteira, tipo) VALUES
  (1, 1, 'MARIA JOSE DA SILVA', '12345678909', 'F', 'x', '100000001001', 0),
  (2, 1, 'PEDRO ALVES', '98765432100', 'M', 'x', '100000002001', 0);
INSERT INTO parceiro (id, nome, telefone) VALUES
  (71, 'CLÍNICA SÃO LUCAS', '(81) 3355-7100'), (8, 'DR. PAULO RAMOS', ''), (9, 'DRA. LUCIA MELO', '');
INSERT INTO pmedico (id, parceiro, nome) VALUES (80, 8, 'DR. ANDRE'), (81, 8, 'DRA. BEATRIZ'), (90, 9, 'DR. CARLOS');
INSERT INTO pendereco (id, parceiro, empresa, logradouro) VALUES (1, 71, 1, 'RUA A');
INSERT INTO servico (id, empresa, procedimento, descricao) VALUES
  (1154, 1, 'CLINICA-INT', 'INTERNAMENTO'), (2001, 1, 'APENDICECTOMIA', 'CIRURGIA');
INSERT INTO pservico (id, parceiro, servico, medico, valor, comissao, status) VALUES
  (1, 71, 1154, 0, 404.00, 137.00, 1), (2, 71, 2001, 0, 1500.00, 300.00, 1);
INSERT INTO climed (id, empresa, cliente, empcliente, tipo, dtint, dtalta, total, codbarras, medico) VALUES
  (7, 1, 2, 1, 1, '2026-11-20', '2026-11-25', 100, '7000123', 8),
  (8, 2, 2, 1, 0, '2026-11-20', NULL, 0, NULL, NULL);
INSERT INTO iclimed (id, climed, empresa, tipo, descricao, valor) VALUES (1, 7, 1, 1, 'MEDICAMENTO', 100);
)";

// Selects the entry whose item data equals id rather than its text. If no entry carries that id,
// the failure message names the combo.
void escolhe(QComboBox* c, int id)
{
    const int i = c->findData(id);
    QVERIFY2(i >= 0, qPrintable(c->objectName()));
    c->setCurrentIndex(i);
}

// The shown texts in list order. They are used to check that a second-physician combo lists only
// the physicians of the partner just chosen.
QStringList textos(QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
}

// "D M M2 S V": the item editor fields shown.
QString editor(TfCadCliCaso* f)
{
    // lkServico is tested for null before use because the surgical window has no service lookup;
    // casoCirurgico asserts that it is null.
    QStringList v;
    if (f->edOutros->isVisible()) v << "D";
    if (f->lkMedico->isVisible()) v << "M";
    if (f->lkMedico2->isVisible()) v << "M2";
    if (f->lkServico && f->lkServico->isVisible()) v << "S";
    if (f->edValor->isVisible()) v << "V";
    return v.join(' ');
}

} // namespace

using namespace cadastros;

// The slots run in declaration order and share the two lists and the database, so later slots
// depend on earlier ones. For example, fechar reopens the case 8 that novoCasoMedico saves, and
// pesquisa counts it among company 1's cases.
class TestCadCaso : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Points into the TestApp's data module and is not owned here. It stays usable until
    // app.reset() in cleanupTestCase.
    db::Connection* conn = nullptr;

    // Returns the first column of the first row as text. The assertions compare it against
    // concat_ws or format strings written out in full.
    QString um(const QString& sql) { return conn->scalar(sql).toString(); }

    // Runs `acoes` in the record window that Novo (or Editar on the current row) opens.
    void noCadastro(TfCliCaso* lista, bool novo, const std::function<void(TfCadCliCaso*)>& acoes)
    {
        cadastros::noCadastro<TfCadCliCaso>(lista, novo, [&](TfCadCliCaso* f) {
            // Compares addresses, not values, so the record window must share the very tipo object
            // of the list that opened it, medical or surgical.
            QCOMPARE(&f->tipo(), &lista->tipo());
            acoes(f);
        });
    }
    // Starts a new item, checks that focus lands on the first type button, then picks the type by
    // button index. The tests use 0 for fees, 1 for medicine, 3 for others and 5 in the surgical
    // window.
    static void novoItem(TfCadCliCaso* f, int tipo)
    {
        f->btNItem->click();
        QCOMPARE(QApplication::focusWidget(), f->DBRadioGroup2->buttons()[0]);
        f->DBRadioGroup2->buttons()[tipo]->click();
    }
    void abre(TfCliCaso* lista)
    {
        // The list is shown and made active before any key is sent, so keyClicks and the
        // focusWidget checks reach it.
        lista->show();
        lista->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(lista));
    }

private slots:
    void initTestCase()
    {
        // The fixture is loaded and the session user is put in company 1, which decides whose
        // cases the lists show.
        app = std::make_unique<TestApp>(QStringLiteral("clinic_cadcaso"),
                                        TestApp::Options().sql(QString::fromUtf8(kFixture)).user(1, 1, "Ana Souza"));
        conn = &app->dm().SQLConexao;
        // Both lists live for the whole run and are deleted in cleanupTestCase before app.reset(),
        // so none outlives the TestApp.
        fCliMed = new TfCliCaso(CasoClinico::Medica());
        fCliCir = new TfCliCaso(CasoClinico::Cirurgica());
    }
    void cleanupTestCase()
    {
        delete fCadCliMed;
        delete fCadCliCir;
        delete fCliMed;
        delete fCliCir;
        app.reset();
    }
    // Clears the recorded dialog messages so each slot's Dialogs::messages() holds only what that
    // slot caused.
    void init() { Dialogs::clearRecorded(); }

    // A new medical case typed as a clerk types it, with its refusals on the way.
    void novoCasoMedico()
    {
        abre(fCliMed);
        QCOMPARE(fCliMed->windowTitle(), QStringLiteral("Clínica Médica"));
        QCOMPARE(QApplication::focusWidget(), fCliMed->edNome);
        // Only case 7 is shown; case 8 of the fixture is in company 2.
        QCOMPARE(fCliMed->cdsCad.rowCount(), 1);     // company 1's only case
        noCadastro(fCliMed, true, [&](TfCadCliCaso* f) {
            QCOMPARE(QApplication::focusWidget(), f->JvDBComboEdit1);
            QCOMPARE(f->Label6->text(), QStringLiteral("CLÍNICA SÃO LUCAS"));
            QCOMPARE(spokenName(f->Label6), QStringLiteral("Nome do parceiro: CLÍNICA SÃO LUCAS"));
            QVERIFY(!f->btGerarGuia->isEnabled());
            QVERIFY(f->btSalvar->isEnabled());
            QCOMPARE(editor(f), QString());
            // Lower-case letters do not get in; an unknown card is refused at the field.
            digita(f->JvDBComboEdit1, "99x");
            QCOMPARE(f->JvDBComboEdit1->text(), QStringLiteral("99"));
            QTest::keyClick(f->JvDBComboEdit1, Qt::Key_Return);
            QCOMPARE(Dialogs::messages(), QStringList{"Cliente não localizado!"});
            QCOMPARE(QApplication::focusWidget(), f->JvDBComboEdit1);
            Dialogs::clearRecorded();
            // With the lower-case letters dropped, the text becomes 100000001001, client 1's card,
            // which resolves to MARIA.
            digita(f->JvDBComboEdit1, "1000000abc01001");
            QTest::keyClick(f->JvDBComboEdit1, Qt::Key_Return);
            QCOMPARE(f->DBText3->text(), QStringLiteral("MARIA JOSE DA SILVA"));
            QCOMPARE(spokenName(f->DBText3), QStringLiteral("Nome: MARIA JOSE DA SILVA"));
            QCOMPARE(QApplication::focusWidget(), f->DBRadioGroup1->buttons()[0]);

            // Saving without an internment date is refused and moves focus to the date field. The
            // date typed next is stored as 2026-12-01.
            f->btSalvar->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Informe a Data de Internamento!"});
            QCOMPARE(QApplication::focusWidget(), f->JvDBDateEdit1);
            digita(f->JvDBDateEdit1, "01122026");

            // The fees: physician, second physician of that partner, service and its price.
            Dialogs::clearRecorded();
            novoItem(f, 0);
            // A fees item hides the description field; the description is filled in as HONORÁRIOS
            // MÉDICOS.
            QCOMPARE(editor(f), QStringLiteral("M M2 S V"));
            QCOMPARE(f->edOutros->text(), QStringLiteral("HONORÁRIOS MÉDICOS"));
            f->btSItem->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Informe o Médico!"});
            QCOMPARE(QApplication::focusWidget(), f->lkMedico);
            // Choosing partner 8 reloads the second-physician list with its physicians 80 and 81.
            escolhe(f->lkMedico, 8);
            QCOMPARE(textos(f->lkMedico2), (QStringList{"DR. ANDRE", "DRA. BEATRIZ"}));
            escolhe(f->lkMedico2, 81);
            f->btSItem->click();
            QCOMPARE(Dialogs::messages().last(), QStringLiteral("Informe o Serviço!"));
            QCOMPARE(QApplication::focusWidget(), f->lkServico);
            QTest::keyClick(f->lkServico, Qt::Key_Down);     // picks the first service: the amount follows
            // Picking service 2001 fills in 1500 + 300 = 1.800,00.
            QCOMPARE(f->edValor->text(), QStringLiteral("1.800,00"));
            f->btSItem->click();
            QVERIFY(!f->cdsItem.isEditing());
            QCOMPARE(f->DBText1->text(), QStringLiteral("1.800,00"));
            QCOMPARE(spokenName(f->DBText1), QStringLiteral("Total: 1.800,00"));

            // A service chosen after an amount was typed keeps the amount.
            novoItem(f, 0);
            // Partner 9 has only physician 90, so the second list shrinks to one entry.
            escolhe(f->lkMedico, 9);
            QCOMPARE(textos(f->lkMedico2), QStringList{"DR. CARLOS"});
            digita(f->edValor, "300");
            f->lkServico->setFocus();
            QTest::keyClick(f->lkServico, Qt::Key_Down);
            // The amount typed earlier is kept, so the total becomes 1800 + 300 = 2100.
            QCOMPARE(f->edValor->text(), QStringLiteral("300,00"));
            f->btSItem->click();
            QVERIFY(!f->cdsItem.isEditing());

            // Medicine: the amount only, typed as people type it, Enter stores.
            novoItem(f, 1);
            QCOMPARE(editor(f), QStringLiteral("V"));
            // The dot groups thousands and the comma marks decimals. The total becomes 2100 +
            // 1234,56 = 3.334,56.
            digita(f->edValor, "1.234,56");
            QTest::keyClick(f->edValor, Qt::Key_Return);
            QVERIFY(!f->cdsItem.isEditing());
            QCOMPARE(f->DBText1->text(), QStringLiteral("3.334,56"));

            // Others of the clinic: the description can be changed; zero is an amount, nothing is not.
            novoItem(f, 3);
            QCOMPARE(editor(f), QStringLiteral("D V"));
            QCOMPARE(f->edOutros->text(), QStringLiteral("OUTROS CLÍNICA"));
            digita(f->edOutros, "curativo");
            Dialogs::clearRecorded();
            f->btSItem->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Informe o Valor!"});
            QCOMPARE(QApplication::focusWidget(), f->edValor);
            // An explicit zero is accepted where an empty amount was refused, and it leaves the
            // total unchanged.
            digita(f->edValor, "0");
            f->btSItem->click();
            QVERIFY(!f->cdsItem.isEditing());
            // The description is stored in upper case.
            QCOMPARE(f->cdsItem.asString("descricao"), QStringLiteral("CURATIVO"));

            // Deleting: No keeps it, Yes takes it off the total.
            f->cdsItem.setCurrent(1);
            // Answers the delete confirmation with No, so all four items stay.
            Dialogs::queueAnswer(false);
            f->btDItem->click();
            QCOMPARE(f->cdsItem.rowCount(), 4);
            Dialogs::queueAnswer(true);
            f->btDItem->click();
            QCOMPARE(Dialogs::messages().last(), QStringLiteral("Excluir Procedimento?"));
            QCOMPARE(f->cdsItem.rowCount(), 3);
            // Row 1 was the 300 item, so 3334,56 - 300 = 3.034,56.
            QCOMPARE(f->DBText1->text(), QStringLiteral("3.034,56"));
            QCOMPARE(f->JvDBGrid1->columnTitle("nservico"), QStringLiteral("Serviço"));
            QCOMPARE(f->cdsItem.value(0, "nmedico2").toString(), QStringLiteral("DRA. BEATRIZ"));

            // The case-level partner. Its physician list feeds lkMedico2Caso, and the save stores
            // medico 8 and medico2 80.
            escolhe(f->JvDBLookupCombo1, 8);
            QCOMPARE(textos(f->lkMedico2Caso), (QStringList{"DR. ANDRE", "DRA. BEATRIZ"}));
            escolhe(f->lkMedico2Caso, 80);
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        // The new company-1 case gets id 8, one past case 7. Company 2's case 8 is untouched.
        // Parceiro is 71, the partner shown on opening, and tipo stays 0 because the first type
        // button was never changed.
        QCOMPARE(um("select concat_ws('|', id, empresa, parceiro, cliente, empcliente, tipo, dtint, format(total, 2),"
                    " medico, medico2) from climed where empresa = 1 and id = 8"),
                 QStringLiteral("8|1|71|1|1|0|2026-12-01 00:00:00|3,034.56|8|80"));
        // The three kept items are stored with ids 1 to 3, and the deleted 300 item is gone.
        QCOMPARE(um("select group_concat(concat_ws(':', id, tipo, descricao, format(valor, 2)) order by id separator ' ')"
                    " from iclimed where climed = 8 and empresa = 1"),
                 QStringLiteral("1:0:HONORÁRIOS MÉDICOS:1,800.00 2:1:MEDICAMENTO:1,234.56 3:3:CURATIVO:0.00"));
        QCOMPARE(fCliMed->cdsCad.asInt("id"), 8);
        // The list grid shows the id padded to four digits.
        QCOMPARE(fCliMed->grCad->gridModel()->data(fCliMed->grCad->gridModel()->index(fCliMed->cdsCad.current(), 0))
                         .toString(),
                 QStringLiteral("0008"));
    }

    // A case whose partner no longer exists opens with the partner's name empty
    // and says so.
    void parceiroInexistente()
    {
        // Keeps the original partner so it can be restored. Case 7 has no partner in the fixture,
        // so coalesce yields the text null and the restoring update writes SQL null.
        const QString antes = um("select coalesce(parceiro, 'null') from climed where id = 7 and empresa = 1");
        conn->exec(QStringLiteral("update climed set parceiro = 999 where id = 7 and empresa = 1"));
        // Re-queries so the list and the record window see the changed partner.
        fCliMed->btPesquisarClick();
        QVERIFY(fCliMed->cdsCad.locate("id", 7));
        noCadastro(fCliMed, false, [&](TfCadCliCaso* f) {
            QCOMPARE(Dialogs::messages(), QStringList{"Parceiro não localizado!"});
            QVERIFY(f->Label6->text().isEmpty());
            f->btCancelar->click();
        });
        conn->exec(QStringLiteral("update climed set parceiro = %1 where id = 7 and empresa = 1").arg(antes));
        fCliMed->btPesquisarClick();
    }

    // Esc asks; No keeps everything typed; Yes drops the changes.
    void fechar()
    {
        QVERIFY(fCliMed->cdsCad.locate("id", 8));
        noCadastro(fCliMed, false, [&](TfCadCliCaso* f) {
            QCOMPARE(f->cdsItem.rowCount(), 3);
            // The voucher button is enabled for saved case 8, which has no voucher code yet.
            QVERIFY(f->btGerarGuia->isEnabled());
            novoItem(f, 2);
            digita(f->edValor, "10");
            f->btSItem->click();
            // With no Yes queued, the first Esc only asks. The window stays open with the unsaved
            // fourth item.
            QTest::keyClick(f, Qt::Key_Escape);
            QCOMPARE(Dialogs::messages(), QStringList{"Deseja cancelar a operação e fechar a tela?"});
            QVERIFY(f->isVisible());
            QCOMPARE(f->cdsItem.rowCount(), 4);
            Dialogs::queueAnswer(true);
            QTest::keyClick(f, Qt::Key_Escape);
            QVERIFY(!f->isVisible());
        });
        // Nothing from the discarded edit reached the database: three items and the same total.
        QCOMPARE(um("select count(*) from iclimed where climed = 8"), QStringLiteral("3"));
        QCOMPARE(um("select format(total, 2) from climed where id = 8 and empresa = 1"), QStringLiteral("3,034.56"));
        // Closing the record window leaves cclimedica.col in the data module's vDirCOL.
        QVERIFY(QFile::exists(app->dm().vDirCOL + "cclimedica.col"));
    }

    // A case with its voucher is drawn green and cannot be saved.
    void casoComVoucher()
    {
        QVERIFY(fCliMed->cdsCad.locate("id", 7));
        const QVariant cor = fCliMed->grCad->gridModel()->data(
            fCliMed->grCad->gridModel()->index(fCliMed->cdsCad.current(), 1), Qt::ForegroundRole);
        // Case 7 has a voucher code, so its column 1 is drawn in green 0x008000.
        QCOMPARE(cor.value<QColor>(), QColor(0x00, 0x80, 0x00));
        noCadastro(fCliMed, false, [&](TfCadCliCaso* f) {
            QCOMPARE(f->DBText5->text(), QStringLiteral("7000123"));
            QVERIFY(!f->btSalvar->isEnabled());
            QVERIFY(!f->btGerarGuia->isEnabled());
            // Calls the handler directly because the button is disabled. The refusal then moves
            // focus to Cancelar.
            f->btSalvarClick();
            QCOMPARE(Dialogs::messages(), QStringList{"Não é possível realizar alterações após a emissão do Voucher!"});
            QCOMPARE(QApplication::focusWidget(), f->btCancelar);
            f->btCancelar->click();
            QVERIFY(!f->isVisible());
        });
    }

    // The search panel: Enter in a field searches; the company's cases only, newest first.
    void pesquisa()
    {
        // Adds case 9 for client 2 and case 10 for client 1, both of type 1 with the same date.
        // Company 1 then holds cases 7 to 10.
        conn->exec("insert into climed (id, empresa, cliente, empcliente, tipo, dtint) values"
                   " (9, 1, 2, 1, 1, '2026-12-02'), (10, 1, 1, 1, 1, '2026-12-02')");
        abre(fCliMed);
        digita(fCliMed->edNome, "maria jose");
        QTest::keyClick(fCliMed->edNome, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), fCliMed->grCad);
        QCOMPARE(fCliMed->cdsCad.rowCount(), 2);
        // The lower-case search matches the upper-case name of client 1. This finds cases 8 and
        // 10, newest first.
        QCOMPARE(fCliMed->cdsCad.value(0, "id").toInt(), 10);
        fCliMed->edNome->clear();
        fCliMed->edTipo->setFocus();
        fCliMed->edTipo->setCurrentIndex(1);
        QTest::keyClick(fCliMed->edTipo, Qt::Key_Return);
        // Type index 1 keeps the type-1 cases 7, 9 and 10 and drops case 8, which is type 0.
        QCOMPARE(fCliMed->cdsCad.rowCount(), 3);
        digita(fCliMed->edDtInt, "02122026");
        QTest::keyClick(fCliMed->edDtInt, Qt::Key_Return);
        // Only cases 9 and 10 have the date 2026-12-02.
        QCOMPARE(fCliMed->cdsCad.rowCount(), 2);
        digita(fCliMed->edVoucher, "7000123");
        fCliMed->edDtInt->clearDate();
        fCliMed->edTipo->setCurrentIndex(2);
        QTest::keyClick(fCliMed->edVoucher, Qt::Key_Return);
        QCOMPARE(fCliMed->cdsCad.rowCount(), 1);
        // With the date cleared and type index 2, the where clause holds only the company and the
        // voucher code.
        QCOMPARE(fCliMed->vWhe, QStringLiteral(" where cm.empresa = '1' and cm.codbarras = '7000123'"));
        // Closing resets the search fields and leaves climedica.col behind.
        fCliMed->closeForm();
        QVERIFY(fCliMed->edVoucher->text().isEmpty());
        QCOMPARE(fCliMed->edTipo->currentText(), QStringLiteral("TODOS"));
        QVERIFY(QFile::exists(app->dm().vDirCOL + "climedica.col"));
    }

    // The surgical twin: its captions, the procedure on the case, the
    // responsible person required on the surgeon's item only, Enter on an
    // empty card opening the client search.
    void casoCirurgico()
    {
        abre(fCliCir);
        QCOMPARE(fCliCir->windowTitle(), QStringLiteral("Clínica Cirúrgica"));
        QCOMPARE(fCliCir->grCad->columnTitle("dtalta"), QStringLiteral("Dt. Prevista Alta"));
        QCOMPARE(fCliCir->grCad->columnTitle("nome"), QStringLiteral("Cliente"));
        noCadastro(fCliCir, true, [&](TfCadCliCaso* f) {
            // The surgical window has a procedure lookup in place of the service lookup.
            QVERIFY(f->lkProcedimento);
            QVERIFY(!f->lkServico);
            QCOMPARE(f->lkProcedimento->objectName(), QStringLiteral("JvDBLookupCombo2"));
            // Enter on the empty card opens the client search exactly once. The handler sets
            // dmCon->vCartCli to client 2's card, which the record window then loads as PEDRO
            // ALVES.
            QCOMPARE(answerModal<TfBusCli>([&] { QTest::keyClick(f->JvDBComboEdit1, Qt::Key_Return); },
                                           [](TfBusCli*) { dmCon->vCartCli = QStringLiteral("100000002001"); }),
                     1);
            QCOMPARE(f->DBText3->text(), QStringLiteral("PEDRO ALVES"));
            QCOMPARE(QApplication::focusWidget(), f->DBRadioGroup1->buttons()[0]);
            digita(f->JvDBDateEdit1, "03122026");
            // Partner 71's services are listed by procedure name.
            QCOMPARE(textos(f->lkProcedimento), (QStringList{"APENDICECTOMIA", "CLINICA-INT"}));
            escolhe(f->lkProcedimento, 2001);

            novoItem(f, 0);
            // In the surgical window a fees item has no service field, and the responsible person
            // is optional. It is saved without one, which shows as - in the item query below.
            QCOMPARE(editor(f), QStringLiteral("M M2 V"));
            QCOMPARE(f->lbMedico->text(), QStringLiteral("Responsável (Opcional)"));
            digita(f->edValor, "1.000");
            f->btSItem->click();
            QVERIFY(!f->cdsItem.isEditing());
            novoItem(f, 3);
            // The others item requires a responsible person, so saving without one is refused.
            // Partner 9 is then chosen and stored as medico 9.
            QCOMPARE(f->lbMedico->text(), QStringLiteral("Responsável"));
            digita(f->edValor, "2.500,00");
            Dialogs::clearRecorded();
            f->btSItem->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Informe o Responsável!"});
            escolhe(f->lkMedico, 9);
            f->btSItem->click();
            novoItem(f, 5);
            // The type-5 item is cancelled with btCItem, so it never reaches iclicir.
            QCOMPARE(editor(f), QStringLiteral("D M M2 V"));
            QCOMPARE(f->JvDBGrid1->columnTitle("nmedico"), QStringLiteral("Responsável"));
            f->btCItem->click();
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        // The total is 1000 + 2500 = 3.500,00. The case stores procedure 2001 chosen on the case.
        QCOMPARE(um("select concat_ws('|', id, cliente, servico, format(total, 2)) from clicir where empresa = 1"),
                 QStringLiteral("1|2|2001|3,500.00"));
        QCOMPARE(um("select group_concat(concat_ws(':', id, tipo, coalesce(medico, '-')) order by id) from iclicir"),
                 QStringLiteral("1:0:-,2:3:9"));
        // Closing the surgical list leaves clicirurgica.col.
        fCliCir->closeForm();
        QVERIFY(QFile::exists(app->dm().vDirCOL + "clicirurgica.col"));
    }
};

// The full application main is used because the tests show real windows and wait for them to
// become active.
QTEST_MAIN(TestCadCaso)
#include "tst_cadcaso.moc"
