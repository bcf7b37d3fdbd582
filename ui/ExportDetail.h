#pragma once
// Pieces shared by the export writers (not for use outside ui/Export*.cpp).
#include "ui/Export.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ui::exportdetail {

using Progress = std::function<void(int done, int total)>;

// Rows between two progress reports.
constexpr int kProgressStep = 500;

// Characters XML 1.0 can carry (the others are dropped from exported text).
bool isXmlChar(char32_t c);
// Text escaped for XML element content or attribute values; line breaks and
// tabs become character references when forAttribute is set, so they survive
// attribute normalisation.
QByteArray xmlEscaped(const QString& text, bool forAttribute);

// Buffered UTF-8 output to a file; every failure throws std::runtime_error.
class OutFile {
public:
    explicit OutFile(const QString& path);
    ~OutFile();
    void write(const QByteArray& bytes);
    void write(const char* text) { write(QByteArray(text)); }
    void finish();    // flushes and closes, throwing if anything failed
private:
    void flush();
    QFile m_file;
    QByteArray m_buf;
};

void writeXlsx(const ExportTable& t, const QString& path, const Progress& progress);
void writeDocx(const ExportTable& t, const QString& path, const Progress& progress);

} // namespace ui::exportdetail
