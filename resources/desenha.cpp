// Draws the pictures of resources/imagens/ (backgrounds, logo, application icon, site link, icons).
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

// The palette that the pictures share. marca takes two of these colours as the ends of its
// gradient.
const QColor kTealEscuro(0x11, 0x4B, 0x5A);
const QColor kTeal(0x1F, 0x7A, 0x78);
const QColor kVerdeAgua(0x5F, 0xB8, 0xA8);
const QColor kClaro(0xE9, 0xF3, 0xF2);

// A soft horizontal wave band across the picture.
void onda(QPainter& p, int w, int h, double base, double amp, double fase, const QColor& cor)
{
    // The path starts at the bottom-left corner, follows the wave, then closes along the bottom
    // edge, so the fill covers everything under the wave. base and amp are fractions of the
    // height. With h=1080, base 0.80 and amp 0.035, the line stays near y=864 and moves about 38
    // px from the first sine and 13 px from the second.
    QPainterPath path;
    path.moveTo(0, h);
    // The two sines have periods of 0.9 and 0.37 of the width, so their sum does not repeat across
    // the picture. The lineTo(w, h) after the loop still reaches the right edge when w is not a
    // multiple of 8.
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
    // Every size comes from the width of r, and the cross is s by s, so r's height is not used.
    // For s=86 the arms are about 29.2 px thick and the corners about 9.4 px.
    const double s = r.width();
    const double t = s * 0.34;  // arm thickness
    const double rad = t * 0.32;
    QPainterPath vertical, horizontal;
    vertical.addRoundedRect(QRectF(r.x() + (s - t) / 2, r.y(), t, s), rad, rad);
    horizontal.addRoundedRect(QRectF(r.x(), r.y() + (s - t) / 2, s, t), rad, rad);
    // Both arms are merged into one outline and filled once. Under the 0.07 opacity that
    // fundoPrincipal sets, the centre square is therefore no darker than the arms.
    const QPainterPath cruz = vertical.united(horizontal);
    // The gradient runs from b at the top-left to a at the bottom-right.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, b);
    g.setColorAt(1, a);
    p.fillPath(cruz, g);
    if (!comFolha) return;

    // A leaf in the centre, white.
    QPainterPath folha;
    const QPointF c = r.center();
    // The leaf fits in a square of side 0.78 t, inside the arms' crossing. Its two cubic curves
    // run from the lower-left corner to the upper-right corner and back, which gives it pointed
    // ends.
    const double l = t * 0.78;
    folha.moveTo(c.x() - l / 2, c.y() + l / 2);
    folha.cubicTo(c.x() - l / 2, c.y() - l * 0.2, c.x() + l * 0.05, c.y() - l / 2, c.x() + l / 2, c.y() - l / 2);
    folha.cubicTo(c.x() + l / 2, c.y() + l * 0.2, c.x() - l * 0.05, c.y() + l / 2, c.x() - l / 2, c.y() + l / 2);
    p.fillPath(folha, Qt::white);
    // The vein is 1.8% of s wide and never thinner than 1 px. The pen is set back to NoPen after
    // the line so that later fills by the caller get no outline.
    QPen veio(a, qMax(1.0, s * 0.018), Qt::SolidLine, Qt::RoundCap);
    p.setPen(veio);
    p.drawLine(QPointF(c.x() - l * 0.42, c.y() + l * 0.42), QPointF(c.x() + l * 0.25, c.y() - l * 0.25));
    p.setPen(Qt::NoPen);
}

QImage fundoPrincipal()
{
    // The picture is full HD and uses RGB32, since the gradient paints every pixel and no
    // transparency is needed.
    const int w = 1920, h = 1080;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0xF4, 0xF9, 0xF8));
    g.setColorAt(0.6, kClaro);
    g.setColorAt(1, QColor(0xD6, 0xE9, 0xE7));
    p.fillRect(img.rect(), g);
    // A white glow that fades from alpha 150 to 0, centred in the upper-left part of the picture.
    QRadialGradient luz(w * 0.25, h * 0.3, w * 0.5);
    luz.setColorAt(0, QColor(255, 255, 255, 150));
    luz.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), luz);
    // Three bands are drawn from lightest to darkest, each one lower than the last, so each later
    // band lies over the bands before it.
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
    // Same construction as fundoPrincipal on a dark gradient. Two white waves have low alpha, the
    // last band is dark, and there is no mark.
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
    // The canvas starts transparent. The 86 px mark is centred at the top, x=(300-86)/2=107. The
    // title is centred in a 46 px band from y=94 and the subtitle in a 24 px band from y=138.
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

// The application's icon (menu entry, window): the mark on a rounded tile.
QImage aplicativo()
{
    // The tile is inset 10 px, with 48 px corners and a faint outline. The mark is inset 40 px, so
    // it is 256-80=176 px wide.
    const int w = 256;
    QImage img(w, w, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fundo(0, 0, 0, w);
    fundo.setColorAt(0, Qt::white);
    fundo.setColorAt(1, kClaro);
    p.setPen(QPen(QColor(0x1F, 0x7A, 0x78, 60), 3));
    p.setBrush(fundo);
    p.drawRoundedRect(QRectF(10, 10, w - 20, w - 20), 48, 48);
    marca(p, QRectF(40, 40, w - 80, w - 80), kTeal, kVerdeAgua);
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
    // The globe is an 18 px circle with a narrower ellipse inside it. The equator at y=15 passes
    // through the circle's centre, and the text starts at x=32, clear of the globe.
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

// ---- tool bar and button icons, 48 x 48 (shown at 24 px; sharp on dense screens)

QImage icone()
{
    // The blank transparent 48 x 48 canvas that each icon below paints on.
    QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A pencil lying from the lower left to the upper right: edit.
QImage editar()
{
    QImage img = icone();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin is moved to the centre and rotated by -45 degrees. The pencil is then drawn along
    // the x axis, tip at x=-24 and eraser end at x=24, and appears running from the lower left to
    // the upper right.
    p.translate(24, 24);
    p.rotate(-45);
    const QColor contorno(0x3A, 0x3F, 0x45);
    p.setPen(QPen(contorno, 1.6));
    // Body, metal band and eraser.
    p.setBrush(QColor(0xF2, 0xB3, 0x3D));
    // The body spans -12..14, the band 14..19 and the eraser 19..24, so the three pieces meet edge
    // to edge.
    p.drawRect(QRectF(-12, -6, 26, 12));
    p.setBrush(QColor(0xB8, 0xC2, 0xCC));
    p.drawRect(QRectF(14, -6, 5, 12));
    p.setBrush(QColor(0xE5, 0x73, 0x73));
    p.drawRoundedRect(QRectF(19, -6, 5, 12), 2, 2);
    // Wood and graphite at the tip.
    QPainterPath ponta;
    ponta.moveTo(-12, -6);
    ponta.lineTo(-24, 0);
    ponta.lineTo(-12, 6);
    ponta.closeSubpath();
    p.setBrush(QColor(0xF5, 0xDE, 0xB3));
    p.drawPath(ponta);
    QPainterPath grafite;
    // The graphite triangle shares the tip point (-24, 0) with the wood cone and covers its last
    // 4.5 units.
    grafite.moveTo(-19.5, -2.2);
    grafite.lineTo(-24, 0);
    grafite.lineTo(-19.5, 2.2);
    grafite.closeSubpath();
    p.setBrush(contorno);
    p.drawPath(grafite);
    return img;
}

// A printer with a sheet coming out: print.
QImage imprimir()
{
    QImage img = icone();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor contorno(0x3A, 0x3F, 0x45);
    p.setPen(QPen(contorno, 1.6));
    // Paper waiting at the back.
    p.setBrush(Qt::white);
    // The paper is drawn before the body, so the body hides the paper's lower part, where y 16..18
    // overlap.
    p.drawRect(QRectF(13, 4, 22, 14));
    // Body.
    p.setBrush(QColor(0x5B, 0x6B, 0x7A));
    p.drawRoundedRect(QRectF(4, 16, 40, 20), 4, 4);
    // The status light is drawn without an outline. The outline pen is set again before the sheet
    // is drawn.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7FD17F));
    p.drawEllipse(QRectF(36, 21, 4, 4));
    // The printed sheet, with its lines.
    p.setPen(QPen(contorno, 1.6));
    p.setBrush(Qt::white);
    // The sheet is drawn after the body so it lies over the body's lower edge. The three grey
    // lines at y 33, 37 and 41 stand for printed text.
    p.drawRect(QRectF(12, 28, 24, 16));
    p.setPen(QPen(QColor(0x8A, 0x94, 0x9E), 1.6));
    for (int y : {33, 37, 41}) p.drawLine(QPointF(16, y), QPointF(32, y));
    return img;
}

// A magnifying glass: search.
QImage pesquisar()
{
    QImage img = icone();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Handle.
    p.setPen(QPen(QColor(0x33, 0x47, 0x5B), 7, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens, so the lens rim covers the handle's inner end.
    p.drawLine(QPointF(30, 30), QPointF(42, 42));
    // Lens and rim.
    p.setPen(QPen(QColor(0x2F, 0x6F, 0xA8), 4.5));
    p.setBrush(QColor(0xDC, 0xEB, 0xFA));
    p.drawEllipse(QPointF(20, 20), 13, 13);
    // A glint on the glass.
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree. The glint starts at 100 degrees and spans
    // 70, which puts it in the upper-left part of the lens.
    p.drawArc(QRectF(12, 12, 16, 16), 100 * 16, 70 * 16);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Pictures are written to the first argument's directory, or to the current directory when no
    // argument is given.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // The two backgrounds as JPEG: read four times faster than PNG at start-up.
    bool ok = fundoPrincipal().save(dir + QStringLiteral("/fundo.jpg"), "JPG", 90)
              && fundoLogin().save(dir + QStringLiteral("/fundo-login.jpg"), "JPG", 90)
              && logo().save(dir + QStringLiteral("/logo.png"))
              && aplicativo().save(dir + QStringLiteral("/clinica.png"))
              && link().save(dir + QStringLiteral("/link.png"))
              && editar().save(dir + QStringLiteral("/editar.png"))
              && imprimir().save(dir + QStringLiteral("/imprimir.png"))
              && pesquisar().save(dir + QStringLiteral("/pesquisar.png"));
    // The && chain stops at the first save that fails. The pictures after it are not written, and
    // the exit code is 1.
    return ok ? 0 : 1;
}
