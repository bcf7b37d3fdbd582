// The client search dialog as other screens use it: a fresh modal showing,
// the pick handed back in vCartCli, and nothing picked on Esc.
#include "support/ModalDriver.h"
#include "support/TestApp.h"

#include "core/dCon.h"
#include "screens/clients/uBusCli.h"
#include "screens/clients/uCliente.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestBusCli : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Points into the TestApp's data module, so it stays valid as long as app does; every test
    // reads the handed-back pick through dm->vCartCli.
    TdmCon* dm = nullptr;

    // Opens the dialog as a calling screen does and runs `acoes` while it is shown.
    void busca(const std::function<void(TfBusCli*)>& acoes)
    {
        // Opens the dialog through AbreFormModal, as a calling screen would. If the comparison
        // fails, QCOMPARE returns only from busca, but QtTest still marks the running test
        // function as failed.
        QCOMPARE(driveModal<TfBusCli>([] { AbreFormModal<TfBusCli>(); }, acoes), 1);
    }

private slots:
    void initTestCase()
    {
        // One TestApp serves every test function, so state such as the saved grid layout carries
        // from one test to the next.
        app = std::make_unique<TestApp>(QStringLiteral("clients_buscli"),
                                        TestApp::Options().demo().user(3, 1));
        dm = &app->dm();
    }
    // Each test starts with an empty record of message boxes, so escolha's final check only sees
    // boxes raised by its own row.
    void init() { Dialogs::clearRecorded(); }

    void cadaAberturaComecaDoZero()
    {
        // Two rounds: the second showing must start from the defaults again, even though the first
        // left a name filter, the second sex option and a narrowed list behind.
        for (int vez = 0; vez < 2; ++vez) {
            // A stale value before each opening makes the clearing checked inside the dialog
            // observable.
            dm->vCartCli = QStringLiteral("ANTERIOR");
            busca([&](TfBusCli* f) {
                QCOMPARE(f->windowTitle(), QStringLiteral("Cliente"));
                QVERIFY(f->btConfirmar->isVisible());
                QVERIFY(!f->acNovo->isVisible() && !f->acEditar->isVisible());
                QVERIFY(f->edNome->text().isEmpty());
                QCOMPARE(f->rgSexo->itemIndex(), 0);
                // The unfiltered opening lists 100 rows. The filtered search below must list
                // fewer, which shows the filter reached the query.
                QCOMPARE(f->cdsCad.rowCount(), 100);
                QVERIFY(dm->vCartCli.isEmpty());          // cleared at every showing
                f->edNome->setText(QStringLiteral("SILVA"));
                f->rgSexo->setItemIndex(1);
                f->btPesquisar->click();
                QVERIFY(f->cdsCad.rowCount() < 100);
                // Esc on the grid closes the dialog without a pick, so the value cleared at
                // opening stays cleared.
                QTest::keyClick(f->grCad, Qt::Key_Escape);
                QVERIFY(!f->isVisible());
            });
            QVERIFY(dm->vCartCli.isEmpty());
        }
    }

    // Four ways of confirming the current row: the button, a double click on the first cell, a
    // letter key in the grid, and Enter in the grid.
    void escolha_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("button") << "button";
        QTest::newRow("double click") << "double click";
        QTest::newRow("letter in the grid") << "letter";
        QTest::newRow("enter in the grid") << "enter";
    }
    void escolha()
    {
        QFETCH(QString, como);
        QString esperado;
        busca([&](TfBusCli* f) {
            f->edNome->setText(QStringLiteral("MARIANA NASCIMENTO"));
            // Enter in the name field runs the search without the Pesquisar button, and the full
            // name narrows the list to one row.
            QTest::keyClick(f->edNome, Qt::Key_Return);
            QCOMPARE(f->cdsCad.rowCount(), 1);
            // The card number of that single row is what every way of confirming must hand back.
            esperado = f->cdsCad.asString("carteira");
            QVERIFY(!esperado.isEmpty());
            if (como == "button") {
                f->btConfirmar->click();
            } else if (como == "double click") {
                const QRect r = f->grCad->visualRect(f->grCad->model()->index(0, 0));
                // Mouse events go to the grid's viewport, at the centre of the first cell's
                // rectangle in viewport coordinates.
                QTest::mouseDClick(f->grCad->viewport(), Qt::LeftButton, {}, r.center());
            } else {
                f->grCad->setFocus();
                // Focus moves to the grid first so the key reaches it. Key_A stands for a letter
                // typed into the grid.
                QTest::keyClick(f->grCad, como == "letter" ? Qt::Key_A : Qt::Key_Return);
            }
            QVERIFY(!f->isVisible());
        });
        QCOMPARE(dm->vCartCli, esperado);
        // A normal pick raises no message box.
        QVERIFY(Dialogs::messages().isEmpty());
    }

    void semLinhasNaoEscolhe()
    {
        busca([&](TfBusCli* f) {
            f->edNome->setText(QStringLiteral("NINGUEM ASSIM"));
            f->btPesquisar->click();
            // The name matches nobody, so Confirmar runs on an empty list: the dialog still
            // closes, and vCartCli stays empty.
            QVERIFY(f->cdsCad.isEmpty());
            f->btConfirmar->click();
            QVERIFY(!f->isVisible());
        });
        QVERIFY(dm->vCartCli.isEmpty());
    }

    // The dialog and the client list keep one layout file.
    void layoutCompartilhado()
    {
        busca([&](TfBusCli* f) {
            // The column is hidden in the dialog and checked in the client list, then shown again
            // in the list and checked in a fresh dialog, so both directions share the setting.
            f->grCad->setColumnVisible("telefone", false);
            f->closeForm();
        });
        // Built only after the dialog closed, so it reads the layout the dialog left behind.
        TfCliente lista;
        lista.show();
        QVERIFY(!lista.grCad->isColumnVisible("telefone"));
        // Showing the column again checks the other direction and also leaves the layout as it was
        // for later tests.
        lista.grCad->setColumnVisible("telefone", true);
        lista.closeForm();
        busca([&](TfBusCli* f) {
            QVERIFY(f->grCad->isColumnVisible("telefone"));
            f->closeForm();
        });
    }
};

QTEST_MAIN(TestBusCli)
#include "tst_buscli.moc"
