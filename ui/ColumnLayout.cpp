/*
 * Saves and restores a grid's column arrangement as a JSON file, and fits a saved arrangement onto
 * the grid's present columns. write() creates the target folder and writes through QSaveFile, so
 * the old file is replaced only when the commit succeeds; read() replaces its output only after
 * the whole document parses; merge() takes both lists in visual order and returns the order and
 * settings the grid should adopt.
 */
#include "ui/ColumnLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace ui::ColumnLayout {

bool write(const QString& path, const QVector<ColumnState>& columns)
{
    const QFileInfo info(path);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath())) return false;
    QJsonArray list;
    for (const auto& c : columns) {
        QJsonObject o;
        o.insert(QStringLiteral("field"), c.field);
        o.insert(QStringLiteral("title"), c.title);
        o.insert(QStringLiteral("width"), c.width);
        o.insert(QStringLiteral("visible"), c.visible);
        list.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("columns"), list);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // commit() puts the finished file in place of path; a failed write leaves the previous layout
    // as it was.
    return f.commit();
}

bool read(const QString& path, QVector<ColumnState>* columns)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    // A parse error or a root that is not an object rejects the file and leaves *columns
    // unchanged.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonValue list = doc.object().value(QStringLiteral("columns"));
    if (!list.isArray()) return false;
    QVector<ColumnState> out;
    for (const QJsonValue& v : list.toArray()) {
        const QJsonObject o = v.toObject();
        ColumnState c;
        c.field = o.value(QStringLiteral("field")).toString();
        // An entry without a field cannot be matched to a column and is dropped; entries that are
        // not objects end up here too, as empty objects.
        if (c.field.isEmpty()) continue;
        c.title = o.value(QStringLiteral("title")).toString();
        // A missing width reads as 0, which merge() treats as keep the current width; a missing
        // visible flag reads as shown.
        c.width = o.value(QStringLiteral("width")).toInt(0);
        c.visible = o.value(QStringLiteral("visible")).toBool(true);
        out << c;
    }
    *columns = out;
    return true;
}

// Saved entries whose field no longer exists, or that repeat a field already placed, are skipped
// through taken. E.g. current A, B, C and saved c (hidden), A give C (hidden), A, B.
QVector<ColumnState> merge(const QVector<ColumnState>& current, const QVector<ColumnState>& saved)
{
    auto find = [](const QVector<ColumnState>& in, const QString& field) {
        for (int i = 0; i < in.size(); ++i)
            if (in[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    QVector<ColumnState> out;
    QVector<bool> taken(current.size(), false);
    for (const auto& s : saved) {
        const int i = find(current, s.field);
        if (i < 0 || taken[i]) continue;
        taken[i] = true;
        ColumnState c = current[i];
        // An empty saved title or a width of 0 or less keeps the current one; visibility always
        // comes from the saved entry.
        if (!s.title.isEmpty()) c.title = s.title;
        if (s.width > 0) c.width = s.width;
        c.visible = s.visible;
        out << c;
    }
    for (int i = 0; i < current.size(); ++i)
        if (!taken[i]) out << current[i];
    return out;
}

} // namespace ui::ColumnLayout
