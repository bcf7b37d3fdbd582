// Opening and closing a cash register period through the window, driven
// offscreen from the daily summary's button as the user does it.
#include "support/ModalDriver.h"
#include "support/TestApp.h"

#include "core/dCon.h"
#include "core/uFuncoes.h"
#include "report/ReportEngine.h"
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

class TestCaiAbr : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    TdmCon* dm = nullptr;


    // Clicks the summary's button; `acoes` drives the window while it is shown.
    void naJanela(const std::function<void(TfCaiAbr*)>& acoes)
    {
        QCOMPARE(driveModal<TfCaiAbr>([] { fCaiDia->btCaixa->click(); }, acoes), 1);
        QVERIFY(!fCaiAbr->isVisible());
    }

private slots:
    void initTestCase()
    {
        // The shipped cash report, so closing prints it against this database.
        app = std::make_unique<TestApp>(QStringLiteral("cash_caiabr"),
                                        TestApp::Options()
                                                .user(5, 1, QStringLiteral("MARIA"))
                                                .copyReports({"Caixa.fr3", "logo.png"}));
        dm = &app->dm();
        fCaiDia = new TfCaiDia;
    }
    void cleanupTestCase()
    {
        delete fCaiDia;     // owns fCaiAbr
        fCaiAbr = nullptr;
        app.reset();
    }
    void init()
    {
        dm->SQLConexao.exec(QStringLiteral("delete from caixas"));
        dm->SQLConexao.exec(QStringLiteral("delete from fluxocaixa"));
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
        QTest::newRow("zero") << 0.0 << "SALDO INICIAL" << true << QStringList{pergunta} << "";
        QTest::newRow("centavos") << 1234.56 << "TROCO" << true << QStringList{pergunta} << "";
        QTest::newRow("negativo") << -0.01 << "SALDO INICIAL" << true
                                  << QStringList{"Saldo Inicial não pode ser negativo."} << "JvCalcEdit1";
        QTest::newRow("descricao em branco") << 10.0 << "   " << true
                                             << QStringList{"Descrição não pdoe ficar em branco."} << "Edit1";
        QTest::newRow("resposta nao") << 10.0 << "SALDO INICIAL" << false << QStringList{pergunta} << "";
    }
    void abrir()
    {
        QFETCH(double, valor);
        QFETCH(QString, descricao);
        QFETCH(bool, resposta);
        QFETCH(QStringList, mensagens);
        QFETCH(QString, foco);
        const bool abre = resposta && foco.isEmpty();
        naJanela([&](TfCaiAbr* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Abertura de Caixa"));
            QCOMPARE(f->JvPageControl1->currentWidget(), f->TabSheet1);
            QCOMPARE(f->Edit1->text(), QStringLiteral("SALDO INICIAL"));
            f->JvCalcEdit1->setValue(db::Currency::fromDouble(valor));
            f->Edit1->setText(descricao);
            Dialogs::queueAnswer(resposta);
            f->btAbrirClick();
            QCOMPARE(f->isVisible(), !abre);
            if (!foco.isEmpty()) QCOMPARE(f->focusWidget()->objectName(), foco);
            if (f->isVisible()) f->btCanAbr->click();
        });
        QCOMPARE(Dialogs::messages(), mensagens);
        QCOMPARE(app->um("select count(*) from caixas").toInt(), abre ? 1 : 0);
        QCOMPARE(app->um("select count(*) from fluxocaixa").toInt(), abre ? 1 : 0);
        QCOMPARE(SeparadorDecimal(), QChar(','));
        if (!abre) {
            QCOMPARE(fCaiDia->btCaixa->text(), QStringLiteral("Abrir Caixa"));
            return;
        }
        QCOMPARE(app->um("select concat_ws('|', id, empresa, usuario, status) from caixas").toString(),
                 QStringLiteral("1|1|5|0"));
        QCOMPARE(app->um("select concat_ws('|', caixa, lancamento, historico, tipo, tiplanc, cast(valor * 100 as signed))"
                    " from fluxocaixa").toString(),
                 QStringLiteral("1|CX-1|%1|C|1|%2").arg(descricao).arg(qRound64(valor * 100)));
        // The summary reloads and shows the new period.
        QCOMPARE(fCaiDia->btCaixa->text(), QStringLiteral("Fechar Caixa"));
        QVERIFY(fCaiDia->Label1->isVisibleTo(fCaiDia));
    }

    // Leaving the amount with a negative value keeps the focus on it.
    void sairDoValor()
    {
        naJanela([&](TfCaiAbr* f) {
            QCOMPARE(QApplication::focusWidget(), f->JvCalcEdit1);
            f->JvCalcEdit1->selectAll();
            QTest::keyClicks(f->JvCalcEdit1, QStringLiteral("-5,25"));
            QTest::keyClick(f->JvCalcEdit1, Qt::Key_Tab);
            QCoreApplication::processEvents();
            QCOMPARE(Dialogs::messages(), QStringList{"Saldo Inicial não pode ser negativo."});
            QCOMPARE(QApplication::focusWidget(), f->JvCalcEdit1);

            Dialogs::clearRecorded();
            f->JvCalcEdit1->selectAll();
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
        QTest::newRow("milhar e centavos") << "1.234,56" << "123456";
        QTest::newRow("milhar") << "1.500" << "150000";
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
        QTest::newRow("minusculas") << "troco do dia" << "TROCO DO DIA";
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
        QCOMPARE(Dialogs::messages(), QStringList{"Deseja Abrir o Caixa?"});
        QCOMPARE(app->um("select historico from fluxocaixa").toString(), gravado);
    }

    // Enter moves on as Tab does; Esc closes and the fields are cleared.
    void teclas()
    {
        naJanela([&](TfCaiAbr* f) {
            QTest::keyClick(f->JvCalcEdit1, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), f->Edit1);
            QTest::keyClick(f->Edit1, Qt::Key_Enter);
            QCOMPARE(QApplication::focusWidget(), f->btAbrir);
            f->JvCalcEdit1->setValue(db::Currency::fromDouble(12.5));
            f->Edit1->setText(QStringLiteral("X"));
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
        dm->SQLConexao.exec(QStringLiteral(
            "insert into caixas (id,empresa,usuario,dthabertura,status) values "
            "(3,1,5,'2024-03-01 08:15:00',0), (4,1,6,'2024-03-04 08:00:00',0)"));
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
            QCOMPARE(QApplication::focusWidget(), f->JvMemo1);
            // Enter in the remarks breaks the line.
            QTest::keyClicks(f->JvMemo1, QStringLiteral("sobra"));
            QTest::keyClick(f->JvMemo1, Qt::Key_Return);
            QTest::keyClicks(f->JvMemo1, QStringLiteral("conferido por 'Ana'"));
            Dialogs::queueAnswer(resposta);
            f->btFechar->click();
            if (f->isVisible()) f->btCancelar->click();
            QCOMPARE(f->JvMemo1->toPlainText(), QString());
        });
        QCOMPARE(Dialogs::messages(), QStringList{"Deseja Fechar o Caixa?"});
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
        QCOMPARE(app->printed[0].variables.value(QStringLiteral("vWhe")).toString(),
                 QStringLiteral(" where cx.status = 1 and cx.empresa = '1' and cx.usuario = '5'"));
        // The period just closed is in the report.
        QVERIFY2(app->printed[0].pageTexts.join('\n').contains(QStringLiteral("1.250,50")),
                 qPrintable(app->printed[0].pageTexts.join('\n')));
        QCOMPARE(fCaiDia->btCaixa->text(), QStringLiteral("Abrir Caixa"));
    }
};

QTEST_MAIN(TestCaiAbr)
#include "tst_caiabr.moc"
