#pragma once
// What a screen reader is told: the names the accessibility interface gives
// a widget and the texts of a window's tree, as an assistive technology
// walks it.
#include <QAccessible>
#include <QObject>
#include <QString>
#include <QStringList>

// The accessible name of one widget.
inline QString spokenName(QObject* widget)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(widget);
    return i ? i->text(QAccessible::Name) : QString();
}

// The names of the static texts in a window, reached from the window
// through the accessibility tree (children of children), in tree order.
inline QStringList spokenTexts(QObject* window)
{
    QStringList out;
    QList<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(window)};
    while (!pending.isEmpty()) {
        QAccessibleInterface* i = pending.takeFirst();
        if (!i || !i->isValid()) continue;
        if (i->role() == QAccessible::StaticText && !i->state().invisible) out << i->text(QAccessible::Name);
        QList<QAccessibleInterface*> children;
        for (int c = 0; c < i->childCount(); ++c) children << i->child(c);
        pending = children + pending;
    }
    return out;
}
