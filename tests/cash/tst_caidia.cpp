// The daily cash summary against a small fixture: two users of one company
// with an open period each, a third with none, vouchers before and after the
// opening, a cancelled one, payments in cash and on credit, a closed period.
#include "support/Spoken.h"
#include "support/TestApp.h"

#include "core/dCon.h"
#include "report/ReportEngine.h"
#include "screens/cash/uCaiDia.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Drives the daily cash summary form against the inserted fixture: user 5 has a closed and an open
// period, user 6 an open one, and user 7 none. A single TfCaiDia, made in initTestCase, is shown
// and closed by each test. Each test sets dm->vIdUser before show, because the form loads that
// user's data when it is shown. The checks cover the labels, the three datasets read through
// linhas, the grids' display and colours, a refresh after a direct insert, printing with and
// without a template, and grid layouts saved on close and loaded on show.
const char* const kFixture = R"SQL(
insert into planopag (id, empresa, nome) values (1,1,'DINHEIRO'), (2,1,'CARTÃO CRÉDITO'), (3,1,'CONVÊNIO'), (1,2,'DINHEIRO');
insert into cliente (id, empresa, nome, carteira) values (1,1,'JOSÉ DA SILVA','123456789012001'), (2,1,'ANA SOUZA','223456789012001');
insert into parceiro (id, nome) values (10,'CLÍNICA BOA VISTA'), (11,'DR. PAULO');
-- user 5: closed period 1 and open period 2 (opened 10/05 08:00 with 100.00)
-- user 6: open period 3 (opened 10/05 07:00 with 20.00, one debit of 5.00)
insert into caixas (id, empresa, usuario, dthabertura, dthfechamento, status) values
  (1,1,5,'2024-05-09 08:00:00','2024-05-09 18:00:00',1),
  (2,1,5,'2024-05-10 08:00:00',null,0),
  (3,1,6,'2024-05-10 07:00:00',null,0),
  (1,2,5,'2024-05-10 06:00:00',null,0);
insert into fluxocaixa (id, empresa, tpcaixa, caixa, dthlanc, lancamento, historico, tipo, valor, tiplanc) values
  (1,1,1,1,'2024-05-09 08:00:00','CX-1','SALDO INICIAL','C',80,1),
  (2,1,1,1,'2024-05-09 09:00:00','CX-1','REFORÇO','C',20,1),
  (3,1,1,1,'2024-05-09 10:00:00','9001','FICHA 9001','C',40,0),
  (4,1,1,1,'2024-05-09 11:00:00','SANGRIA','SANGRIA','D',15,0),
  (5,1,1,2,'2024-05-10 08:00:00','CX-2','SALDO INICIAL','C',100,1),
  (6,1,1,2,'2024-05-10 09:00:00','52001','FICHA 52001','C',50,0),
  (7,1,1,3,'2024-05-10 07:00:00','CX-3','SALDO INICIAL','C',20,1),
  (8,1,1,3,'2024-05-10 07:30:00','SANGRIA','SANGRIA','D',5,0),
  (9,1,2,2,'2024-05-10 09:00:00','OUTRO','OUTRO LIVRO','C',999,0),
  (1,2,1,2,'2024-05-10 09:00:00','X','OUTRA EMPRESA','C',777,0);
insert into atendimento (id, empresa, empatendimento, cliente, empcliente, total, status, codbarras, dthcadastro, usucad) values
  (51,1,1,2,1,30,0,'51001','2024-05-10 07:59:59',5),
  (52,1,1,1,1,50,0,'52001','2024-05-10 09:00:00',5),
  (53,1,1,2,1,70,3,'53001','2024-05-10 10:00:00',5),
  (54,1,1,1,1,40,0,'54001','2024-05-10 11:00:00',6),
  (55,1,1,1,1,90,0,'55001','2024-05-10 12:00:00',5);
insert into iatendimento (id, atendimento, empresa, empatendimento, parceiro, total) values
  (1,52,1,1,10,25), (2,52,1,1,10,25), (1,53,1,1,11,70), (1,55,1,1,11,90);
insert into receber (id, empresa, lancamento, tipo, plano, valor) values
  (1,1,'51001',0,2,30), (2,1,'53001',0,2,70), (3,1,'54001',0,2,40),
  (4,1,'55001',0,2,45), (5,1,'55001',0,3,45);
)SQL";

} // namespace

class TestCaiDia : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    TdmCon* dm = nullptr;

    // Turns each dataset row into one string of the requested fields joined by '|', so a whole
    // dataset compares as one QStringList. Currency values go through toSql and give plain numbers
    // such as 150 rather than the displayed R$ 150,00. That keeps the dataset checks apart from
    // the grids' formatting, which is checked separately at the end of carrega.
    static QStringList linhas(const db::RowSet& rs, const QStringList& campos)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList l;
            for (const QString& c : campos) {
                const QVariant v = rs.value(r, c);
                l << (v.userType() == qMetaTypeId<db::Currency>() ? v.value<db::Currency>().toSql() : v.toString());
            }
            out << l.join('|');
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        // The options seed the database with kFixture and copy the Caixa.fr3 template, which
        // imprime later expects as the printed template's file name.
        app = std::make_unique<TestApp>(QStringLiteral("cash_caidia"),
                                        TestApp::Options().sql(QString::fromUtf8(kFixture)).user(0, 1).copyReports({"Caixa.fr3"}));
        dm = &app->dm();
        // One form serves every test; tests leave it closed, so the next show reloads data for
        // whatever vIdUser they set.
        fCaiDia = new TfCaiDia;
    }
    void cleanupTestCase()
    {
        // Deleted before app is reset, so the form never outlives the TestApp that dm points into.
        delete fCaiDia;
        app.reset();
    }

    // What each user sees: only their own period, vouchers and takings.
    void carrega_data()
    {
        // Worked numbers for user 5: the balance 150 is fluxocaixa rows 5 and 6 (100 + 50). Row 9
        // belongs to another tpcaixa and the last row to company 2, so neither adds. Among the
        // movements, voucher 51 (07:59:59, one second before the 08:00 opening), 53 (status 3) and
        // 54 (user 6) drop out. 52001 has two item lines with the same partner yet is listed once.
        QTest::addColumn<int>("usuario");
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("abertura");     // empty: Label1 hidden
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<QStringList>("planos");
        QTest::addColumn<QStringList>("movimentos");
        QTest::addColumn<QStringList>("fluxo");
        QTest::addColumn<QStringList>("ultimo");
        // Plan 1 is the period's balance (opening 100 + cash 50). Plan 2 counts
        // the cancelled voucher's receivable (70) and 55's (45), not 51's from
        // before the opening nor user 6's; 53 (cancelled) is not listed.
        QTest::newRow("maria") << 5 << "Fechar Caixa" << "Data/Hora Abertura: 10/05/2024 08:00:00" << "R$ 150,00"
                               << QStringList{"1|DINHEIRO|150", "2|CARTÃO CRÉDITO|115", "3|CONVÊNIO|45"}
                               << QStringList{"52001|50|JOSÉ DA SILVA|123456789012001|CLÍNICA BOA VISTA",
                                              "55001|90|JOSÉ DA SILVA|123456789012001|DR. PAULO"}
                               << QStringList{"CX-2|100|C", "52001|50|C"}
                               // last closed: first opening credit 80; 80 + 20 + 40 - 15
                               << QStringList{"09/05/2024 08:00:00", "09/05/2024 18:00:00", "R$ 80,00", "R$ 125,00"};
        // User 6: 20 opening less the 5.00 sangria gives 15. Plan 2 holds voucher 54's receivable
        // of 40 and plan 3 holds none. Voucher 54 has no items, so nomeparceiro is empty. With no
        // closed period, all four last-period labels are blank.
        QTest::newRow("joao") << 6 << "Fechar Caixa" << "Data/Hora Abertura: 10/05/2024 07:00:00" << "R$ 15,00"
                              << QStringList{"1|DINHEIRO|15", "2|CARTÃO CRÉDITO|40", "3|CONVÊNIO|0"}
                              << QStringList{"54001|40|JOSÉ DA SILVA|123456789012001|"}
                              << QStringList{"CX-3|20|C", "SANGRIA|5|D"}
                              << QStringList{"", "", "", ""};
        // User 7 has no period at all: the button offers to open one, Label1 is hidden and every
        // dataset is empty.
        QTest::newRow("sem caixa") << 7 << "Abrir Caixa" << "" << "" << QStringList{} << QStringList{}
                                   << QStringList{} << QStringList{"", "", "", ""};
    }
    void carrega()
    {
        QFETCH(int, usuario);
        QFETCH(QString, botao);
        QFETCH(QString, abertura);
        QFETCH(QString, saldo);
        QFETCH(QStringList, planos);
        QFETCH(QStringList, movimentos);
        QFETCH(QStringList, fluxo);
        QFETCH(QStringList, ultimo);
        // Set before show, which is when the form loads the open period for vIdUser; Label7 below
        // echoes vNomUser.
        dm->vIdUser = usuario;
        dm->vNomUser = QStringLiteral("USUÁRIO %1").arg(usuario);
        // Moved to a later tab before showing, so the TabSheet1 check proves that showing brings
        // the form back to TabSheet1.
        fCaiDia->PageControl1->setCurrentIndex(2);
        fCaiDia->show();
        QVERIFY(QTest::qWaitForWindowExposed(fCaiDia));

        QCOMPARE(fCaiDia->windowTitle(), QStringLiteral("Caixa Diário"));
        QCOMPARE(fCaiDia->PageControl1->currentWidget(), fCaiDia->TabSheet1);
        QCOMPARE(fCaiDia->btCaixa->text(), botao);
        QCOMPARE(fCaiDia->Label1->isVisible(), !abertura.isEmpty());
        if (!abertura.isEmpty()) QCOMPARE(fCaiDia->Label1->text(), abertura);
        QCOMPARE(fCaiDia->Label7->text(), QStringLiteral("Operador: USUÁRIO %1").arg(usuario));
        QCOMPARE(fCaiDia->lbSaldoAtual->text(), saldo);
        QCOMPARE(linhas(fCaiDia->sdsFormaPag, {"id", "nome", "valor"}), planos);
        QCOMPARE(linhas(fCaiDia->sdsMovimento, {"codbarras", "total", "nome", "carteira", "nomeparceiro"}), movimentos);
        QCOMPARE(linhas(fCaiDia->sdsFluxoCaixa, {"lancamento", "valor", "tipo"}), fluxo);
        QCOMPARE(QStringList({fCaiDia->lbUltAbertura->text(), fCaiDia->lbUltFechamento->text(),
                              fCaiDia->lbUltSaldoInicial->text(), fCaiDia->lbUltSaldoFinal->text()}),
                 ultimo);
        // The grids show what the datasets hold, money in reais.
        QCOMPARE(fCaiDia->JvDBGrid1->model()->rowCount(), planos.size());
        QCOMPARE(fCaiDia->JvDBGrid2->model()->rowCount(), movimentos.size());
        // The first plan row is cash, whose value equals the balance, so the grid's column 1 must
        // show the same R$ text as lbSaldoAtual.
        if (!planos.isEmpty())
            QCOMPARE(fCaiDia->JvDBGrid1->model()->index(0, 1).data().toString(), saldo);
        // Closing between rows lets the next row's show reload for another user.
        fCaiDia->close();
    }

    // Refresh picks up what other stations wrote meanwhile.
    void atualiza()
    {
        dm->vIdUser = 6;
        fCaiDia->show();
        QCOMPARE(fCaiDia->lbSaldoAtual->text(), QStringLiteral("R$ 15,00"));
        QCOMPARE(spokenName(fCaiDia->lbSaldoAtual), QStringLiteral("Saldo Atual: R$ 15,00"));
        // Written straight to the database behind the shown form, as another station would. The
        // label keeps 15 until the refresh button reruns the queries, giving 15 + 1000 = 1015.
        dm->SQLConexao.exec(QStringLiteral(
            "insert into fluxocaixa (id, empresa, tpcaixa, caixa, dthlanc, lancamento, historico, tipo, valor, tiplanc)"
            " values (100,1,1,3,'2024-05-10 13:00:00','60001','FICHA 60001','C',1000,0)"));
        fCaiDia->SpeedButton1->click();
        QCOMPARE(fCaiDia->lbSaldoAtual->text(), QStringLiteral("R$ 1.015,00"));
        QCOMPARE(spokenName(fCaiDia->lbSaldoAtual), QStringLiteral("Saldo Atual: R$ 1.015,00"));
        QCOMPARE(fCaiDia->SpeedButton1->accessibleName(), QStringLiteral("Atualizar"));
        // Removed again so that cores, which reads user 6's flow rows 0 and 1, sees the fixture as
        // inserted.
        dm->SQLConexao.exec(QStringLiteral("delete from fluxocaixa where id = 100 and empresa = 1"));
        fCaiDia->close();
    }

    // Credit green, debit red, only in the C/D column.
    void cores_data()
    {
        // For user 6 the flow grid holds CX-3 (C) at row 0 and SANGRIA (D) at row 1, as carrega
        // checks.
        QTest::addColumn<int>("linha");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QColor>("cor");      // invalid: the grid's own colour
        QTest::newRow("credito") << 0 << "tipo" << QColor(0, 128, 0);
        QTest::newRow("debito") << 1 << "tipo" << QColor(255, 0, 0);
        QTest::newRow("outra coluna") << 1 << "valor" << QColor();
    }
    void cores()
    {
        QFETCH(int, linha);
        QFETCH(QString, campo);
        QFETCH(QColor, cor);
        dm->vIdUser = 6;
        fCaiDia->show();
        auto* g = fCaiDia->JvDBGrid3;
        // ForegroundRole is read from the model, so no painting is needed; an invalid variant
        // means the model sets no colour and the grid's own applies.
        const QVariant v = g->model()->index(linha, g->columnOf(campo)).data(Qt::ForegroundRole);
        if (cor.isValid()) QCOMPARE(v.value<QColor>(), cor);
        else QVERIFY(!v.isValid());
        QCOMPARE(g->rowHeight(), 23);
        QCOMPARE(g->titleHeight(), 23);
        fCaiDia->close();
    }

    // btImprimir and F3 print the cash report of the user's closed periods.
    void imprime_data()
    {
        QTest::addColumn<bool>("tecla");
        QTest::newRow("botao") << false;
        QTest::newRow("F3") << true;
    }
    void imprime()
    {
        QFETCH(bool, tecla);
        // User 5 owns closed period 1, matching the vWhe filter checked below.
        dm->vIdUser = 5;
        fCaiDia->show();
        app->printed.clear();
        // F3 is sent to JvDBGrid1 rather than to the form, so the shortcut has to work while a
        // child grid has the key.
        if (tecla) QTest::keyClick(fCaiDia->JvDBGrid1, Qt::Key_F3);
        else fCaiDia->btImprimir->click();
        QCOMPARE(app->printed.size(), 1);
        QCOMPARE(app->printed[0].action, QStringLiteral("print"));
        QCOMPARE(QFileInfo(app->printed[0].templatePath).fileName(), QStringLiteral("Caixa.fr3"));
        // OnGetValue is called directly to read the report variables: vWhe filters closed periods
        // (status 1) of company 1 and user 5, and vBas carries the test database's name.
        QCOMPARE(fCaiDia->frxRel->OnGetValue(QStringLiteral("vWhe")).toString(),
                 QStringLiteral(" where cx.status = 1 and cx.empresa = '1' and cx.usuario = '5'"));
        QCOMPARE(fCaiDia->frxRel->OnGetValue(QStringLiteral("vBas")).toString(), app->db().name());
        QVERIFY(Dialogs::messages().isEmpty());
        // Escape closes the form, leaving it hidden for the next test.
        QTest::keyClick(fCaiDia, Qt::Key_Escape);
        QVERIFY(!fCaiDia->isVisible());
    }

    // Without its template the report is refused with an error box; nothing
    // reaches the printer.
    void imprimeSemModelo()
    {
        dm->vIdUser = 5;
        const QString modelo = dm->vNomRel[3];
        // Entry 3 of vNomRel is the template path the print uses, as the error text checked below
        // shows.
        dm->vNomRel[3] = dm->vDirREL + QStringLiteral("NaoExiste.fr3");
        fCaiDia->show();
        app->printed.clear();
        Dialogs::clearRecorded();
        fCaiDia->btImprimir->click();
        // Restored right after the click and before any check, because a failing QCOMPARE returns
        // at once and would leave the bad path for later tests.
        dm->vNomRel[3] = modelo;
        QVERIFY(app->printed.isEmpty());
        QCOMPARE(Dialogs::messages(),
                 QStringList{QStringLiteral("Modelo de relatório não encontrado: ") + dm->vDirREL + "NaoExiste.fr3"});
        QTest::keyClick(fCaiDia, Qt::Key_Escape);
    }

    // Closing saves the three grids' layouts; showing loads them back.
    void layouts()
    {
        dm->vIdUser = 5;
        fCaiDia->show();
        fCaiDia->JvDBGrid2->setColumnWidthOf(QStringLiteral("nome"), 321);
        fCaiDia->close();
        // Each of the three grids writes its own file in vDirCOL on close.
        for (const char* f : {"cdca.col", "cdum.col", "cdfc.col"})
            QVERIFY2(QFile::exists(dm->vDirCOL + QString::fromLatin1(f)), f);
        // Width changed while hidden, so 321 after show can only come from the saved file.
        fCaiDia->JvDBGrid2->setColumnWidthOf(QStringLiteral("nome"), 100);
        fCaiDia->show();
        QCOMPARE(fCaiDia->JvDBGrid2->columnWidthOf(QStringLiteral("nome")), 321);
        fCaiDia->close();
        // Closing also shuts the sqlCaixa query.
        QVERIFY(!fCaiDia->sqlCaixa.isActive());
    }
};

QTEST_MAIN(TestCaiDia)
#include "tst_caidia.moc"
