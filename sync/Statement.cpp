/*
 * Turns the text of a journal row into the statement to send, and decides whether that statement
 * only reads. statementOf strips the trailing line breaks. isReadOnly uses skipLeading to pass
 * blanks, comments and opening parentheses, takes the run of letters that follows as the first
 * word, and checks it against a short list. Even then, a statement that contains the word "into"
 * anywhere is still treated as one that writes.
 */
#include "sync/Statement.h"

#include <QRegularExpression>
#include <QStringList>

namespace replay {

QString statementOf(const QString& journalText)
{
    // Removes every trailing \n and \r, so a CRLF ending or several breaks all go; trailing spaces
    // stay.
    QString s = journalText;
    while (s.endsWith(QLatin1Char('\n')) || s.endsWith(QLatin1Char('\r'))) s.chop(1);
    return s;
}

namespace {

// Index of the first character that is not a blank, a comment or "(".
qsizetype skipLeading(const QString& s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace() || c == QLatin1Char('(')) {
            ++i;
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) return n;
            i = end + 2;
        } else if (c == QLatin1Char('#') || (s.mid(i, 2) == QLatin1String("--") && (i + 2 >= n || s.at(i + 2).isSpace()))) {
            // Reached for '#', or for "--" followed by a blank or the end of the text; "--x" is
            // not a comment and ends the skipping. The comment runs to the line break, and with no
            // break the whole rest is comment.
            const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
            if (end < 0) return n;
            i = end + 1;
        } else {
            break;
        }
    }
    return i;
}

} // namespace

bool isReadOnly(const QString& statement)
{
    const qsizetype start = skipLeading(statement);
    qsizetype end = start;
    while (end < statement.size() && statement.at(end).isLetter()) ++end;
    // Only letters make the word: for "( SELECT1 ..." start is 2 and the word is "select".
    const QString word = statement.mid(start, end - start).toLower();
    static const QStringList reads{QStringLiteral("select"), QStringLiteral("show"), QStringLiteral("describe"),
                                   QStringLiteral("desc"), QStringLiteral("explain")};
    if (!reads.contains(word)) return false;
    // "select ... into @v / outfile" leaves something behind; it is sent.
    return !statement.contains(QRegularExpression(QStringLiteral("\\binto\\b"), QRegularExpression::CaseInsensitiveOption));
}

} // namespace replay
