/*
 * Scans SQL text the way the server reads it, skipping quoted texts, quoted names and comments so
 * that only statement text is examined. pastQuoted() and pastComment() each return the index just
 * past what starts at i, or i itself when nothing starts there. hasSecondStatement() and
 * valueMarks() advance with them to find a ";" followed by more statement, or each "?"
 * placeholder. withValues() then splices literal texts in at those marks, in order.
 */
#include "db/StatementText.h"

namespace db {

qsizetype pastQuoted(const QString& s, qsizetype i, bool backslashEscapes)
{
    const qsizetype n = s.size();
    // s[i] must be the opening quote; the same character is the one that closes it.
    const QChar q = s[i];
    for (++i; i < n; ++i) {
        const QChar c = s[i];
        // A backslash escapes only inside ' and " texts, never in backtick names, and only when
        // backslashEscapes is set; skipping the next character keeps \' from closing the text.
        if (c == QLatin1Char('\\') && backslashEscapes && q != QLatin1Char('`')) {
            ++i;
        } else if (c == q) {
            // In 'it''s' the second quote of the pair is skipped, so the scan goes on inside the
            // text.
            if (i + 1 < n && s[i + 1] == q) ++i;    // doubled: still inside
            else return i + 1;
        }
    }
    // An unclosed quote swallows the rest of the text.
    return n;
}

qsizetype pastComment(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    const QChar d = i + 1 < n ? s[i + 1] : QChar();
    if (c == QLatin1Char('#')
        || (c == QLatin1Char('-') && d == QLatin1Char('-') && (i + 2 >= n || s[i + 2].isSpace()))) {
        const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
        // A line comment ends just after its newline, or runs to the end when there is none.
        return end < 0 ? n : end + 1;
    }
    if (c == QLatin1Char('/') && d == QLatin1Char('*')) {
        const bool versioned = (i + 2 < n && s[i + 2] == QLatin1Char('!'))
                               || (i + 3 < n && s[i + 2] == QLatin1Char('M') && s[i + 3] == QLatin1Char('!'));
        // Returning i means no comment starts here, so the versioned comment's content is scanned
        // as statement text.
        if (versioned) return i;
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        // An unclosed block comment swallows the rest of the text.
        return end < 0 ? n : end + 2;
    }
    return i;
}

bool hasSecondStatement(const QString& sql, bool backslashEscapes)
{
    // Most texts have no ";" but at their end: nothing can follow one there.
    const qsizetype semicolon = sql.indexOf(QLatin1Char(';'));
    if (semicolon < 0) return false;
    bool onlyBlanksAfter = true;
    // The first ";" may lie inside a quote or comment; this check only answers no early, and
    // anything else goes to the full scan below.
    for (qsizetype i = semicolon; i < sql.size() && onlyBlanksAfter; ++i)
        onlyBlanksAfter = sql[i] == QLatin1Char(';') || sql[i].isSpace();
    if (onlyBlanksAfter) return false;

    const qsizetype n = sql.size();
    bool separated = false;     // a ";" was passed
    bool first = true;          // before the statement's first word
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        const qsizetype comment = pastComment(sql, i);
        if (comment != i) {
            i = comment;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char(';')) {
            separated = true;
            ++i;
            continue;
        }
        // The first character after a ";" that is not blank, ";" or comment makes a second
        // statement: "select 1; select 2" returns true at the second "s".
        if (separated) return true;
        if (first) {
            // The body of a trigger or a routine holds statements of its own.
            if (QStringView(sql).mid(i, 6).compare(QLatin1String("create"), Qt::CaseInsensitive) == 0) return false;
            first = false;
        }
        // Quoted parts are skipped whole, so a ";" inside them never counts as a separator.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) i = pastQuoted(sql, i, backslashEscapes);
        else ++i;
    }
    return false;
}

QList<qsizetype> valueMarks(const QString& text, bool backslashEscapes)
{
    QList<qsizetype> marks;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        // Quotes and comments are skipped as units; j equal to i means a plain character.
        const qsizetype j = c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')
                                ? pastQuoted(text, i, backslashEscapes)
                                : pastComment(text, i);
        if (j != i) {
            i = j;
            continue;
        }
        if (c == QLatin1Char('?')) marks << i;
        ++i;
    }
    return marks;
}

QString withValues(const QString& text, const QList<qsizetype>& marks, const QStringList& values)
{
    // The reserved size counts every value plus the whole text, one more than needed per replaced
    // "?"; it only sets capacity.
    qsizetype size = text.size();
    for (const QString& v : values) size += v.size();
    QString out;
    out.reserve(size);
    qsizetype from = 0;
    // Marks and values are paired in order, stopping at the shorter list: extra marks keep their
    // "?", extra values are dropped. "a=? and b=?" with 1 and 'x' gives "a=1 and b='x'". Marks
    // must be ascending, as valueMarks() returns them.
    for (qsizetype k = 0; k < marks.size() && k < values.size(); ++k) {
        out += QStringView(text).mid(from, marks[k] - from);
        out += values[k];
        // The "?" itself is not copied.
        from = marks[k] + 1;
    }
    // Copies the text after the last used mark.
    out += QStringView(text).mid(from);
    return out;
}

QString withValues(const QString& text, const QStringList& values, bool backslashEscapes)
{
    return withValues(text, valueMarks(text, backslashEscapes), values);
}

} // namespace db
