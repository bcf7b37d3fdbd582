/*
 * Builds and refreshes the count grid. setLinhas lays out one row per line under a header row,
 * then a rule and a totals row. Every edit of a count field runs atualiza, which reads the fields
 * back through linhas(), repaints each difference, the totals and the remark warning, then emits
 * mudou. m_linhas, m_campos and m_diferencas stay index-aligned, so row i of each belongs to the
 * same payment plan.
 */
#include "screens/cash/GradeContagem.h"

#include "screens/cash/Caixa.h"
#include "ui/BoundEditors.h"
#include "ui/ValueLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QVBoxLayout>

namespace {

// The colour of a shortfall, also used for the warning text; kSobra is the colour of an excess.
const QColor kFalta(0xB9, 0x1C, 0x1C);
const QColor kSobra(0x1D, 0x4E, 0xD8);

// Grid columns. Row 0 holds their titles, so the line rows start at row 1.
enum Coluna { ColNome, ColEsperado, ColContado, ColDiferenca };

// A field's count. A blank field gives none, and so does text LeValor cannot read, which valida()
// reports instead. Otherwise it gives the amount rounded with rounded(-2), so differences are
// taken on the rounded value.
std::optional<db::Currency> lido(const ui::CalcEdit* e)
{
    if (e->isNull()) return std::nullopt;
    db::Currency c;
    if (!ui::LeValor(e->text(), &c)) return std::nullopt;
    return c.rounded(-2);
}

// Shows a difference, or clears the label when there is none. Zero gets no colour from Cor and
// keeps only the bold style.
void pinta(QLabel* l, const std::optional<db::Currency>& diferenca)
{
    l->setText(diferenca ? GradeContagem::Texto(*diferenca) : QString());
    const QColor cor = diferenca ? GradeContagem::Cor(*diferenca) : QColor();
    l->setStyleSheet(cor.isValid() ? QStringLiteral("color: %1; font-weight: bold;").arg(cor.name())
                                   : QStringLiteral("font-weight: bold;"));
}

} // namespace

GradeContagem::GradeContagem(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("grContagem"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#grContagem { background: #fbfcfe; border: 1px solid #d5dde8; border-radius: 3px; }"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(6);
    m_grade = new QGridLayout;
    m_grade->setHorizontalSpacing(12);
    m_grade->setVerticalSpacing(4);
    m_grade->setColumnStretch(ColNome, 1);
    m_grade->setColumnMinimumWidth(ColEsperado, 100);
    m_grade->setColumnMinimumWidth(ColContado, 130);
    m_grade->setColumnMinimumWidth(ColDiferenca, 100);
    const QString cab = QStringLiteral("color: #52606d; border-bottom: 1px solid #9aa5b1; padding-bottom: 3px;");
    const QStringList titulos{QStringLiteral("Forma de Pagamento"), QStringLiteral("Esperado"),
                              QStringLiteral("Contado"), QStringLiteral("Diferença")};
    for (int c = 0; c < titulos.size(); ++c) {
        QLabel* t = celula(titulos[c], c == ColNome ? Qt::AlignLeft : Qt::AlignRight, true);
        t->setStyleSheet(cab);
        m_grade->addWidget(t, 0, c);
    }
    v->addLayout(m_grade);

    // Made here but placed in the totals row by setLinhas. It is outside m_itens, so it survives
    // each rebuild and is added to the grid again there.
    lbDiferencaTotal = new QLabel(this);
    lbDiferencaTotal->setObjectName(QStringLiteral("lbDiferencaTotal"));
    lbDiferencaTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbAviso = new QLabel(this);
    lbAviso->setObjectName(QStringLiteral("lbAviso"));
    lbAviso->setWordWrap(true);
    lbAviso->setStyleSheet(QStringLiteral("color: %1;").arg(kFalta.name()));
    // Hidden until atualiza finds every line counted and the total difference beyond the
    // tolerance.
    lbAviso->setVisible(false);
    v->addWidget(lbAviso);
}

QLabel* GradeContagem::celula(const QString& texto, Qt::Alignment a, bool negrito)
{
    auto* l = new QLabel(texto, this);
    l->setAlignment(a | Qt::AlignVCenter);
    if (negrito) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Example: counted 48,00 against expected 50,00 gives -2,00, below zero, so kFalta. Exactly zero
// gives an invalid colour, which pinta turns into the default one.
QColor GradeContagem::Cor(db::Currency diferenca)
{
    if (diferenca < db::Currency()) return kFalta;
    if (diferenca > db::Currency()) return kSobra;
    return {};
}

QString GradeContagem::Texto(db::Currency diferenca)
{
    // Only a positive amount gets a plus sign added; a negative one keeps the sign FormataMoeda
    // writes.
    return (diferenca > db::Currency() ? QStringLiteral("+") : QString()) + Caixa::FormataMoeda(diferenca);
}

void GradeContagem::setLinhas(const QList<Contagem::Linha>& linhas, bool keepTyped)
{
    // Typed texts are saved by plan id before the old fields are deleted. A plan still present
    // gets its text back whatever its new position; a plan that is gone drops its text.
    QMap<int, QString> digitado;
    if (keepTyped)
        for (int i = 0; i < m_campos.size(); ++i) digitado[m_linhas[i].plano] = m_campos[i]->text();
    // Deleting the old row widgets also takes them out of the grid. The totals labels are in
    // m_itens too and are made again below.
    qDeleteAll(m_itens);
    m_itens.clear();
    m_campos.clear();
    m_diferencas.clear();
    m_linhas = linhas;

    int r = 1;
    QWidget* anterior = nullptr;
    for (const Contagem::Linha& l : linhas) {
        QLabel* nome = celula(l.nome, Qt::AlignLeft);
        QLabel* esperado = celula(Caixa::FormataMoeda(l.esperado), Qt::AlignRight);
        esperado->setAccessibleName(QStringLiteral("Esperado %1: %2").arg(l.nome, esperado->text()));
        auto* contado = new ui::CalcEdit(this);
        contado->setObjectName(QStringLiteral("edContado%1").arg(l.plano));
        contado->setAccessibleName(QStringLiteral("Contado %1").arg(l.nome));
        contado->setPlaceholderText(QStringLiteral("contar"));
        contado->setText(digitado.value(l.plano));
        QLabel* dif = celula(QString(), Qt::AlignRight);
        dif->setObjectName(QStringLiteral("lbDiferenca%1").arg(l.plano));
        ui::valueLabel(dif, QStringLiteral("Diferença %1").arg(l.nome));
        m_grade->addWidget(nome, r, ColNome);
        m_grade->addWidget(esperado, r, ColEsperado);
        m_grade->addWidget(contado, r, ColContado);
        m_grade->addWidget(dif, r, ColDiferenca);
        m_itens << nome << esperado << contado << dif;
        m_campos << contado;
        m_diferencas << dif;
        // Every edit recomputes the whole grid, not just its own row, because the totals and the
        // warning depend on all rows.
        connect(contado, &ui::CalcEdit::valueEdited, this, [this] {
            atualiza();
            emit mudou();
        });
        if (anterior) setTabOrder(anterior, contado);
        anterior = contado;
        ++r;
    }
    auto* linha = new QFrame(this);
    linha->setFrameShape(QFrame::HLine);
    linha->setStyleSheet(QStringLiteral("color: #9aa5b1;"));
    m_grade->addWidget(linha, r++, 0, 1, 4);
    QLabel* total = celula(QStringLiteral("Total"), Qt::AlignLeft, true);
    m_totalEsperado = celula(Caixa::FormataMoeda(Contagem::TotalEsperado(linhas)), Qt::AlignRight, true);
    m_totalContado = celula(QString(), Qt::AlignRight, true);
    m_totalContado->setObjectName(QStringLiteral("lbTotalContado"));
    ui::valueLabel(m_totalEsperado, QStringLiteral("Total esperado"));
    ui::valueLabel(m_totalContado, QStringLiteral("Total contado"));
    ui::valueLabel(lbDiferencaTotal, QStringLiteral("Diferença total"));
    m_grade->addWidget(total, r, ColNome);
    m_grade->addWidget(m_totalEsperado, r, ColEsperado);
    m_grade->addWidget(m_totalContado, r, ColContado);
    m_grade->addWidget(lbDiferencaTotal, r, ColDiferenca);
    m_itens << linha << total << m_totalEsperado << m_totalContado;
    // Shown now, not when the layout gets round to it: the window puts the
    // cursor in the first row as soon as the rows are there.
    for (QWidget* w : std::as_const(m_itens)) w->setVisible(true);
    // Paints the kept texts' differences at once; with keepTyped false no difference shows yet.
    atualiza();
}

void GradeContagem::setTolerancia(db::Currency tolerancia)
{
    // Stored and applied at once, so the warning follows a tolerance set after the rows.
    m_tolerancia = tolerancia;
    atualiza();
}

QList<Contagem::Linha> GradeContagem::linhas() const
{
    QList<Contagem::Linha> ls = m_linhas;
    // Relies on m_campos being in the order of m_linhas, which setLinhas keeps. The expected
    // amounts come from the stored lines, not from the labels.
    for (int i = 0; i < ls.size(); ++i) ls[i].contado = lido(m_campos[i]);
    return ls;
}

bool GradeContagem::valida()
{
    for (ui::CalcEdit* e : m_campos)
        if (!e->validate()) return false;
    return true;
}

void GradeContagem::atualiza()
{
    const QList<Contagem::Linha> ls = linhas();
    // An empty grid never counts as fully counted, so it shows no total difference and no warning.
    bool todos = !ls.isEmpty();
    for (int i = 0; i < ls.size(); ++i) {
        const auto d = ls[i].contado ? std::optional(ls[i].diferenca()) : std::nullopt;
        pinta(m_diferencas[i], d);
        m_diferencas[i]->setAccessibleName(QStringLiteral("Diferença %1: %2").arg(ls[i].nome, m_diferencas[i]->text()));
        todos = todos && ls[i].contado;
    }
    // Checked because setTolerancia may run before any setLinhas, when the totals labels do not
    // exist yet.
    if (m_totalContado) m_totalContado->setText(Caixa::FormataMoeda(Contagem::TotalContado(ls)));
    // The total difference once every row is counted; the partial sum would
    // only alarm the clerk halfway through.
    const auto total = todos ? std::optional(Contagem::DiferencaTotal(ls)) : std::nullopt;
    pinta(lbDiferencaTotal, total);
    lbDiferencaTotal->setAccessibleName(QStringLiteral("Diferença total: %1").arg(lbDiferencaTotal->text()));
    // The warning needs both conditions: all rows counted and ExigeObservacao true. A fully
    // counted grid back within tolerance hides it again.
    const bool alem = todos && Contagem::ExigeObservacao(ls, m_tolerancia);
    lbAviso->setText(QStringLiteral("Diferença acima da tolerância de %1: informe o motivo nas observações.")
                         .arg(Caixa::FormataMoeda(m_tolerancia)));
    lbAviso->setVisible(alem);
}
