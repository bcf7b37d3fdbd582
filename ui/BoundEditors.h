#pragma once
#include "db/Currency.h"
#include "db/RowSet.h"

#include <QDate>
#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace ui {

// ---------------------------------------------------------------- plain editors

enum class CharCase { Normal, Upper, Lower };

struct EditOptions {
    CharCase charCase = CharCase::Normal;   // letters turned as typed (and pasted)
    bool dropLowerCase = false;             // card numbers: lower-case letters are dropped
    // Digit mask ("000.000.000-00", "99999-999"; "0" and "9" are digit places):
    // edited through the mask, stored as the digits only.
    QString mask;
    // Characters as the database counts them (an emoji is one): -1 the bound
    // field's size; 0 no limit.
    int maxLength = -1;
};

// Applies the options to any line edit, bound or not (search fields).
void setupLineEdit(QLineEdit* edit, const EditOptions& options);

// Date field: "dd/MM/yyyy" (or "dd/MM/yyyy hh:mm"), blank when empty, with a
// calendar button ("Selecione a Data", weeks from Sunday). A typed date that
// does not exist is refused when leaving the field.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr, bool withTime = false);

    bool withTime() const { return m_withTime; }
    bool isBlank() const;                 // nothing typed
    bool isValidInput() const;            // blank or a real date (and time)
    QDate date() const;                   // null when blank or invalid
    QDateTime dateTime() const;
    void setDate(const QDate& date);      // null: blank
    void setDateTime(const QDateTime& dt);
    void clearDate() { setDate({}); }

    // Warns and returns false when the text is not a date.
    bool validate();
    void showCalendar();

signals:
    // The user typed or picked a complete date, or cleared the field.
    void dateEdited();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_withTime;
    bool m_warning = false;
};

// Reads an amount as people type it in Brazil: "," is the decimal mark and "."
// groups thousands ("1.234,56", "1234,56", "1.500" = 1 500, "1234", "0,5",
// ",50", "-5,25"; "R$" and blanks are ignored). Anything else is refused
// (false): a point that cannot group thousands ("1.23"), a second comma
// ("12,345,6"), letters, more than four decimals.
bool LeValor(const QString& text, db::Currency* out);

// Money field: pt-BR amounts, shown as "1.234,50" (",0.00"), with a calculator
// drop-down (the button, F4 or Alt+Down). The numeric keypad's decimal key
// types a comma wherever a point could not be a thousands separator. Text that
// is not an amount is refused with a message when leaving the field.
class CalcEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CalcEdit(QWidget* parent = nullptr);

    bool isNull() const;
    db::Currency value() const;           // zero when blank or not an amount
    bool hasValidValue() const;           // blank or an amount
    void setValue(const db::Currency& v);
    void setNull();

    // Warns, takes the focus back and returns false when the text is not an amount.
    bool validate();
    // The calculator, starting from the field's value; its result goes into the field.
    void showCalculator();
    QAction* calculatorAction() const { return m_calc; }

    static const QString InvalidMessage;

signals:
    // The user changed the text or took a result from the calculator; while
    // the text is not an amount hasValidValue() is false.
    void valueEdited();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* m_calc = nullptr;
    bool m_warning = false;
};

// Group of radio buttons, each standing for a stored value ("M" / "F").
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString& title = {}, QWidget* parent = nullptr);

    // Items as captions; values default to the captions themselves.
    void setItems(const QStringList& captions, const QVariantList& values = {});
    void setColumns(int columns);
    int count() const { return m_captions.size(); }
    int itemIndex() const;                // -1 when none is chosen
    void setItemIndex(int index);         // -1 clears
    QVariant value() const;               // the chosen item's value (invalid when none)
    bool setValue(const QVariant& value); // false (and nothing chosen) when no item has it
    QList<QRadioButton*> buttons() const;

signals:
    void itemChosen(int index);           // by the user
    void itemChanged(int index);          // however it came to be chosen

private:
    void rebuild();
    QStringList m_captions;
    QVariantList m_values;
    int m_columns = 1;
    QButtonGroup* m_group;
};

// ---------------------------------------------------------------- binding

// Ties an editor to a field of a row set's current row: the editor shows the
// value, is read-only unless the row set is in edit or insert state, and writes
// the user's changes back into the row.
class FieldBinding : public QObject {
    Q_OBJECT
public:
    using ShowFn = std::function<void(const QVariant& value)>;
    using EditableFn = std::function<void(bool editable)>;

    FieldBinding(QWidget* editor, db::RowSet* rows, const QString& field, ShowFn show, EditableFn editable);

    QWidget* editor() const { return m_editor; }
    db::RowSet* rowSet() const { return m_rows; }
    QString field() const { return m_field; }
    // The field's value in the current row (invalid without one).
    QVariant value() const;
    // Writes an edit into the row; ignored unless the row set is editing.
    void store(const QVariant& value);
    // Shows the current value and state again.
    void refresh();

private:
    QPointer<QWidget> m_editor;
    QPointer<db::RowSet> m_rows;
    QString m_field;
    ShowFn m_show;
    EditableFn m_editable;
    bool m_storing = false;
};

FieldBinding* bindLineEdit(QLineEdit* edit, db::RowSet* rows, const QString& field, const EditOptions& options = {});
FieldBinding* bindDateEdit(DateEdit* edit, db::RowSet* rows, const QString& field);
FieldBinding* bindMemo(QPlainTextEdit* memo, db::RowSet* rows, const QString& field);
FieldBinding* bindRadioGroup(RadioGroup* group, db::RowSet* rows, const QString& field);
// Shows lookup's listField, stores its keyField; the list follows the lookup row set.
FieldBinding* bindLookupCombo(QComboBox* combo, db::RowSet* rows, const QString& field, db::RowSet* lookup,
                              const QString& keyField, const QString& listField);
// A fixed list whose texts are the stored values (states: "BA", "SP"...).
FieldBinding* bindComboBox(QComboBox* combo, db::RowSet* rows, const QString& field);
FieldBinding* bindCalcEdit(CalcEdit* edit, db::RowSet* rows, const QString& field);
FieldBinding* bindSpinEdit(QSpinBox* spin, db::RowSet* rows, const QString& field);
FieldBinding* bindCheckBox(QCheckBox* box, db::RowSet* rows, const QString& field, const QVariant& checked = 1,
                           const QVariant& unchecked = 0);
// Read-only text of a field (through an optional digit mask).
FieldBinding* bindLabel(QLabel* label, db::RowSet* rows, const QString& field, const QString& mask = {});

// The bindings of a record window's editors to the row set of the list that
// opened it, made again when the window is pointed at another list's rows.
// The editors own the bindings.
class BindingSet {
public:
    // False when the bindings are there for rows already. Otherwise drops
    // them, remembers rows and returns true: bind the editors to rows now.
    bool rebind(db::RowSet* rows);
    BindingSet& operator<<(FieldBinding* b)
    {
        m_bindings << b;
        return *this;
    }
    // Every editor shows its field again.
    void refresh() const;

private:
    QList<FieldBinding*> m_bindings;
    db::RowSet* m_rows = nullptr;
};

} // namespace ui
