// The company's closed register periods in a range of closing dates, with the
// differences of their counts and the range's totals, opened from the daily
// cash summary.
#include "support/TestApp.h"

#include "core/dCon.h"
#include "screens/cash/uCaiDia.h"
#include "screens/cash/uCaiFec.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Company 1: periods 1 to 4 closed on 01/04, 02/04 (two) and 05/04, period 2
// closed without a count; period 5 still open. Company 2 has a closed period
// on 02/04 too.
const char* const kFixture = R"SQL(
insert into login (id, empresa, nome) values (5,1,'MARIA'), (6,1,'JOÃO');
insert into planopag (id, empresa, nome) values (1,1,'DINHEIRO'), (2,1,'CARTÃO');
insert into caixas (id, empresa, usuario, dthabertura, dthfechamento, status) values
  (1,1,5,'2024-04-01 08:00:00','2024-04-01 18:00:00',1),
  (2,1,6,'2024-04-02 07:00:00','2024-04-02 12:00:00',1),
  (3,1,5,'2024-04-02 08:00:00','2024-04-02 23:59:59',1),
  (4,1,6,'2024-04-05 08:00:00','2024-04-05 17:00:00',1),
  (5,1,5,'2024-04-06 08:00:00',null,0),
  (1,2,5,'2024-04-02 08:00:00','2024-04-02 18:00:00',1);
insert into caixacontagem (empresa, caixa, plano, esperado, contado, diferenca, usucad) values
  (1,1,1,500,495,-5,5), (1,1,2,120,120,0,5),
  (1,3,1,300,310.5,10.5,5),
  (1,4,1,80,60,-20,6), (1,4,2,40,41,1,6),
  (2,1,1,999,0,-999,5);
)SQL";

} // namespace

// Checks the closed-periods list, opened from the daily summary's btFechados, against a fixture of
// company 1 periods with counts, one closed without a count, one still open, and a company 2
// period. pesquisa fills both date edits and clicks search. grade reads the grid back as display
// text through exportTable, so expected rows hold formatted money. The summary and the list are
// created once in initTestCase, and init clears recorded dialogs so each test sees only its own
// messages.
class TestCaiFec : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;

    // Rows come from exportTable, the texts an export writes, joined by '|'; a period without a
    // count yields empty trailing cells.
    QStringList grade() const
    {
        QStringList out;
        const ui::ExportTable t = fCaiFec->grCad->exportTable();
        for (const QStringList& r : t.rows) out << r.join('|');
        return out;
    }

    // Sets raw texts, so an empty or reversed range reaches the form's own checks.
    void pesquisa(const QString& de, const QString& ate)
    {
        fCaiFec->edDe->setText(de);
        fCaiFec->edAte->setText(ate);
        fCaiFec->btPesquisar->click();
    }

private slots:
    void initTestCase()
    {
        app = std::make_unique<TestApp>(QStringLiteral("cash_caifec"),
                                        TestApp::Options().sql(QString::fromUtf8(kFixture)).user(5, 1, QStringLiteral("MARIA")));
        fCaiDia = new TfCaiDia;
        AbreForm(fCaiDia);
        // The list is reached through btFechados on the shown summary, which leaves it in fCaiFec.
        fCaiDia->btFechados->click();
        QVERIFY(fCaiFec && fCaiFec->isVisible());
        QCOMPARE(fCaiFec->windowTitle(), QStringLiteral("Caixas Fechados"));
        // It opens on the current month up to today.
        const QDate hoje = app->dm().DataHoraServidor().date();
        // The defaults follow the server clock, so the expected dates use DataHoraServidor as
        // well.
        QCOMPARE(fCaiFec->edDe->date(), QDate(hoje.year(), hoje.month(), 1));
        QCOMPARE(fCaiFec->edAte->date(), hoje);
    }
    void cleanupTestCase()
    {
        delete fCaiFec;
        delete fCaiDia;
        app.reset();
    }
    void init() { Dialogs::clearRecorded(); }

    // Closing days from one date to another, both included; the company's
    // own periods only, in closing order.
    void periodo_data()
    {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<QStringList>("ids");
        // Period 5 is still open and the 02/04 period of company 2 belongs to another company, so
        // neither shows.
        QTest::newRow("tudo") << "01/04/2024" << "30/04/2024" << QStringList{"1", "2", "3", "4"};
        // Period 3 closed at 23:59:59 still falls on 02/04, so the end date covers the whole day;
        // 2 (12:00) comes before 3 by closing time.
        QTest::newRow("um dia ate o ultimo segundo") << "02/04/2024" << "02/04/2024" << QStringList{"2", "3"};
        QTest::newRow("nenhum") << "03/04/2024" << "04/04/2024" << QStringList{};
    }
    void periodo()
    {
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(QStringList, ids);
        pesquisa(de, ate);
        QStringList got;
        for (const QString& l : grade()) got << l.section('|', 0, 0);
        QCOMPARE(got, ids);
        QVERIFY(Dialogs::messages().isEmpty());
    }

    // Each period with the sums of its count, short in red, over in blue; a
    // period closed without a count shows none; the totals below.
    void diferencasETotais()
    {
        pesquisa(QStringLiteral("01/04/2024"), QStringLiteral("30/04/2024"));
        // Expected and counted sum each period's count lines. Period 1: 500 + 120 = 620 against
        // 495 + 120 = 615, giving -5. Period 4: 80 + 40 = 120 against 60 + 41 = 101, giving -19.
        // Company 2's line for caixa 1 is left out.
        QCOMPARE(grade(), QStringList({
            "1|MARIA|01/04/2024 08:00|01/04/2024 18:00|R$ 620,00|R$ 615,00|-R$ 5,00",
            "2|JOÃO|02/04/2024 07:00|02/04/2024 12:00|||",
            "3|MARIA|02/04/2024 08:00|02/04/2024 23:59|R$ 300,00|R$ 310,50|+R$ 10,50",
            "4|JOÃO|05/04/2024 08:00|05/04/2024 17:00|R$ 120,00|R$ 101,00|-R$ 19,00",
        }));
        // Totals add period sums: expected 620 + 300 + 120 = 1040, counted 615 + 310.50 + 101 =
        // 1026.50. Shortfalls add negative period differences, -5 + -19 = -24, not count lines,
        // which would give -25. The overall difference is -24 + 10.50 = -13.50.
        QCOMPARE(fCaiFec->lbTotais->accessibleName(),
                 QStringLiteral("Caixas: 4 (3 conferidos)  ·  Esperado: R$ 1.040,00  ·  Contado: R$ 1.026,50  ·  "
                                "Faltas: -R$ 24,00  ·  Sobras: +R$ 10,50  ·  Diferença: -R$ 13,50"));
        ui::RowSetModel* m = fCaiFec->grCad->gridModel();
        const int col = fCaiFec->grCad->columnOf(QStringLiteral("diferenca"));
        // Row 0 differs by -5 and shows red; row 2 by +10.50 and shows blue.
        QCOMPARE(m->data(m->index(0, col), Qt::ForegroundRole).value<QColor>(), QColor(0xB9, 0x1C, 0x1C));
        QCOMPARE(m->data(m->index(2, col), Qt::ForegroundRole).value<QColor>(), QColor(0x1D, 0x4E, 0xD8));
    }

    void recusa_data()
    {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("invertido") << "05/04/2024" << "01/04/2024" << "A data final não pode ser anterior à inicial."
                                   << "edAte";
        QTest::newRow("sem inicio") << "" << "01/04/2024" << "Informe o período." << "edDe";
    }
    void recusa()
    {
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        // A valid search first loads four rows, so the rowCount check shows that the refused
        // search left them untouched.
        pesquisa(QStringLiteral("01/04/2024"), QStringLiteral("30/04/2024"));
        pesquisa(de, ate);
        QCOMPARE(Dialogs::messages(), QStringList{mensagem});
        // Focus goes to the edit to correct: the end date when reversed, the start when empty.
        QCOMPARE(fCaiFec->focusWidget()->objectName(), foco);
        QCOMPARE(fCaiFec->cdsCad.rowCount(), 4);    // the list stays as it was
    }

    // The list base's exports work on it: the rows as shown.
    void exporta()
    {
        // 01/04 to 02/04 gives periods 1, 2 and 3, so MARIA appears twice, in 1 and 3.
        pesquisa(QStringLiteral("01/04/2024"), QStringLiteral("02/04/2024"));
        const QString arquivo = app->dir() + QStringLiteral("/fechados.csv");
        // The queued path answers the save dialog that the action opens.
        Dialogs::queueSaveFile(arquivo);
        fCaiFec->acExpCsv->trigger();
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(f.readAll());
        QVERIFY2(csv.contains(QStringLiteral("Diferença")), qPrintable(csv));
        // Money appears as displayed, with sign and currency.
        QVERIFY2(csv.contains(QStringLiteral("-R$ 5,00")), qPrintable(csv));
        QVERIFY2(csv.contains(QStringLiteral("+R$ 10,50")), qPrintable(csv));
        QCOMPARE(csv.count(QStringLiteral("MARIA")), 2);
    }
};

QTEST_MAIN(TestCaiFec)
#include "tst_caifec.moc"
