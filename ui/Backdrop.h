#pragma once
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

// A window's background picture held only at the size it is shown: read from
// its file and scaled again when that size changes (rare for a maximised
// window), so the full-size original is not kept for the whole run and a
// repaint under a moving window costs one copy, not a smooth scaling.
class Backdrop {
public:
    // KeepAspectRatioByExpanding covers the area, centred; IgnoreAspectRatio stretches.
    Backdrop(QString file, Qt::AspectRatioMode mode);

    // Draws the picture over r; false (nothing drawn) when the file cannot be read.
    bool paint(QPainter& p, const QRect& r);

private:
    QString m_file;
    Qt::AspectRatioMode m_mode;
    QPixmap m_scaled;
    QSize m_size;
    bool m_unreadable = false;
};
