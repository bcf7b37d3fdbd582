#include "ui/BoundEditors.h"

#include "core/dCon.h"
#include "db/DbError.h"
#include "ui/Dialogs.h"
#include "ui/Form.h"
#include "ui/RowSetModel.h"

#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

namespace ui {

// ---------------------------------------------------------------- line edits

namespace {

// Turns letters as they are typed or pasted; the line edit takes the changed text.
class CaseValidator : public QValidator {
public:
    CaseValidator(CharCase charCase, bool dropLower, QObject* parent)
        : QValidator(parent), m_case(charCase), m_dropLower(dropLower) {}

    State validate(QString& input, int& pos) const override
    {
        if (m_dropLower) {
            QString kept;
            kept.reserve(input.size());
            int newPos = pos;
            for (int i = 0; i < input.size(); ++i) {
                if (input.at(i).isLower()) {
                    if (i < pos) --newPos;
                    continue;
                }
                kept += input.at(i);
            }
            input = kept;
            pos = newPos;
        }
        if (m_case == CharCase::Upper) input = input.toUpper();
        else if (m_case == CharCase::Lower) input = input.toLower();
        return Acceptable;
    }

private:
    CharCase m_case;
    bool m_dropLower;
};

QString qtMask(const QString& mask)
{
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}");
    QString out;
    for (QChar c : mask) {
        if (c == QLatin1Char('0') || c == QLatin1Char('9')) out += QLatin1Char('0');
        else if (special.contains(c)) out += QLatin1Char('\\') + QString(c);
        else out += c;
    }
    return out;
}

// Digits laid into the mask's places, as the masked line edit expects its text.
QString fillMask(const QString& mask, const QString& digits)
{
    QString out;
    int d = 0;
    for (QChar m : mask) {
        if (m == QLatin1Char('0') || m == QLatin1Char('9')) out += d < digits.size() ? digits.at(d++) : QLatin1Char(' ');
        else out += m;
    }
    return out;
}

bool sameField(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void setupLineEdit(QLineEdit* edit, const EditOptions& o)
{
    if (!o.mask.isEmpty()) {
        edit->setInputMask(qtMask(o.mask));
    } else if (o.charCase != CharCase::Normal || o.dropLowerCase) {
        edit->setValidator(new CaseValidator(o.charCase, o.dropLowerCase, edit));
    }
    if (o.maxLength > 0) edit->setMaxLength(o.maxLength);
}

// ---------------------------------------------------------------- DateEdit

static QIcon calendarIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x44, 0x55, 0x66));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 1.5, 1.5);
    p.fillRect(QRectF(2, 3, 12, 3), QColor(0xC0, 0x39, 0x2B));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x44, 0x55, 0x66));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) p.drawRect(QRectF(4 + c * 3.2, 8 + r * 3, 1.8, 1.8));
    return QIcon(pm);
}

DateEdit::DateEdit(QWidget* parent, bool withTime) : QLineEdit(parent), m_withTime(withTime)
{
    setInputMask(withTime ? QStringLiteral("00/00/0000 00:00") : QStringLiteral("00/00/0000"));
    QAction* pick = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("Selecione a Data"));
    connect(pick, &QAction::triggered, this, &DateEdit::showCalendar);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (isBlank() || (isValidInput() && (m_withTime ? dateTime().isValid() : date().isValid())))
            emit dateEdited();
    });
    setMinimumWidth(withTime ? 140 : 110);
}

bool DateEdit::isBlank() const
{
    return GridFormat::digitsOnly(text()).isEmpty();
}

QDate DateEdit::date() const
{
    if (m_withTime) return dateTime().date();
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

QDateTime DateEdit::dateTime() const
{
    if (!m_withTime) return date().startOfDay();
    return QDateTime::fromString(text(), QStringLiteral("dd/MM/yyyy hh:mm"));
}

bool DateEdit::isValidInput() const
{
    return isBlank() || (m_withTime ? dateTime().isValid() : date().isValid());
}

void DateEdit::setDate(const QDate& d)
{
    if (m_withTime) {
        setDateTime(d.isValid() ? QDateTime(d, dateTime().isValid() ? dateTime().time() : QTime(0, 0)) : QDateTime());
        return;
    }
    setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void DateEdit::setDateTime(const QDateTime& dt)
{
    if (!m_withTime) {
        setDate(dt.date());
        return;
    }
    setText(dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString());
}

bool DateEdit::validate()
{
    if (isValidInput()) return true;
    m_warning = true;
    Dialogs::info(QStringLiteral("'%1' não é uma data válida.").arg(text()));
    m_warning = false;
    setFocus();
    selectAll();
    return false;
}

// Today as the database server counts it (the workstation's clock may be wrong);
// the workstation's date only when there is no server to ask.
static QDate hoje()
{
    if (dmCon && dmCon->SQLConexao.isOpen()) {
        try {
            return dmCon->DataServidor();
        } catch (const db::DbError&) {
        }
    }
    return QDate::currentDate();
}

void DateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled()) return;
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("SelecioneData"));
    dlg.setWindowTitle(QStringLiteral("Selecione a Data"));
    auto* cal = new QCalendarWidget(&dlg);
    cal->setObjectName(QStringLiteral("calendario"));
    cal->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    cal->setFirstDayOfWeek(Qt::Sunday);
    cal->setGridVisible(true);
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const QDate current = date();
    cal->setSelectedDate(current.isValid() ? current : hoje());
    connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
    connect(cal, &QCalendarWidget::clicked, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cal);
    QPointer<DateEdit> self(this);
    if (Dialogs::execModal(&dlg) != QDialog::Accepted || !self) return;
    setDate(cal->selectedDate());
    emit dateEdited();
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_warning || isReadOnly() || isValidInput()) return;
    // Warn once the focus change is over, then take the focus back.
    QPointer<DateEdit> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_warning && !self->isValidInput()) self->validate();
    });
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- CalcEdit

CalcEdit::CalcEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only what an amount can hold; the decimal point of the numeric pad becomes a comma.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]*(,[0-9]{0,4})?")), this));
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        // "12.5" typed with the numeric pad's point: a single point followed by
        // at most two digits is the decimal separator.
        const int dot = t.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && !t.contains(QLatin1Char(',')) && t.count(QLatin1Char('.')) == 1 && t.size() - dot - 1 <= 2) {
            QString fixed = t;
            fixed[dot] = QLatin1Char(',');
            const int pos = cursorPosition();
            setText(fixed);
            setCursorPosition(pos);
        }
        if (hasValidValue()) emit valueEdited();
    });
}

bool CalcEdit::isNull() const
{
    return text().trimmed().isEmpty();
}

bool CalcEdit::hasValidValue() const
{
    db::Currency c;
    return isNull() || db::Currency::parse(text().trimmed(), &c) || db::Currency::parse(text().trimmed() + QStringLiteral(",0"), &c);
}

db::Currency CalcEdit::value() const
{
    db::Currency c;
    const QString t = text().trimmed();
    if (t.isEmpty()) return {};
    if (db::Currency::parse(t, &c)) return c;
    // "1.234" without a comma is a grouped whole amount here.
    if (db::Currency::parse(t + QStringLiteral(",0"), &c)) return c;
    return {};
}

void CalcEdit::setValue(const db::Currency& v)
{
    setText(v.format());
}

void CalcEdit::setNull()
{
    clear();
}

void CalcEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!isNull() && hasValidValue()) setText(value().format());
}

// ---------------------------------------------------------------- RadioGroup

RadioGroup::RadioGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    m_group = new QButtonGroup(this);
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::itemChosen);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) emit itemChanged(id);
    });
    new QGridLayout(this);
}

void RadioGroup::setItems(const QStringList& captions, const QVariantList& values)
{
    m_captions = captions;
    m_values.clear();
    for (int i = 0; i < captions.size(); ++i) m_values << (i < values.size() ? values[i] : QVariant(captions[i]));
    rebuild();
}

void RadioGroup::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    rebuild();
}

void RadioGroup::rebuild()
{
    const int chosen = itemIndex();
    for (auto* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    const int n = m_captions.size();
    const int rows = (n + m_columns - 1) / m_columns;
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(m_captions[i], this);
        m_group->addButton(b, i);
        grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    setItemIndex(chosen < n ? chosen : -1);
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < m_captions.size()) {
        m_group->button(index)->setChecked(true);
        return;
    }
    m_group->setExclusive(false);
    for (auto* b : m_group->buttons()) b->setChecked(false);
    m_group->setExclusive(true);
}

QVariant RadioGroup::value() const
{
    const int i = itemIndex();
    return i < 0 ? QVariant() : m_values[i];
}

bool RadioGroup::setValue(const QVariant& value)
{
    if (value.isValid() && !value.isNull()) {
        const QString v = value.toString();
        for (int i = 0; i < m_values.size(); ++i)
            if (m_values[i].toString() == v) {
                setItemIndex(i);
                return true;
            }
    }
    setItemIndex(-1);
    return false;
}

QList<QRadioButton*> RadioGroup::buttons() const
{
    QList<QRadioButton*> out;
    for (int i = 0; i < m_captions.size(); ++i) out << static_cast<QRadioButton*>(m_group->button(i));
    return out;
}

// ---------------------------------------------------------------- FieldBinding

FieldBinding::FieldBinding(QWidget* editor, db::RowSet* rows, const QString& field, ShowFn show,
                           EditableFn editable)
    : QObject(editor), m_editor(editor), m_rows(rows), m_field(field), m_show(std::move(show)),
      m_editable(std::move(editable))
{
    if (rows) {
        connect(rows, &db::RowSet::currentChanged, this, &FieldBinding::refresh);
        connect(rows, &db::RowSet::rowsReset, this, &FieldBinding::refresh);
        connect(rows, &db::RowSet::stateChanged, this, &FieldBinding::refresh);
        connect(rows, &db::RowSet::valueChanged, this, [this](int row, const QString& f) {
            if (m_storing || !m_rows || row != m_rows->current()) return;
            if (f.isEmpty() || sameField(f, m_field)) refresh();
        });
    }
}

QVariant FieldBinding::value() const
{
    if (!m_rows || !m_rows->isActive() || m_rows->current() < 0 || m_rows->fieldIndex(m_field) < 0) return {};
    return m_rows->value(m_field);
}

void FieldBinding::store(const QVariant& v)
{
    if (m_storing || !m_rows || !m_rows->isEditing()) return;
    m_storing = true;
    guarded([&] { m_rows->setValue(m_field, v); });
    m_storing = false;
}

void FieldBinding::refresh()
{
    if (!m_editor) return;
    const bool was = m_storing;
    m_storing = true;      // the editor's change signals are not edits
    m_show(value());
    m_storing = was;
    m_editable(m_rows && m_rows->isEditing());
}

// ---------------------------------------------------------------- factories

FieldBinding* bindLineEdit(QLineEdit* edit, db::RowSet* rows, const QString& field, const EditOptions& o)
{
    setupLineEdit(edit, o);
    const QString mask = o.mask;
    auto* b = new FieldBinding(
        edit, rows, field,
        [edit, mask](const QVariant& v) {
            const QString text = v.isNull() ? QString() : v.toString();
            edit->setText(mask.isEmpty() ? text : fillMask(mask, GridFormat::digitsOnly(text)));
        },
        [edit, rows, field, o](bool editable) {
            edit->setReadOnly(!editable);
            if (o.maxLength < 0 && o.mask.isEmpty() && rows)
                if (const db::FieldDef* def = rows->fieldDef(field); def && def->size > 0)
                    edit->setMaxLength(def->size);
        });
    // Any change of the text counts, typed or not (pasted, dictated, set by a
    // screen reader); the binding's own display of the value is not an edit.
    QObject::connect(edit, &QLineEdit::textChanged, b, [b, edit, mask] {
        b->store(mask.isEmpty() ? edit->text() : GridFormat::digitsOnly(edit->text()));
    });
    b->refresh();
    return b;
}

FieldBinding* bindDateEdit(DateEdit* edit, db::RowSet* rows, const QString& field)
{
    auto* b = new FieldBinding(
        edit, rows, field,
        [edit](const QVariant& v) {
            if (v.isNull()) edit->clearDate();
            else if (edit->withTime()) edit->setDateTime(v.toDateTime());
            else edit->setDate(v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
        },
        [edit](bool editable) { edit->setReadOnly(!editable); });
    QObject::connect(edit, &QLineEdit::textChanged, b, [b, edit] {
        if (edit->isBlank()) b->store(QVariant());
        else if (!edit->isValidInput()) return;     // still being typed
        else if (edit->withTime()) b->store(edit->dateTime());
        else b->store(edit->date());
    });
    b->refresh();
    return b;
}

FieldBinding* bindMemo(QPlainTextEdit* memo, db::RowSet* rows, const QString& field)
{
    auto* b = new FieldBinding(
        memo, rows, field,
        [memo](const QVariant& v) {
            const QString text = v.isNull() ? QString() : v.toString();
            if (memo->toPlainText() != text) memo->setPlainText(text);
        },
        [memo](bool editable) { memo->setReadOnly(!editable); });
    QObject::connect(memo, &QPlainTextEdit::textChanged, b, [b, memo] { b->store(memo->toPlainText()); });
    b->refresh();
    return b;
}

FieldBinding* bindRadioGroup(RadioGroup* group, db::RowSet* rows, const QString& field)
{
    auto* b = new FieldBinding(
        group, rows, field, [group](const QVariant& v) { group->setValue(v); },
        [group](bool editable) {
            for (auto* r : group->buttons()) r->setEnabled(editable);
        });
    QObject::connect(group, &RadioGroup::itemChanged, b, [b, group] { b->store(group->value()); });
    b->refresh();
    return b;
}

FieldBinding* bindLookupCombo(QComboBox* combo, db::RowSet* rows, const QString& field, db::RowSet* lookup,
                              const QString& keyField, const QString& listField)
{
    QPointer<db::RowSet> list(lookup);
    auto showValue = [combo](const QVariant& v) {
        const QString key = v.isNull() ? QString() : v.toString();
        int found = -1;
        if (!key.isEmpty())
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemData(i).toString() == key) {
                    found = i;
                    break;
                }
        combo->setCurrentIndex(found);
    };
    auto* b = new FieldBinding(combo, rows, field, showValue, [combo](bool editable) { combo->setEnabled(editable); });
    auto fill = [combo, list, keyField, listField, b] {
        const QSignalBlocker block(combo);
        combo->clear();
        if (list && list->isActive())
            for (int r = 0; r < list->rowCount(); ++r)
                combo->addItem(list->value(r, listField).toString(), list->value(r, keyField));
        b->refresh();
    };
    if (lookup) {
        QObject::connect(lookup, &db::RowSet::rowsReset, b, fill);
        QObject::connect(lookup, &db::RowSet::rowInserted, b, fill);
        QObject::connect(lookup, &db::RowSet::rowRemoved, b, fill);
    }
    QObject::connect(combo, &QComboBox::currentIndexChanged, b, [b, combo](int i) {
        if (i >= 0) b->store(combo->itemData(i));
    });
    fill();
    return b;
}

FieldBinding* bindComboBox(QComboBox* combo, db::RowSet* rows, const QString& field)
{
    auto* b = new FieldBinding(
        combo, rows, field,
        [combo](const QVariant& v) {
            const QString text = v.isNull() ? QString() : v.toString();
            const int i = combo->findText(text);
            combo->setCurrentIndex(i);
            if (i < 0 && combo->isEditable()) combo->setEditText(text);
        },
        [combo](bool editable) { combo->setEnabled(editable); });
    QObject::connect(combo, &QComboBox::currentTextChanged, b, [b](const QString& t) { b->store(t); });
    b->refresh();
    return b;
}

FieldBinding* bindCalcEdit(CalcEdit* edit, db::RowSet* rows, const QString& field)
{
    auto* b = new FieldBinding(
        edit, rows, field,
        [edit](const QVariant& v) {
            if (v.isNull() || !v.isValid()) edit->setNull();
            else if (v.metaType() == QMetaType::fromType<db::Currency>()) edit->setValue(v.value<db::Currency>());
            else edit->setValue(db::Currency::fromDouble(v.toDouble()));
        },
        [edit](bool editable) { edit->setReadOnly(!editable); });
    QObject::connect(edit, &QLineEdit::textChanged, b, [b, edit] {
        if (!edit->hasValidValue()) return;
        b->store(edit->isNull() ? QVariant() : QVariant::fromValue(edit->value()));
    });
    b->refresh();
    return b;
}

FieldBinding* bindSpinEdit(QSpinBox* spin, db::RowSet* rows, const QString& field)
{
    auto* b = new FieldBinding(
        spin, rows, field, [spin](const QVariant& v) { spin->setValue(v.isNull() ? spin->minimum() : v.toInt()); },
        [spin](bool editable) { spin->setReadOnly(!editable); });
    QObject::connect(spin, &QSpinBox::valueChanged, b, [b](int v) { b->store(v); });
    b->refresh();
    return b;
}

FieldBinding* bindCheckBox(QCheckBox* box, db::RowSet* rows, const QString& field, const QVariant& checked,
                           const QVariant& unchecked)
{
    auto* b = new FieldBinding(
        box, rows, field,
        [box, checked](const QVariant& v) { box->setChecked(!v.isNull() && v.toString() == checked.toString()); },
        [box](bool editable) { box->setEnabled(editable); });
    QObject::connect(box, &QCheckBox::toggled, b,
                     [b, checked, unchecked](bool on) { b->store(on ? checked : unchecked); });
    b->refresh();
    return b;
}

FieldBinding* bindLabel(QLabel* label, db::RowSet* rows, const QString& field, const QString& mask)
{
    auto* b = new FieldBinding(
        label, rows, field,
        [label, mask](const QVariant& v) {
            const QString text = v.isNull() ? QString() : v.toString();
            label->setText(mask.isEmpty() ? text : GridFormat::applyMask(mask, text));
        },
        [](bool) {});
    b->refresh();
    return b;
}

} // namespace ui
