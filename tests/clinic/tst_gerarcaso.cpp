// A clinic case billed through a voucher, end to end: the case record's
// "Gerar Voucher" asks the slot chooser for a slot of the clinic partner,
// fills the voucher entry with one item carrying the whole case split between
// the partner and the clinic, saves the case and closes its screens; the
// voucher completed at the counter writes its barcode into the case, which is
// then locked. Also: the checks before the chooser, leaving the chooser, a
// voucher that already holds items, and a voucher cancelled instead of
// completed (the case generates again; the next voucher bills no case).
#include "support/ModalWindows.h"
#include "support/TestApp.h"
#include "clinic/Cadastros.h"

#include "core/dCon.h"
#include "db/Connection.h"
#include "screens/clinic/uCadCliCaso.h"
#include "screens/clinic/uCliCaso.h"
#include "screens/vouchers/uFicha.h"
#include "screens/vouchers/uGerGuia.h"
#include "screens/vouchers/uPagFicha.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// One company and user 5, the client with card 100000001001, partner 71 with three slots (301 and
// 302 with a second doctor 81, 303 with none), and one medical (climed) and one surgical (clicir)
// case for that client. The expected voucher figures are sums of the item rows below: 500.00 +
// 30.00 = 530.00 and 120.50 + 80.00 = 200.50 for the medical case; 2500.00 + 700.00 = 3200.00 and
// 1000.00 for the surgical one.
const char* kFixture = R"(
INSERT INTO empresa (id, nome) VALUES (1, 'MATRIZ');
INSERT INTO login (id, empresa, nome, login, email, senha) VALUES (5, 1, 'ANA', 'ana', 'a@x', 'x');
INSERT INTO cliente (id, empresa, nome, cpf, sexo, senha, carteira, tipo) VALUES
  (1, 1, 'MARIA JOSE DA SILVA', '12345678909', 'F', 'x', '100000001001', 0);
INSERT INTO planopag (id, empresa, nome, acrescimop, acrescimov) VALUES (1, 1, 'DINHEIRO', 0, 0);
INSERT INTO parceiro (id, nome, telefone) VALUES (71, 'CLÍNICA SÃO LUCAS', '(81) 3355-7100'), (8, 'DR. PAULO RAMOS', '');
INSERT INTO pmedico (id, parceiro, nome) VALUES (81, 8, 'DRA. BEATRIZ');
INSERT INTO pendereco (id, parceiro, empresa, logradouro, numero, bairro, cidade, uf) VALUES
  (1, 71, 1, 'RUA A', '10', 'CENTRO', 'RECIFE', 'PE');
INSERT INTO servico (id, empresa, procedimento, descricao) VALUES
  (1154, 1, 'CLINICA-INT', 'INTERNAMENTO'), (2001, 1, 'APENDICECTOMIA', 'CIRURGIA'), (2002, 1, 'HERNIA', 'CIRURGIA');
INSERT INTO pservico (id, parceiro, servico, medico, valor, comissao, status) VALUES
  (1, 71, 1154, 0, 404.00, 137.00, 1), (2, 71, 2001, 0, 1500.00, 300.00, 1);
INSERT INTO agenda (id, parceiro, medico, medico2, dthinicial, endereco, status) VALUES
  (301, 71, 8, 81, NOW() + INTERVAL 1 DAY, 1, 1), (302, 71, 8, 81, NOW() + INTERVAL 2 DAY, 1, 1),
  (303, 71, 8, 0, NOW() + INTERVAL 1 DAY, 1, 1);
INSERT INTO climed (id, empresa, parceiro, cliente, empcliente, tipo, dtint, dtalta, total, medico, medico2) VALUES
  (1, 1, 71, 1, 1, 0, '2026-12-01', '2026-12-05', 730.50, 8, 81);
INSERT INTO iclimed (id, climed, empresa, tipo, descricao, medico, medico2, servico, valor) VALUES
  (1, 1, 1, 0, 'HONORÁRIOS MÉDICOS', 8, 81, 1154, 500.00), (2, 1, 1, 1, 'MEDICAMENTO', NULL, NULL, NULL, 120.50),
  (3, 1, 1, 2, 'DESPESAS HOSPITALARES', NULL, NULL, NULL, 80.00), (4, 1, 1, 4, 'OUTROS PARCEIRO', NULL, NULL, NULL, 30.00);
INSERT INTO clicir (id, empresa, parceiro, cliente, empcliente, tipo, dtint, dtalta, total, medico, medico2, servico) VALUES
  (1, 1, 71, 1, 1, 0, '2026-12-01 10:00:00', '2026-12-03 14:30:00', 4200.00, 8, 81, 2002);
INSERT INTO iclicir (id, clicir, empresa, tipo, descricao, valor) VALUES
  (1, 1, 1, 0, 'CLÍNICA', 1000.00), (2, 1, 1, 3, 'CIRURGIÃO', 2500.00), (3, 1, 1, 2, 'ANESTESISTA', 700.00);
)";

} // namespace

// Test slots run in declaration order and share one database: recusas restores the discharge date
// it clears, and voucherSeguinteSemCaso checks that case 1 still has no barcode before
// medicoAteOVoucher writes one into it.
class TestGerarCaso : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Borrowed from the TestApp's data module, so it is valid only while app lives.
    db::Connection* conn = nullptr;
    ModalWindows janelas;   // modal windows by object name

    // Reads the first column of the first row as text; the callers wrap nullable columns in
    // coalesce so that null compares as '-' or as an empty string.
    QString um(const QString& sql) { return conn->scalar(sql).toString(); }
    // A failing QVERIFY here returns only from this helper; the failure is still recorded and the
    // test is reported failed.
    void abreLista(TfCliCaso* lista, int caso)
    {
        lista->show();
        lista->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(lista));
        // Makes case `caso` the current row, so that Editar opens this case.
        QVERIFY(lista->cdsCad.locate("id", caso));
    }
    // The chooser picks the slot given (0: closed with Esc).
    void escolhe(int agenda)
    {
        // Registered before the click that opens the chooser, because the chooser is modal and the
        // click does not return until it closes.
        janelas.on(QStringLiteral("fGerGuia"), [agenda](QDialog* d) {
            auto* g = qobject_cast<TfGerGuia*>(d);
            QVERIFY(g);
            if (agenda == 0) {
                QTest::keyClick(g, Qt::Key_Escape);
                return;
            }
            // The slot must be a row of the chooser's slot list; if locate fails, the dialog is
            // never concluded.
            QVERIFY(g->sdsAgenda.locate("id", agenda));
            g->btConcluir->click();
        });
    }
    // Editar on the list's case, then `acoes` in its record window.
    void noCadastro(TfCliCaso* lista, const std::function<void(TfCadCliCaso*)>& acoes)
    {
        // The record window's object name comes from the list's type (fCadCliMed or fCadCliCir),
        // and the handler has to be registered before Editar opens it modally.
        janelas.on(lista->tipo().telaCadastro, [acoes](QDialog* d) { cadastros::emCadastro<TfCadCliCaso>(d, acoes); });
        lista->acEditar->trigger();
    }
    // Writes each item of the voucher screen as
    // agenda|parceiro|medico|medico2|servico|valor|comissao|total, with the amounts in the
    // Currency format ("1.000,00"), and joins the rows with one space in row order.
    static QString itensDaFicha()
    {
        QStringList l;
        const db::RowSet& i = fFicha->cdsICad;
        for (int r = 0; r < i.rowCount(); ++r)
            l << QStringList{i.value(r, "agenda").toString(), i.value(r, "parceiro").toString(),
                             i.value(r, "medico").toString(), i.value(r, "medico2").toString(),
                             i.value(r, "servico").toString(), i.value(r, "valor").value<db::Currency>().format(),
                             i.value(r, "comissao").value<db::Currency>().format(),
                             i.value(r, "total").value<db::Currency>().format()}
                         .join('|');
        return l.join(' ');
    }

private slots:
    void initTestCase()
    {
        // The fixture is loaded as UTF-8 because the partner and item names hold accented letters;
        // the session runs as user 5 of company 1.
        app = std::make_unique<TestApp>(QStringLiteral("clinic_gerarcaso"), TestApp::Options()
                                                                                  .sql(QString::fromUtf8(kFixture))
                                                                                  .user(5, 1, "ANA")
                                                                                  .copyReports({"FichaATE.fr3"}));
        conn = &app->dm().SQLConexao;
        // Of all the registered screens, only the chooser and the two case lists are created up
        // front; the other screens are created when the code under test needs them.
        for (const TelaRegistrada& t : TelasRegistradas())
            if (t.nome == QLatin1String("fGerGuia") || t.nome == QLatin1String("fCliMed")
                || t.nome == QLatin1String("fCliCir"))
                t.cria();
        // The globals filled by cria() must all exist before any slot touches them.
        QVERIFY(fGerGuia && fCliMed && fCliCir);
    }
    void cleanupTestCase()
    {
        // Any window left null was never created; deleting a null pointer does nothing.
        for (QWidget* w : std::initializer_list<QWidget*>{fPagFicha, fFicha, fCadCliMed, fCadCliCir, fCliMed, fCliCir, fGerGuia})
            delete w;
        app.reset();
    }
    void init()
    {
        janelas.clear();
        Dialogs::clearRecorded();
        // Empties the voucher, cash-flow and cash-register tables, so each test sees only the
        // vouchers it creates; `select codbarras from atendimento` then finds a single row.
        for (const char* t : {"iatendimento", "atendimento", "fluxocaixa", "caixas"})
            conn->exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        // A cash register row for user 5 of company 1, recreated for every test.
        conn->exec("insert into caixas (id, empresa, usuario, dthabertura, status) values (1, 1, 5, now(), 0)");
    }
    void cleanup()
    {
        // A voucher screen left open by a test, for example one that failed midway, is closed here
        // so the next test starts with it hidden.
        if (fFicha && fFicha->isVisible()) {
            fFicha->vClose = false;
            fFicha->close();
        }
        // Closes whichever case list is still showing, so the next abreLista shows and activates
        // it afresh.
        for (TfCliCaso* l : {fCliMed, fCliCir})
            if (l->isVisible()) l->closeForm();
    }

    // The checks come before the chooser; leaving the chooser stops silently.
    void recusas()
    {
        // Without a discharge date, the first click has to be refused before the chooser opens.
        conn->exec("update climed set dtalta = null where id = 1");
        abreLista(fCliMed, 1);
        bool chooser = false;
        // A handler that records the chooser's opening and leaves it at once with Esc.
        janelas.on(QStringLiteral("fGerGuia"), [&](QDialog* d) {
            chooser = true;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        noCadastro(fCliMed, [&](TfCadCliCaso* f) {
            QVERIFY(f->btGerarGuia->isEnabled());
            f->btGerarGuia->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Informe a Data da Alta!"});
            // The refusal moves the focus to the discharge-date editor.
            QCOMPARE(QApplication::focusWidget(), f->JvDBDateEdit2);
            QVERIFY(!chooser);
            f->JvDBDateEdit2->selectAll();
            QTest::keyClicks(f->JvDBDateEdit2, "05122026");
            // Clears the first message, so the next comparison sees only what the second click
            // shows.
            Dialogs::clearRecorded();
            f->btGerarGuia->click();
            QVERIFY(chooser);
            QCOMPARE(Dialogs::messages(), QStringList());
            // Leaving the chooser shows no message and keeps the record window open, and no
            // voucher screen appears.
            QVERIFY(f->isVisible());
            QVERIFY(!fFicha || !fFicha->isVisible());
        });
        QVERIFY(fCliMed->isVisible());
        // The date typed into the record window was not saved, since no voucher was generated.
        QCOMPARE(um("select coalesce(dtalta, '-') from climed where id = 1"), QStringLiteral("-"));
        // Restores the fixture's discharge date for the tests that follow.
        conn->exec("update climed set dtalta = '2026-12-05' where id = 1");
    }

    // A voucher generated but left without completing it leaves the case
    // voucher-pending: it opens with "Gerar Voucher" enabled and generates again.
    void geraDeNovoSemConcluir()
    {
        // The second pass, on another slot, only works if cancelling the first voucher left the
        // case ready to generate again.
        for (int agenda : {302, 301}) {
            abreLista(fCliMed, 1);
            escolhe(agenda);
            noCadastro(fCliMed, [&](TfCadCliCaso* f) {
                QVERIFY(f->btGerarGuia->isEnabled());
                f->btGerarGuia->click();
                // A successful generation closes the record window.
                QVERIFY(!f->isVisible());
            });
            QVERIFY(fFicha && fFicha->isVisible());
            // The item carries the chosen slot and the whole case: valor 530,00 plus comissao
            // 200,50 makes the case total 730,50.
            QCOMPARE(itensDaFicha(), QStringLiteral("%1|71|8|81|1154|530,00|200,50|730,50").arg(agenda));
            QCOMPARE(fFicha->Voucher().cliID, 1);
            fFicha->btCancelar->click();
            QVERIFY(!fFicha->isVisible());
            // No barcode reaches the case when the voucher is cancelled.
            QCOMPARE(um("select coalesce(codbarras, '') from climed where id = 1"), QString());
        }
    }

    // A case fills the voucher screen and the clerk cancels it: the next
    // voucher, opened as the menu opens it and completed, bills no case.
    void voucherSeguinteSemCaso()
    {
        abreLista(fCliMed, 1);
        escolhe(302);
        // Generates a voucher for slot 302 and cancels it straight away.
        noCadastro(fCliMed, [&](TfCadCliCaso* f) { f->btGerarGuia->click(); });
        QVERIFY(fFicha && fFicha->isVisible());
        fFicha->btCancelar->click();

        // Opens the voucher screen the same way the menu does, with no case attached.
        AbreForm(fFicha);
        QVERIFY(fFicha->InformaCliente(QStringLiteral("100000001001")));
        // The values of partner 71's service 1154 in the fixture: 404.00 + 137.00 = 541.00.
        fFicha->AcrescentaItem({.agenda = 303, .parceiro = 71, .medico = 8, .servico = 1154,
                                .valor = db::Currency::fromCents(40400), .comissao = db::Currency::fromCents(13700),
                                .total = db::Currency::fromCents(54100)});
        // The payment window gets the full 541,00 as a single payment before it is concluded.
        janelas.on<TfPagFicha>(QStringLiteral("fPagFicha"), [](TfPagFicha* p) {
            p->JvDBCalcEdit1->setFocus();
            QTest::keyClicks(p->JvDBCalcEdit1, "541,00");
            p->btAddPag->click();
            p->btConcluir->click();
        });
        fFicha->btConcluir->click();
        // Lets pending events run, such as a deferred close, before the voucher screen's
        // visibility is checked.
        QCoreApplication::processEvents();
        QVERIFY(!fFicha->isVisible());
        // Exactly one voucher is stored, for partner 71, with the item's total.
        QCOMPARE(um("select concat_ws('|', count(*), min(parceiro), format(min(total), 2)) from atendimento"),
                 QStringLiteral("1|71|541.00"));
        // Neither case received the barcode, so the cancelled voucher's case link did not carry
        // over.
        QCOMPARE(um("select coalesce(codbarras, '') from climed where id = 1"), QString());
        QCOMPARE(um("select coalesce(codbarras, '') from clicir where id = 1"), QString());
    }

    // The medical case end to end: slot, voucher item split 530.00 + 200.50,
    // remarks, case saved, screens closed; the voucher completed writes its
    // barcode into the case, which opens locked and green.
    void medicoAteOVoucher()
    {
        abreLista(fCliMed, 1);
        escolhe(302);
        noCadastro(fCliMed, [&](TfCadCliCaso* f) {
            QVERIFY(f->btGerarGuia->isEnabled());
            f->btGerarGuia->click();
            QVERIFY(!f->isVisible());
        });
        // Both the record window and the case list close when the voucher screen opens.
        QVERIFY(!fCliMed->isVisible());
        QVERIFY(fFicha && fFicha->isVisible());
        // Type 1 marks a medical case on the voucher screen; the surgical case gives 2.
        QCOMPARE(fFicha->vCliTip, 1);
        QCOMPARE(fFicha->vCliEmp, 1);
        QCOMPARE(fFicha->vCliID, 1);
        QCOMPARE(itensDaFicha(), QStringLiteral("302|71|8|81|1154|530,00|200,50|730,50"));
        QCOMPARE(fFicha->lbNome->text(), QStringLiteral("MARIA JOSE DA SILVA"));
        // The voucher remarks show the dates of admission and discharge, without a time of day for
        // this case.
        QCOMPARE(fFicha->DBMemo1->toPlainText(),
                 QStringLiteral("Data do Internamento: 01/12/2026 - Data da Alta: 05/12/2026"));
        QCOMPARE(fFicha->cdsCad.value("total").value<db::Currency>().format(), QStringLiteral("730,50"));

        janelas.on<TfPagFicha>(QStringLiteral("fPagFicha"), [](TfPagFicha* p) {
            p->JvDBCalcEdit1->setFocus();
            QTest::keyClicks(p->JvDBCalcEdit1, "730,50");
            p->btAddPag->click();
            p->btConcluir->click();
        });
        fFicha->btConcluir->click();
        QCoreApplication::processEvents();
        QVERIFY(!fFicha->isVisible());
        // There is only one voucher row, because init emptied the table.
        const QString codbarras = um("select codbarras from atendimento");
        QVERIFY(!codbarras.isEmpty());
        QCOMPARE(um("select codbarras from climed where id = 1 and empresa = 1"), codbarras);
        // The stored item keeps the split: 530.00 + 200.50 = 730.50, on slot 302.
        QCOMPARE(um("select concat_ws('|', agenda, servico, format(valor, 2), format(comissao, 2), format(total, 2))"
                    " from iatendimento"),
                 QStringLiteral("302|1154|530.00|200.50|730.50"));

        // Reopened after completion, the case can no longer be saved and cannot generate another
        // voucher.
        abreLista(fCliMed, 1);
        noCadastro(fCliMed, [&](TfCadCliCaso* f) {
            QVERIFY(!f->btSalvar->isEnabled());
            QVERIFY(!f->btGerarGuia->isEnabled());
        });
    }

    // The surgical case: its procedure as the service, 3 200.00 + 1 000.00,
    // added to a voucher that already holds an item of another slot; its dates
    // carry a time of day, which the remarks show and the save keeps.
    void cirurgicoEmVoucherAberto()
    {
        AbreForm(fFicha);
        // An item from another slot with no doctors, 100.00 + 1.00 = 101.00; it shows as 0|0 for
        // the doctors.
        fFicha->AcrescentaItem({.agenda = 303, .parceiro = 71, .servico = 1154, .valor = db::Currency::fromCents(10000),
                                .comissao = db::Currency::fromCents(100), .total = db::Currency::fromCents(10100)});
        // For this test only, points partner 71's second service row at the case's procedure 2002;
        // it is restored to 2001 right after the generation.
        conn->exec("update pservico set servico = 2002 where id = 2");
        abreLista(fCliCir, 1);
        escolhe(301);
        noCadastro(fCliCir, [&](TfCadCliCaso* f) {
            f->btGerarGuia->click();
            QVERIFY(!f->isVisible());
        });
        conn->exec("update pservico set servico = 2001 where id = 2");
        QCOMPARE(fFicha->vCliTip, 2);
        // The existing item stays first and the case item is added after it; the surgical case
        // uses its own procedure 2002 as the service.
        QCOMPARE(itensDaFicha(), QStringLiteral("303|71|0|0|1154|100,00|1,00|101,00 "
                                                "301|71|8|81|2002|3.200,00|1.000,00|4.200,00"));
        // Voucher total is 101,00 + 4.200,00 = 4.301,00.
        QCOMPARE(fFicha->cdsCad.value("total").value<db::Currency>().format(), QStringLiteral("4.301,00"));
        QCOMPARE(fFicha->DBMemo1->toPlainText(),
                 QStringLiteral("Data do Internamento: 01/12/2026 10:00:00 - Data prevista da Alta: 03/12/2026 14:30:00"));
        QVERIFY(!fCliCir->isVisible());
        // Saving the case kept both times of day in its dates.
        QCOMPARE(um("select concat_ws('|', dtint, dtalta) from clicir where id = 1"),
                 QStringLiteral("2026-12-01 10:00:00|2026-12-03 14:30:00"));
    }
};

QTEST_MAIN(TestGerarCaso)
#include "tst_gerarcaso.moc"
