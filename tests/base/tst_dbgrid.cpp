/*
 * Tests DbGrid and its RowSetModel over local row sets. They cover how a value is shown for its
 * type, mask and format, saving and loading the column layout, and keeping the user's column
 * arrangement across a sort. They also cover the column chooser, cell colours, keeping the grid's
 * current row in step with the row set, export as shown, and the signals for keys and title
 * clicks. People builds a row set whose n counts rows from 1, and peopleColumns gives the four
 * columns most tests start from.
 */
#include "support/ModalDriver.h"
#include "support/LocalRows.h"

#include "ui/ColumnChooser.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace ui;

Q_DECLARE_METATYPE(db::FieldType)

namespace {

// A local row set with the fields n (integer key), nome (text) and tipo (text),
// filled with the given rows.
struct People {
    db::RowSet rs;
    explicit People(const QList<QStringList>& rows)
    {
        QList<QVariantList> values;
        // n is the row's position counted from 1. A string missing from the given list comes
        // through as an empty QString from value().
        for (const auto& r : rows) values << QVariantList{int(values.size()) + 1, r.value(0), r.value(1), r.value(2)};
        fillLocal(rs,
                  {fieldDef(QStringLiteral("n"), db::FieldType::Integer),
                   fieldDef(QStringLiteral("nome"), db::FieldType::Text, 40),
                   fieldDef(QStringLiteral("tipo"), db::FieldType::Text, 1),
                   fieldDef(QStringLiteral("cpf"), db::FieldType::Text, 20)},
                  values);
    }
};

QVector<GridColumn> peopleColumns()
{
    // The fields are title, field name, visible flag and width; CPF also carries a mask, which
    // turns its digits into 000.000.000-00 form in displayText and in the export.
    return {{QStringLiteral("Nº"), QStringLiteral("n"), true, 40},
            {QStringLiteral("Nome"), QStringLiteral("nome"), true, 160},
            {QStringLiteral("Tipo"), QStringLiteral("tipo"), true, 40},
            {QStringLiteral("CPF"), QStringLiteral("cpf"), true, 110, {}, QStringLiteral("000.000.000-00")}};
}

} // namespace

class TestDbGrid : public QObject {
    Q_OBJECT
private slots:
    // Set once for the whole run. init clears the recorded messages, so Dialogs::messages() in a
    // test holds only that test's messages.
    void initTestCase() { Dialogs::setScripted(true); }
    void init() { Dialogs::clearRecorded(); }

    void displayText_data();
    void displayText();
    void layoutRoundTrip();
    void missingLayoutFileChangesNothing();
    void arrangementSurvivesReload();
    void chooserRefusesNoColumns();
    void cellColour();
    void currentRowFollowsBothWays();
    void exportTableAsShown();
    void keysReachTheScreen();
};

void TestDbGrid::displayText_data()
{
    QTest::addColumn<db::FieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");

    using T = db::FieldType;
    // The expected texts imply four decimals in the raw value: 12345000 is 1234.5, shown as
    // "1.234,50", and -25050 is -2.505, rounded away from zero to "-2,51".
    const auto money = [](qint64 raw) { return QVariant::fromValue(db::Currency::fromRaw(raw)); };
    QTest::newRow("money grouped") << T::Currency << money(12345000) << "" << "" << "1.234,50";
    QTest::newRow("money millions") << T::Currency << money(12345678900) << "" << "" << "1.234.567,89";
    QTest::newRow("money rounds half away") << T::Currency << money(-25050) << "" << "" << "-2,51";
    QTest::newRow("money zero") << T::Currency << money(0) << "" << "" << "0,00";
    // A float with the format ",0.00" is grouped and given two decimals, the same way as money.
    QTest::newRow("float as money") << T::Float << QVariant(1234.5) << "" << ",0.00" << "1.234,50";
    QTest::newRow("integer plain") << T::Integer << QVariant(123456) << "" << "" << "123456";
    QTest::newRow("date") << T::Date << QVariant(QDate(2024, 3, 7)) << "" << "" << "07/03/2024";
    QTest::newRow("datetime") << T::DateTime << QVariant(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9))) << ""
                              << "" << "07/03/2024 14:05:09";
    QTest::newRow("datetime no seconds") << T::DateTime << QVariant(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)))
                                         << "" << "dd/MM/yyyy hh:mm" << "07/03/2024 14:05";
    // A mask fills bare digits in. An already punctuated value comes out unchanged, and a value
    // shorter than the mask is shown as it stands.
    QTest::newRow("cpf digits") << T::Text << QVariant("12345678909") << "000.000.000-00" << ""
                                << "123.456.789-09";
    QTest::newRow("cpf already punctuated") << T::Text << QVariant("123.456.789-09") << "000.000.000-00" << ""
                                            << "123.456.789-09";
    QTest::newRow("cpf incomplete kept") << T::Text << QVariant("1234") << "000.000.000-00" << "" << "1234";
    QTest::newRow("cep") << T::Text << QVariant("40110150") << "99999-999" << "" << "40110-150";
    // A null value shows as an empty text for every type, with or without a mask.
    QTest::newRow("null text") << T::Text << QVariant() << "000.000.000-00" << "" << "";
    QTest::newRow("null money") << T::Currency << QVariant() << "" << "" << "";
    QTest::newRow("null date") << T::Date << QVariant() << "" << "" << "";
}

void TestDbGrid::displayText()
{
    QFETCH(db::FieldType, type);
    QFETCH(QVariant, value);
    QFETCH(QString, mask);
    QFETCH(QString, format);
    QFETCH(QString, shown);

    db::RowSet rs;
    // A width of 20 is given whatever the type; only the text type makes use of it.
    rs.addField(fieldDef(QStringLiteral("v"), type, 20));
    rs.createLocal();
    rs.append();
    rs.setValue(QStringLiteral("v"), value);
    // post() must succeed, or the model would have no row to show.
    QVERIFY(rs.post());

    RowSetModel model(&rs);
    GridColumn col{QStringLiteral("V"), QStringLiteral("v")};
    col.mask = mask;
    col.format = format;
    model.setColumns({col});
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 0)).toString(), shown);
}

void TestDbGrid::layoutRoundTrip()
{
    QTemporaryDir tmp;
    // saveLayout has to create the missing Columns directory; the QFile::exists check below proves
    // it did.
    const QString path = tmp.path() + QStringLiteral("/Columns/lista.col");   // Columns/ does not exist yet
    People p({{"ANA", "C", "12345678909"}});
    {
        DbGrid g;
        g.setRowSet(&p.rs);
        g.setColumns(peopleColumns());
        // This moves the visual section of "tipo" to the front; the model's columns keep their
        // order.
        g.horizontalHeader()->moveSection(2, 0);            // Tipo first
        g.setColumnWidthOf(QStringLiteral("nome"), 230);
        g.setColumnVisible(QStringLiteral("cpf"), false);
        g.setColumnTitle(QStringLiteral("n"), QStringLiteral("Código"));
        QVERIFY(g.saveLayout(path));
    }
    QVERIFY(QFile::exists(path));

    // The screen meanwhile lost "tipo" and gained "email".
    QVector<GridColumn> cols = peopleColumns();
    cols.removeAt(2);
    cols << GridColumn{QStringLiteral("E-mail"), QStringLiteral("email"), true, 120};
    DbGrid g;
    g.setRowSet(&p.rs);
    g.setColumns(cols);
    QVERIFY(g.loadLayout(path));
    // The saved order was tipo, n, nome, cpf. "tipo" is no longer on the screen, so its entry is
    // ignored, and "email" is absent from the file, so it goes after the saved columns and keeps
    // its own title. That leaves n, nome, cpf (hidden) and email.
    QCOMPARE(g.visibleFields(), (QStringList{"n", "nome", "email"}));
    QCOMPARE(g.fieldAt(2), QStringLiteral("cpf"));           // saved hidden, still in its place
    QVERIFY(!g.isColumnVisible(QStringLiteral("cpf")));
    QCOMPARE(g.columnWidthOf(QStringLiteral("nome")), 230);
    QCOMPARE(g.columnTitle(QStringLiteral("n")), QStringLiteral("Código"));
    QCOMPARE(g.columnTitle(QStringLiteral("email")), QStringLiteral("E-mail"));
}

void TestDbGrid::missingLayoutFileChangesNothing()
{
    QTemporaryDir tmp;
    People p({});
    DbGrid g;
    g.setRowSet(&p.rs);
    g.setColumns(peopleColumns());
    // A file that does not exist makes loadLayout return false.
    QVERIFY(!g.loadLayout(tmp.path() + QStringLiteral("/Columns/nada.col")));
    QFile bad(tmp.path() + QStringLiteral("/bad.col"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("[nome]\nWidth=10\n");
    bad.close();
    // A file that holds only a width for one field is also rejected. The checks below show that
    // the rejected file changed nothing, and the widths keep their defaults.
    QVERIFY(!g.loadLayout(bad.fileName()));
    QCOMPARE(g.visibleFields(), (QStringList{"n", "nome", "tipo", "cpf"}));
    QCOMPARE(g.columnWidthOf(QStringLiteral("nome")), 160);
}

// Sorting and reopening reset the rows; the user's arrangement of the columns stays.
void TestDbGrid::arrangementSurvivesReload()
{
    People p({{"BIA", "C", ""}, {"ANA", "D", ""}});
    DbGrid g;
    g.setRowSet(&p.rs);
    g.setColumns(peopleColumns());
    // Puts "cpf" first in the view. After the sort, the order, the hidden column and the width
    // must all be unchanged.
    g.horizontalHeader()->moveSection(3, 0);
    g.setColumnVisible(QStringLiteral("tipo"), false);
    g.setColumnWidthOf(QStringLiteral("nome"), 200);
    p.rs.sortBy(QStringLiteral("nome"), true);
    QCOMPARE(g.visibleFields(), (QStringList{"cpf", "n", "nome"}));
    QCOMPARE(g.columnWidthOf(QStringLiteral("nome")), 200);
    // Index column 1 is the model's "nome", wherever its section is shown; after the ascending
    // sort, row 0 is ANA.
    QCOMPARE(g.gridModel()->data(g.gridModel()->index(0, 1)).toString(), QStringLiteral("ANA"));
}

void TestDbGrid::chooserRefusesNoColumns()
{
    People p({{"ANA", "C", ""}});
    DbGrid g;
    g.setRowSet(&p.rs);
    g.setColumns(peopleColumns());

    bool stayedOpen = false;
    QString caption, okText;
    // The corner button opens the chooser, and answerModal's result is checked below to be 1. The
    // first OK, with every box cleared, must leave the dialog open with a message. The second OK,
    // with Nome and CPF checked, is accepted.
    const int shown = answerModal<ColumnChooser>([&] { g.cornerButton()->click(); }, [&](ColumnChooser* chooser) {
        caption = chooser->windowTitle();
        okText = chooser->okButton()->text();
        for (auto* box : chooser->checkBoxes()) box->setChecked(false);
        chooser->okButton()->click();
        stayedOpen = chooser->result() != QDialog::Accepted;
        chooser->checkBoxes()[1]->setChecked(true);    // "Nome"
        chooser->checkBoxes()[3]->setChecked(true);    // "CPF"
        chooser->okButton()->click();
    });
    QCOMPARE(shown, 1);

    QCOMPARE(caption, QStringLiteral("Selecionar Colunas"));
    QCOMPARE(okText, QStringLiteral("&OK"));
    QVERIFY(stayedOpen);
    QCOMPARE(Dialogs::messages(), QStringList{QStringLiteral("Selecione pelo menos uma coluna.")});
    QCOMPARE(g.visibleFields(), (QStringList{"nome", "cpf"}));
}

void TestDbGrid::cellColour()
{
    People p({{"ANA", "C", ""}, {"BIA", "D", ""}, {"CAIO", "X", ""}});
    DbGrid g;
    g.setRowSet(&p.rs);
    g.setColumns(peopleColumns());
    // The callback gets the row, the field and the value. std::nullopt leaves the foreground role
    // invalid, as for the CAIO row with "X" and for the "nome" column.
    g.setCellColor([](int, const QString& field, const QVariant& v) -> std::optional<QColor> {
        if (field != QLatin1String("tipo")) return std::nullopt;
        if (v.toString() == QLatin1String("C")) return QColor(0, 128, 0);
        if (v.toString() == QLatin1String("D")) return QColor(255, 0, 0);
        return std::nullopt;
    });
    auto* m = g.gridModel();
    QCOMPARE(m->data(m->index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    QCOMPARE(m->data(m->index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QVERIFY(!m->data(m->index(2, 2), Qt::ForegroundRole).isValid());
    QVERIFY(!m->data(m->index(0, 1), Qt::ForegroundRole).isValid());
    // An edited row is drawn with its new value.
    p.rs.setCurrent(2);
    p.rs.edit();
    p.rs.setValue(QStringLiteral("tipo"), QStringLiteral("D"));
    p.rs.post();
    QCOMPARE(m->data(m->index(2, 2), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

    // The colour survives the selection: the selected row's cell is still drawn red.
    g.resize(400, 200);
    p.rs.setCurrent(1);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QImage shot = g.viewport()->grab(g.visualRect(m->index(1, 2))).toImage();
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y)
        for (int x = 0; x < shot.width() && !red; ++x) {
            const QColor c = shot.pixelColor(x, y);
            red = c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    QVERIFY2(red, "the selected debit cell lost its red");
}

void TestDbGrid::currentRowFollowsBothWays()
{
    People p({{"ANA", "C", ""}, {"BIA", "D", ""}, {"CAIO", "X", ""}});
    DbGrid g;
    g.setRowSet(&p.rs);
    g.setColumns(peopleColumns());
    // A freshly filled grid starts on the row set's current row, 0.
    QCOMPARE(g.currentRow(), 0);
    p.rs.setCurrent(2);
    QCOMPARE(g.currentRow(), 2);
    g.setCurrentIndex(g.gridModel()->index(1, 1));
    QCOMPARE(p.rs.current(), 1);
    // While a row is being edited the grid cannot move away from it.
    p.rs.edit();
    g.setCurrentIndex(g.gridModel()->index(0, 1));
    QCOMPARE(p.rs.current(), 1);
    // The attempt to move to row 0 while row 1 is being edited leaves the row set on 1.
    // QTRY_COMPARE waits until the grid shows row 1 again rather than requiring it at once.
    QTRY_COMPARE(g.currentRow(), 1);
    p.rs.cancel();
    // A removed row leaves the grid on the row set's new current row.
    p.rs.remove();
    QCOMPARE(g.gridModel()->rowCount(), 2);
    QCOMPARE(g.currentRow(), p.rs.current());
}

void TestDbGrid::exportTableAsShown()
{
    People p({{"BIA", "C", "12345678909"}, {"ANA", "D", ""}, {"CAIO", "", "98765432100"}});
    DbGrid g;
    g.setRowSet(&p.rs);
    g.setColumns(peopleColumns());
    g.horizontalHeader()->moveSection(3, 0);                 // CPF first
    g.setColumnVisible(QStringLiteral("tipo"), false);
    g.setColumnWidthOf(QStringLiteral("nome"), 180);
    // Descending by nome gives CAIO, BIA, ANA. The export follows the visual order (CPF, n, nome),
    // leaves out the hidden tipo, and keeps the set width of 180.
    p.rs.sortBy(QStringLiteral("nome"), false);

    const ExportTable t = g.exportTable();
    QCOMPARE(t.columns.size(), 3);
    QCOMPARE(t.columns[0].title, QStringLiteral("CPF"));
    QCOMPARE(t.columns[1].field, QStringLiteral("n"));
    QCOMPARE(t.columns[1].type, db::FieldType::Integer);
    QCOMPARE(t.columns[2].width, 180);
    // The rows hold the shown texts: the masked CPF, n as plain text, and an empty CPF left empty.
    QCOMPARE(t.rows, (QVector<QStringList>{{"987.654.321-00", "3", "CAIO"},
                                           {"123.456.789-09", "1", "BIA"},
                                           {"", "2", "ANA"}}));
}

void TestDbGrid::keysReachTheScreen()
{
    People p({{"ANA", "C", ""}});
    DbGrid g;
    g.setRowSet(&p.rs);
    g.setColumns(peopleColumns());
    QSignalSpy typed(&g, &DbGrid::keyTyped);
    QSignalSpy enter(&g, &DbGrid::enterPressed);
    QSignalSpy title(&g, &DbGrid::titleClicked);
    // Each typed character emits keyTyped, giving 2 for "m1". Return emits enterPressed. Down
    // emits neither, so the counts stay at 2 and 1.
    QTest::keyClicks(&g, QStringLiteral("m1"));
    QTest::keyClick(&g, Qt::Key_Return);
    QTest::keyClick(&g, Qt::Key_Down);
    QCOMPARE(typed.size(), 2);
    QCOMPARE(typed[0][0].toString(), QStringLiteral("m"));
    QCOMPARE(enter.size(), 1);
    // A click on section 1 is reported with that column's field name, "nome".
    emit g.horizontalHeader()->sectionClicked(1);
    QCOMPARE(title.size(), 1);
    QCOMPARE(title[0][0].toString(), QStringLiteral("nome"));
}

QTEST_MAIN(TestDbGrid)
#include "tst_dbgrid.moc"
