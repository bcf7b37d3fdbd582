/*
 * Turns report templates into text. Template::parse lifts the first "<!-- report ... -->" comment
 * off as a header (page size, margins, font, master, background, footer, dataset SQL) and keeps
 * the rest as the body. Expander parses the body once into a tree of Text, Rows and If nodes and
 * walks it: each Rows node repeats its children once per dataset row, and each If node picks a
 * branch. Bracket tokens are replaced in HTML, plain or SQL mode. Datasets are header SQL that is
 * itself expanded, then run on the connection and cached; m_bindings is a stack holding the
 * current row of each open Rows block, and m_evaluating guards against datasets that depend on
 * themselves.
 */
#include "report/ReportTemplate.h"

#include "db/Connection.h"
#include "db/Currency.h"
#include "db/DbError.h"
#include "db/Literals.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace report {

namespace {

// Function-local static, so the locale is built on first use and then shared by every pt-BR number
// format below.
const QLocale& ptBR()
{
    static const QLocale loc(QLocale::Portuguese, QLocale::Brazil);
    return loc;
}

// Any unit other than cm, in or pt, including "mm", returns v unchanged. For example, 2 in gives
// 50.8 and 72 pt gives 25.4.
double toMm(double v, const QString& unit)
{
    if (unit == QLatin1String("cm")) return v * 10;
    if (unit == QLatin1String("in")) return v * 25.4;
    if (unit == QLatin1String("pt")) return v * 25.4 / 72;
    return v;
}

// Splits "key: value" header lines; indented lines continue the previous value.
QVector<QPair<QString, QString>> headerEntries(const QString& text)
{
    QVector<QPair<QString, QString>> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A key is an identifier optionally followed by a second word, so "dataset itens: select ..."
    // yields the key "dataset itens". The key is followed by ':' or '=' and at most one swallowed
    // space.
    static const QRegularExpression keyRe(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*(?:\\s+[A-Za-z_][A-Za-z0-9_]*)?)\\s*[:=]\\s?(.*)$"));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
        // line.at(0) cannot fail, because blank lines were skipped above. An indented line that
        // comes before any key falls through and is matched as a key after trimming.
        const bool indented = line.at(0).isSpace();
        if (indented && !out.isEmpty()) {
            QString& v = out.last().second;
            // Continuation lines are joined with '\n'. When the key's own value was empty, no
            // leading newline is added, so "footer:" followed by indented lines gives just those
            // lines.
            if (!v.isEmpty()) v += QLatin1Char('\n');
            v += line.trimmed();
            continue;
        }
        const auto m = keyRe.match(line.trimmed());
        if (!m.hasMatch()) continue;
        // simplified() collapses the space inside a two-word key to one space, which
        // Template::parse relies on when it cuts the 8-character "dataset " prefix.
        out.append({m.captured(1).simplified(), m.captured(2).trimmed()});
    }
    return out;
}

} // namespace

// Accepts a named size or "W x H [unit]", plus an optional orientation word in English or
// Portuguese. It returns false and leaves *mm untouched when the text is not recognised. For
// example, "A4 paisagem" gives 210x297, which is swapped to 297x210.
bool parsePageSize(const QString& text, QSizeF* mm)
{
    QString t = text.trimmed().toLower();
    bool landscape = false;
    if (t.contains(QLatin1String("landscape")) || t.contains(QLatin1String("paisagem"))) {
        landscape = true;
        t.remove(QLatin1String("landscape")).remove(QLatin1String("paisagem"));
    }
    // Portrait words are simply removed: named sizes and explicit pairs are kept as given, so
    // portrait needs no swap.
    t.remove(QLatin1String("portrait")).remove(QLatin1String("retrato"));
    t = t.trimmed();
    static const QHash<QString, QSizeF> named = {
        {QStringLiteral("a3"), {297, 420}}, {QStringLiteral("a4"), {210, 297}},
        {QStringLiteral("a5"), {148, 210}}, {QStringLiteral("a6"), {105, 148}},
        {QStringLiteral("letter"), {215.9, 279.4}}, {QStringLiteral("carta"), {215.9, 279.4}},
        {QStringLiteral("legal"), {215.9, 355.6}}, {QStringLiteral("oficio"), {215.9, 355.6}},
        {QStringLiteral("cr80"), {85.6, 54}},
    };
    QSizeF s;
    if (named.contains(t)) {
        s = named.value(t);
    } else {
        // Either '.' or ',' works as the decimal mark, 'x' or '×' separates the two numbers, and
        // the unit defaults to mm. For example, "8,5 x 11 in" gives 215.9 x 279.4.
        static const QRegularExpression re(QStringLiteral(
            "^(\\d+(?:[.,]\\d+)?)\\s*[x×]\\s*(\\d+(?:[.,]\\d+)?)\\s*(mm|cm|in|pt)?$"));
        const auto m = re.match(t);
        if (!m.hasMatch()) return false;
        const QString unit = m.captured(3).isEmpty() ? QStringLiteral("mm") : m.captured(3);
        s = QSizeF(toMm(m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), unit),
                   toMm(m.captured(2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), unit));
        // Rejects zero sizes such as "0x10".
        if (s.width() <= 0 || s.height() <= 0) return false;
    }
    // Swaps only when the size is taller than wide, so cr80 (85.6x54) and pairs that are already
    // wide stay as they are.
    if (landscape && s.width() < s.height()) s.transpose();
    *mm = s;
    return true;
}

Template Template::parse(const QString& source)
{
    Template t;
    // A whitespace-only source returns the default-constructed Template, without clearing its
    // empty flag.
    if (source.trimmed().isEmpty()) return t;
    t.empty = false;
    // The match is non-greedy and '.' also matches newlines, so the header ends at the first "-->"
    // and may span lines. Only the first such comment counts as the header.
    static const QRegularExpression headRe(QStringLiteral("<!--\\s*report\\b(.*?)-->"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const auto m = headRe.match(source);
    if (!m.hasMatch()) {
        t.body = source;
        return t;
    }
    // Text before and after the header comment is kept as the body.
    t.body = source.left(m.capturedStart()) + source.mid(m.capturedEnd());
    for (const auto& [key, value] : headerEntries(m.captured(1))) {
        const QString k = key.toLower();
        if (k == QLatin1String("page")) {
            // parsePageSize writes only on success, so an unreadable page value leaves pageMm as
            // it was.
            parsePageSize(value, &t.header.pageMm);
        } else if (k == QLatin1String("margins")) {
            // Tokens that don't parse as numbers are skipped, so only valid numbers decide the
            // form chosen below.
            QVector<double> v;
            for (QString p : value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                p.remove(QLatin1String("mm"));
                bool ok = false;
                const double d = p.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                if (ok) v << d;
            }
            auto& mg = t.header.marginsMm;
            // Values follow CSS order while QMarginsF takes (left, top, right, bottom). "10 20"
            // means 10 top and bottom, 20 left and right; "a b c d" means top, right, bottom,
            // left. Any other count leaves the margins unchanged.
            if (v.size() == 1) mg = QMarginsF(v[0], v[0], v[0], v[0]);
            else if (v.size() == 2) mg = QMarginsF(v[1], v[0], v[1], v[0]);
            else if (v.size() == 4) mg = QMarginsF(v[3], v[0], v[1], v[2]);
        } else if (k == QLatin1String("font")) {
            // The size is taken after the last comma, so the family may itself contain commas.
            // "Arial, 10pt" gives 10 pt, and "Arial, 12px" gives 12*72/96 = 9 pt. Without a comma
            // the whole value is the family and the size is kept.
            const int comma = value.lastIndexOf(QLatin1Char(','));
            QString fam = comma >= 0 ? value.left(comma).trimmed() : value.trimmed();
            if (comma >= 0) {
                QString size = value.mid(comma + 1).trimmed();
                const bool px = size.endsWith(QLatin1String("px"));
                size.remove(QLatin1String("pt")).remove(QLatin1String("px"));
                bool ok = false;
                double sz = size.toDouble(&ok);
                if (ok && sz > 0) t.header.fontPt = px ? sz * 72.0 / 96.0 : sz;
            }
            if (!fam.isEmpty()) t.header.fontFamily = fam;
        } else if (k == QLatin1String("master")) {
            t.header.master = value.trimmed();
        } else if (k == QLatin1String("background")) {
            t.header.background = value.trimmed();
        } else if (k == QLatin1String("footer")) {
            t.header.footer = value;
        } else if (k.startsWith(QLatin1String("dataset "))) {
            // The dataset name keeps its original case. Duplicate names are all appended, but
            // lookups use the first match.
            t.header.datasets.append({key.mid(8).trimmed(), value});
        }
    }
    return t;
}

QString formatValue(const QVariant& value, const QString& formatIn)
{
    const QString format = formatIn.trimmed();
    const QString s = format.toLower();
    // "q" is handled before the null check, so null values also reach db::Q. Every other format
    // gives an empty string for invalid or null values.
    if (s == QLatin1String("q")) return db::Q(value);
    if (!value.isValid() || value.isNull()) return QString();

    const int type = value.metaType().id();
    const bool isCurrency = value.metaType() == QMetaType::fromType<db::Currency>();

    auto asDouble = [&]() -> double {
        if (isCurrency) return value.value<db::Currency>().toDouble();
        return value.toDouble();
    };
    auto asCurrency = [&]() -> db::Currency {
        if (isCurrency) return value.value<db::Currency>();
        db::Currency c;
        if (type == QMetaType::QString) {
            if (db::Currency::parse(value.toString(), &c)) return c;
        }
        return db::Currency::fromDouble(value.toDouble());
    };
    // Tries ISO first, then "yyyy-MM-dd hh:mm:ss". Otherwise it returns an invalid QDateTime, and
    // the date formats then fall back to value.toString().
    auto asDateTime = [&]() -> QDateTime {
        if (type == QMetaType::QDateTime) return value.toDateTime();
        if (type == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
        QDateTime dt = QDateTime::fromString(value.toString(), Qt::ISODate);
        if (!dt.isValid()) dt = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return dt;
    };

    // ",0.00" is caught here as money before the general numeric pattern below can see it.
    if (s == QLatin1String("money") || s == QLatin1String(",0.00")) return asCurrency().rounded(-2).format();
    if (s == QLatin1String("date")) { const QDateTime dt = asDateTime(); return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy")) : value.toString(); }
    if (s == QLatin1String("datetime")) { const QDateTime dt = asDateTime(); return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy hh:mm")) : value.toString(); }
    if (s == QLatin1String("time")) {
        if (type == QMetaType::QTime) return value.toTime().toString(QStringLiteral("hh:mm"));
        const QDateTime dt = asDateTime();
        return dt.isValid() ? dt.toString(QStringLiteral("hh:mm")) : value.toString();
    }
    // The amount is rounded to two decimals before being spelled out.
    if (s == QLatin1String("extenso")) return amountInWords(asCurrency().rounded(-2).raw() / 100);
    // qRound64 rounds halves away from zero: 2.5 gives "3" and -2.5 gives "-3".
    if (s == QLatin1String("int")) return QString::number(qRound64(asDouble()));
    // Recurses with the default format, so case changes apply to the type's default text.
    if (s == QLatin1String("upper")) return formatValue(value).toUpper();
    if (s == QLatin1String("lower")) return formatValue(value).toLower();
    // Only digits are kept. Eleven digits make "123.456.789-01" and eight make "01001-000"; any
    // other count returns the value unchanged.
    if (s == QLatin1String("cpf") || s == QLatin1String("cep")) {
        QString digits = value.toString();
        digits.remove(QRegularExpression(QStringLiteral("\\D")));
        if (s == QLatin1String("cpf") && digits.size() == 11)
            return digits.left(3) + QLatin1Char('.') + digits.mid(3, 3) + QLatin1Char('.') + digits.mid(6, 3) + QLatin1Char('-') + digits.mid(9);
        if (s == QLatin1String("cep") && digits.size() == 8) return digits.left(5) + QLatin1Char('-') + digits.mid(5);
        return value.toString();
    }
    if (!format.isEmpty()) {
        // Optional '#', optional ',' turning on grouping, then '0' and optional ".000". The number
        // of zeros after the point is the decimal count. "#,0.00" on 1234.5 gives "1.234,50", and
        // "0.0" gives "1234,5".
        static const QRegularExpression numRe(QStringLiteral("^#?,?0(?:\\.(0+))?$"));
        const auto m = numRe.match(format);
        if (m.hasMatch()) {
            const int decimals = m.captured(1).size();
            QLocale loc = ptBR();
            if (!format.contains(QLatin1Char(','))) loc.setNumberOptions(QLocale::OmitGroupSeparator);
            // Currency values with at most 4 decimals are rounded by Currency before conversion;
            // wider formats fall through to plain double formatting.
            if (isCurrency && decimals <= 4) {
                const db::Currency c = asCurrency().rounded(-decimals);
                return loc.toString(c.toDouble(), 'f', decimals);
            }
            return loc.toString(asDouble(), 'f', decimals);
        }
        // Any other format is tried as a QDateTime pattern; values that aren't dates print as
        // plain text.
        const QDateTime dt = asDateTime();
        if (dt.isValid()) return dt.toString(format);
        return value.toString();
    }

    // Defaults by type.
    if (isCurrency) return value.value<db::Currency>().format();
    switch (type) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm"));
    case QMetaType::Double: case QMetaType::Float: {
        QLocale loc = ptBR();
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        // Up to 15 significant digits, decimal comma and no grouping: 1234.5 prints as "1234,5".
        return loc.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    default: return value.toString();
    }
}

namespace {

// Spells out 0..999, with 0 giving an empty string. 123 becomes "cento e vinte e três", 200
// becomes "duzentos", and exactly 100 is the special case "cem".
QString wordsBelowThousand(int n)
{
    static const char* units[] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
                                  "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis",
                                  "dezessete", "dezoito", "dezenove"};
    static const char* tens[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta",
                                 "oitenta", "noventa"};
    static const char* hundreds[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos",
                                     "seiscentos", "setecentos", "oitocentos", "novecentos"};
    if (n == 100) return QStringLiteral("cem");
    QStringList parts;
    if (n >= 100) parts << QString::fromUtf8(hundreds[n / 100]);
    const int r = n % 100;
    if (r >= 20) {
        parts << QString::fromUtf8(tens[r / 10]);
        if (r % 10) parts << QString::fromUtf8(units[r % 10]);
    } else if (r > 0) {
        parts << QString::fromUtf8(units[r]);
    }
    return parts.join(QStringLiteral(" e "));
}

// Splits n into billions, millions, thousands and a remainder, one word group each. A group of
// exactly 1 uses the scale's "one" form, so 1000 is "mil", not "um mil".
QString integerInWords(qint64 n)
{
    if (n == 0) return QStringLiteral("zero");
    struct Scale { qint64 value; const char* one; const char* many; };
    static const Scale scales[] = {{1000000000LL, "um bilhão", "bilhões"}, {1000000LL, "um milhão", "milhões"},
                                   {1000LL, "mil", "mil"}};
    QStringList groups;
    int lastGroup = 0;
    for (const Scale& sc : scales) {
        const qint64 g = n / sc.value;
        n %= sc.value;
        if (!g) continue;
        if (g == 1) groups << QString::fromUtf8(sc.one);
        else groups << wordsBelowThousand(int(g)) + QLatin1Char(' ') + QString::fromUtf8(sc.many);
    }
    if (n) {
        lastGroup = int(n);
        groups << wordsBelowThousand(lastGroup);
    }
    if (groups.size() == 1) return groups.first();
    // "mil e cem", "mil e vinte", but "mil, duzentos e trinta"
    const bool joinWithE = lastGroup > 0 && (lastGroup < 100 || lastGroup % 100 == 0);
    const QString last = groups.takeLast();
    return groups.join(QStringLiteral(", ")) + (joinWithE ? QStringLiteral(" e ") : QStringLiteral(", ")) + last;
}

} // namespace

// Takes cents. 123456 becomes "mil, duzentos e trinta e quatro reais e cinquenta e seis centavos".
QString amountInWords(qint64 cents)
{
    const bool negative = cents < 0;
    if (negative) cents = -cents;
    const qint64 reais = cents / 100;
    const int c = int(cents % 100);
    QString out;
    // The reais part is written when there are reais, or when the whole amount is zero ("zero
    // reais"). A cents-only amount such as 5 gives just "cinco centavos".
    if (reais > 0 || c == 0) {
        out = integerInWords(reais);
        // Whole millions take "de": 2000000 gives "dois milhões de reais", and the same holds for
        // whole billions.
        if (reais > 0 && reais % 1000000 == 0) out += QStringLiteral(" de");
        out += reais == 1 ? QStringLiteral(" real") : QStringLiteral(" reais");
    }
    if (c > 0) {
        if (!out.isEmpty()) out += QStringLiteral(" e ");
        out += wordsBelowThousand(c) + (c == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    return negative ? QStringLiteral("menos ") + out : out;
}

// Numbers are true when non-zero and dates when valid. Any other type is true when its text is
// non-blank, so the string "0" counts as true.
bool truthy(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return false;
    if (value.metaType() == QMetaType::fromType<db::Currency>()) return !value.value<db::Currency>().isZero();
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double: case QMetaType::Float: return value.toDouble() != 0;
    case QMetaType::Bool: return value.toBool();
    case QMetaType::QDate: return value.toDate().isValid();
    case QMetaType::QDateTime: return value.toDateTime().isValid();
    default: return !value.toString().trimmed().isEmpty();
    }
}

// ---------------------------------------------------------------- expansion

struct Expander::Node {
    // For Rows, children are repeated per row; for If, children are the true branch and otherwise
    // the else branch.
    enum Kind { Text, Rows, If } kind = Text;
    QString text;                 // Text: the text; Rows: dataset; If: condition
    QVector<Node> children;
    QVector<Node> otherwise;
};

namespace {
// Passed to substitute as an int. Html escapes values, Plain inserts them as they are, and Sql
// quotes field values.
enum Mode { Html = 0, Plain = 1, Sql = 2 };
} // namespace

Expander::Expander(const Template& tpl, db::Connection* conn, VariableFn variables)
    : m_tpl(tpl), m_conn(conn), m_vars(std::move(variables))
{
}

Expander::~Expander() = default;

namespace {

// Parses the block comments of the body into a tree; unbalanced closers are
// dropped and unclosed blocks run to the end.
template <class NodeT>
QVector<NodeT> parseBlocksT(const QString& body)
{
    static const QRegularExpression re(QStringLiteral(
        "<!--\\s*(rows|/rows|if|else|/if)\\b\\s*(.*?)\\s*-->"), QRegularExpression::DotMatchesEverythingOption);
    struct Frame { NodeT node; bool inElse = false; };
    QVector<Frame> stack;
    QVector<NodeT> root;
    // New nodes go into the innermost open block, into its else branch once an else has been seen.
    auto current = [&]() -> QVector<NodeT>& {
        if (stack.isEmpty()) return root;
        Frame& f = stack.last();
        return f.inElse ? f.node.otherwise : f.node.children;
    };
    auto addText = [&](const QString& t) {
        if (t.isEmpty()) return;
        NodeT n; n.kind = NodeT::Text; n.text = t;
        current().append(n);
    };
    // The popped block is appended to its parent, which is now the top of the stack (or the root).
    auto closeTop = [&]() {
        Frame f = stack.takeLast();
        current().append(f.node);
    };
    qsizetype pos = 0;
    auto it = re.globalMatch(body);
    while (it.hasNext()) {
        const auto m = it.next();
        addText(body.mid(pos, m.capturedStart() - pos));
        pos = m.capturedEnd();
        const QString tag = m.captured(1);
        if (tag == QLatin1String("rows") || tag == QLatin1String("if")) {
            Frame f;
            f.node.kind = tag == QLatin1String("rows") ? NodeT::Rows : NodeT::If;
            f.node.text = m.captured(2).trimmed();
            stack.append(f);
        } else if (tag == QLatin1String("else")) {
            // An else whose innermost open block is not an If is ignored; for example, an else
            // directly inside rows is dropped.
            if (!stack.isEmpty() && stack.last().node.kind == NodeT::If) stack.last().inElse = true;
        } else {
            const auto want = tag == QLatin1String("/rows") ? NodeT::Rows : NodeT::If;
            // Close up to the matching opener; a closer with no opener is dropped.
            int idx = -1;
            // A closer also closes every block opened after its opener. In "if a / rows x / /if",
            // the rows block and the if block are closed together.
            for (int i = stack.size() - 1; i >= 0; --i)
                if (stack[i].node.kind == want) { idx = i; break; }
            if (idx >= 0)
                while (stack.size() > idx) closeTop();
        }
    }
    addText(body.mid(pos));
    while (!stack.isEmpty()) closeTop();
    return root;
}

} // namespace

QString Expander::renderBody()
{
    // The tree is parsed on the first render and reused by later calls.
    if (!m_tree) m_tree = std::make_unique<QVector<Node>>(parseBlocksT<Node>(m_tpl.body));
    QString out;
    renderNodes(*m_tree, out);
    return out;
}

void Expander::renderNodes(const QVector<Node>& nodes, QString& out)
{
    for (const Node& n : nodes) {
        switch (n.kind) {
        case Node::Text:
            out += substitute(n.text, Html);
            break;
        case Node::Rows: {
            // An undeclared dataset gives an empty table, so its block renders nothing. The
            // binding is pushed before the children so that [ds.field] reads row r, and popped
            // after them.
            auto data = dataset(n.text);
            for (int r = 0; r < data->rows.size(); ++r) {
                push(n.text, data, r);
                renderNodes(n.children, out);
                pop();
            }
            break;
        }
        case Node::If:
            renderNodes(evalCondition(n.text) ? n.children : n.otherwise, out);
            break;
        }
    }
}

QString Expander::expandPlain(const QString& text) { return substitute(text, Plain); }
QString Expander::expandSql(const QString& sql) { return substitute(sql, Sql); }

void Expander::push(const QString& ds, std::shared_ptr<DataTable> data, int row)
{
    // Names are lowercased so that lookup matches dataset names case-insensitively.
    m_bindings.append({ds.toLower(), std::move(data), row});
}

void Expander::pop()
{
    if (!m_bindings.isEmpty()) m_bindings.removeLast();
}

std::shared_ptr<DataTable> Expander::dataset(const QString& nameIn)
{
    const QString name = nameIn.toLower();
    QString sqlText;
    bool declared = false;
    for (const auto& [n, sql] : m_tpl.header.datasets)
        if (n.toLower() == name) { sqlText = sql; declared = true; break; }
    if (!declared) return std::make_shared<DataTable>();
    // Dataset SQL may read other datasets' fields, which calls dataset() again. A name that
    // reappears while it is still being expanded throws, whether it refers to itself directly or
    // through another dataset.
    if (m_evaluating.contains(name))
        throw db::DbError(0, QStringLiteral("Dataset \"%1\" depende de si mesmo.").arg(nameIn));
    m_evaluating.append(name);
    QString sql;
    try {
        sql = expandSql(sqlText);
    } catch (...) {
        // The name is unmarked before rethrowing, so a failed expansion does not leave it flagged
        // as in progress.
        m_evaluating.removeAll(name);
        throw;
    }
    m_evaluating.removeAll(name);
    // The key joins the name with the expanded SQL. The same dataset is queried again when
    // variables or bound rows change its SQL, and identical SQL reuses the cached table.
    const QString key = name + QLatin1Char('\n') + sql;
    if (auto hit = m_cache.value(key)) return hit;
    // The connection is checked only on a cache miss.
    if (!m_conn || !m_conn->isOpen())
        throw db::DbError(0, QStringLiteral("Sem conexão com o banco de dados."), sql);
    auto rs = m_conn->select(sql);
    auto table = std::make_shared<DataTable>();
    // A null result set is cached as an empty table. Column names are lowercased to match
    // DataTable::indexOf lookups.
    if (rs) {
        for (const auto& f : rs->fields()) table->columns << f.name.toLower();
        while (rs->next()) {
            QVector<QVariant> row;
            row.reserve(rs->fieldCount());
            for (int i = 0; i < rs->fieldCount(); ++i) row << rs->value(i);
            table->rows.append(row);
        }
    }
    m_cache.insert(key, table);
    return table;
}

QVariant Expander::lookup(const QString& dsIn, const QString& field, bool* found)
{
    const QString ds = dsIn.toLower();
    *found = false;
    // The newest binding of the dataset wins. If that binding lacks the field, this returns an
    // invalid value with found false and runs no query.
    for (int i = m_bindings.size() - 1; i >= 0; --i) {
        const Binding& b = m_bindings[i];
        if (b.ds != ds) continue;
        const int c = b.data->indexOf(field);
        if (c < 0) return QVariant();
        *found = true;
        return b.data->rows.value(b.row).value(c);
    }
    bool declared = false;
    for (const auto& p : m_tpl.header.datasets)
        if (p.first.toLower() == ds) declared = true;
    // A declared dataset with no open Rows block supplies its first row. An empty table returns an
    // invalid value but still sets found.
    if (!declared) return QVariant();
    auto data = dataset(ds);
    const int c = data->indexOf(field);
    if (c < 0) return QVariant();
    *found = true;
    return data->rows.isEmpty() ? QVariant() : data->rows.first().value(c);
}

bool Expander::evalCondition(const QString& exprIn)
{
    QString expr = exprIn.trimmed();
    bool negate = false;
    // Each leading '!' flips the result, so "!!x" equals "x".
    while (expr.startsWith(QLatin1Char('!'))) { negate = !negate; expr = expr.mid(1).trimmed(); }
    static const QRegularExpression cmpRe(QStringLiteral("^([A-Za-z_][A-Za-z0-9_.]*)\\s*(!=|=|<>)\\s*(.*)$"));
    bool result = false;
    auto valueOf = [&](const QString& ref) -> QVariant {
        const int dot = ref.indexOf(QLatin1Char('.'));
        if (dot < 0) return m_vars ? m_vars(ref) : QVariant();
        bool found = false;
        return lookup(ref.left(dot), ref.mid(dot + 1), &found);
    };
    const auto m = cmpRe.match(expr);
    if (m.hasMatch()) {
        QString rhs = m.captured(3).trimmed();
        // Strips one pair of matching quotes: 'SP' and "SP" both compare as SP.
        if (rhs.size() >= 2 && (rhs.startsWith(QLatin1Char('"')) || rhs.startsWith(QLatin1Char('\''))) && rhs.endsWith(rhs.at(0)))
            rhs = rhs.mid(1, rhs.size() - 2);
        const QVariant v = valueOf(m.captured(1));
        // The left side is compared as text in its default format, except that Currency uses its
        // toSql form. "!=" and "<>" both invert "=".
        QString lhs = formatValue(v);
        if (v.metaType() == QMetaType::fromType<db::Currency>()) lhs = v.value<db::Currency>().toSql();
        result = (lhs == rhs);
        if (m.captured(2) != QLatin1String("=")) result = !result;
    } else if (!expr.contains(QLatin1Char('.'))) {
        bool isDataset = false;
        for (const auto& p : m_tpl.header.datasets)
            if (p.first.compare(expr, Qt::CaseInsensitive) == 0) isDataset = true;
        // A bare name that is a declared dataset is true when the dataset has rows; otherwise it
        // is tested as a variable.
        result = isDataset ? !dataset(expr)->rows.isEmpty() : truthy(valueOf(expr));
    } else {
        result = truthy(valueOf(expr));
    }
    return negate ? !result : result;
}

QString Expander::substitute(const QString& text, int mode)
{
    // Tokens are "[[" (a literal '['), "[#name]" (kept for painting), "[name]" (a variable) and
    // "[ds.field]" (a field), each optionally followed by "|format" with no brackets or newline.
    // For example, "[[x]" yields "[x]".
    static const QRegularExpression tokRe(QStringLiteral(
        "\\[\\[|\\[(#?)([A-Za-z_][A-Za-z0-9_]*)(?:\\.([A-Za-z_][A-Za-z0-9_]*))?(?:\\|([^\\]\\[\\n]*))?\\]"));
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    auto it = tokRe.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        if (m.captured(0) == QLatin1String("[[")) { out += QLatin1Char('['); continue; }
        if (!m.captured(1).isEmpty()) {       // [#page], [#pages]: resolved when painting
            out += m.captured(0);
            continue;
        }
        const QString name = m.captured(2);
        const QString field = m.captured(3);
        const QString format = m.captured(4);
        QVariant v;
        if (field.isEmpty()) {
            v = m_vars ? m_vars(name) : QVariant();
            if (mode == Sql && format.isEmpty()) {   // variables go into SQL as written by the screen
                out += v.toString();
                continue;
            }
        } else {
            bool found = false;
            v = lookup(name, field, &found);
            if (mode == Sql && format.isEmpty()) {   // fields go into SQL as quoted literals
                out += db::Q(v);
                continue;
            }
        }
        // With a format, the formatted text is used in every mode; in Sql mode it is inserted
        // without quoting.
        const QString s = formatValue(v, format);
        if (mode == Html) {
            QString e = s.toHtmlEscaped();
            // "\r\n" is replaced first so that it becomes one break rather than two.
            e.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
            e.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
            out += e;
        } else {
            out += s;
        }
    }
    out += text.mid(pos);
    return out;
}

} // namespace report
