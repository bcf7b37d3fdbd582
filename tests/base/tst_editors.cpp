/*
 * Checks the editors bound to a db::RowSet field: a QLineEdit, a memo, DateEdit, CalcEdit,
 * RadioGroup and combo boxes. Each test builds a local row set (mostly the two-client Clients
 * fixture), binds an editor, then drives it with synthetic key events, clicks, accessibility calls
 * or row-set moves (next, edit, post, insert, cancel, close). It then compares the editor's text
 * with the value stored in the row. Dialogs run scripted for the whole run and their record is
 * cleared before each test, so messages can be read back with Dialogs::messages(). Modal dialogs
 * such as the calendar and the calculator are answered by a handler through answerModal.
 */
#include "support/ModalDriver.h"
#include "support/LocalRows.h"

#include "ui/BoundEditors.h"
#include "ui/Dialogs.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace ui;

Q_DECLARE_METATYPE(ui::EditOptions)

namespace {

// Two clients in a local row set.
struct Clients {
    // Holds the fixture's rows. ANA is the first and current row after construction, and BRUNO is
    // the second, with a null date and a null value.
    db::RowSet rs;
    Clients()
    {
        // ANA's value is 1050 cents, shown as "10,50". BRUNO's date and value are built as empty
        // QVariants so those fields start null, which several tests rely on.
        fillLocal(rs,
                  {fieldDef("nome", db::FieldType::Text, 80), fieldDef("sexo", db::FieldType::FixedText, 1),
                   fieldDef("dtnasc", db::FieldType::Date), fieldDef("plano", db::FieldType::Integer),
                   fieldDef("valor", db::FieldType::Currency)},
                  {{"ANA", "F", QDate(1990, 5, 17), 2, QVariant::fromValue(db::Currency::fromCents(1050))},
                   {"BRUNO", "M", QVariant(), 1, QVariant()}});
    }
};

// Types text as key presses, one per character (accented letters and emoji included).
void typeText(QWidget* w, const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        // A character outside the BMP, such as an emoji, is two UTF-16 units. When a high
        // surrogate has a partner after it, both go out in one key event, as a keyboard would send
        // them. A high surrogate in the last position is sent alone.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString c = text.mid(i, pair ? 2 : 1);
        // Skips the low surrogate already sent. For "a😀" this sends "a", then the two-unit emoji,
        // which is two key presses and not three.
        i += pair ? 1 : 0;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c);
        QApplication::sendEvent(w, &press);
        // Each press gets a matching release, so editors that react to either event see a complete
        // keystroke.
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

class TestEditors : public QObject {
    Q_OBJECT
private slots:
    // With dialogs scripted, messages are recorded rather than shown, so no test blocks on a
    // message box.
    void initTestCase() { Dialogs::setScripted(true); }
    // Each test then sees only the messages it produced.
    void init() { Dialogs::clearRecorded(); }

    void typing_data();
    void typing();
    void pastedTextCut();
    void editableOnlyWhileEditing();
    void followsCurrentRow();
    void dateEdit();
    void calendarPopup();
    void radioGroupAndLookup();
    void money_data();
    void money();
    void valueGivenOtherwise_data();
    void valueGivenOtherwise();
    void moneyCalculator_data();
    void moneyCalculator();
};

void TestEditors::typing_data()
{
    QTest::addColumn<EditOptions>("options");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");

    EditOptions upper;
    upper.charCase = CharCase::Upper;
    EditOptions card;
    card.dropLowerCase = true;
    EditOptions cpf;
    cpf.mask = "000.000.000-00";
    EditOptions cep;
    cep.mask = "99999-999";

    // Each row gives the options, the column size, the keystrokes, the text expected in the editor
    // and the text expected in the field.
    QTest::newRow("upper case") << upper << 80 << "maria da conceição" << "MARIA DA CONCEIÇÃO" << "MARIA DA CONCEIÇÃO";
    QTest::newRow("card drops lower case") << card << 60 << "12ab3Cd4" << "123C4" << "123C4";
    QTest::newRow("cpf stores digits") << cpf << 20 << "12345678909" << "123.456.789-09" << "12345678909";
    // Mask characters are not stored. The x is refused, so the six digits fill "123.456." and the
    // rest of the mask stays empty, while only "123456" reaches the row.
    QTest::newRow("cpf ignores letters") << cpf << 20 << "123x456" << "123.456.-" << "123456";
    QTest::newRow("cep stores digits") << cep << 10 << "40110150" << "40110-150" << "40110150";
    // Only the first five of eight typed characters are taken, because the column holds 5.
    QTest::newRow("field size limits") << EditOptions() << 5 << "abcdefgh" << "abcde" << "abcde";
    // The size is the column's, in characters as the database counts them: an emoji is one.
    const QString emoji = QStringLiteral("\U0001F600");
    // Five code points fill the column even though the emoji takes two UTF-16 units, so "abcd"
    // plus the emoji is six units and still fits, and the trailing x is dropped.
    QTest::newRow("an emoji counts once") << EditOptions() << 5 << "abcd" + emoji + "x" << "abcd" + emoji << "abcd" + emoji;
    QTest::newRow("120 with an emoji, upper case")
        << upper << 120 << QString(119, 'a') + emoji + "b" << QString(119, 'A') + emoji << QString(119, 'A') + emoji;
    // A declared maxLength of 10 overrides the column's 80. "ABC", the emoji and "DEFGHI" make 3 +
    // 1 + 6 = 10 code points, so "JKL" is cut.
    EditOptions declared = upper;
    declared.maxLength = 10;
    QTest::newRow("declared size") << declared << 80 << "abc" + emoji + "defghijkl" << "ABC" + emoji + "DEFGHI"
                                   << "ABC" + emoji + "DEFGHI";
}

void TestEditors::typing()
{
    QFETCH(EditOptions, options);
    QFETCH(int, size);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);

    db::RowSet rs;
    // A new row set with a single text column of the row's size, and one appended row to receive
    // the typing.
    rs.addField(fieldDef("v", db::FieldType::Text, size));
    rs.createLocal();
    rs.append();
    QLineEdit edit;
    bindLineEdit(&edit, &rs, "v", options);
    // Typing starts at the beginning, so the editor's initial cursor position cannot move the
    // result.
    edit.setCursorPosition(0);
    typeText(&edit, typed);
    QCOMPARE(edit.text(), shown);
    QCOMPARE(rs.value("v").toString(), stored);
}

// Text pasted or dropped in is cut at the column's size, at the end of what
// came in; a memo bound to a sized column keeps to it the same way.
void TestEditors::pastedTextCut()
{
    const QString emoji = QStringLiteral("\U0001F600");
    db::RowSet rs;
    rs.addField(fieldDef("v", db::FieldType::Text, 6));
    rs.createLocal();
    rs.append();
    QLineEdit edit;
    bindLineEdit(&edit, &rs, "v", {});
    typeText(&edit, "ab");
    // The insertion point is between "a" and "b". With 2 of 6 code points used, 4 are free, so
    // only the emoji and "123" of the pasted text are kept, and "b" stays after them.
    edit.setCursorPosition(1);
    edit.insert(emoji + "123456");
    QCOMPARE(edit.text(), "a" + emoji + "123b");
    QCOMPARE(rs.value("v").toString(), "a" + emoji + "123b");

    QPlainTextEdit memo;
    bindMemo(&memo, &rs, "v");
    QCOMPARE(memo.toPlainText(), "a" + emoji + "123b");
    // The memo already holds 6 code points, so appending at the end adds nothing.
    memo.moveCursor(QTextCursor::End);
    memo.insertPlainText(emoji + "xyz");
    QCOMPARE(memo.toPlainText(), "a" + emoji + "123b");
    memo.clear();
    // In the empty memo, two emoji count as two code points and leave room for four digits, so
    // "567" is cut.
    memo.insertPlainText(emoji + emoji + "1234567");
    QCOMPARE(memo.toPlainText(), emoji + emoji + "1234");
    QCOMPARE(rs.value("v").toString(), emoji + emoji + "1234");
}

void TestEditors::editableOnlyWhileEditing()
{
    Clients c;
    QLineEdit nome;
    DateEdit nasc;
    RadioGroup sexo;
    sexo.setItems({"Masculino", "Feminino"}, {"M", "F"});
    CalcEdit valor;
    bindLineEdit(&nome, &c.rs, "nome", {});
    bindDateEdit(&nasc, &c.rs, "dtnasc");
    bindRadioGroup(&sexo, &c.rs, "sexo");
    bindCalcEdit(&valor, &c.rs, "valor");

    // Returns the line edit's state and only warns if another editor disagrees. Checking every
    // editor here means the test also covers the date, money and radio editors.
    auto editable = [&] {
        const bool e = !nome.isReadOnly();
        if (e != !nasc.isReadOnly() || e != !valor.isReadOnly() || e != sexo.buttons()[0]->isEnabled())
            qWarning("editors disagree");
        return e;
    };
    QVERIFY(!editable());
    // While the row is only browsed, typing is refused and the stored name stays ANA.
    typeText(&nome, "X");
    QCOMPARE(c.rs.value("nome").toString(), QStringLiteral("ANA"));

    c.rs.edit();
    QVERIFY(editable());
    // Puts the cursor at the end of "ANA" so the typed letters are appended.
    nome.setCursorPosition(3);
    typeText(&nome, "LIA");
    QCOMPARE(c.rs.value("nome").toString(), QStringLiteral("ANALIA"));
    c.rs.post();
    QVERIFY(!editable());

    // A new blank row empties the editors. Cancelling it returns to the previous row, whose posted
    // name is ANALIA.
    c.rs.insert();
    QVERIFY(editable());
    QVERIFY(nome.text().isEmpty());
    QVERIFY(nasc.isBlank());
    c.rs.cancel();
    QVERIFY(!editable());
    QCOMPARE(nome.text(), QStringLiteral("ANALIA"));
}

void TestEditors::followsCurrentRow()
{
    Clients c;
    QLineEdit nome;
    CalcEdit valor;
    bindLineEdit(&nome, &c.rs, "nome", {});
    bindCalcEdit(&valor, &c.rs, "valor");
    // The field holds 1050 cents and is shown with a decimal comma.
    QCOMPARE(valor.text(), QStringLiteral("10,50"));
    c.rs.next();
    QCOMPARE(nome.text(), QStringLiteral("BRUNO"));
    QVERIFY(valor.text().isEmpty());
    // Closing the row set leaves no current row, so the bound editor is emptied.
    c.rs.close();
    QVERIFY(nome.text().isEmpty());
}

void TestEditors::dateEdit()
{
    Clients c;
    DateEdit nasc;
    bindDateEdit(&nasc, &c.rs, "dtnasc");
    QCOMPARE(nasc.text(), QStringLiteral("17/05/1990"));
    c.rs.next();
    QVERIFY(nasc.isBlank());                 // null date: nothing shown, not 30/12/1899
    QVERIFY(nasc.isValidInput());
    QVERIFY(!nasc.date().isValid());

    c.rs.edit();
    nasc.setCursorPosition(0);
    // The date is typed as digits into the mask. 31 February does not exist, so nothing is stored,
    // validate() fails and exactly one message naming the date is recorded.
    typeText(&nasc, "31022024");     // no such day
    QVERIFY(c.rs.isNull("dtnasc"));
    QVERIFY(!nasc.validate());
    QCOMPARE(Dialogs::messages(), QStringList{QStringLiteral("'31/02/2024' não é uma data válida.")});

    nasc.clear();
    nasc.setCursorPosition(0);
    // 2024 is a leap year, so 29/02/2024 is accepted and stored.
    typeText(&nasc, "29022024");
    QCOMPARE(c.rs.asDate("dtnasc"), QDate(2024, 2, 29));
    nasc.selectAll();
    // Deleting all the text makes the field null again, rather than storing some default date.
    QTest::keyClick(&nasc, Qt::Key_Delete);
    QVERIFY(c.rs.isNull("dtnasc"));
}

void TestEditors::calendarPopup()
{
    Clients c;
    DateEdit nasc;
    bindDateEdit(&nasc, &c.rs, "dtnasc");
    QString title;
    Qt::DayOfWeek firstDay = Qt::Monday;
    // Records what the dialog showed. It checks that the calendar opens on the field's date (ANA's
    // 17/05/1990), picks 2 January 1991 and accepts.
    const auto calendario = [&](QDialog* d) {
        title = d->windowTitle();
        auto* cal = d->findChild<QCalendarWidget*>();
        QVERIFY(cal);
        firstDay = cal->firstDayOfWeek();
        QCOMPARE(cal->selectedDate(), QDate(1990, 5, 17));
        cal->setSelectedDate(QDate(1991, 1, 2));
        d->accept();
    };
    // The title stays empty below, which shows the handler never ran while the row was not in
    // edit.
    QCOMPARE(answerModal<QDialog>([&] { nasc.showCalendar(); }, calendario), 0);   // browsing: read-only, nothing opens
    QVERIFY(title.isEmpty());
    c.rs.edit();
    QCOMPARE(answerModal<QDialog>([&] { nasc.showCalendar(); }, calendario), 1);
    QCOMPARE(title, QStringLiteral("Selecione a Data"));
    // The calendar opens with Sunday as the first day of the week, even though firstDay started as
    // Monday.
    QCOMPARE(firstDay, Qt::Sunday);
    QCOMPARE(nasc.text(), QStringLiteral("02/01/1991"));
    QCOMPARE(c.rs.asDate("dtnasc"), QDate(1991, 1, 2));
}

void TestEditors::radioGroupAndLookup()
{
    Clients c;
    RadioGroup sexo;
    sexo.setItems({"Masculino", "Feminino"}, {"M", "F"});
    bindRadioGroup(&sexo, &c.rs, "sexo");
    // ANA's sex is "F", which is the second value, so index 1.
    QCOMPARE(sexo.itemIndex(), 1);

    db::RowSet planos;
    planos.addField(fieldDef("id", db::FieldType::Integer));
    planos.addField(fieldDef("nome", db::FieldType::Text, 60));
    planos.createLocal();
    // Plan ids 1, 2 and 4 are given, so a combo index and a plan id differ after the second plan.
    for (auto [id, nome] : {std::pair{1, "DINHEIRO"}, std::pair{2, "CARTÃO"}, std::pair{4, "CREDIÁRIO"}}) {
        planos.append();
        planos.setValue("id", id);
        planos.setValue("nome", QString::fromUtf8(nome));
        planos.post();
    }
    QComboBox plano;
    bindLookupCombo(&plano, &c.rs, "plano", &planos, "id", "nome");
    QCOMPARE(plano.count(), 3);
    // ANA has plan 2, so the combo shows that plan's name, CARTÃO.
    QCOMPARE(plano.currentText(), QStringLiteral("CARTÃO"));

    c.rs.edit();
    sexo.buttons()[0]->click();
    // Sends both the user's activated signal and a programmatic index change. Index 2 is the plan
    // with id 4.
    emit plano.activated(2);
    plano.setCurrentIndex(2);
    c.rs.post();
    QCOMPARE(c.rs.value("sexo").toString(), QStringLiteral("M"));
    QCOMPARE(c.rs.asInt("plano"), 4);

    // BRUNO has plan 1 and "M", so the combo and the radio group follow the new current row.
    c.rs.next();                              // plan 1, male
    QCOMPARE(plano.currentText(), QStringLiteral("DINHEIRO"));
    QCOMPARE(sexo.itemIndex(), 0);
}

// Money typed as people type it in Brazil. "§" is the numeric keypad's
// decimal key; refused text stores nothing, warns when leaving and keeps the
// cursor in the field.
const qint64 refused = std::numeric_limits<qint64>::min();

// Each row gives the typed text, the cents expected in the field (or refused) and the text
// expected once focus leaves.
void TestEditors::money_data()
{
    // A "§" in typed stands for the keypad's decimal key.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("shown");
    // Thousands use points and decimals use a comma. Accepted values are shown again with grouping
    // and two decimals.
    QTest::newRow("grouped with decimals") << "1.234,56" << qint64(123456) << "1.234,56";
    QTest::newRow("plain with decimals") << "1234,56" << qint64(123456) << "1.234,56";
    QTest::newRow("grouped thousands") << "1.500" << qint64(150000) << "1.500,00";
    QTest::newRow("millions") << "1.234.567,8" << qint64(123456780) << "1.234.567,80";
    QTest::newRow("whole") << "1234" << qint64(123400) << "1.234,00";
    QTest::newRow("half") << "0,5" << qint64(50) << "0,50";
    QTest::newRow("no whole part") << ",50" << qint64(50) << "0,50";
    QTest::newRow("negative") << "-0,75" << qint64(-75) << "-0,75";
    // The data shows the keypad key acting as a comma when it comes first or after four digits.
    // After "12" it acts as a point, and after "1,5" it adds a second comma; both of those are
    // refused.
    QTest::newRow("keypad after four digits") << "1234§5" << qint64(123450) << "1.234,50";
    QTest::newRow("keypad first") << "§5" << qint64(50) << "0,50";
    QTest::newRow("keypad after a comma") << "1,5§" << refused << "1,5,";
    QTest::newRow("keypad where thousands fit") << "12§5" << refused << "12.5";
    // A point followed by only two digits is no thousands group, so this is refused rather than
    // read as 1.23.
    QTest::newRow("point and two decimals") << "1.23" << refused << "1.23";
    QTest::newRow("two commas") << "12,345,6" << refused << "12,345,6";
    QTest::newRow("letters") << "12a" << refused << "12a";
    QTest::newRow("five decimals") << "1,23456" << refused << "1,23456";
    QTest::newRow("bad group") << "1.2345" << refused << "1.2345";
    // A minus sign with no digits carries no amount.
    QTest::newRow("sign only") << "-" << refused << "-";
}

void TestEditors::money()
{
    QFETCH(QString, typed);
    QFETCH(qint64, cents);
    QFETCH(QString, shown);
    Clients c;
    QWidget w;
    auto* valor = new CalcEdit(&w);
    auto* other = new QLineEdit(&w);
    bindCalcEdit(valor, &c.rs, "valor");
    // The window is shown so that focus can move between its two editors. Leaving the money field
    // is what triggers its check.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    c.rs.edit();
    valor->setFocus();
    valor->clear();
    // Keypad presses are sent with KeypadModifier. Every other character goes through typeText.
    for (QChar ch : typed) {
        if (ch == QChar(0xA7)) QTest::keyClick(valor, Qt::Key_Period, Qt::KeypadModifier);
        else typeText(valor, QString(ch));
    }
    // Refused text leaves the field null as soon as it is typed, before focus leaves.
    if (cents == refused) {
        QVERIFY(c.rs.isNull("valor"));
        QVERIFY(!valor->hasValidValue());
    } else {
        QCOMPARE(c.rs.asCurrency("valor"), db::Currency::fromCents(cents));
    }
    other->setFocus();
    // The reformatting and the warning happen when focus leaves, so QTRY waits for them.
    QTRY_COMPARE(valor->text(), shown);
    if (cents == refused) {
        QTRY_COMPARE(Dialogs::messages(), QStringList{CalcEdit::InvalidMessage});
        // After the warning, focus stays in the money field rather than moving to the other
        // editor.
        QCOMPARE(QApplication::focusWidget(), valor);
        QVERIFY(c.rs.isNull("valor"));
    } else {
        QVERIFY(Dialogs::messages().isEmpty());
        db::Currency back;     // what is shown reads back as what was stored
        // LeValor reads the displayed text back. For example, "1.234,00" must give 123400 cents
        // again.
        QVERIFY(LeValor(valor->text(), &back));
        QCOMPARE(back, db::Currency::fromCents(cents));
    }
}

// The calculator drop-down: typed or clicked, its result goes into the field.
void TestEditors::moneyCalculator_data()
{
    // A carriage return in keys stands for the Return key.
    QTest::addColumn<QString>("keys");      // typed into the calculator; "!" is Esc
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<qint64>("cents");      // stored afterwards
    // The calculator starts from the field's 10,50, so adding 5 and multiplying by 2 gives 31,00,
    // which is 3100 cents.
    QTest::newRow("operations from the value") << "+5*2\r\r" << QStringList{} << qint64(3100);   // (10,50 + 5) x 2
    // "C" clears the value. 12,5 / 4 is 3,125, which is stored as 313 cents.
    QTest::newRow("a new number") << "C12,5/4\r\r" << QStringList{} << qint64(313);              // 3,125 -> 3,13
    // The calculator's buttons are clicked by their labels. The keypad sequence enters 7,25 and OK
    // accepts it.
    QTest::newRow("buttons") << "" << QStringList{"C", "7", ",", "2", "5", "OK"} << qint64(725);
    QTest::newRow("escape keeps the value") << "999!" << QStringList{} << qint64(1050);
    // Dividing by zero does not reach the field: after Escape, the original 1050 cents remains.
    QTest::newRow("division by zero") << "/0\r\r!" << QStringList{} << qint64(1050);
}

void TestEditors::moneyCalculator()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, clicks);
    QFETCH(qint64, cents);
    Clients c;
    CalcEdit valor;
    bindCalcEdit(&valor, &c.rs, "valor");
    c.rs.edit();
    // F4 on the money editor opens the calculator dialog. The handler types the keys and stops
    // once the dialog has closed, since later keys would go to a hidden dialog.
    const int shown = answerModal<QDialog>([&] { QTest::keyClick(&valor, Qt::Key_F4); }, [&](QDialog* d) {
        QCOMPARE(d->objectName(), QStringLiteral("Calculadora"));
        for (QChar k : keys) {
            if (k == QLatin1Char('\r')) QTest::keyClick(d, Qt::Key_Return);
            else if (k == QLatin1Char('!')) QTest::keyClick(d, Qt::Key_Escape);
            else QTest::keyClicks(d, QString(k));
            if (!d->isVisible()) break;
        }
        for (const QString& b : clicks)
            if (auto* button = d->findChild<QPushButton*>(QStringLiteral("tecla") + b)) button->click();
    });
    // One calculator dialog must have been answered in every row, including those closed with
    // Escape.
    QCOMPARE(shown, 1);
    QCOMPARE(c.rs.asCurrency("valor"), db::Currency::fromCents(cents));
    // The editor shows the stored amount in the same format Currency::format gives.
    QCOMPARE(valor.text(), db::Currency::fromCents(cents).format());
}

// A value given without typing or clicking (through the accessibility interface,
// as screen readers and dictation do, or set by code) reaches the row all the same.
void TestEditors::valueGivenOtherwise_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    // Each row names the editor to bind, the field it is bound to and the value expected after
    // post().
    QTest::newRow("line edit, text set") << "line" << "nome" << QVariant("JOANA");
    QTest::newRow("date, text set") << "date" << "dtnasc" << QVariant(QDate(2020, 2, 14));
    QTest::newRow("money, text set") << "money" << "valor" << QVariant::fromValue(db::Currency::fromCents(1250));
    QTest::newRow("radio button toggled") << "radio" << "sexo" << QVariant("M");
    QTest::newRow("lookup list, choice changed") << "lookup" << "plano" << QVariant(4);
    QTest::newRow("fixed list, choice changed") << "list" << "sexo" << QVariant("M");
}

void TestEditors::valueGivenOtherwise()
{
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    Clients c;                                // ANA, F, 17/05/1990, plan 2, 10,50
    // A local plan list with ids 1, 2 and 4, used only by the lookup row.
    db::RowSet planos;
    fillLocal(planos, {fieldDef("id", db::FieldType::Integer), fieldDef("nome", db::FieldType::Text, 60)},
              {{1, "DINHEIRO"}, {2, "CARTÃO"}, {4, "CREDIÁRIO"}});
    QWidget w;
    auto* linha = new QLineEdit(&w);
    auto* data = new DateEdit(&w);
    auto* valor = new CalcEdit(&w);
    // All the editors are created, but only the one named by the row is bound. The others take no
    // part in the test.
    auto* sexo = new RadioGroup(QString(), &w);
    sexo->setItems({"Masculino", "Feminino"}, {"M", "F"});
    auto* plano = new QComboBox(&w);
    auto* lista = new QComboBox(&w);
    // The fixed list holds the stored values themselves, so index 0 means "M".
    lista->addItems({"M", "F"});
    if (editor == "line") bindLineEdit(linha, &c.rs, field, {});
    else if (editor == "date") bindDateEdit(data, &c.rs, field);
    else if (editor == "money") bindCalcEdit(valor, &c.rs, field);
    else if (editor == "radio") bindRadioGroup(sexo, &c.rs, field);
    else if (editor == "lookup") bindLookupCombo(plano, &c.rs, field, &planos, "id", "nome");
    else bindComboBox(lista, &c.rs, field);
    c.rs.edit();

    // Sets the editor's value through its accessibility interface, the way assistive tools do,
    // with no key events.
    auto texto = [](QWidget* e, const QString& t) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(e);
        QVERIFY(a);
        a->setText(QAccessible::Value, t);
    };
    if (editor == "line") texto(linha, "JOANA");
    else if (editor == "date") texto(data, "14/02/2020");
    else if (editor == "money") texto(valor, "12,50");
    else if (editor == "radio") {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(sexo->buttons()[0]);
        QVERIFY(a && a->actionInterface());
        // Toggles the first radio button ("M") through its accessibility action, which changes
        // ANA's "F".
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(sexo->buttons()[0]->isChecked());
    } else if (editor == "lookup") plano->setCurrentIndex(2);
    else lista->setCurrentIndex(0);

    // post() must succeed, which shows the value given outside typing was accepted and stored.
    QVERIFY(c.rs.post());
    QCOMPARE(c.rs.value(field), expected);
}

QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
