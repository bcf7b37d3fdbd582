/*
 * Caches the application style's standard icons by kind, starting over whenever the style changes.
 */
#include "ui/StandardIcon.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

QIcon StandardIcon(QStyle::StandardPixmap which)
{
    static QPointer<QStyle> from;
    static QHash<int, QIcon> icons;
    QStyle* style = QApplication::style();
    // The QPointer turns null if the style is deleted, so a replacement style also clears the
    // cache.
    if (from != style) {
        icons.clear();
        from = style;
    }
    auto it = icons.constFind(int(which));
    if (it == icons.constEnd()) it = icons.insert(int(which), style->standardIcon(which));
    return *it;
}
