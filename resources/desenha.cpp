// Draws the pictures of resources/imagens/ (backgrounds, logo, site link).
// Not part of the build; run it again after changing a picture:
//   g++ -std=c++20 -fPIC resources/desenha.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/desenha
//   QT_QPA_PLATFORM=offscreen /tmp/desenha resources/imagens
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

const QColor kTealEscuro(0x11, 0x4B, 0x5A);
const QColor kTeal(0x1F, 0x7A, 0x78);
const QColor kVerdeAgua(0x5F, 0xB8, 0xA8);
const QColor kClaro(0xE9, 0xF3, 0xF2);

// A soft horizontal wave band across the picture.
void onda(QPainter& p, int w, int h, double base, double amp, double fase, const QColor& cor)
{
    QPainterPath path;
    path.moveTo(0, h);
    for (int x = 0; x <= w; x += 8) {
        double y = base * h + amp * h * std::sin(fase + x * 2.0 * M_PI / (w * 0.9))
                   + amp * 0.35 * h * std::sin(fase * 1.7 + x * 2.0 * M_PI / (w * 0.37));
        path.lineTo(x, y);
    }
    path.lineTo(w, h);
    path.closeSubpath();
    p.fillPath(path, cor);
}

// The mark: a rounded cross with a leaf-shaped cut, in two greens.
void marca(QPainter& p, const QRectF& r, const QColor& a, const QColor& b, bool comFolha = true)
{
    const double s = r.width();
    const double t = s * 0.34;  // arm thickness
    const double rad = t * 0.32;
    QPainterPath vertical, horizontal;
    vertical.addRoundedRect(QRectF(r.x() + (s - t) / 2, r.y(), t, s), rad, rad);
    horizontal.addRoundedRect(QRectF(r.x(), r.y() + (s - t) / 2, s, t), rad, rad);
    const QPainterPath cruz = vertical.united(horizontal);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, b);
    g.setColorAt(1, a);
    p.fillPath(cruz, g);
    if (!comFolha) return;

    // A leaf in the centre, white.
    QPainterPath folha;
    const QPointF c = r.center();
    const double l = t * 0.78;
    folha.moveTo(c.x() - l / 2, c.y() + l / 2);
    folha.cubicTo(c.x() - l / 2, c.y() - l * 0.2, c.x() + l * 0.05, c.y() - l / 2, c.x() + l / 2, c.y() - l / 2);
    folha.cubicTo(c.x() + l / 2, c.y() + l * 0.2, c.x() - l * 0.05, c.y() + l / 2, c.x() - l / 2, c.y() + l / 2);
    p.fillPath(folha, Qt::white);
    QPen veio(a, qMax(1.0, s * 0.018), Qt::SolidLine, Qt::RoundCap);
    p.setPen(veio);
    p.drawLine(QPointF(c.x() - l * 0.42, c.y() + l * 0.42), QPointF(c.x() + l * 0.25, c.y() - l * 0.25));
    p.setPen(Qt::NoPen);
}

QImage fundoPrincipal()
{
    const int w = 1920, h = 1080;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0xF4, 0xF9, 0xF8));
    g.setColorAt(0.6, kClaro);
    g.setColorAt(1, QColor(0xD6, 0xE9, 0xE7));
    p.fillRect(img.rect(), g);
    QRadialGradient luz(w * 0.25, h * 0.3, w * 0.5);
    luz.setColorAt(0, QColor(255, 255, 255, 150));
    luz.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), luz);
    onda(p, w, h, 0.80, 0.035, 0.4, QColor(0x5F, 0xB8, 0xA8, 40));
    onda(p, w, h, 0.85, 0.030, 2.1, QColor(0x1F, 0x7A, 0x78, 36));
    onda(p, w, h, 0.91, 0.022, 4.0, QColor(0x11, 0x4B, 0x5A, 40));
    // A large, faint mark in the free area.
    p.setOpacity(0.07);
    marca(p, QRectF(w * 0.62, h * 0.2, h * 0.46, h * 0.46), kTeal, kVerdeAgua, false);
    return img;
}

QImage fundoLogin()
{
    const int w = 1920, h = 1080;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, kTealEscuro);
    g.setColorAt(0.55, kTeal);
    g.setColorAt(1, QColor(0x3E, 0x9E, 0x92));
    p.fillRect(img.rect(), g);
    QRadialGradient luz(w * 0.8, h * 0.15, w * 0.55);
    luz.setColorAt(0, QColor(255, 255, 255, 45));
    luz.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), luz);
    onda(p, w, h, 0.72, 0.04, 0.9, QColor(255, 255, 255, 18));
    onda(p, w, h, 0.80, 0.035, 2.6, QColor(255, 255, 255, 22));
    onda(p, w, h, 0.88, 0.028, 4.4, QColor(0x0B, 0x36, 0x40, 60));
    return img;
}

QImage logo()
{
    const int w = 300, h = 170;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    marca(p, QRectF((w - 86) / 2.0, 4, 86, 86), kTeal, kVerdeAgua);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(38);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kTealEscuro);
    p.drawText(QRect(0, 94, w, 46), Qt::AlignCenter, QStringLiteral("Clínica"));
    QFont s(QStringLiteral("DejaVu Sans"));
    s.setPixelSize(14);
    s.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(s);
    p.setPen(QColor(0x5B, 0x7F, 0x86));
    p.drawText(QRect(0, 138, w, 24), Qt::AlignCenter, QStringLiteral("SAÚDE E ENCAMINHAMENTOS"));
    return img;
}

QImage link()
{
    const int w = 220, h = 30;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A small globe.
    QPen pen(kTeal, 1.6);
    p.setPen(pen);
    const QRectF globo(6, 6, 18, 18);
    p.drawEllipse(globo);
    p.drawEllipse(QRectF(11, 6, 8, 18));
    p.drawLine(QPointF(6, 15), QPointF(24, 15));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(kTeal);
    p.drawText(QRect(32, 0, w - 32, h), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("www.example.com"));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = fundoPrincipal().save(dir + QStringLiteral("/fundo.png"))
              && fundoLogin().save(dir + QStringLiteral("/fundo-login.png"))
              && logo().save(dir + QStringLiteral("/logo.png"))
              && link().save(dir + QStringLiteral("/link.png"));
    return ok ? 0 : 1;
}
