// The partner list of the logged-in company: one row per physician, the
// search over names and specialities, nothing editable.
#include "support/TestApp.h"

#include "core/dCon.h"
#include "screens/partners/ParceiroSql.h"
#include "screens/partners/uLisPar.h"
#include "ui/AbreForm.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The tests share one TfLisPar, built once in initTestCase; init shows it before each test and
// cleanup closes it after, so a test starts with the form reopened and, since closeForm empties
// edBusca, with a blank search box.
class TestLisPar : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    TdmCon* dm = nullptr;

    // Reads the nome column of every row now loaded in cdsCad, in the dataset's order; busca sorts
    // the result itself before comparing.
    QStringList nomes() const
    {
        QStringList out;
        for (int r = 0; r < fLisPar->cdsCad.rowCount(); ++r) out << fLisPar->cdsCad.value(r, "nome").toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        // Partners 900..903: one with two physicians, one without, one whose only
        // link is inactive, one working for another company only; names with the
        // characters a search must take literally.
        const QString parceiros = QStringLiteral(
            "insert into parceiro (id, nome, telefone, fatendimento, especialidade) values"
            " (900, 'XPARC CARDIO CLINICA', '1', 'HORA MARCADA', 'CARDIOLOGIA'),"
            " (901, 'XPARC D''ALVA 100%', '2', null, 'CLINICA GERAL'),"
            " (902, 'XPARC INATIVO', '3', null, 'X'),"
            " (903, 'XPARC OUTRA EMPRESA', '4', null, 'X');"
            "insert into pmedico (id, parceiro, nome, especialidade) values"
            " (900, 900, 'DR. UM', null), (901, 900, 'DRA. DOIS', 'ARRITMIA');"
            "insert into servico (id, empresa, procedimento, descricao) values (9900, 1, 'P1', 'S1'), (9901, 2, 'P2', 'S2');"
            "insert into pservico (id, parceiro, servico, medico, status) values"
            " (9900, 900, 9900, 900, 1), (9901, 900, 9900, 901, 1), (9902, 901, 9900, 0, 1),"
            " (9903, 902, 9900, 0, 0), (9904, 903, 9901, 0, 1)");
        // The database holds the demo data plus the partner rows above, so the partner-2 checks in
        // abertura and the XPARC rows can be tested side by side.
        app = std::make_unique<TestApp>(QStringLiteral("partners_lispar"),
                                        TestApp::Options().demo().sql(parceiros).user(0, 1));
        // dm points into app, so it stays valid only while app lives.
        dm = &app->dm();
        fLisPar = new TfLisPar;
    }
    void cleanupTestCase()
    {
        // The form goes here, while app still exists; app itself is released only with the test
        // object.
        delete fLisPar;
        fLisPar = nullptr;
    }
    void init() { fLisPar->show(); }
    void cleanup() { fLisPar->closeForm(); }

    // Opened as the menu opens it, the cursor waits in the search box.
    void focoNaBusca()
    {
        // init has already shown the form, so it is closed first and AbreForm opens it the way the
        // menu does.
        fLisPar->closeForm();
        AbreForm(fLisPar);
        QVERIFY(QTest::qWaitForWindowActive(fLisPar));
        // QTRY_COMPARE polls for a while, since focus can reach edBusca a little after the window
        // becomes active.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fLisPar->edBusca));
    }

    void abertura()
    {
        QCOMPARE(fLisPar->windowTitle(), QStringLiteral("Lista de Parceiros"));
        QVERIFY(!fLisPar->acNovo->isVisible() && !fLisPar->acEditar->isVisible());
        for (QAction* a : {fLisPar->acSalvar, fLisPar->acCancelar, fLisPar->acExcluir, fLisPar->acImprimir})
            QVERIFY(!a->isVisible());
        QVERIFY(fLisPar->acFechar->isVisible());
        // Only these four columns show, in this order; any other field the dataset carries stays
        // hidden.
        QCOMPARE(fLisPar->grCad->visibleFields(), QStringList({"nome", "telefone", "fatendimento", "especialidade"}));
        const QStringList n = nomes();
        // Two physicians: two rows, never the bare partner name.
        QCOMPARE(n.filter("XPARC CARDIO").size(), 2);
        QVERIFY(n.contains("XPARC CARDIO CLINICA - DR. UM"));
        QVERIFY(n.contains("XPARC CARDIO CLINICA - DRA. DOIS"));
        QVERIFY(!n.contains("XPARC CARDIO CLINICA"));
        QVERIFY(n.contains("XPARC D'ALVA 100%"));
        QVERIFY(!n.contains("XPARC INATIVO"));
        QVERIFY(!n.contains("XPARC OUTRA EMPRESA"));
        // The physician's speciality, or the partner's when the physician has none.
        fLisPar->cdsCad.locate("nome", "XPARC CARDIO CLINICA - DR. UM");
        QCOMPARE(fLisPar->cdsCad.asString("especialidade"), QStringLiteral("CARDIOLOGIA"));
        fLisPar->cdsCad.locate("nome", "XPARC CARDIO CLINICA - DRA. DOIS");
        QCOMPARE(fLisPar->cdsCad.asString("especialidade"), QStringLiteral("ARRITMIA"));
        // Partner 2 of the demo data has two physicians too.
        QCOMPARE(n.filter(QRegularExpression("^CLÍNICA CORAÇÃO SAUDÁVEL")).size(), 2);
        QVERIFY(!n.contains("CLÍNICA CORAÇÃO SAUDÁVEL"));
    }

    void busca_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("two words in order") << "xparc clinica"
            << QStringList{"XPARC CARDIO CLINICA - DR. UM", "XPARC CARDIO CLINICA - DRA. DOIS"};
        QTest::newRow("physician name") << "DRA. DOIS" << QStringList{"XPARC CARDIO CLINICA - DRA. DOIS"};
        // No row, although the row name "XPARC CARDIO CLINICA - DRA. DOIS" holds both words: the
        // search does not run over that joined name.
        QTest::newRow("words split over partner and physician") << "XPARC DOIS" << QStringList{};
        QTest::newRow("physician speciality") << "ARRITMIA" << QStringList{"XPARC CARDIO CLINICA - DRA. DOIS"};
        QTest::newRow("quote and percent") << "D'ALVA 100%" << QStringList{"XPARC D'ALVA 100%"};
        // The percent sign is taken as a character, so it does not join XPARC and CLINICA the way
        // a LIKE wildcard would.
        QTest::newRow("percent is not a wildcard") << "XPARC%CLINICA" << QStringList{};
        QTest::newRow("inactive link") << "XPARC INATIVO" << QStringList{};
        // The quotes must not change the statement: the result is empty and no message is raised.
        QTest::newRow("injection") << "' or 1=1 or '" << QStringList{};
    }
    void busca()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, esperado);
        // edBusca is empty here because the previous row's cleanup closed the form, so the keys
        // typed make up the whole search text, and Return runs it without the button.
        fLisPar->edBusca->setFocus();
        QTest::keyClicks(fLisPar->edBusca, texto);
        QTest::keyClick(fLisPar->edBusca, Qt::Key_Return);
        QStringList n = nomes();
        n.sort();
        QCOMPARE(n, esperado);
        // A search that finds nothing, or meets quotes and percent signs, still raises no message.
        QVERIFY(Dialogs::messages().isEmpty());
    }

    void buscaVaziaListaTudoEFechaLimpa()
    {
        // The count with the box left empty is the full list the later blank search must bring
        // back.
        const int todos = fLisPar->cdsCad.rowCount();
        fLisPar->edBusca->setText(QStringLiteral("ARRITMIA"));
        fLisPar->btPesquisar->click();
        QCOMPARE(fLisPar->cdsCad.rowCount(), 1);
        // Spaces alone count as an empty search, so all rows return.
        fLisPar->edBusca->setText(QStringLiteral("   "));
        fLisPar->btPesquisar->click();
        QCOMPARE(fLisPar->cdsCad.rowCount(), todos);
        fLisPar->edBusca->setText(QStringLiteral("X"));
        fLisPar->closeForm();
        QVERIFY(fLisPar->edBusca->text().isEmpty());
        // Closing stores the grid's column layout in the folder named by dm->vDirCOL.
        QVERIFY(QFile::exists(dm->vDirCOL + "listaparceiro.col"));
        fLisPar->show();
    }

    void instrucao()
    {
        // The shared statement ends with the active-link and company filters, and the company
        // given (3) is written into it as text.
        QVERIFY(ParceiroSql::base(3).endsWith(QLatin1String("ps.status = 1 and se.empresa = 3)")));
    }
};

QTEST_MAIN(TestLisPar)
#include "tst_lispar.moc"
