#pragma once
#include <QHash>
#include <QMarginsF>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace db { class Connection; }

// The template format of REL/ (see REL/README.md): a header comment
//   <!--report
//   page: A4 | A4 landscape | 85.6 x 54 mm
//   margins: 10 | 10 15 | 10 15 10 15      (mm: all | vertical horizontal | top right bottom left)
//   font: DejaVu Sans, 10pt
//   master: ds                               (one page group per row of ds)
//   footer: left | centre | right            ([#page] and [#pages] allowed)
//   background: #e8f1f2 | fundo.png          (whole page, under the body)
//   dataset ds: select ... [vWhe]            (indented lines continue the SQL)
//   -->
// followed by an HTML body with [variable], [ds.field|format], <!--rows ds-->...<!--/rows-->,
// <!--if expr-->...<!--else-->...<!--/if--> and <img src="barcode:code128:[ds.field]">.
namespace report {

struct TemplateHeader {
    QSizeF pageMm{210, 297};             // as the paper lies
    QMarginsF marginsMm{10, 10, 10, 10}; // left, top, right, bottom
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontPt = 10;
    QString master;
    QString footer;
    QString background;                  // colour (#rrggbb) or picture file, over the whole page
    QVector<QPair<QString, QString>> datasets;   // name → SQL, in order of declaration
};

struct Template {
    TemplateHeader header;
    QString body;
    bool empty = true;
    static Template parse(const QString& source);
};

// Parses a page description ("A4", "A4 landscape", "85.6 x 54 mm", "100x50mm").
// Returns false and leaves *mm alone when the text is not understood.
bool parsePageSize(const QString& text, QSizeF* mm);

// Display form of a value: money "1.234,50", dates dd/MM/yyyy, date-times
// dd/MM/yyyy hh:mm. format: money | date | datetime | time | int | upper | lower |
// cpf | cep | extenso (amount in words) | q (quoted SQL literal) | a number pattern ("0.000") | a Qt date pattern.
QString formatValue(const QVariant& value, const QString& format = QString());
// Truth of a value in <!--if-->: not null, not blank, not zero.
bool truthy(const QVariant& value);
// An amount in reais in words: 1234.5 → "mil, duzentos e trinta e quatro reais e cinquenta centavos".
QString amountInWords(qint64 cents);

// One dataset's rows, fetched whole.
struct DataTable {
    QStringList columns;                 // lower case
    QVector<QVector<QVariant>> rows;
    int indexOf(const QString& column) const { return columns.indexOf(column.toLower()); }
};

// Expands a template against variables and datasets. Datasets run lazily, the
// first time a block or a field needs them; a dataset whose SQL names fields of
// another dataset ([m.id], written as quoted literals) runs again for each row of it.
class Expander {
public:
    using VariableFn = std::function<QVariant(const QString&)>;
    Expander(const Template& tpl, db::Connection* conn, VariableFn variables);
    ~Expander();

    // HTML of the body (values HTML-escaped), for the current bindings.
    QString renderBody();
    // Plain text with [..] substituted (no escaping); [#page]/[#pages] kept.
    QString expandPlain(const QString& text);
    // The rows of a dataset evaluated in the current bindings (throws db::DbError).
    std::shared_ptr<DataTable> dataset(const QString& name);
    // Makes row r of ds the current row until pop().
    void push(const QString& ds, std::shared_ptr<DataTable> data, int row);
    void pop();

    QString expandSql(const QString& sql);

private:
    struct Node;
    struct Binding { QString ds; std::shared_ptr<DataTable> data; int row; };
    QString substitute(const QString& text, int mode);
    QVariant lookup(const QString& ds, const QString& field, bool* found);
    bool evalCondition(const QString& expr);
    void renderNodes(const QVector<Node>& nodes, QString& out);

    const Template& m_tpl;
    db::Connection* m_conn;
    VariableFn m_vars;
    QVector<Binding> m_bindings;
    QHash<QString, std::shared_ptr<DataTable>> m_cache;   // by name + expanded SQL
    QStringList m_evaluating;                             // cycle guard
    std::unique_ptr<QVector<Node>> m_tree;
};

} // namespace report
