/*
 * Offers one new slot for a partner at a date, a time and one of its addresses. FormShow sets the
 * date to the server date, which is also the minimum, proposes a time, reads the partner through
 * the source named by dmCon->vOrigAge, and lists its addresses with none selected. Confirming
 * checks the choice with DispAgenda::Verifica and asks the user to confirm. It then inserts the
 * slot, notifies the opener through DispAgenda::Avisa and closes as Accepted. Enter walks the
 * fields in the tab order set in the constructor.
 */
#include "screens/vouchers/uDispAgenda.h"

#include "core/dCon.h"
#include "screens/vouchers/DispAgenda.h"
#include "ui/Dialogs.h"
#include "ui/ValueLabel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TfDispAgenda::TfDispAgenda(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fDispAgenda"));
    setWindowTitle(QStringLiteral("Disponibilizar Agenda do Parceiro"));
    // Kept above its opener while it is shown.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Sets the Brazilian Portuguese locale for the editors; it is also the locale() passed to the
    // confirmation text.
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));

    auto* titulo = new QLabel(QStringLiteral("Agendamento"), this);
    QFont ft = titulo->font();
    ft.setBold(true);
    ft.setPointSizeF(ft.pointSizeF() * 1.15);
    titulo->setFont(ft);
    lbParceiro = new QLabel(this);
    lbParceiro->setObjectName(QStringLiteral("lbParceiro"));
    ui::valueLabel(lbParceiro, QStringLiteral("Parceiro"));
    lbParceiro->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont fp = lbParceiro->font();
    fp.setBold(true);
    lbParceiro->setFont(fp);
    lbTelefone = new QLabel(this);
    lbTelefone->setObjectName(QStringLiteral("lbTelefone"));
    ui::valueLabel(lbTelefone, QStringLiteral("Telefone"));
    lbTelefone->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbTelefone->setStyleSheet(QStringLiteral("color: #555;"));

    JvDateTimePicker1 = new QDateEdit(this);
    JvDateTimePicker1->setObjectName(QStringLiteral("JvDateTimePicker1"));
    JvDateTimePicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    JvDateTimePicker1->setCalendarPopup(true);
    JvDateTimePicker1->setAccessibleName(QStringLiteral("Data"));
    JvTimeEdit1 = new QTimeEdit(this);
    JvTimeEdit1->setObjectName(QStringLiteral("JvTimeEdit1"));
    JvTimeEdit1->setDisplayFormat(QStringLiteral("HH:mm"));
    JvTimeEdit1->setAccessibleName(QStringLiteral("Hora"));
    JvDBLookupCombo1 = new QComboBox(this);
    JvDBLookupCombo1->setObjectName(QStringLiteral("JvDBLookupCombo1"));
    JvDBLookupCombo1->setAccessibleName(QStringLiteral("Endereço"));
    JvDBLookupCombo1->setMinimumWidth(420);
    // At least 40 characters wide, as well as the 420-pixel minimum.
    JvDBLookupCombo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    JvDBLookupCombo1->setMinimumContentsLength(40);

    btSalvar = new QPushButton(QStringLiteral("C&onfirmar"), this);
    btSalvar->setObjectName(QStringLiteral("btSalvar"));
    btSalvar->setAutoDefault(false);
    btSalvar->setMinimumWidth(110);

    auto* quando = new QHBoxLayout;
    quando->addWidget(JvDateTimePicker1);
    quando->addWidget(JvTimeEdit1);
    quando->addStretch(1);
    auto* f = new QFormLayout;
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setHorizontalSpacing(10);
    f->setVerticalSpacing(10);
    f->addRow(new QLabel(QStringLiteral("Data/Hora:"), this), quando);
    f->addRow(new QLabel(QStringLiteral("Endereço:"), this), JvDBLookupCombo1);
    auto* hb = new QHBoxLayout;
    hb->addStretch(1);
    hb->addWidget(btSalvar);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 12);
    v->addWidget(titulo);
    v->addWidget(lbParceiro);
    v->addWidget(lbTelefone);
    v->addSpacing(8);
    v->addLayout(f);
    v->addStretch(1);
    v->addLayout(hb);

    connect(btSalvar, &QPushButton::clicked, this, &TfDispAgenda::btSalvarClick);
    // This order is the path Enter follows through focusNextChild in FormKeyDown.
    setTabOrder(JvDateTimePicker1, JvTimeEdit1);
    setTabOrder(JvTimeEdit1, JvDBLookupCombo1);
    setTabOrder(JvDBLookupCombo1, btSalvar);
}

QDateTime TfDispAgenda::inicio() const
{
    // Joins the picked date and time; the date editor cannot go below the server date set in
    // FormShow.
    return QDateTime(JvDateTimePicker1->date(), JvTimeEdit1->time());
}

std::optional<int> TfDispAgenda::endereco() const
{
    // Empty when no address is selected (index -1) or its data is null or invalid, as it is right
    // after FormShow.
    const QVariant id = JvDBLookupCombo1->currentIndex() >= 0 ? JvDBLookupCombo1->currentData() : QVariant();
    if (!id.isValid() || id.isNull()) return std::nullopt;
    return id.toInt();
}

void TfDispAgenda::FormShow()
{
    const QDate hoje = dmCon->DataServidor();
    JvDateTimePicker1->setMinimumDate(hoje);
    JvDateTimePicker1->setDate(hoje);
    // The time can still be set earlier than now on today's date; Verifica receives the server
    // time to judge it.
    JvTimeEdit1->setTime(DispAgenda::HoraProposta(dmCon->DataHoraServidor()));

    // Cleared first, so a value from an earlier showing cannot carry over.
    vIDMedico2 = 0;
    const DispAgenda::Parceiro p = DispAgenda::LeParceiro(dmCon->vOrigAge);
    vIDParceiro = p.parceiro;
    vIDMedico = p.medico;
    vIDMedico2 = p.medico2;
    lbParceiro->setText(p.nome);
    lbTelefone->setText(p.telefone);

    sdsEndParc.setConnection(&dmCon->SQLConexao);
    // The address query is closed before its SQL changes and reopened after, once for each
    // showing.
    sdsEndParc.close();
    sdsEndParc.setSql(DispAgenda::SqlEnderecos(vIDParceiro));
    sdsEndParc.open();
    JvDBLookupCombo1->clear();
    for (int r = 0; r < sdsEndParc.rowCount(); ++r)
        JvDBLookupCombo1->addItem(sdsEndParc.value(r, QStringLiteral("nendereco")).toString(),
                                  sdsEndParc.value(r, QStringLiteral("id")));
    // No address is preselected, so endereco() stays empty until the user picks one.
    JvDBLookupCombo1->setCurrentIndex(-1);
    JvDateTimePicker1->setFocus();
}

bool TfDispAgenda::FormKeyDown(QKeyEvent* event)
{
    // Enter moves on to the next field; on the button it presses it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // On a focused button, Enter clicks it; anywhere else it moves focus on. Both paths
        // consume the key.
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
            return true;
        }
        focusNextChild();
        return true;
    }
    return Form::FormKeyDown(event);
}

void TfDispAgenda::btSalvarClick()
{
    guarded([this] {
        const QDateTime s = inicio();
        // A non-empty result is a refusal, and the form stays open.
        if (auto r = DispAgenda::Verifica(dmCon->DataHoraServidor(), s, endereco())) {
            // Any refusal but the address's is about the time.
            Tela::MostraRecusa(*r, {{DispAgenda::Campo::Endereco, JvDBLookupCombo1}}, JvDateTimePicker1);
            return;
        }
        // Declining the confirmation leaves the form open and inserts nothing.
        if (!Dialogs::confirm(DispAgenda::TextoConfirmacao(dmCon->vNomUser, s, locale()))) return;
        DispAgenda::Parceiro p;
        p.parceiro = vIDParceiro;
        p.medico = vIDMedico;
        p.medico2 = vIDMedico2;
        // endereco() must hold a value here, since it is dereferenced for the insert.
        DispAgenda::InsereAgenda(dmCon->SQLConexao, p, s, *endereco());
        // For the scheduling screen, this notice is what raises its vAgenda.
        DispAgenda::Avisa(dmCon->vOrigAge);
        setResult(QDialog::Accepted);
        closeForm();
    });
}
