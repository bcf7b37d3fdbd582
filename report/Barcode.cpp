/*
 * Encodes a value with libzint into a row of bar and space modules and draws them as a monochrome
 * image. barcodeModules() has zint render a raster without quiet zones and samples its middle row,
 * one sample per module. makeBarcode() then scales those modules to the requested module width and
 * height and adds its own ten-module margins. On failure both return an empty result and fill
 * *error when it is given.
 */
#include "report/Barcode.h"

#include <QVector>
#include <zint.h>

namespace report {

QVector<bool> barcodeModules(const QString& kindIn, const QString& value, QString* error)
{
    // Normalizes the kind so spelling varies freely: " EAN-13 " becomes "ean13".
    const QString kind = kindIn.trimmed().toLower().remove(QLatin1Char('-'));
    int symbology = 0;
    if (kind == QLatin1String("code128")) symbology = BARCODE_CODE128;
    else if (kind == QLatin1String("ean13") || kind == QLatin1String("ean")) symbology = BARCODE_EANX;
    // Any other kind leaves symbology at 0 and is refused here, before zint is called.
    if (!symbology) {
        if (error) *error = QStringLiteral("tipo de código de barras desconhecido: %1").arg(kindIn);
        return {};
    }
    const QByteArray data = value.trimmed().toUtf8();
    if (data.isEmpty()) {
        if (error) *error = QStringLiteral("valor vazio");
        return {};
    }
    zint_symbol* sym = ZBarcode_Create();
    if (!sym) return {};
    sym->symbology = symbology;
    sym->show_hrt = 0;
    sym->scale = 0.5f;           // one pixel per module in the raster
    sym->height = 10;
    sym->whitespace_width = 0;
    // Quiet zones and whitespace are off so the raster starts at the first module; makeBarcode()
    // adds its own margins.
    sym->output_options |= BARCODE_NO_QUIET_ZONES;
    QVector<bool> modules;
    int rc = ZBarcode_Encode_and_Buffer(sym, reinterpret_cast<const unsigned char*>(data.constData()),
                                        int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings and still give a symbol to sample.
    if (rc >= ZINT_ERROR || !sym->bitmap || sym->bitmap_width <= 0 || sym->width <= 0) {
        if (error) *error = QString::fromUtf8(sym->errtxt);
    } else {
        // Sample the middle row of the raster, one sample per module.
        const int per = qMax(1, sym->bitmap_width / sym->width);
        // per is pixels per module, at least 1: a raster 190 pixels wide for 95 modules gives 2.
        const int y = sym->bitmap_height / 2;
        const unsigned char* row = sym->bitmap + size_t(y) * size_t(sym->bitmap_width) * 3;
        modules.reserve(sym->width);
        for (int m = 0; m < sym->width; ++m) {
            // Samples the centre of each module's pixel span: with per 2, module 3 is read at x 7.
            const int x = m * per + per / 2;
            if (x >= sym->bitmap_width) break;
            // The raster has 3 bytes per pixel (RGB); a first byte below 128 is taken as dark,
            // that is a bar.
            modules << (row[x * 3] < 128);
        }
    }
    // The symbol is freed on both paths; the modules were already copied out.
    ZBarcode_Delete(sym);
    return modules;
}

QImage makeBarcode(const QString& kind, const QString& value, int moduleWidth, int height, QString* error)
{
    const QVector<bool> modules = barcodeModules(kind, value, error);
    if (modules.isEmpty()) return QImage();
    const int quiet = 10;
    moduleWidth = qMax(1, moduleWidth);
    height = qMax(1, height);
    // 95 modules with moduleWidth 2 give (95 + 20) * 2 = 230 pixels wide.
    QImage img((int(modules.size()) + 2 * quiet) * moduleWidth, height, QImage::Format_Mono);
    // Index 0 is white and fill(0) paints the whole image white; only bars are set to index 1.
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    img.fill(0);
    for (int m = 0; m < modules.size(); ++m) {
        if (!modules[m]) continue;
        const int x0 = (quiet + m) * moduleWidth;
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x0 + moduleWidth; ++x) img.setPixel(x, y, 1);
    }
    return img;
}

} // namespace report
