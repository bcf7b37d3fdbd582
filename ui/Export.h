#pragma once
// Exporting a grid's visible contents to CSV, XML, Excel, Word and HTML files.
#include "db/RowSet.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QWidget;

namespace ui {

struct ExportColumn { QString title; QString field; db::FieldType type = db::FieldType::Text; int width = 64; };
struct ExportTable { QVector<ExportColumn> columns; QVector<QStringList> rows; };   // visible columns in order; rows as display texts, in order

enum class ExportFormat { Csv, Xml, Excel, Word, Html };

struct ExportFormatInfo { QString extension; QString filter; QString title; };  // ".csv", "Arquivo CSV|*.csv", "Exportar Arquivo CSV" ...

ExportFormatInfo exportFormatInfo(ExportFormat f);

// "Export_" + 5 random digits 0-8 + extension.
QString ProposedExportName(ExportFormat f);

// Writes the table to path; throws std::runtime_error on I/O failure.
// progress (optional) is called now and then with the rows written so far.
void WriteExport(ExportFormat f, const ExportTable& t, const QString& path,
                 const std::function<void(int done, int total)>& progress = {});

// Asks for the file name, writes it (with a progress dialog for big tables) and
// tells the user where it went. Cancelled or failed: false.
bool RunExport(QWidget* parent, ExportFormat f, const ExportTable& t);

} // namespace ui
