// Opening and closing a cash register period through the window, driven
// offscreen from the daily summary's button as the user does it.
#include "support/ModalDriver.h"
#include "support/TestApp.h"

#include "core/dCon.h"
#include "core/uFuncoes.h"
#include "report/ReportEngine.h"
#include "core/IniFile.h"
#include "screens/cash/GradeContagem.h"
#include "screens/cash/uCaiAbr.h"
#include "screens/cash/uCaiDia.h"
#include "ui/BoundEditors.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// Drives TfCaiAbr through the global summary screen fCaiDia, whose button opens it. Each test
// starts from empty caixas, fluxocaixa and caixacontagem tables and a clear dialog and print
// record. Opening tests check the amount and description rules and the rows written. Closing tests
// seed an open period and check the per-plan count grid, the tolerance and the printed report.
class TestCaiAbr : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Data module of the test application; its SQLConexao is used for setup SQL.
    TdmCon* dm = nullptr;


    // Clicks the summary's button; `acoes` drives the window while it is shown.
    void naJanela(const std::function<void(TfCaiAbr*)>& acoes)
    {
        // driveModal's result must be 1, and afterwards the window must be hidden whichever way
        // acoes closed it.
        QCOMPARE(driveModal<TfCaiAbr>([] { fCaiDia->btCaixa->click(); }, acoes), 1);
        QVERIFY(!fCaiAbr->isVisible());
    }

private slots:
    // Logs in as user 5 of company 1, which the rows written and the report filter below expect.
    void initTestCase()
    {
        // The shipped cash report, so closing prints it against this database.
        app = std::make_unique<TestApp>(QStringLiteral("cash_caiabr"),
                                        TestApp::Options()
                                                .user(5, 1, QStringLiteral("MARIA"))
                                                .copyReports({"Caixa.fr3", "logo.png"}));
        dm = &app->dm();
        // The global summary is created once for the whole run; its button is what opens fCaiAbr.
        fCaiDia = new TfCaiDia;
    }
    void cleanupTestCase()
    {
        delete fCaiDia;     // owns fCaiAbr
        // Clears the global pointer, which would otherwise point at the window deleted along with
        // fCaiDia.
        fCaiAbr = nullptr;
        app.reset();
    }
    void init()
    {
        // Only the cash tables are reset here; tests that need plans or receivables clear those
        // themselves.
        dm->SQLConexao.exec(QStringLiteral("delete from caixas"));
        dm->SQLConexao.exec(QStringLiteral("delete from fluxocaixa"));
        dm->SQLConexao.exec(QStringLiteral("delete from caixacontagem"));
        Dialogs::clearRecorded();
        app->printed.clear();
    }

    void abrir_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<QString>("foco");        // where the focus is left when refused
        const QString pergunta = QStringLiteral("Deseja Abrir o Caixa?");
        // A zero opening balance is accepted; only negative values are refused.
        QTest::newRow("zero") << 0.0 << "SALDO INICIAL" << true << QStringList{pergunta} << "";
        QTest::newRow("centavos") << 1234.56 << "TROCO" << true << QStringList{pergunta} << "";
        // One cent below zero is refused and focus is left on the amount.
        QTest::newRow("negativo") << -0.01 << "SALDO INICIAL" << true
                                  << QStringList{"Saldo Inicial não pode ser negativo."} << "JvCalcEdit1";
        // A description of spaces only is refused and focus is left on Edit1.
        QTest::newRow("descricao em branco") << 10.0 << "   " << true
                                             << QStringList{"Descrição não pdoe ficar em branco."} << "Edit1";
        // Declining the question opens nothing, although the values are valid.
        QTest::newRow("resposta nao") << 10.0 << "SALDO INICIAL" << false << QStringList{pergunta} << "";
    }
    void abrir()
    {
        QFETCH(double, valor);
        QFETCH(QString, descricao);
        QFETCH(bool, resposta);
        QFETCH(QStringList, mensagens);
        QFETCH(QString, foco);
        // The window closes and rows are written only when the answer is yes and no validation
        // refused.
        const bool abre = resposta && foco.isEmpty();
        naJanela([&](TfCaiAbr* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Abertura de Caixa"));
            QCOMPARE(f->JvPageControl1->currentWidget(), f->TabSheet1);
            QCOMPARE(f->Edit1->text(), QStringLiteral("SALDO INICIAL"));
            // Values are set directly and btAbrirClick is called directly, so no leave-field check
            // on the editors runs first.
            f->JvCalcEdit1->setValue(db::Currency::fromDouble(valor));
            f->Edit1->setText(descricao);
            Dialogs::queueAnswer(resposta);
            f->btAbrirClick();
            QCOMPARE(f->isVisible(), !abre);
            if (!foco.isEmpty()) QCOMPARE(f->focusWidget()->objectName(), foco);
            // Cancels a window that is still open, so the modal run ends.
            if (f->isVisible()) f->btCanAbr->click();
        });
        QCOMPARE(Dialogs::messages(), mensagens);
        // Opening writes exactly one period row and one flow row.
        QCOMPARE(app->um("select count(*) from caixas").toInt(), abre ? 1 : 0);
        QCOMPARE(app->um("select count(*) from fluxocaixa").toInt(), abre ? 1 : 0);
        QCOMPARE(SeparadorDecimal(), QChar(','));
        if (!abre) {
            QCOMPARE(fCaiDia->btCaixa->text(), QStringLiteral("Abrir Caixa"));
            return;
        }
        // The new period is id 1 of company 1 and user 5, with status 0 (open).
        QCOMPARE(app->um("select concat_ws('|', id, empresa, usuario, status) from caixas").toString(),
                 QStringLiteral("1|1|5|0"));
        // The flow row belongs to period 1, with lancamento CX- plus the period id, the
        // description as typed, tipo C and tiplanc 1. valor is compared in cents, for example
        // 1234.56 becomes 123456.
        QCOMPARE(app->um("select concat_ws('|', caixa, lancamento, historico, tipo, tiplanc, cast(valor * 100 as signed))"
                    " from fluxocaixa").toString(),
                 QStringLiteral("1|CX-1|%1|C|1|%2").arg(descricao).arg(qRound64(valor * 100)));
        // The summary reloads and shows the new period.
        QCOMPARE(fCaiDia->btCaixa->text(), QStringLiteral("Fechar Caixa"));
        // After opening, the summary shows Label1.
        QVERIFY(fCaiDia->Label1->isVisibleTo(fCaiDia));
    }

    // Leaving the amount with a negative value keeps the focus on it.
    void sairDoValor()
    {
        naJanela([&](TfCaiAbr* f) {
            // The window opens with focus on the amount.
            QCOMPARE(QApplication::focusWidget(), f->JvCalcEdit1);
            f->JvCalcEdit1->selectAll();
            // Typing a negative amount and tabbing away shows the refusal and keeps the focus in
            // the field.
            QTest::keyClicks(f->JvCalcEdit1, QStringLiteral("-5,25"));
            QTest::keyClick(f->JvCalcEdit1, Qt::Key_Tab);
            QCoreApplication::processEvents();
            QCOMPARE(Dialogs::messages(), QStringList{"Saldo Inicial não pode ser negativo."});
            QCOMPARE(QApplication::focusWidget(), f->JvCalcEdit1);

            Dialogs::clearRecorded();
            f->JvCalcEdit1->selectAll();
            // A positive amount passes without a message and Tab moves to the description.
            QTest::keyClicks(f->JvCalcEdit1, QStringLiteral("5"));
            QTest::keyClick(f->JvCalcEdit1, Qt::Key_Tab);
            QCoreApplication::processEvents();
            QVERIFY(Dialogs::messages().isEmpty());
            QCOMPARE(QApplication::focusWidget(), f->Edit1);
            f->btCanAbr->click();
        });
        QCOMPARE(app->um("select count(*) from caixas").toInt(), 0);
    }

    // The opening balance typed as people type it; text that is not an amount
    // opens nothing.
    void valorDigitado_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("gravado");     // cents; "" nothing opened
        // The dot is read as a thousands separator and the comma as the decimal separator:
        // "1.234,56" becomes 123456 cents and "1.500" becomes 150000.
        QTest::newRow("milhar e centavos") << "1.234,56" << "123456";
        QTest::newRow("milhar") << "1.500" << "150000";
        // A dot followed by two digits is not accepted as an amount, so the open is refused with
        // the invalid-amount message and no period is created.
        QTest::newRow("ponto ambiguo") << "1.23" << "";
    }
    void valorDigitado()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, gravado);
        naJanela([&](TfCaiAbr* f) {
            f->JvCalcEdit1->selectAll();
            QTest::keyClicks(f->JvCalcEdit1, digitado);
            Dialogs::queueAnswer(true);
            f->btAbrir->click();
            if (f->isVisible()) f->btCanAbr->click();
        });
        if (gravado.isEmpty()) {
            // Only the first message is checked; anything shown after it is not compared.
            QCOMPARE(Dialogs::messages().first(), ui::CalcEdit::InvalidMessage);
            QCOMPARE(app->um("select count(*) from caixas").toInt(), 0);
        } else {
            QCOMPARE(app->um("select cast(valor * 100 as signed) from fluxocaixa").toString(), gravado);
        }
    }

    // Typing goes upper case; a description cleared and left comes back.
    void descricao_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("gravado");
        // Typed text is stored in upper case.
        QTest::newRow("minusculas") << "troco do dia" << "TROCO DO DIA";
        // A cleared or blank description falls back to the default SALDO INICIAL instead of being
        // refused.
        QTest::newRow("apagada") << "" << "SALDO INICIAL";
        QTest::newRow("so espacos") << "   " << "SALDO INICIAL";
    }
    void descricao()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, gravado);
        naJanela([&](TfCaiAbr* f) {
            f->Edit1->setFocus();
            f->Edit1->clear();
            QTest::keyClicks(f->Edit1, digitado);
            Dialogs::queueAnswer(true);
            QTest::mouseClick(f->btAbrir, Qt::LeftButton);
        });
        // Only the question appears: the blank description was restored before the click acted, so
        // no refusal is shown.
        QCOMPARE(Dialogs::messages(), QStringList{"Deseja Abrir o Caixa?"});
        QCOMPARE(app->um("select historico from fluxocaixa").toString(), gravado);
    }

    // Enter moves on as Tab does; Esc closes and the fields are cleared.
    void teclas()
    {
        naJanela([&](TfCaiAbr* f) {
            // Return in the amount and Enter in the description both move the focus forward, as
            // Tab does.
            QTest::keyClick(f->JvCalcEdit1, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), f->Edit1);
            QTest::keyClick(f->Edit1, Qt::Key_Enter);
            QCOMPARE(QApplication::focusWidget(), f->btAbrir);
            f->JvCalcEdit1->setValue(db::Currency::fromDouble(12.5));
            f->Edit1->setText(QStringLiteral("X"));
            // Esc closes without asking, and the fields are reset to 0,00 and empty for the next
            // opening.
            QTest::keyClick(f->btAbrir, Qt::Key_Escape);
            QVERIFY(!f->isVisible());
            QCOMPARE(f->JvCalcEdit1->text(), QStringLiteral("0,00"));
            QCOMPARE(f->Edit1->text(), QString());
        });
        QVERIFY(Dialogs::messages().isEmpty());
        QCOMPARE(app->um("select count(*) from caixas").toInt(), 0);
    }

    // A period left open from an earlier day is offered for closing; closing
    // asks, updates the period and prints the cash report.
    void fechar_data()
    {
        QTest::addColumn<bool>("resposta");
        QTest::newRow("sim") << true;
        QTest::newRow("nao") << false;
    }
    void fechar()
    {
        QFETCH(bool, resposta);
        // Two open periods: id 3 belongs to user 5 and id 4 to user 6. Only the logged-in user's
        // period is offered.
        dm->SQLConexao.exec(QStringLiteral(
            "insert into caixas (id,empresa,usuario,dthabertura,status) values "
            "(3,1,5,'2024-03-01 08:15:00',0), (4,1,6,'2024-03-04 08:00:00',0)"));
        // The float of 100 plus the voucher of 1150.5 gives the balance of 1.250,50 shown below.
        dm->SQLConexao.exec(QStringLiteral(
            "insert into fluxocaixa (id,empresa,tpcaixa,caixa,dthlanc,lancamento,historico,tipo,valor,tiplanc) values "
            "(1,1,1,3,'2024-03-01 08:15:00','CX-3','SALDO INICIAL','C',100,1),"
            "(2,1,1,3,'2024-03-01 10:00:00','52001','FICHA 52001','C',1150.5,0)"));
        naJanela([&](TfCaiAbr* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Fechamento de Caixa"));
            QCOMPARE(f->JvPageControl1->currentWidget(), f->TabSheet2);
            QCOMPARE(f->edSaldoAtual->text(), QStringLiteral("R$ 1.250,50"));
            QVERIFY(!f->edSaldoAtual->isEnabled());
            QCOMPARE(f->lbAbertura->text(), QStringLiteral("Data/Hora Abertura: 01/03/2024 08:15:00"));
            // The drawer is counted first: the cursor waits in the cash row.
            QCOMPARE(f->grContagem->rowCount(), 1);
            QCOMPARE(QApplication::focusWidget(), f->grContagem->contado(0));
            QTest::keyClicks(f->grContagem->contado(0), QStringLiteral("1.250,50"));
            f->JvMemo1->setFocus();
            // Enter in the remarks breaks the line.
            QTest::keyClicks(f->JvMemo1, QStringLiteral("sobra"));
            // Return in the remarks inserts a line break, which is stored as CRLF.
            QTest::keyClick(f->JvMemo1, Qt::Key_Return);
            QTest::keyClicks(f->JvMemo1, QStringLiteral("conferido por 'Ana'"));
            Dialogs::queueAnswer(resposta);
            f->btFechar->click();
            if (f->isVisible()) f->btCancelar->click();
            // Either way the remarks are empty once the window has closed.
            QCOMPARE(f->JvMemo1->toPlainText(), QString());
        });
        QCOMPARE(Dialogs::messages(), QStringList{"Deseja Fechar o Caixa?"});
        // A yes sets status 1, the closing time and the remarks. A no leaves status 0 and a null
        // observacao, which concat_ws skips, giving "0|0".
        QCOMPARE(app->um("select concat_ws('|', status, dthfechamento is not null, observacao) from caixas where id = 3")
                     .toString(),
                 resposta ? QStringLiteral("1|1|sobra\r\nconferido por 'Ana'") : QStringLiteral("0|0"));
        QCOMPARE(app->um("select status from caixas where id = 4").toInt(), 0);    // another user's
        QCOMPARE(app->printed.size(), resposta ? 1 : 0);
        if (!resposta) {
            QCOMPARE(fCaiDia->btCaixa->text(), QStringLiteral("Fechar Caixa"));
            return;
        }
        QCOMPARE(app->printed[0].action, QStringLiteral("print"));
        QCOMPARE(QFileInfo(app->printed[0].templatePath).fileName(), QStringLiteral("Caixa.fr3"));
        // The report variable restricts it to closed periods of company 1 and user 5.
        QCOMPARE(app->printed[0].variables.value(QStringLiteral("vWhe")).toString(),
                 QStringLiteral(" where cx.status = 1 and cx.empresa = '1' and cx.usuario = '5'"));
        // The period just closed is in the report.
        QVERIFY2(app->printed[0].pageTexts.join('\n').contains(QStringLiteral("1.250,50")),
                 qPrintable(app->printed[0].pageTexts.join('\n')));
        // With the period closed, the summary's button offers opening again.
        QCOMPARE(fCaiDia->btCaixa->text(), QStringLiteral("Abrir Caixa"));
    }

    // ---------------------------------------------------------------- the count at closing

    // A period opened with 100,00, two cash vouchers (1.150,50 and 0,50), a
    // 50,50 withdrawal and a credit-card voucher of 300,00 in two instalments:
    // cash expected 1.200,50 (the float once), card 300,00.
    void periodoMovimentado()
    {
        db::Connection& c = dm->SQLConexao;
        // Plans and receivables are not cleared by init, so they are reset here before seeding.
        c.exec(QStringLiteral("delete from planopag"));
        c.exec(QStringLiteral("delete from atendimento"));
        c.exec(QStringLiteral("delete from receber"));
        c.exec(QStringLiteral("insert into planopag (id,empresa,nome) values (1,1,'DINHEIRO'), "
                              "(2,1,'CARTÃO DE CRÉDITO'), (3,1,'CARTÃO DE DÉBITO')"));
        c.exec(QStringLiteral("insert into caixas (id,empresa,usuario,dthabertura,status) values "
                              "(3,1,5,'2024-03-01 08:15:00',0)"));
        c.exec(QStringLiteral(
            "insert into fluxocaixa (id,empresa,tpcaixa,caixa,dthlanc,lancamento,historico,tipo,valor,tiplanc) values "
            "(1,1,1,3,'2024-03-01 08:15:00','CX-3','SALDO INICIAL','C',100,1),"
            "(2,1,1,3,'2024-03-01 10:00:00','52001','FICHA 52001','C',1150.5,0),"
            "(3,1,1,3,'2024-03-01 10:30:00','52002','FICHA 52002','C',0.5,0),"
            "(4,1,1,3,'2024-03-01 11:00:00','SANGRIA','SANGRIA','D',50.5,0)"));
        // The card sale is tied in through voucher code 52003: its two receivables of 150 on plan
        // 2 make the 300,00 card row. Plan 3 has no movement and gets no row, so the grid has two
        // rows.
        c.exec(QStringLiteral("insert into atendimento (id,empresa,empatendimento,codbarras,dthcadastro,usucad,status) "
                              "values (1,1,1,'52003','2024-03-01 11:30:00',5,0)"));
        c.exec(QStringLiteral("insert into receber (id,empresa,lancamento,tipo,plano,valor) values "
                              "(1,1,'52003',0,2,150), (2,1,'52003',0,2,150)"));
    }

    // The clerk types what was counted in each row; a blank or unreadable
    // count, or a difference beyond the tolerance without a remark, refuses
    // the close with the cursor where the clerk must go; otherwise the period
    // closes with its count and the cash report shows it.
    void contagem_data()
    {
        QTest::addColumn<QString>("dinheiro");
        QTest::addColumn<QString>("cartao");
        QTest::addColumn<QString>("observacao");
        QTest::addColumn<QString>("recusa");       // "" closes
        QTest::addColumn<QString>("foco");
        QTest::addColumn<QStringList>("diferencas");   // as shown, per row then the total
        QTest::addColumn<QString>("gravado");      // the stored differences
        QTest::addColumn<bool>("aviso");           // the warning line: beyond the tolerance
        // The refusal expected when the total shortage of 50,00 exceeds the 5,00 tolerance and no
        // remark is given.
        const QString alem = QStringLiteral("A diferença total de R$ 50,00 (falta) ultrapassa a tolerância de R$ 5,00.\n"
                                            "Informe o motivo nas observações.");
        // Counts equal to the expected values give zero differences stored as 0.0000. A card count
        // without decimals is accepted.
        QTest::newRow("iguais") << "1.200,50" << "300" << "" << "" << ""
                                << QStringList{"R$ 0,00", "R$ 0,00", "R$ 0,00"} << "0.0000|0.0000" << false;
        // 1.197,50 against 1.200,50 is 3,00 short, within the tolerance, so there is no warning
        // and no remark is needed.
        QTest::newRow("falta dentro da tolerancia")
            << "1.197,50" << "300,00" << "" << "" << "" << QStringList{"-R$ 3,00", "R$ 0,00", "-R$ 3,00"}
            << "-3.0000|0.0000" << false;
        // 310 against 300 is 10,00 over, beyond the tolerance, so the warning shows; the remark
        // lets the close go ahead.
        QTest::newRow("sobra no cartao") << "1200,5" << "310" << "conferido" << "" << ""
                                         << QStringList{"R$ 0,00", "+R$ 10,00", "+R$ 10,00"} << "0.0000|10.0000" << true;
        // 1.150,50 is 50,00 short. Without a remark the close is refused with focus on the
        // remarks, and nothing is stored.
        QTest::newRow("falta alem sem observacao") << "1.150,50" << "300" << "" << alem << "JvMemo1"
                                                   << QStringList{"-R$ 50,00", "R$ 0,00", "-R$ 50,00"} << "" << true;
        QTest::newRow("falta alem com observacao")
            << "1.150,50" << "300" << "FALTOU R$ 50,00" << "" << "" << QStringList{"-R$ 50,00", "R$ 0,00", "-R$ 50,00"}
            << "-50.0000|0.0000" << true;
        // A blank card count is refused with a message naming the plan, and focus goes to its
        // field. That row's difference and the total stay blank.
        QTest::newRow("cartao em branco") << "1.200,50" << "" << "" << "Informe o valor contado de CARTÃO DE CRÉDITO."
                                          << "edContado2" << QStringList{"R$ 0,00", "", ""} << "" << false;
        // An unreadable cash count is refused with focus on the cash field, and its difference and
        // the total stay blank.
        QTest::newRow("valor ilegivel") << "1.20" << "300" << "" << ui::CalcEdit::InvalidMessage << "edContado1"
                                        << QStringList{"", "R$ 0,00", ""} << "" << false;
    }
    void contagem()
    {
        QFETCH(QString, dinheiro);
        QFETCH(QString, cartao);
        QFETCH(QString, observacao);
        QFETCH(QString, recusa);
        QFETCH(QString, foco);
        QFETCH(QStringList, diferencas);
        QFETCH(QString, gravado);
        QFETCH(bool, aviso);
        periodoMovimentado();
        naJanela([&](TfCaiAbr* f) {
            GradeContagem* g = f->grContagem;
            QCOMPARE(g->rowCount(), 2);
            // Each count starts blank, and the cursor starts in the cash row.
            QCOMPARE(g->contado(0)->text(), QString());    // blank: the clerk really counts
            QCOMPARE(QApplication::focusWidget(), g->contado(0));
            QTest::keyClicks(g->contado(0), dinheiro);
            QTest::keyClick(g->contado(0), Qt::Key_Return);     // Enter moves on to the next row
            QCOMPARE(QApplication::focusWidget(), g->contado(1));
            QTest::keyClicks(g->contado(1), cartao);
            QCOMPARE((QStringList{g->diferenca(0)->text(), g->diferenca(1)->text(), g->lbDiferencaTotal->text()}),
                     diferencas);
            // Short in red, over in blue.
            for (int i = 0; i < 2; ++i) {
                const QString d = g->diferenca(i)->text();
                // Cor is asked for the colours of one cent short and one cent over. A zero
                // difference must carry no colour, so its style sheet must not mention color at
                // all.
                const QColor cor = d.startsWith('-') ? GradeContagem::Cor(db::Currency::fromCents(-1))
                    : d.startsWith('+')            ? GradeContagem::Cor(db::Currency::fromCents(1)) : QColor();
                QCOMPARE(g->diferenca(i)->styleSheet().contains(cor.isValid() ? cor.name() : QStringLiteral("color")),
                         cor.isValid());
            }
            // The warning line tells the clerk before Fechar does.
            QCOMPARE(g->lbAviso->isVisibleTo(f), aviso);
            f->JvMemo1->setPlainText(observacao);
            if (recusa.isEmpty()) Dialogs::queueAnswer(true);
            f->btFechar->click();
            // Lets queued events run before the focus and visibility checks.
            QCoreApplication::processEvents();
            QCOMPARE(f->isVisible(), !recusa.isEmpty());
            if (!recusa.isEmpty()) {
                QCOMPARE(QApplication::focusWidget()->objectName(), foco);
                f->btCancelar->click();
            }
        });
        // One message (an unreadable amount is also refused as the clerk leaves the field).
        const QStringList mensagens = Dialogs::messages();
        QVERIFY(!mensagens.isEmpty());
        // Every recorded message must equal the question when the close goes ahead, or the refusal
        // otherwise.
        for (const QString& m : mensagens) QCOMPARE(m, recusa.isEmpty() ? QStringLiteral("Deseja Fechar o Caixa?") : recusa);
        QCOMPARE(app->um("select status from caixas where id = 3").toInt(), recusa.isEmpty() ? 1 : 0);
        // Stored differences in plan order, cash then card. With no count rows, group_concat is
        // null and reads as an empty string.
        QCOMPARE(app->um("select group_concat(diferenca order by plano separator '|') from caixacontagem").toString(),
                 gravado);
        QCOMPARE(app->printed.size(), recusa.isEmpty() ? 1 : 0);
        if (!recusa.isEmpty()) return;
        // Both count rows carry the company, the period and the user who counted.
        QCOMPARE(app->um("select count(*) from caixacontagem where empresa = 1 and caixa = 3 and usucad = 5").toInt(), 2);
        // The cash report shows the count and its total difference.
        const QString impresso = app->printed[0].pageTexts.join('\n');
        QVERIFY2(impresso.contains(QStringLiteral("CONFERÊNCIA DO CAIXA")), qPrintable(impresso));
        QVERIFY2(impresso.contains(QStringLiteral("1.200,50")), qPrintable(impresso));
        QVERIFY2(impresso.contains(QStringLiteral("Diferença total")), qPrintable(impresso));
        // The summary's last closed period shows the count.
        QCOMPARE(fCaiDia->sdsUltContagem.rowCount(), 2);
        // The summary shows the total difference exactly as the grid showed it.
        QCOMPARE(fCaiDia->lbUltDiferenca->text(), diferencas.last());
    }

    // The tolerance comes from the configuration file.
    void tolerancia()
    {
        periodoMovimentado();
        IniFile ini(dm->vArqIni);
        // A tolerance of 50,00 makes the 50,00 shortage acceptable, so no warning appears and no
        // remark is required.
        ini.WriteString(QStringLiteral("CAIXA"), QStringLiteral("TOLERANCIA"), QStringLiteral("50,00"));
        naJanela([&](TfCaiAbr* f) {
            QTest::keyClicks(f->grContagem->contado(0), QStringLiteral("1.150,50"));
            QTest::keyClick(f->grContagem->contado(0), Qt::Key_Return);
            QTest::keyClicks(f->grContagem->contado(1), QStringLiteral("300"));
            // Return in the last count row moves on to the remarks.
            QTest::keyClick(f->grContagem->contado(1), Qt::Key_Return);     // on to the remarks
            QCOMPARE(QApplication::focusWidget(), f->JvMemo1);
            QVERIFY(!f->grContagem->lbAviso->isVisibleTo(f));
            Dialogs::queueAnswer(true);
            f->btFechar->click();
        });
        // Cleared again so the later tests get the 5,00 tolerance seen in contagem.
        ini.WriteString(QStringLiteral("CAIXA"), QStringLiteral("TOLERANCIA"), QString());
        QCOMPARE(Dialogs::messages(), QStringList{"Deseja Fechar o Caixa?"});
        // concat turns the decimal sum into text, giving -50.0000.
        QCOMPARE(app->um("select concat(sum(diferenca)) from caixacontagem").toString(), QStringLiteral("-50.0000"));
    }

    // Money taken while the clerk counted: nothing is written, the grid shows
    // what is expected now with the counts kept, and closing again works.
    void contagem_lancamentoDuranteAContagem()
    {
        periodoMovimentado();
        naJanela([&](TfCaiAbr* f) {
            GradeContagem* g = f->grContagem;
            QTest::keyClicks(g->contado(0), QStringLiteral("1.200,50"));
            QTest::keyClicks(g->contado(1), QStringLiteral("300"));
            // A cash voucher of 20 enters the period after the counts were typed.
            dm->SQLConexao.exec(QStringLiteral(
                "insert into fluxocaixa (id,empresa,tpcaixa,caixa,dthlanc,lancamento,historico,tipo,valor,tiplanc) "
                "values (9,1,1,3,'2024-03-01 12:00:00','52009','FICHA 52009','C',20,0)"));
            Dialogs::queueAnswer(true);
            // The close is refused: nothing is written, the expected cash becomes 1.220,50 and the
            // typed counts are kept, so cash now shows 20,00 short.
            f->btFechar->click();
            QVERIFY(f->isVisible());
            QCOMPARE(app->um("select count(*) from caixacontagem").toInt(), 0);
            QCOMPARE(app->um("select status from caixas where id = 3").toInt(), 0);
            QCOMPARE(g->contado(0)->text(), QStringLiteral("1.200,50"));
            QCOMPARE(g->diferenca(0)->text(), QStringLiteral("-R$ 20,00"));
            QCOMPARE(f->edSaldoAtual->text(), QStringLiteral("R$ 1.220,50"));
            // The 20,00 shortage is beyond the tolerance, so the second close needs a remark.
            f->JvMemo1->setPlainText(QStringLiteral("FALTAM R$ 20,00"));
            Dialogs::queueAnswer(true);
            f->btFechar->click();
        });
        // The question comes before the refusal, so the new movement is detected after
        // confirmation, and the second attempt asks again.
        QCOMPARE(Dialogs::messages(),
                 QStringList({"Deseja Fechar o Caixa?",
                              "Entraram lançamentos no caixa durante a contagem.\n"
                              "Confira os valores esperados e feche novamente.",
                              "Deseja Fechar o Caixa?"}));
        // The stored rows carry the recomputed expected cash of 1220.50 against the 1200.50
        // counted.
        QCOMPARE(app->um("select group_concat(concat(esperado, '/', contado) order by plano) from caixacontagem")
                     .toString(),
                 QStringLiteral("1220.5000/1200.5000,300.0000/300.0000"));
    }
};

// QTEST_MAIN provides the QApplication that the windows need.
QTEST_MAIN(TestCaiAbr)
#include "tst_caiabr.moc"
