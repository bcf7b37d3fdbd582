#pragma once
#include <QImage>
#include <QString>

namespace report {

// A one-dimensional barcode drawn by libzint. kind: "code128" or "ean13"
// ("ean" also accepted; 12 digits get their check digit). The picture is black
// bars on white with a quiet zone of ten modules on each side, every module
// moduleWidth pixels wide and the bars height pixels tall. Returns a null image
// when the value cannot be encoded (empty, letters in an EAN...).
QImage makeBarcode(const QString& kind, const QString& value, int moduleWidth, int height,
                   QString* error = nullptr);
// The module pattern (true = bar) libzint encodes for the value, without quiet zones.
QVector<bool> barcodeModules(const QString& kind, const QString& value, QString* error = nullptr);

} // namespace report
