// A window's background picture: decoded at the size shown, a covering picture
// cut to its centred part, drawn where the area is, and read again after it
// was let go.
#include "ui/Backdrop.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Four upright bands, 50 pixels wide: red, green, blue, yellow.
const QColor kBands[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

QString writeBands(const QTemporaryDir& dir)
{
    QImage img(200, 100, QImage::Format_RGB32);
    QPainter p(&img);
    for (int i = 0; i < 4; ++i) p.fillRect(i * 50, 0, 50, 100, kBands[i]);
    p.end();
    const QString file = dir.filePath(QStringLiteral("faixas.png"));
    if (!img.save(file)) qFatal("cannot write %s", qPrintable(file));
    return file;
}

QImage paintOn(Backdrop& b, const QSize& canvas, const QRect& area, bool* drawn = nullptr)
{
    QImage out(canvas, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    const bool ok = b.paint(p, area);
    if (drawn) *drawn = ok;
    return out;
}

} // namespace

class TestBackdrop : public QObject {
    Q_OBJECT
private slots:
    void drawn_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("area");
        // Points sampled in the middle of a band, and the band expected there
        // (-1: left as it was, white).
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QList<int>>("bands");
        // 200x100 scaled to 200x100 covers 100x100: the middle bands only.
        QTest::newRow("covering, square area") << int(Qt::KeepAspectRatioByExpanding) << QRect(0, 0, 100, 100)
                                               << QList<QPoint>{{25, 50}, {75, 50}} << QList<int>{1, 2};
        // Scaled to 400x200: the middle 100 pixels are the second and third bands.
        QTest::newRow("covering, tall area") << int(Qt::KeepAspectRatioByExpanding) << QRect(0, 0, 100, 200)
                                             << QList<QPoint>{{25, 100}, {75, 100}} << QList<int>{1, 2};
        // Scaled to 300x150, cut to 300x100: every band, nothing left white.
        QTest::newRow("covering, wide area") << int(Qt::KeepAspectRatioByExpanding) << QRect(0, 0, 300, 100)
                                             << QList<QPoint>{{37, 5}, {112, 50}, {187, 95}, {262, 50}}
                                             << QList<int>{0, 1, 2, 3};
        QTest::newRow("stretched") << int(Qt::IgnoreAspectRatio) << QRect(0, 0, 80, 40)
                                   << QList<QPoint>{{10, 20}, {30, 20}, {50, 20}, {70, 20}} << QList<int>{0, 1, 2, 3};
        QTest::newRow("area away from the corner") << int(Qt::KeepAspectRatioByExpanding) << QRect(20, 10, 100, 100)
                                                   << QList<QPoint>{{10, 5}, {45, 60}, {95, 60}, {125, 60}}
                                                   << QList<int>{-1, 1, 2, -1};
    }
    void drawn()
    {
        QFETCH(int, mode);
        QFETCH(QRect, area);
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<int>, bands);
        QTemporaryDir dir;
        Backdrop b(writeBands(dir), Qt::AspectRatioMode(mode));
        bool drawn = false;
        const QImage out = paintOn(b, QSize(320, 220), area, &drawn);
        QVERIFY(drawn);
        for (int i = 0; i < points.size(); ++i) {
            const QColor want = bands[i] < 0 ? QColor(Qt::white) : kBands[bands[i]];
            QCOMPARE(out.pixelColor(points[i]), want);
        }
    }

    // The picture let go is read again; a size change reads it at the new size.
    void releasedAndResized()
    {
        QTemporaryDir dir;
        Backdrop b(writeBands(dir), Qt::IgnoreAspectRatio);
        paintOn(b, QSize(80, 40), QRect(0, 0, 80, 40));
        b.release();
        QImage out = paintOn(b, QSize(80, 40), QRect(0, 0, 80, 40));
        QCOMPARE(out.pixelColor(70, 20), kBands[3]);
        out = paintOn(b, QSize(160, 40), QRect(0, 0, 160, 40));
        QCOMPARE(out.pixelColor(140, 20), kBands[3]);
        QCOMPARE(out.pixelColor(60, 20), kBands[1]);
    }

    void unreadableFileDrawsNothing()
    {
        Backdrop b(QStringLiteral("/nao/existe.jpg"), Qt::KeepAspectRatioByExpanding);
        bool drawn = true;
        const QImage out = paintOn(b, QSize(40, 40), QRect(0, 0, 40, 40), &drawn);
        QVERIFY(!drawn);
        QCOMPARE(out.pixelColor(20, 20), QColor(Qt::white));
    }
};

QTEST_MAIN(TestBackdrop)
#include "tst_backdrop.moc"
