/*
 * Reads and rewrites an INI file line by line with no cache: each read calls readLines, which
 * decodes the whole file as UTF-8, drops a leading byte-order mark and splits it into lines. The
 * lookups then scan those lines for the first matching section. WriteString rereads the file,
 * replaces one line or inserts one, and saves all lines through QSaveFile, keeping the file's
 * byte-order mark and its CR LF or LF endings. Every value passes through escape when written and
 * unescape when read.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool isHex(QChar c)
{
    return (c >= QChar('0') && c <= QChar('9')) || (c >= QChar('A') && c <= QChar('F'))
        || (c >= QChar('a') && c <= QChar('f'));
}

// "[name]" -> name; empty when the line is no section header.
bool sectionName(const QString& line, QString* name)
{
    QString t = line.trimmed();
    if (!t.startsWith(QChar('['))) return false;
    // Text after the closing bracket is ignored, so "[A] ; note" names A.
    int close = t.indexOf(QChar(']'));
    if (close < 0) return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool isComment(const QString& line)
{
    QString t = line.trimmed();
    return t.startsWith(QChar(';')) || t.startsWith(QChar('#'));
}

// "key=value" -> key and the raw (still escaped) value.
bool keyLine(const QString& line, QString* key, QString* raw)
{
    // Comment lines are rejected first, so "; a=b" is no key even though it has an '='.
    if (isComment(line)) return false;
    int eq = line.indexOf(QChar('='));
    if (eq < 0) return false;
    *key = line.left(eq).trimmed();
    if (key->isEmpty()) return false;
    if (raw) *raw = line.mid(eq + 1).trimmed();
    return true;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString hex(uint code, int width)
{
    // The number is padded to width: code 0x0A with width 2 gives "0A", and 0xA0 with width 4
    // gives "00A0".
    return QString::number(code, 16).toUpper().rightJustified(width, QChar('0'));
}

} // namespace

IniFile::IniFile(const QString& path) : m_path(path) {}

// Example: " a\n" becomes "\x20a\x0A", because the space is at the start and the line feed is
// below 0x20, while an inner space is kept as it is. The control-character branch is tested before
// the isSpace branch, so an ordinary space takes the two-digit form.
QString IniFile::escape(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        const ushort u = c.unicode();
        if (c == QChar('\\')) {
            out += QStringLiteral("\\\\");
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (c == QChar(' ') && (i == 0 || i == n - 1))) {
            out += QStringLiteral("\\x") + hex(u, 2);
        } else if (c.isSpace() && (i == 0 || i == n - 1)) {
            // Any other blank at an end (no-break space, ideographic space...):
            // reading trims them all.
            out += u <= 0xFF ? QStringLiteral("\\x") + hex(u, 2) : QStringLiteral("\\u") + hex(u, 4);
        } else if (c.isHighSurrogate() && i + 1 < n && value[i + 1].isLowSurrogate()) {
            out += c;
            out += value[++i];
        } else if (c.isSurrogate()) {
            // An unpaired half has no UTF-8 form: write its code instead.
            out += QStringLiteral("\\u") + hex(u, 4);
        } else {
            out += c;
        }
    }
    return out;
}

// Reverses escape in one pass. A backslash as the last character, or one followed by too few hex
// digits, is copied literally, so "\x4" stays "\x4".
QString IniFile::unescape(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    const qsizetype n = stored.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = stored[i];
        if (c != QChar('\\') || i + 1 >= n) {
            out += c;
            continue;
        }
        const QChar next = stored[i + 1];
        if (next == QChar('\\')) {
            out += QChar('\\');
            ++i;
        } else if (next == QChar('x') && i + 3 < n && isHex(stored[i + 2]) && isHex(stored[i + 3])) {
            out += QChar(ushort(stored.mid(i + 2, 2).toUShort(nullptr, 16)));
            i += 3;
        } else if (next == QChar('u') && i + 5 < n && isHex(stored[i + 2]) && isHex(stored[i + 3])
                   && isHex(stored[i + 4]) && isHex(stored[i + 5])) {
            out += QChar(ushort(stored.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 5;
        } else {
            out += c;      // unknown escape: kept as written
        }
    }
    return out;
}

QStringList IniFile::readLines() const
{
    QFile f(m_path);
    // A missing or unreadable file reads as no lines, so every lookup returns its default.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QStringList lines = text.split(QChar('\n'));
    for (QString& l : lines)
        if (l.endsWith(QChar('\r'))) l.chop(1);
    // Only one empty line is dropped, so "a\n\n" keeps one trailing empty line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();   // the final line break
    return lines;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const QStringList lines = readLines();
    bool inSection = false;
    for (const QString& line : lines) {
        QString name, k, raw;
        if (sectionName(line, &name)) {
            if (inSection) break;          // only the first section of that name counts
            inSection = same(name, section);
        } else if (inSection && keyLine(line, &k, &raw) && same(k, key)) {
            return unescape(raw);
        }
    }
    return def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    // Hex is accepted as "$1F" or "0x1F" (both 31). Anything that is not wholly a number, such as
    // "12abc", gives def, as does an empty or missing value.
    const QString t = ReadString(section, key).trimmed();
    if (t.isEmpty()) return def;
    bool ok = false;
    int v;
    if (t.startsWith(QChar('$'))) v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) v = t.mid(2).toInt(&ok, 16);
    else v = t.toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::SectionExists(const QString& section) const
{
    const QStringList lines = readLines();
    for (const QString& line : lines) {
        QString name;
        if (sectionName(line, &name) && same(name, section)) return true;
    }
    return false;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    QFile in(m_path);
    QString original;
    if (in.open(QIODevice::ReadOnly)) original = QString::fromUtf8(in.readAll());
    in.close();
    // The original text is read only to keep its byte-order mark and its line ending. A file
    // containing any CR LF is rewritten entirely with CR LF.
    const bool bom = original.startsWith(QChar(0xFEFF));
    const QString eol = original.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");

    QStringList lines = readLines();
    const QString newLine = key + QChar('=') + escape(value);

    // Only the first section of that name is edited, the same one ReadString reads. end stops at
    // the next header or at the end of the file.
    int header = -1, end = int(lines.size());      // the section's lines are (header, end)
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (!sectionName(lines[i], &name)) continue;
        if (header >= 0) { end = i; break; }
        if (same(name, section)) header = i;
    }

    if (header < 0) {
        // A new section is appended after one blank line unless the file already ends blank or is
        // empty. A missing file becomes "[section]" followed by the key line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QString());
        lines.append(QChar('[') + section + QChar(']'));
        lines.append(newLine);
    } else {
        int found = -1, lastUsed = header;
        for (int i = header + 1; i < end; ++i) {
            QString k;
            if (keyLine(lines[i], &k, nullptr) && same(k, key)) { found = i; break; }
            // lastUsed tracks the last non-blank line, so a new key goes above any blank lines
            // that separate this section from the next.
            if (!lines[i].trimmed().isEmpty()) lastUsed = i;
        }
        if (found >= 0) {
            // Keep the key's spelling as the file has it.
            QString k;
            keyLine(lines[found], &k, nullptr);
            // Any whitespace around '=' in the old line is not kept. Only the first line with the
            // key is replaced, which is the one ReadString returns.
            lines[found] = k + QChar('=') + escape(value);
        } else {
            lines.insert(lastUsed + 1, newLine);
        }
    }

    // QSaveFile replaces the original only on commit, so a failed write leaves the old file whole.
    // Failures are stored in m_lastError rather than thrown.
    QSaveFile out(m_path);
    m_lastError.clear();
    if (!out.open(QIODevice::WriteOnly)) {
        m_lastError = out.errorString();
        return;
    }
    QString text = bom ? QString(QChar(0xFEFF)) : QString();
    for (const QString& l : std::as_const(lines)) text += l + eol;
    out.write(text.toUtf8());
    if (!out.commit()) m_lastError = out.errorString();
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}
