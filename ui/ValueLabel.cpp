#include "ui/ValueLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocumentFragment>

namespace ui {

namespace {

const char* const kCaption = "ui_valueCaption";

// The caption label naming this one as its buddy, if any.
const QLabel* captionOf(const QLabel* label)
{
    for (const QLabel* l : label->window()->findChildren<QLabel*>())
        if (l != label && l->buddy() == label) return l;
    return nullptr;
}

// A caption given with valueLabel(), else the text of a caption label whose
// buddy this label is.
QString captionFor(const QLabel* label)
{
    const QVariant given = label->property(kCaption);
    if (given.isValid()) return given.toString();
    const QLabel* caption = captionOf(label);
    return caption ? captionText(caption->text()) : QString();
}

// What a screen reader is told about a value label: its caption and the text
// it shows now.
class ValueLabelAccessible : public QAccessibleWidget {
public:
    explicit ValueLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        const auto* label = static_cast<const QLabel*>(widget());
        QString value = label->text();
        if (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(value)))
            value = QTextDocumentFragment::fromHtml(value).toPlainText();
        value = value.simplified();
        const QString caption = captionFor(label);
        return value.isEmpty() ? caption : caption + QStringLiteral(": ") + value;
    }
};

QAccessibleInterface* valueLabelFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QLabel")) return nullptr;
    auto* label = qobject_cast<QLabel*>(object);
    if (!label || captionFor(label).isEmpty()) return nullptr;
    return new ValueLabelAccessible(label);
}

} // namespace

void installValueLabels()
{
    static const bool installed = [] {
        QAccessible::installFactory(valueLabelFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void valueLabel(QLabel* label, const QString& caption)
{
    // Factories installed later are asked first: this one comes before the
    // standard label's.
    installValueLabels();
    label->setProperty(kCaption, caption);
    // An accessible name of its own would hide the value, and it would stop
    // the label from announcing its changes.
    label->setAccessibleName(QString());
    // An interface made for it before (a text announced while an assistive
    // technology listens) is dropped; the next one asked for is made anew.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
    if (made && (dynamic_cast<ValueLabelAccessible*>(made) != nullptr) == caption.isEmpty())
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

QString captionText(const QString& caption)
{
    QString t = caption;
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    t = t.trimmed();
    if (t.endsWith(QLatin1Char(':'))) t.chop(1);
    return t.trimmed();
}

QString valueCaption(const QLabel* label)
{
    return label ? captionFor(label) : QString();
}

} // namespace ui
