/*
 * Lists the company's closed register periods within a date range, reusing the TfPadCad list frame
 * with its new and edit actions hidden. The two range editors sit in the base class's search grid.
 * FormShow fills blank editors with the current month up to the server's today, loads the grid
 * layout and runs the search. btPesquisarClick checks the range, reopens cdsCad through
 * Contagem::PreparaFechados and rebuilds the totals bar under the list, colouring shortages,
 * surpluses and the net difference. A close request saves the layout and closes the list.
 */
#include "screens/cash/uCaiFec.h"

#include "core/dCon.h"
#include "screens/cash/Caixa.h"
#include "screens/cash/Contagem.h"
#include "screens/cash/GradeContagem.h"
#include "ui/BoundEditors.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Global pointer, cleared by the destructor only while it still points at this instance.
TfCaiFec* fCaiFec = nullptr;
static const bool registrado = RegistraTela("fCaiFec", fCaiFec);

namespace {

// Unlike the daily screen's helper, this one takes an alignment and always adds vertical centring.
ui::GridColumn coluna(const QString& titulo, const QString& campo, int largura,
                      std::function<QString(const QVariant&)> exibe = {}, Qt::Alignment a = Qt::AlignLeft)
{
    ui::GridColumn c;
    c.title = titulo;
    c.field = campo;
    c.width = largura;
    c.display = std::move(exibe);
    c.alignment = a | Qt::AlignVCenter;
    return c;
}

QString moeda(const QVariant& v) { return Caixa::FormataMoeda(v); }

QString diferenca(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return {};
    return GradeContagem::Texto(v.value<db::Currency>());
}

QString dataHora(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return {};
    // Minutes only, no seconds.
    return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

} // namespace

TfCaiFec::TfCaiFec(QWidget* parent) : TfPadCad(parent)
{
    setObjectName(QStringLiteral("fCaiFec"));
    setWindowTitle(QStringLiteral("Caixas Fechados"));
    resize(980, 600);
    // The inherited new and edit actions are hidden, leaving the list read-only.
    acNovo->setVisible(false);
    acEditar->setVisible(false);

    const Qt::Alignment direita = Qt::AlignRight;
    grCad->setColumns({coluna(QStringLiteral("Nº"), QStringLiteral("id"), 60, {}, direita),
                       coluna(QStringLiteral("Operador"), QStringLiteral("operador"), 220),
                       coluna(QStringLiteral("Abertura"), QStringLiteral("dthabertura"), 130, dataHora),
                       coluna(QStringLiteral("Fechamento"), QStringLiteral("dthfechamento"), 130, dataHora),
                       coluna(QStringLiteral("Esperado"), QStringLiteral("esperado"), 120, moeda, direita),
                       coluna(QStringLiteral("Contado"), QStringLiteral("contado"), 120, moeda, direita),
                       coluna(QStringLiteral("Diferença"), QStringLiteral("diferenca"), 120, diferenca, direita)});
    grCad->horizontalHeader()->setStretchLastSection(true);
    // Colours only the difference column; a null value or an invalid colour leaves the grid
    // default.
    grCad->setCellColor([](int, const QString& field, const QVariant& value) -> std::optional<QColor> {
        if (field != QLatin1String("diferenca") || value.isNull()) return std::nullopt;
        const QColor c = GradeContagem::Cor(value.value<db::Currency>());
        return c.isValid() ? std::optional(c) : std::nullopt;
    });

    edDe = new ui::DateEdit(Panel1);
    edDe->setObjectName(QStringLiteral("edDe"));
    edAte = new ui::DateEdit(Panel1);
    edAte->setObjectName(QStringLiteral("edAte"));
    auto* lbDe = new QLabel(QStringLiteral("Fechados de"), Panel1);
    lbDe->setBuddy(edDe);
    auto* lbAte = new QLabel(QStringLiteral("até"), Panel1);
    lbAte->setBuddy(edAte);
    edDe->setAccessibleName(QStringLiteral("Fechados de"));
    edAte->setAccessibleName(QStringLiteral("Fechados até"));
    loPesquisa->addWidget(lbDe, 0, 0);
    loPesquisa->addWidget(edDe, 1, 0);
    loPesquisa->addWidget(lbAte, 0, 1);
    loPesquisa->addWidget(edAte, 1, 1);
    // Column 2 takes the spare width so the two date editors stay compact at the left.
    loPesquisa->setColumnStretch(2, 1);
    for (ui::DateEdit* d : {edDe, edAte}) {
        d->setMinimumWidth(130);
        // Enter in either date runs the search, through guarded like the button.
        connect(d, &QLineEdit::returnPressed, this, [this] { guarded([this] { btPesquisarClick(); }); });
    }
    connect(btPesquisar, &QPushButton::clicked, this, [this] { guarded([this] { btPesquisarClick(); }); });

    lbTotais = new QLabel(this);
    lbTotais->setObjectName(QStringLiteral("lbTotais"));
    lbTotais->setTextFormat(Qt::RichText);
    lbTotais->setContentsMargins(12, 8, 12, 8);
    lbTotais->setStyleSheet(QStringLiteral("#lbTotais { background: #f3f6fa; border-top: 1px solid #d5dde8; }"));
    mainLayout->addWidget(lbTotais);
}

TfCaiFec::~TfCaiFec()
{
    if (fCaiFec == this) fCaiFec = nullptr;
}

void TfCaiFec::FormShow()
{
    // The current month up to today, by the server's clock.
    const QDate hoje = dmCon->DataHoraServidor().date();
    // Only blank editors get defaults, so a range chosen earlier survives the next showing;
    // mid-month the default runs from the first of the month to today.
    if (edDe->isBlank()) edDe->setDate(QDate(hoje.year(), hoje.month(), 1));
    if (edAte->isBlank()) edAte->setDate(hoje);
    grCad->loadLayout(dmCon->vDirCOL + QLatin1String(ArquivoLayout));
    // Called directly here, unlike the guarded Enter and button handlers.
    btPesquisarClick();
    edDe->setFocus();
}

void TfCaiFec::btPesquisarClick()
{
    // Editor validation comes first; a blank editor then gets a message and focus on the first
    // blank one, and an end before the start focuses the end date.
    if (!edDe->validate() || !edAte->validate()) return;
    if (edDe->isBlank() || edAte->isBlank()) {
        Dialogs::info(QStringLiteral("Informe o período."));
        (edDe->isBlank() ? edDe : edAte)->setFocus();
        return;
    }
    if (edAte->date() < edDe->date()) {
        Dialogs::info(QStringLiteral("A data final não pode ser anterior à inicial."));
        edAte->setFocus();
        return;
    }
    Contagem::PreparaFechados(cdsCad, dmCon->vEmpUser, edDe->date(), edAte->date());
    cdsCad.open();
    mostraTotais();
}

void TfCaiFec::mostraTotais()
{
    // Totals are summed from the rows already in cdsCad, so they match the listed range.
    const Contagem::Totais t = Contagem::SomaFechados(cdsCad);
    auto cor = [](db::Currency d) {
        const QColor c = GradeContagem::Cor(d);
        // An invalid colour from GradeContagem::Cor falls back to the dark default text colour.
        return QStringLiteral("<b style=\"color:%1\">%2</b>")
            .arg(c.isValid() ? c.name() : QStringLiteral("#1f2933"), GradeContagem::Texto(d));
    };
    lbTotais->setText(QStringLiteral("Caixas: <b>%1</b> (%2 conferidos) &nbsp;·&nbsp; Esperado: <b>%3</b> &nbsp;·&nbsp; "
                                     "Contado: <b>%4</b> &nbsp;·&nbsp; Faltas: %5 &nbsp;·&nbsp; Sobras: %6 "
                                     "&nbsp;·&nbsp; Diferença: %7")
                          .arg(t.caixas).arg(t.contados)
                          .arg(Caixa::FormataMoeda(t.esperado), Caixa::FormataMoeda(t.contado), cor(t.faltas),
                               cor(t.sobras), cor(t.diferenca)));
    // The accessible name is the same text with tags stripped and non-breaking spaces turned into
    // plain spaces, for screen readers.
    lbTotais->setAccessibleName(lbTotais->text().remove(QRegularExpression(QStringLiteral("<[^>]*>")))
                                    .replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")));
}

void TfCaiFec::FormCloseQuery(bool& canClose)
{
    (void)canClose;
    // Saves the layout and closes the list on every close request; canClose is left as the caller
    // set it.
    grCad->saveLayout(dmCon->vDirCOL + QLatin1String(ArquivoLayout));
    cdsCad.close();
}
