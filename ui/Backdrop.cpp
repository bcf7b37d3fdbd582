#include "ui/Backdrop.h"

#include <QPainter>

Backdrop::Backdrop(QString file, Qt::AspectRatioMode mode) : m_file(std::move(file)), m_mode(mode) {}

bool Backdrop::paint(QPainter& p, const QRect& r)
{
    if (m_unreadable || r.isEmpty()) return false;
    if (m_scaled.isNull() || m_size != r.size()) {
        const QPixmap original(m_file);
        if (original.isNull()) {
            m_unreadable = true;
            return false;
        }
        m_scaled = original.scaled(r.size(), m_mode, Qt::SmoothTransformation);
        m_size = r.size();
    }
    p.drawPixmap(r.x() + (r.width() - m_scaled.width()) / 2, r.y() + (r.height() - m_scaled.height()) / 2, m_scaled);
    return true;
}
