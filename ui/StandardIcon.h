#pragma once
#include <QIcon>
#include <QStyle>

// The application style's standard icon, shared by every window that shows
// it. The style makes a new icon on each call, with its pictures decoded
// again at every size it ships; with every window built at start-up that
// came to megabytes of copies of the same few pictures.
QIcon StandardIcon(QStyle::StandardPixmap which);
