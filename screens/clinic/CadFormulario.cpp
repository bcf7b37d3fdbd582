/*
 * Supplies the shared parts of the clinic record windows: a registry button beside the name box,
 * upper-case text bindings, four read-only stamp labels bound to the row's creation and change
 * fields, the current user and server time as a stamp, a date check for saving, and a memo filter
 * that upper-cases typing. criaCarimbos must run before ligaCarimbos, because binding skips labels
 * that were never created.
 */
#include "screens/clinic/CadFormulario.h"

#include "ui/AbreForm.h"
#include "core/dCon.h"
#include "screens/clients/uBusCli.h"
#include "ui/BoundEditors.h"
#include "ui/FieldHelpers.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TfCadFormulario::TfCadFormulario(QWidget* parent) : TfCadPadrao(parent)
{
    // The button gets no layout here; linhaNome places it to the right of the name box.
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(QIcon(QStringLiteral(":/imagens/pesquisar.png")));
    SpeedButton1->setToolTip(QStringLiteral("Preencher com cadastro do Paciente"));
    SpeedButton1->setAccessibleName(QStringLiteral("Preencher com cadastro do Paciente"));
    SpeedButton1->setFocusPolicy(Qt::TabFocus);
}

TfCadFormulario::~TfCadFormulario() = default;

void TfCadFormulario::ligaTexto(QLineEdit* edit, db::RowSet* rows, const char* field)
{
    // The binding is asked for upper case, for every text field bound through here.
    ui::EditOptions up;
    up.charCase = ui::CharCase::Upper;
    liga(ui::bindLineEdit(edit, rows, QString::fromLatin1(field), up));
}

QGridLayout* TfCadFormulario::criaCarimbos()
{
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(1);
    const char* titulos[] = {"Data/Hora Cadastro", "Usuário Cadastro", "Data/Hora Alteração", "Usuário Alteração"};
    const char* nomes[] = {"lbDthCad", "lbNUsuCad", "lbDthAlt", "lbNUsuAlt"};
    // Index i matches titulos, nomes and the campos in ligaCarimbos: column i holds a title over
    // its value, and all four columns stretch equally.
    for (int i = 0; i < 4; ++i) {
        m_carimbos[i] = new QLabel(this);
        m_carimbos[i]->setObjectName(QString::fromLatin1(nomes[i]));
        m_carimbos[i]->setFrameShape(QFrame::StyledPanel);
        m_carimbos[i]->setMinimumHeight(24);
        m_carimbos[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* t = new QLabel(QString::fromUtf8(titulos[i]), this);
        t->setBuddy(m_carimbos[i]);
        g->addWidget(t, 0, i);
        g->addWidget(m_carimbos[i], 1, i);
        g->setColumnStretch(i, 1);
    }
    return g;
}

void TfCadFormulario::ligaCarimbos(db::RowSet* rows)
{
    const char* campos[] = {"dthcad", "nusucad", "dthalt", "nusualt"};
    for (int i = 0; i < 4; ++i) {
        QLabel* l = m_carimbos[i];
        // A window that never called criaCarimbos has null labels, so nothing is bound.
        if (!l) continue;
        auto* b = new ui::FieldBinding(
            l, rows, QString::fromLatin1(campos[i]),
            [l](const QVariant& v) {
                // A date-time shows as day/month/year hours:minutes; a null value shows as empty
                // text.
                if (v.metaType().id() == QMetaType::QDateTime) l->setText(v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
                else l->setText(v.isNull() ? QString() : v.toString());
            },
            [](bool) {});
        // Refreshing at once fills the label from the current row without waiting for a change.
        b->refresh();
        liga(b);
    }
}

Formularios::Carimbo TfCadFormulario::carimbo() const
{
    // The time comes from the server, not the local clock.
    return {dmCon->vEmpUser, dmCon->vIdUser, dmCon->DataHoraServidor()};
}

QString TfCadFormulario::escolheCliente()
{
    AbreFormModal<TfBusCli>();
    // Read after the modal search closes; trimmed, so a card of spaces alone counts as none.
    return dmCon->vCartCli.trimmed();
}

QHBoxLayout* TfCadFormulario::linhaNome(QLineEdit* nome)
{
    auto* h = new QHBoxLayout;
    h->setSpacing(2);
    h->addWidget(nome, 1);
    h->addWidget(SpeedButton1);
    return h;
}

bool TfCadFormulario::datasValidas(std::initializer_list<ui::DateEdit*> datas)
{
    for (ui::DateEdit* d : datas) {
        // The first invalid date in list order takes the focus, and later ones go unchecked; an
        // empty list gives true.
        if (!d->validate()) {
            d->setFocus();
            return false;
        }
    }
    return true;
}

namespace {

class FiltroMaiusculas : public QObject {
public:
    FiltroMaiusculas(QPlainTextEdit* memo, std::function<void()> aoSair)
        : QObject(memo), m_memo(memo), m_aoSair(std::move(aoSair)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && !m_memo->isReadOnly()) {
            auto* k = static_cast<QKeyEvent*>(event);
            const QString t = k->text();
            // Only printable text that changes under toUpper, typed without Ctrl or Alt, is
            // replaced and consumed: typing "a" inserts "A". Other keys pass on.
            if (!t.isEmpty() && t.at(0).isPrint() && t != t.toUpper()
                && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                m_memo->insertPlainText(t.toUpper());
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost to another window or a popup does not count as leaving, so aoSair runs
            // only when the memo is really left.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && m_aoSair) m_aoSair();
        }
        return false;
    }

private:
    QPlainTextEdit* m_memo;
    std::function<void()> m_aoSair;
};

} // namespace

void MemoMaiusculas(QPlainTextEdit* memo, std::function<void()> aoSair)
{
    // The filter is a child of the memo, so it is deleted along with it.
    memo->installEventFilter(new FiltroMaiusculas(memo, std::move(aoSair)));
}
