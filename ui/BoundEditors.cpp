#include "ui/BoundEditors.h"

#include "core/dCon.h"
#include "db/DbError.h"
#include "db/TextSize.h"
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
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTextCursor>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

namespace ui {

// ---------------------------------------------------------------- line edits

namespace {

// Drops the characters (as the database counts them) past max, taking them
// from just before pos, the end of what was typed or pasted, then from the
// end. True when something was dropped.
bool dropExcess(QString& text, int& pos, int max)
{
    // over is how many database characters must go. Example: max 6, "XY" pasted into "abcdef" at 3
    // gives "abcXYdef" with pos 5, over 2; the first loop removes "Y" then "X", leaving "abcdef"
    // with pos 3.
    int over = db::characterCount(text) - max;
    if (over <= 0) return false;
    // True when the two UTF-16 units ending at i form a surrogate pair, so an emoji is removed
    // whole and no lone surrogate is left behind.
    auto pairEndsAt = [&](int i) { return i >= 2 && text.at(i - 1).isLowSurrogate() && text.at(i - 2).isHighSurrogate(); };
    // One database character per step, taken from just before pos, with pos moved left by its
    // width.
    for (; over > 0 && pos > 0; --over) {
        const int w = pairEndsAt(pos) ? 2 : 1;
        text.remove(pos - w, w);
        pos -= w;
    }
    // Reached only when pos hit 0 with characters still over; the rest is chopped from the end.
    for (; over > 0 && !text.isEmpty(); --over) text.chop(pairEndsAt(int(text.size())) ? 2 : 1);
    return true;
}

// Turns letters as they are typed or pasted and keeps the text within its
// column's size; the line edit takes the changed text.
class TextValidator : public QValidator {
public:
    // m_max stays 0, meaning no size limit, until setMaxChars is called.
    TextValidator(CharCase charCase, bool dropLower, QObject* parent)
        : QValidator(parent), m_case(charCase), m_dropLower(dropLower) {}

    void setMaxChars(int max) { m_max = max; }

    State validate(QString& input, int& pos) const override
    {
        // Lowercase letters are removed, not converted. newPos drops by one for each removed
        // letter before the cursor. Example: "aBc" with pos 3 gives "B" with pos 1.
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
        // Case is changed after dropping and before the size limit, so the limit counts the text
        // that will really be kept.
        if (m_case == CharCase::Upper) input = input.toUpper();
        else if (m_case == CharCase::Lower) input = input.toLower();
        if (m_max > 0) dropExcess(input, pos, m_max);
        // Never Intermediate or Invalid: the input is rewritten in place, so the line edit always
        // takes the altered text.
        return Acceptable;
    }

private:
    CharCase m_case;
    bool m_dropLower;
    int m_max = 0;
};

// Keeps a line edit without a mask within max characters as the database
// counts them (QLineEdit's own limit counts UTF-16 units: an emoji is two).
void limitLength(QLineEdit* edit, int max)
{
    // An existing TextValidator (from setupLineEdit) is reused, so its case settings stay and only
    // the limit is added.
    auto* v = dynamic_cast<TextValidator*>(const_cast<QValidator*>(edit->validator()));
    if (!v && edit->validator()) {      // a screen's own validator stays: Qt's count then
        edit->setMaxLength(max);
        return;
    }
    // No validator at all: a plain one with Normal case is installed just to count characters.
    if (!v) {
        v = new TextValidator(CharCase::Normal, false, edit);
        edit->setValidator(v);
    }
    v->setMaxChars(max);
    edit->setMaxLength(2 * max);    // room for the surrogate pairs; the validator counts
    if (db::characterCount(edit->text()) > max) edit->setText(edit->text());   // cut by the validator
}

// Converts the application's mask to Qt's input-mask syntax. '0' and '9' both become Qt's '0', a
// digit that may be left out, and every other character Qt treats as special is escaped so it
// shows literally. Example: "A-99" becomes "\A-00".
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
    // Each '0' or '9' place takes the next digit, or a blank once digits run out; other characters
    // are copied. Example: mask "99.999-9" with "12345" gives "12.345- ".
    QString out;
    int d = 0;
    for (QChar m : mask) {
        if (m == QLatin1Char('0') || m == QLatin1Char('9')) out += d < digits.size() ? digits.at(d++) : QLatin1Char(' ');
        else out += m;
    }
    return out;
}

// Field names match without regard to case, as in the valueChanged filter of FieldBinding.
bool sameField(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// With a mask, no TextValidator is set and maxLength uses Qt's own count. Without one, the
// validator is installed before limitLength, so limitLength finds a TextValidator and reuses it
// instead of falling back to setMaxLength as it would for any other validator.
void setupLineEdit(QLineEdit* edit, const EditOptions& o)
{
    if (!o.mask.isEmpty()) {
        edit->setInputMask(qtMask(o.mask));
        if (o.maxLength > 0) edit->setMaxLength(o.maxLength);
        return;
    }
    if (o.charCase != CharCase::Normal || o.dropLowerCase)
        edit->setValidator(new TextValidator(o.charCase, o.dropLowerCase, edit));
    if (o.maxLength > 0) limitLength(edit, o.maxLength);
}

// ---------------------------------------------------------------- DateEdit

static QIcon calendarIcon()
{
    // Draws the 16 by 16 trailing icon at run time on a transparent pixmap.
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

// The mask keeps '/' and ':' in place. textEdited fires only for user edits, and dateEdited is
// emitted only when the text is blank or parses to a valid date, so a half-typed date raises
// nothing.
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

// The mask's literals and blanks stay in text() even when nothing is typed, so blank means no
// digits at all.
bool DateEdit::isBlank() const
{
    return GridFormat::digitsOnly(text()).isEmpty();
}

QDate DateEdit::date() const
{
    if (m_withTime) return dateTime().date();
    // A partly typed text such as "12/03/    " gives an invalid QDate.
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

QDateTime DateEdit::dateTime() const
{
    // date() and dateTime() call each other only in the mode where the other parses the text
    // directly, so there is no loop.
    if (!m_withTime) return date().startOfDay();
    return QDateTime::fromString(text(), QStringLiteral("dd/MM/yyyy hh:mm"));
}

bool DateEdit::isValidInput() const
{
    // A blank field counts as valid; bindDateEdit stores it as null.
    return isBlank() || (m_withTime ? dateTime().isValid() : date().isValid());
}

void DateEdit::setDate(const QDate& d)
{
    if (m_withTime) {
        // On a date-time edit the time already shown is kept, or midnight when none parses; an
        // invalid date clears the field.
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

// m_warning is set while the dialog is up, so the focus loss the dialog causes does not schedule
// another warning; afterwards focus and a full selection go back to the field.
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
    // The server is asked only when the connection is open, and a DbError falls back to the
    // workstation's date.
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
    // A read-only or disabled field opens no calendar.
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
    // Preselects the field's own date, or today when the field holds none.
    cal->setSelectedDate(current.isValid() ? current : hoje());
    connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
    // Accepting on clicked as well as on activated lets a single click pick the date.
    connect(cal, &QCalendarWidget::clicked, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cal);
    // The modal loop may delete this edit; self turns null then and nothing else is touched.
    QPointer<DateEdit> self(this);
    if (Dialogs::execModal(&dlg) != QDialog::Accepted || !self) return;
    setDate(cal->selectedDate());
    // setDate goes through setText, which raises no textEdited, so dateEdited is emitted here.
    emit dateEdited();
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // No warning while one is already showing, on a read-only field or when the text is valid.
    if (m_warning || isReadOnly() || isValidInput()) return;
    // Warn once the focus change is over, then take the focus back.
    QPointer<DateEdit> self(this);
    // A zero-delay timer runs after the focus change ends; the state is checked again because it
    // may have changed meanwhile.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_warning && !self->isValidInput()) self->validate();
    });
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    // F4 or Alt+Down opens the calendar, as they open a combo box's list.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- CalcEdit

namespace {

// ASCII digits only; an empty string returns true, so callers test emptiness themselves.
bool soDigitos(const QString& t)
{
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// "1.234.567" (groups of three after the first of one to three) or plain digits.
bool parteInteira(const QString& t, QString* digitos)
{
    if (!t.contains(QLatin1Char('.'))) {
        if (!soDigitos(t)) return false;
        *digitos = t;
        return true;
    }
    const QStringList grupos = t.split(QLatin1Char('.'));
    for (int i = 0; i < grupos.size(); ++i) {
        const QString& g = grupos[i];
        if (!soDigitos(g) || g.isEmpty()) return false;
        // The first group has one to three digits, every later one exactly three. Example:
        // "1.234.567" gives "1234567"; "12.34" and "1234.567" fail.
        if (i == 0 ? g.size() > 3 : g.size() != 3) return false;
    }
    *digitos = grupos.join(QString());
    return true;
}

QIcon calculatorIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x44, 0x55, 0x66));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 1.5, 1.5);
    p.fillRect(QRectF(4, 2, 8, 3.5), QColor(0x2E, 0x86, 0x5F));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x44, 0x55, 0x66));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.drawRect(QRectF(4 + c * 3, 7 + r * 2.8, 2, 1.8));
    return QIcon(pm);
}

// The calculator of a money field: the four operations on amounts with four
// decimal places, typed or clicked; "OK" (or Enter with nothing pending) hands
// the result to the field, Esc leaves it unchanged.
class Calculadora : public QDialog {
public:
    // State: m_acc holds the result so far, m_op the pending operation, m_texto the number being
    // typed, m_novo whether the next digit starts a new number, m_erro a division by zero.
    explicit Calculadora(const db::Currency& inicial, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("Calculadora"));
        setWindowTitle(QStringLiteral("Calculadora"));
        m_visor = new QLabel(this);
        m_visor->setObjectName(QStringLiteral("visor"));
        m_visor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_visor->setMinimumHeight(30);
        m_visor->setStyleSheet(QStringLiteral("background: #F4F8F6; border: 1px solid #9AB; padding: 2px 6px;"));
        QFont f = m_visor->font();
        f.setPointSizeF(f.pointSizeF() * 1.4);
        m_visor->setFont(f);
        m_visor->setAccessibleName(QStringLiteral("Visor"));
        auto* grade = new QGridLayout(this);
        grade->setContentsMargins(6, 6, 6, 6);
        grade->setSpacing(4);
        grade->addWidget(m_visor, 0, 0, 1, 4);
        // Five rows of four keys; the empty last slot is skipped so "OK" can span two columns.
        const char* teclas[5][4] = {{"C", "\u2190", "\u00F7", "\u00D7"},
                                    {"7", "8", "9", "-"},
                                    {"4", "5", "6", "+"},
                                    {"1", "2", "3", "="},
                                    {"0", ",", "OK", ""}};
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c) {
                const QString t = QString::fromUtf8(teclas[r][c]);
                if (t.isEmpty()) continue;
                auto* b = new QPushButton(t, this);
                b->setObjectName(QStringLiteral("tecla") + t);
                // Buttons never take focus and are not auto-default, so keys always reach
                // keyPressEvent and Enter is handled there, not by a focused button.
                b->setFocusPolicy(Qt::NoFocus);
                b->setAutoDefault(false);
                b->setMinimumSize(40, 32);
                if (t == QLatin1String("OK")) b->setAccessibleName(QStringLiteral("Confirmar"));
                // t is captured by value, so a click sends the same key string that typing does.
                connect(b, &QPushButton::clicked, this, [this, t] { tecla(t); });
                grade->addWidget(b, r + 1, c, 1, t == QLatin1String("OK") ? 2 : 1);
            }
        // The field's value is on display; a digit typed starts a new number.
        m_acc = inicial;
        // Zero starts with empty text, shown as "0". Any other value is shown with m_novo set, so
        // the first digit replaces it.
        m_texto = inicial.isZero() ? QString() : semGrupos(inicial);
        m_novo = !m_texto.isEmpty();
        mostra();
    }

    db::Currency resultado() const { return m_acc; }

    // One key: a digit, ",", an operation, "=", "C", backspace or "OK".
    void tecla(const QString& t)
    {
        // c is null for keys longer than one character, such as "OK".
        const QChar c = t.size() == 1 ? t.at(0) : QChar();
        if (c.isDigit() || c == QLatin1Char(',')) {
            if (m_novo) { m_texto.clear(); m_novo = false; }
            // A second comma in the same number is ignored.
            if (c == QLatin1Char(',') && m_texto.contains(c)) return;
            m_texto += c;
        } else if (t == QLatin1String("C")) {
            // "C" clears everything, the division error included.
            m_texto.clear(); m_acc = {}; m_op = QChar(); m_erro = false;
        } else if (t == QString(QChar(0x2190))) {
            // Backspace edits only a number being typed, never a shown result.
            if (!m_novo) m_texto.chop(1);
        } else if (t == QLatin1String("=")) {
            aplica();
            // m_novo is true after aplica, so the next digit starts a new number on the result.
            m_op = QChar();
        } else if (t == QLatin1String("OK")) {
            aplica();
            // After a division by zero the dialog stays open until "C".
            if (!m_erro) accept();
            return;
        } else if (!c.isNull()) {   // + - × ÷
            aplica();
            m_op = c;
        }
        mostra();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const QString t = e->text();
        if (e->key() == Qt::Key_Escape) { reject(); return; }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Enter means "=" while an operation is pending, otherwise "OK".
            tecla(m_op.isNull() ? QStringLiteral("OK") : QStringLiteral("="));
            return;
        }
        if (e->key() == Qt::Key_Backspace) { tecla(QString(QChar(0x2190))); return; }
        // Delete or the letter C, in either case, clears.
        if (e->key() == Qt::Key_Delete || t.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0) {
            tecla(QStringLiteral("C"));
            return;
        }
        // A point and a comma both type the decimal comma.
        if (t == QLatin1String(".") || t == QLatin1String(",")) { tecla(QStringLiteral(",")); return; }
        if (t == QLatin1String("*")) { tecla(QString(QChar(0x00D7))); return; }
        if (t == QLatin1String("/")) { tecla(QString(QChar(0x00F7))); return; }
        if (t.size() == 1 && (t.at(0).isDigit() || QStringLiteral("+-=").contains(t))) { tecla(t); return; }
        QDialog::keyPressEvent(e);
    }

private:
    static QString semGrupos(const db::Currency& v)
    {
        // Any '.' in toSql's text becomes ',' to match m_texto's format.
        QString s = v.toSql();
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }

    db::Currency digitado() const
    {
        db::Currency v;
        // Empty text or a lone comma leaves a default-constructed Currency; a number without a
        // comma gets ",0" appended before parsing.
        if (!m_texto.isEmpty() && m_texto != QLatin1String(","))
            db::Currency::parse(m_texto + (m_texto.contains(QLatin1Char(',')) ? QString() : QStringLiteral(",0")), &v);
        return v;
    }

    // Combines what is on display with the pending operation.
    void aplica()
    {
        // After a division by zero nothing is combined until "C".
        if (m_erro) return;
        // Example: "1", "2", "+", "3", "=" sets m_acc to 12 at "+" (no operation pending) and to
        // 15 at "=". Two operators in a row only replace m_op, and a second "=" does nothing.
        if (m_novo) return;                 // nothing typed since the last operation
        const db::Currency v = digitado();
        if (m_op.isNull()) m_acc = v;
        else if (m_op == QLatin1Char('+')) m_acc = m_acc + v;
        else if (m_op == QLatin1Char('-')) m_acc = m_acc - v;
        else if (m_op == QChar(0x00D7)) m_acc = m_acc * v;
        else if (m_op == QChar(0x00F7)) {
            // m_acc is left unchanged; mostra shows the error text.
            if (v.isZero()) { m_erro = true; return; }
            m_acc = m_acc / v;
        }
        m_novo = true;
        m_texto = semGrupos(m_acc);
    }

    void mostra()
    {
        if (m_erro) { m_visor->setText(QStringLiteral("Divisão por zero")); return; }
        QString t = m_texto.isEmpty() ? QStringLiteral("0") : m_texto;
        // With an operation pending the display reads result, operation and the number typed so
        // far, e.g. "12 + 3".
        if (!m_op.isNull()) t = semGrupos(m_acc) + QLatin1Char(' ') + m_op + (m_novo ? QString() : QLatin1Char(' ') + m_texto);
        m_visor->setText(t);
    }

    QLabel* m_visor;
    QString m_texto;          // the number being typed, pt-BR, no grouping
    db::Currency m_acc;
    QChar m_op;
    bool m_novo = false;      // the next digit starts a new number
    bool m_erro = false;
};

} // namespace

// Reads a pt-BR amount. Spaces and no-break spaces are removed, a minus may come before or after
// "R$", at most one comma and four decimals are allowed, and the integer part is plain or grouped
// by points. Examples: "-R$ 1.234,5" gives -1234.5; "R$-10" gives -10; ",5" gives 0.5;
// "1234,56789" and "-" fail.
bool LeValor(const QString& input, db::Currency* out)
{
    QString t = input;
    t.remove(QLatin1Char(' ')).remove(QChar(0xA0));
    bool neg = false;
    if (t.startsWith(QLatin1Char('-'))) { neg = true; t.remove(0, 1); }
    if (t.startsWith(QLatin1String("R$"))) t.remove(0, 2);
    // Checked only when no minus came first, so in "--5" the second minus stays in the digits and
    // the text is refused.
    if (!neg && t.startsWith(QLatin1Char('-'))) { neg = true; t.remove(0, 1); }
    if (t.isEmpty() || t.count(QLatin1Char(',')) > 1) return false;
    const int virgula = t.indexOf(QLatin1Char(','));
    const QString inteira = virgula < 0 ? t : t.left(virgula);
    const QString decimais = virgula < 0 ? QString() : t.mid(virgula + 1);
    if (!soDigitos(decimais) || decimais.size() > 4) return false;
    QString digitos;
    if (!inteira.isEmpty() && !parteInteira(inteira, &digitos)) return false;
    // A lone comma has no digits on either side and is refused.
    if (digitos.isEmpty() && decimais.isEmpty()) return false;
    db::Currency v;
    // The digits are rebuilt as "integer.decimals", with "0" for an empty side, before parsing.
    if (!db::Currency::parse((digitos.isEmpty() ? QStringLiteral("0") : digitos) + QLatin1Char('.')
                                 + (decimais.isEmpty() ? QStringLiteral("0") : decimais), &v))
        return false;
    *out = neg ? -v : v;
    return true;
}

const QString CalcEdit::InvalidMessage =
    QStringLiteral("Valor inválido! Digite o valor em reais, por exemplo 1.234,56.");

// textEdited fires only for user edits; those emit valueEdited.
CalcEdit::CalcEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(24);
    m_calc = addAction(calculatorIcon(), QLineEdit::TrailingPosition);
    m_calc->setText(QStringLiteral("Calculadora"));
    m_calc->setToolTip(QStringLiteral("Calculadora (F4)"));
    connect(m_calc, &QAction::triggered, this, &CalcEdit::showCalculator);
    connect(this, &QLineEdit::textEdited, this, &CalcEdit::valueEdited);
}

// Whitespace alone counts as null.
bool CalcEdit::isNull() const
{
    return text().trimmed().isEmpty();
}

bool CalcEdit::hasValidValue() const
{
    db::Currency c;
    return isNull() || LeValor(text(), &c);
}

db::Currency CalcEdit::value() const
{
    db::Currency c;
    // Unreadable text gives the same default value as a blank field; hasValidValue tells the two
    // apart.
    if (isNull() || !LeValor(text(), &c)) return {};
    return c;
}

void CalcEdit::setValue(const db::Currency& v)
{
    setText(v.format());
}

void CalcEdit::setNull()
{
    clear();
}

bool CalcEdit::validate()
{
    if (hasValidValue()) return true;
    // m_warning works as in DateEdit::validate: it stops focusOutEvent from queuing a second
    // warning while this one shows.
    m_warning = true;
    Dialogs::info(InvalidMessage);
    m_warning = false;
    setFocus();
    selectAll();
    return false;
}

void CalcEdit::showCalculator()
{
    if (isReadOnly() || !isEnabled()) return;
    // The calculator starts from the field's value, which is the default value when the text is
    // blank or unreadable.
    Calculadora calc(value(), this);
    QPointer<CalcEdit> self(this);
    if (Dialogs::execModal(&calc) != QDialog::Accepted || !self) return;
    setValue(calc.resultado());
    // setValue goes through setText, which raises no textEdited, so valueEdited is emitted here.
    emit valueEdited();
}

void CalcEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalculator();
        return;
    }
    // The keypad's decimal key: a comma unless the point could group thousands
    // here (after one to three digits, or three digits after another point).
    if ((event->modifiers() & Qt::KeypadModifier) && (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)
        && !isReadOnly()) {
        // Text before the cursor, or before the selection, since the typed key replaces the
        // selection.
        QString antes = text().left(hasSelectedText() ? selectionStart() : cursorPosition());
        if (antes.startsWith(QLatin1Char('-'))) antes.remove(0, 1);
        const int ponto = antes.lastIndexOf(QLatin1Char('.'));
        const QString grupo = antes.mid(ponto + 1);
        // Example: before "1.234" the point follows three digits after a point, so a point is
        // typed; "12" also takes a point; "1234", "1.23", an empty text or any earlier comma give
        // a comma.
        const bool milhar = !antes.contains(QLatin1Char(',')) && soDigitos(grupo)
                            && (ponto < 0 ? !grupo.isEmpty() && grupo.size() <= 3 : grupo.size() == 3);
        const QString tecla = milhar ? QStringLiteral(".") : QStringLiteral(",");
        // The substituted key event keeps the original modifiers.
        QKeyEvent trocado(QEvent::KeyPress, milhar ? Qt::Key_Period : Qt::Key_Comma, event->modifiers(), tecla);
        QLineEdit::keyPressEvent(&trocado);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CalcEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (isReadOnly()) return;
    if (hasValidValue()) {
        // A valid non-empty text is rewritten in Currency's format, so "1234,5" is shown as
        // value().format() gives it.
        if (!isNull()) setText(value().format());
        return;
    }
    if (m_warning) return;
    // Switching to another window or a pop-up is not leaving the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    // Warn once the focus change is over, then take the focus back.
    QPointer<CalcEdit> self(this);
    QTimer::singleShot(0, this, [self] {
        // isVisible skips the warning when the window is closing or the field has been hidden.
        if (self && self->isVisible() && !self->m_warning && !self->hasValidValue()) self->validate();
    });
}

// ---------------------------------------------------------------- RadioGroup

RadioGroup::RadioGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    // Button ids are item indexes. idClicked reports user clicks only; idToggled reports every
    // check, programmatic ones too, and only the one turned on is passed to itemChanged.
    m_group = new QButtonGroup(this);
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::itemChosen);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) emit itemChanged(id);
    });
    // The grid is made once; rebuild reaches it through layout().
    new QGridLayout(this);
}

void RadioGroup::setItems(const QStringList& captions, const QVariantList& values)
{
    m_captions = captions;
    m_values.clear();
    // Items without a value of their own take their caption as value; values beyond the captions
    // are ignored.
    for (int i = 0; i < captions.size(); ++i) m_values << (i < values.size() ? values[i] : QVariant(captions[i]));
    rebuild();
}

void RadioGroup::setColumns(int columns)
{
    // At least one column, so the row count below never divides by zero.
    m_columns = qMax(1, columns);
    rebuild();
}

void RadioGroup::rebuild()
{
    // The chosen index survives a rebuild, and is dropped when it lies past the new item count.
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
    // Columns are filled top to bottom. Example: 5 items in 2 columns gives 3 rows: items 0 to 2
    // in column 0, 3 and 4 in column 1. rows is 0 only when there are no items.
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
        // Checking one button of an exclusive group unchecks the others.
        m_group->button(index)->setChecked(true);
        return;
    }
    // An exclusive group will not uncheck its last checked button, so exclusivity is off while all
    // are cleared.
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
    // Values compare as strings, so 1 matches "1". Null, invalid or unmatched values clear the
    // choice and return false.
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
    // In index order, which need not be the order of m_group->buttons().
    for (int i = 0; i < m_captions.size(); ++i) out << static_cast<QRadioButton*>(m_group->button(i));
    return out;
}

// ---------------------------------------------------------------- FieldBinding

FieldBinding::FieldBinding(QWidget* editor, db::RowSet* rows, const QString& field, ShowFn show,
                           EditableFn editable)
    : QObject(editor), m_editor(editor), m_rows(rows), m_field(field), m_show(std::move(show)),
      m_editable(std::move(editable))
{
    // The editor is the binding's QObject parent, so the binding is deleted with it. Without a row
    // set nothing triggers refresh.
    if (rows) {
        connect(rows, &db::RowSet::currentChanged, this, &FieldBinding::refresh);
        connect(rows, &db::RowSet::rowsReset, this, &FieldBinding::refresh);
        connect(rows, &db::RowSet::stateChanged, this, &FieldBinding::refresh);
        connect(rows, &db::RowSet::valueChanged, this, [this](int row, const QString& f) {
            // Skips the change its own store caused and changes to other rows; an empty field name
            // stands for the whole row.
            if (m_storing || !m_rows || row != m_rows->current()) return;
            if (f.isEmpty() || sameField(f, m_field)) refresh();
        });
    }
}

QVariant FieldBinding::value() const
{
    // Null when there is no set, it is inactive, no row is current or the field is unknown.
    if (!m_rows || !m_rows->isActive() || m_rows->current() < 0 || m_rows->fieldIndex(m_field) < 0) return {};
    return m_rows->value(m_field);
}

void FieldBinding::store(const QVariant& v)
{
    // Only while the row set is editing; a store during another store or during refresh is
    // dropped.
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
    // The previous flag is restored, not false, because refresh can run inside a store.
    m_storing = was;
    // Applied after the value is shown, on every refresh, so read-only state follows the row set's
    // editing state.
    m_editable(m_rows && m_rows->isEditing());
}

// ---------------------------------------------------------------- factories

FieldBinding* bindLineEdit(QLineEdit* edit, db::RowSet* rows, const QString& field, const EditOptions& o)
{
    // Mask, case and size rules are set before the first value is shown.
    setupLineEdit(edit, o);
    const QString mask = o.mask;
    auto* b = new FieldBinding(
        edit, rows, field,
        [edit, mask](const QVariant& v) {
            const QString text = v.isNull() ? QString() : v.toString();
            // A masked field gets the stored value's digits laid into the mask's places.
            edit->setText(mask.isEmpty() ? text : fillMask(mask, GridFormat::digitsOnly(text)));
        },
        [edit, rows, field, o](bool editable) {
            edit->setReadOnly(!editable);
            // maxLength below zero means the column's size is used; it is looked up again at each
            // refresh, following the row set's current field definition.
            if (o.maxLength < 0 && o.mask.isEmpty() && rows)
                if (const db::FieldDef* def = rows->fieldDef(field); def && def->size > 0)
                    limitLength(edit, def->size);
        });
    // Any change of the text counts, typed or not (pasted, dictated, set by a
    // screen reader); the binding's own display of the value is not an edit.
    QObject::connect(edit, &QLineEdit::textChanged, b, [b, edit, mask] {
        // A masked field stores its digits only, without the mask's literals.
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
    // Blank stores null; an incomplete date stores nothing, so the row keeps its last valid value.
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
            // setPlainText moves the cursor to the start, so it runs only when the text really
            // differs.
            if (memo->toPlainText() != text) memo->setPlainText(text);
        },
        [memo](bool editable) { memo->setReadOnly(!editable); });
    // set turns null if the row set is deleted; the handler then applies no size.
    QPointer<db::RowSet> set(rows);
    QObject::connect(memo, &QPlainTextEdit::textChanged, b, [b, memo, set, field] {
        // Kept within its column's size, counted as the database counts.
        const db::FieldDef* def = set ? set->fieldDef(field) : nullptr;
        QString text = memo->toPlainText();
        int pos = memo->textCursor().position();
        // Memo columns get no character limit, since that limit is in bytes.
        const bool sized = def && def->size > 0 && def->type != db::FieldType::Memo;   // TEXT: a limit in bytes
        if (sized && dropExcess(text, pos, def->size)) {
            // setPlainText raises textChanged again; that run finds the text within size, stores
            // it, and the cursor is put back at pos.
            memo->setPlainText(text);       // comes back here within the size
            QTextCursor c = memo->textCursor();
            c.setPosition(pos);
            memo->setTextCursor(c);
            return;
        }
        b->store(text);
    });
    b->refresh();
    return b;
}

FieldBinding* bindRadioGroup(RadioGroup* group, db::RowSet* rows, const QString& field)
{
    auto* b = new FieldBinding(
        group, rows, field, [group](const QVariant& v) { group->setValue(v); },
        [group](bool editable) {
            // Each button is enabled or disabled on its own; the group box itself stays enabled.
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
        // Items match when their data, as a string, equals the key; no match sets index -1, an
        // empty selection.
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
        // Signals are blocked while the list is rebuilt so the passing index changes are not
        // stored; refresh then selects the row's key.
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
    // Index -1 is never stored, so an empty selection writes no null.
    QObject::connect(combo, &QComboBox::currentIndexChanged, b, [b, combo](int i) {
        if (i >= 0) b->store(combo->itemData(i));
    });
    // fill also performs the binding's first refresh.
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
            // A value not in the list shows blank, or as edit text when the combo is editable.
            if (i < 0 && combo->isEditable()) combo->setEditText(text);
        },
        [combo](bool editable) { combo->setEnabled(editable); });
    // Every text change is stored, typed text of an editable combo included.
    QObject::connect(combo, &QComboBox::currentTextChanged, b, [b](const QString& t) { b->store(t); });
    b->refresh();
    return b;
}

FieldBinding* bindCalcEdit(CalcEdit* edit, db::RowSet* rows, const QString& field)
{
    auto* b = new FieldBinding(
        edit, rows, field,
        [edit](const QVariant& v) {
            // Currency values are used directly; other types go through a double.
            if (v.isNull() || !v.isValid()) edit->setNull();
            else if (v.metaType() == QMetaType::fromType<db::Currency>()) edit->setValue(v.value<db::Currency>());
            else edit->setValue(db::Currency::fromDouble(v.toDouble()));
        },
        [edit](bool editable) { edit->setReadOnly(!editable); });
    // Text that is not an amount (yet) leaves no value behind.
    QObject::connect(edit, &QLineEdit::textChanged, b, [b, edit] {
        // Blank or unreadable text stores null.
        b->store(edit->isNull() || !edit->hasValidValue() ? QVariant() : QVariant::fromValue(edit->value()));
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

bool BindingSet::rebind(db::RowSet* rows)
{
    // The same row set with bindings already present changes nothing and returns false; otherwise
    // every binding is deleted, m_rows is replaced and true is returned.
    if (rows == m_rows && !m_bindings.isEmpty()) return false;
    qDeleteAll(m_bindings);
    m_bindings.clear();
    m_rows = rows;
    return true;
}

void BindingSet::refresh() const
{
    for (FieldBinding* b : m_bindings) b->refresh();
}

} // namespace ui
