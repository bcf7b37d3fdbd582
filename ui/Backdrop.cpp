#include "ui/Backdrop.h"

#include <QImageReader>
#include <QPainter>

Backdrop::Backdrop(QString file, Qt::AspectRatioMode mode) : m_file(std::move(file)), m_mode(mode) {}

bool Backdrop::paint(QPainter& p, const QRect& r)
{
    if (m_unreadable || r.isEmpty()) return false;
    if (m_scaled.isNull() || m_size != r.size()) {
        m_scaled = load(r.size());
        if (m_scaled.isNull()) {
            m_unreadable = true;
            return false;
        }
        m_size = r.size();
    }
    p.drawPixmap(r.x() + (r.width() - m_scaled.width()) / 2, r.y() + (r.height() - m_scaled.height()) / 2, m_scaled);
    return true;
}

void Backdrop::release()
{
    m_scaled = QPixmap();
    m_size = QSize();
}

QPixmap Backdrop::load(const QSize& size) const
{
    // QPixmap(file) would keep the decoded original in the pixmap cache for
    // the whole run; the reader decodes the picture at the size drawn instead
    // (a JPEG even skips the detail it would throw away).
    QImageReader reader(m_file);
    const QSize source = reader.size();
    if (!source.isValid()) return {};
    const QSize scaled = source.scaled(size, m_mode);
    reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.size() != scaled) image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A covering picture is cut to the centred part that is shown.
    const QRect shown = QRect(QPoint((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2), size)
                        & image.rect();
    if (shown != image.rect()) image = image.copy(shown);
    return QPixmap::fromImage(std::move(image));
}
