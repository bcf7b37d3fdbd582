#pragma once
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

// A window's background picture held only at the size it is shown: decoded
// from its file straight at that size (the full-size original is never held,
// nor left in the pixmap cache) when that size changes (rare for a maximised
// window), so a repaint under a moving window costs one copy, not a smooth
// scaling. Only the part that is shown is kept.
class Backdrop {
public:
    // KeepAspectRatioByExpanding covers the area, centred; IgnoreAspectRatio stretches.
    Backdrop(QString file, Qt::AspectRatioMode mode);

    // Draws the picture over r; false (nothing drawn) when the file cannot be read.
    bool paint(QPainter& p, const QRect& r);
    // Lets the picture go (a window hidden for long); the next paint reads it again.
    void release();

private:
    QPixmap load(const QSize& size) const;

    QString m_file;
    Qt::AspectRatioMode m_mode;
    QPixmap m_scaled;
    QSize m_size;
    bool m_unreadable = false;
};
