// Excel workbook export (libxlsxwriter): one sheet, bold title row kept in view,
// numbers and dates written as such when their display text reads cleanly,
// columns sized to their longest text.
#include "ui/ExportDetail.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <stdexcept>

namespace ui::exportdetail {

namespace {

// Display text of a number in Portuguese ("1.234,56", "-12", "0,5") -> value.
// Anything else (leading zeros, masks, currency signs, more than 15 digits)
// stays text, so no digit is ever lost.
bool parseNumber(const QString& s, double& value)
{
    // Accepts an optional minus, then either a lone zero, an integer part grouped as 1 to 3 digits
    // plus groups of exactly three after dots, or an ungrouped one without a leading zero, then
    // optional comma decimals. "1.234,56" and "1234,5" match; "01" and "1.23" do not.
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9]\\d{0,2}(\\.\\d{3})*|[1-9]\\d*)(,\\d+)?$"));
    if (!re.match(s).hasMatch()) return false;
    QString plain = s;
    plain.remove(QLatin1Char('.'));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    int digits = 0;
    for (QChar c : plain) digits += c.isDigit();
    // Only digits are counted, decimals included, not the sign or separators: "-1.234,5" has 5.
    if (digits > 15) return false;
    bool ok = false;
    value = plain.toDouble(&ok);
    return ok;
}

// "dd/MM/yyyy" or "dd/MM/yyyy hh:mm[:ss]".
bool parseDateTime(const QString& s, lxw_datetime& dt, bool& hasTime)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})(?: (\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = re.match(s);
    if (!m.hasMatch()) return false;
    // The captures come as day/month/year, while QDate takes year, month, day. An impossible day
    // such as 31/02 gives an invalid date, and the text stays text.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // Years before 1900 are refused and kept as text, since the Excel date system starts in 1900.
    if (!d.isValid() || d.year() < 1900) return false;
    // Capture 4 is empty when there is no time part.
    hasTime = m.capturedLength(4) > 0;
    // Missing seconds give an empty capture, which reads as 0. An out-of-range time such as
    // "25:00" rejects the value only when a time was written.
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (hasTime && !t.isValid()) return false;
    dt = lxw_datetime{d.year(), d.month(), d.day(), hasTime ? t.hour() : 0, hasTime ? t.minute() : 0,
                      hasTime ? double(t.second()) : 0.0};
    return true;
}

// Turns a library error into a std::runtime_error with the library's message, so writeXlsx's catch
// handler closes the workbook and passes the error on.
void check(lxw_error err)
{
    if (err != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(err));
}

} // namespace

// Writes the title row at sheet row 0 and each data row r at sheet row r + 1, tracking each
// column's longest text in characters as it goes. Widths can only be set once that pass is over,
// and the workbook is closed last, which is when the file is written out.
void writeXlsx(const ExportTable& t, const QString& path, const Progress& progress)
{
    lxw_workbook_options opts{};
    opts.constant_memory = LXW_TRUE;   // rows go to disk as they are written
    // ZIP64 lets the package go past the 4 GB limit of the plain zip format, which matters for
    // very large exports.
    opts.use_zip64 = LXW_TRUE;
    // The C library takes the path as bytes in the local 8-bit encoding.
    const QByteArray file = path.toLocal8Bit();
    lxw_workbook* wb = workbook_new_opt(file.constData(), &opts);
    if (!wb) throw std::runtime_error("não foi possível criar a pasta de trabalho");
    // Tells the catch handler whether workbook_close was already tried, so a failing close is
    // never repeated.
    bool closed = false;
    try {
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Planilha1");
        if (!ws) throw std::runtime_error("não foi possível criar a planilha");
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        lxw_format* fmtDate = workbook_add_format(wb);
        format_set_num_format(fmtDate, "dd/mm/yyyy");
        lxw_format* fmtDateTime = workbook_add_format(wb);
        format_set_num_format(fmtDateTime, "dd/mm/yyyy hh:mm");
        lxw_format* fmtMoney = workbook_add_format(wb);
        format_set_num_format(fmtMoney, "#,##0.00");
        lxw_format* fmtInt = workbook_add_format(wb);
        format_set_num_format(fmtInt, "0");

        const int cols = t.columns.size();
        QVector<int> widest(cols, 0);
        for (int c = 0; c < cols; ++c) {
            const QByteArray title = t.columns[c].title.toUtf8();
            check(worksheet_write_string(ws, 0, lxw_col_t(c), title.constData(), bold));
            // Starts from the title length plus one, so a column never ends up narrower than its
            // title.
            widest[c] = t.columns[c].title.size() + 1;   // bold text runs wider
        }
        // Freezes everything above row 1, so the title row stays in view while scrolling.
        worksheet_freeze_panes(ws, 1, 0);

        const int total = t.rows.size();
        // Progress goes out at 0, then every kProgressStep rows, and at total only after a
        // successful close.
        if (progress) progress(0, total);
        for (int r = 0; r < total; ++r) {
            const QStringList& row = t.rows[r];
            const lxw_row_t xr = lxw_row_t(r + 1);
            for (int c = 0; c < cols; ++c) {
                // A row shorter than the column list counts as empty in its missing cells, and
                // empty cells are not written at all.
                const QString v = c < row.size() ? row[c] : QString();
                if (v.isEmpty()) continue;
                // The width follows the display text, even when the cell is written as a number or
                // a date.
                widest[c] = std::max(widest[c], int(v.size()));
                const db::FieldType type = t.columns[c].type;
                double num = 0;
                lxw_datetime dt{};
                bool hasTime = false;
                lxw_error err;
                // A numeric column whose text does not parse, such as "R$ 5" or "007", falls
                // through to the string branch and is written as text.
                if ((type == db::FieldType::Integer || type == db::FieldType::LargeInt || type == db::FieldType::Float
                     || type == db::FieldType::Currency) && parseNumber(v, num)) {
                    // Currency gets "#,##0.00", Float gets no format (Excel's general format), and
                    // Integer and LargeInt get "0".
                    lxw_format* fmt = type == db::FieldType::Currency ? fmtMoney
                        : (type == db::FieldType::Float ? nullptr : fmtInt);
                    err = worksheet_write_number(ws, xr, lxw_col_t(c), num, fmt);
                } else if ((type == db::FieldType::Date || type == db::FieldType::DateTime)
                           && parseDateTime(v, dt, hasTime)) {
                    // When the text has a time, seconds are stored in the cell, but the format
                    // shows only hours and minutes.
                    err = worksheet_write_datetime(ws, xr, lxw_col_t(c), &dt, hasTime ? fmtDateTime : fmtDate);
                } else {
                    const QByteArray s = v.toUtf8();
                    err = worksheet_write_string(ws, xr, lxw_col_t(c), s.constData(), nullptr);
                }
                check(err);
            }
            if (progress && (r + 1) % kProgressStep == 0) progress(r + 1, total);
        }
        for (int c = 0; c < cols; ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp(widest[c] + 2, 6, 80), nullptr);
        // Set before the close, so a failure reported by check does not make the catch handler
        // close the workbook a second time.
        closed = true;
        check(workbook_close(wb));
        if (progress) progress(total, total);
    } catch (...) {
        // The workbook is freed on any error; the result of this close is ignored, because the
        // first exception is the one rethrown.
        if (!closed) workbook_close(wb);
        throw;
    }
}

} // namespace ui::exportdetail
