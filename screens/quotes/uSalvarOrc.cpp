/*
 * The quote-saving window: Prepara hands it the quote's services and proposed remarks before it is
 * shown, and FormShow resets every field and puts those remarks in. The optional card number is
 * looked up when focus leaves its field, after the client search dialog, and again on saving;
 * m_carteiraAchada holds the card the shown name was found by, so an unchanged card is never
 * queried twice. Saving builds an OrcamentoSalvo::Novo from the user's company and id, the card
 * and the remarks, stores it and closes. vCancela tells FormCloseQuery whether closing must first
 * be confirmed.
 */
#include "screens/quotes/uSalvarOrc.h"

#include "core/dCon.h"
#include "db/Query.h"
#include "screens/clients/uBusCli.h"
#include "screens/quotes/OrcamentoSalvo.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/Dialogs.h"
#include "ui/FieldExit.h"
#include "ui/ValueLabel.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfSalvarOrc::TfSalvarOrc(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fSalvarOrc"));
    setWindowTitle(QStringLiteral("Salvar Orçamento"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(560, 230);

    JvDBComboEdit1 = new QLineEdit(this);
    JvDBComboEdit1->setObjectName(QStringLiteral("JvDBComboEdit1"));
    JvDBComboEdit1->setAccessibleName(QStringLiteral("Cliente (Opcional)"));
    JvDBComboEdit1->setFixedWidth(190);
    ui::EditOptions cartao;
    cartao.dropLowerCase = true;
    cartao.maxLength = 60;
    ui::setupLineEdit(JvDBComboEdit1, cartao);
    acBuscaCliente = JvDBComboEdit1->addAction(QIcon(QStringLiteral(":/imagens/pesquisar.png")),
                                               QLineEdit::TrailingPosition);
    acBuscaCliente->setToolTip(QStringLiteral("Pesquisar cliente"));
    lbNome = new QLabel(this);
    lbNome->setObjectName(QStringLiteral("lbNome"));
    lbCarteira = new QLabel(this);
    lbCarteira->setObjectName(QStringLiteral("lbCarteira"));
    ui::valueLabel(lbNome, QStringLiteral("Nome"));
    ui::valueLabel(lbCarteira, QStringLiteral("Carteirinha"));
    QFont forte = lbNome->font();
    forte.setBold(true);
    lbNome->setFont(forte);
    lbCarteira->setFont(forte);
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setAccessibleName(QStringLiteral("Observações (Opcional)"));
    ui::EditOptions maiusculas;
    maiusculas.charCase = ui::CharCase::Upper;
    maiusculas.maxLength = 120;
    ui::setupLineEdit(DBEdit1, maiusculas);
    auto* nota = new QLabel(QStringLiteral("* O orçamento será excluído após 30 dias."), this);
    nota->setStyleSheet(QStringLiteral("color: #a33;"));

    btConcluir = new QPushButton(QStringLiteral("&Salvar"), this);
    btConcluir->setObjectName(QStringLiteral("btConcluir"));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Auto-default is off so a focused button does not become the default one; Enter is routed by
    // FormKeyDown instead.
    for (QPushButton* b : {btConcluir, btCancelar}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }

    auto* cliente = new QLabel(QStringLiteral("Cliente (Opcional)"), this);
    cliente->setBuddy(JvDBComboEdit1);
    auto* obs = new QLabel(QStringLiteral("Observações (Opcional):"), this);
    obs->setBuddy(DBEdit1);
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(10);
    g->addWidget(cliente, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Nome"), this), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Carteirinha"), this), 0, 2);
    g->addWidget(JvDBComboEdit1, 1, 0);
    g->addWidget(lbNome, 1, 1);
    g->addWidget(lbCarteira, 1, 2);
    g->setColumnStretch(1, 1);
    auto* hb = new QHBoxLayout;
    hb->addWidget(nota);
    hb->addStretch(1);
    hb->addWidget(btConcluir);
    hb->addWidget(btCancelar);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 12, 14, 12);
    v->addLayout(g);
    v->addSpacing(8);
    v->addWidget(obs);
    v->addWidget(DBEdit1);
    v->addStretch(1);
    v->addLayout(hb);

    // Saving and the search button run inside guarded; Cancel is connected directly.
    connect(btConcluir, &QPushButton::clicked, this, [this] { guarded([this] { btConcluirClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, &TfSalvarOrc::btCancelarClick);
    connect(acBuscaCliente, &QAction::triggered, this, [this] { guarded([this] { JvDBComboEdit1ButtonClick(); }); });
    // The lookup on leaving the card field runs only while the window is visible, so a focus
    // change while the window is being hidden starts no query or message.
    auto* saida = new ui::FieldExit(this, [this](QObject*) {
        if (isVisible()) guarded([this] { JvDBComboEdit1Exit(); });
    });
    saida->watch(JvDBComboEdit1);
    // Tab goes card, remarks, Save, Cancel, the same path Enter takes in FormKeyDown.
    setTabOrder(JvDBComboEdit1, DBEdit1);
    setTabOrder(DBEdit1, btConcluir);
    setTabOrder(btConcluir, btCancelar);
}

// Must be called before showing, because FormShow reads m_observacao and saving reads m_servicos.
void TfSalvarOrc::Prepara(const QList<int>& servicos, const QString& observacao)
{
    m_servicos = servicos;
    m_observacao = observacao;
}

void TfSalvarOrc::FormShow()
{
    // Reset on each show, so closing a reopened window asks again until it is saved or cancelled.
    vCancela = false;
    JvDBComboEdit1->clear();
    lbNome->clear();
    lbCarteira->clear();
    // Forgetting the found card means the same card typed again is looked up again.
    m_carteiraAchada.clear();
    DBEdit1->clear();
    DBEdit1->setText(m_observacao);
    JvDBComboEdit1->setFocus();
}

bool TfSalvarOrc::JvDBComboEdit1Exit()
{
    const QString carteira = JvDBComboEdit1->text().trimmed();
    // An unchanged card, e.g. the field left twice without editing, keeps the shown client and
    // runs no query.
    if (carteira == m_carteiraAchada) return true;
    // Cleared before the lookup, so a blank card or a failed lookup leaves no earlier client on
    // screen.
    lbNome->clear();
    lbCarteira->clear();
    m_carteiraAchada.clear();
    // The client is optional: a blank card is accepted with nothing shown.
    if (carteira.isEmpty()) return true;
    // Uses the shared sqlTemp query; it is closed before opening and on both exits, so it is left
    // closed.
    db::Query& q = dmCon->sqlTemp;
    q.close();
    q.open(OrcamentoSalvo::SqlCliente(carteira));
    if (q.isEmpty()) {
        q.close();
        Dialogs::info(QStringLiteral("Cliente não localizado!"));
        focusAgain(JvDBComboEdit1);
        return false;
    }
    lbNome->setText(q.field(QStringLiteral("nome")).toString());
    lbCarteira->setText(q.field(QStringLiteral("carteira")).toString());
    // The card is remembered as typed and trimmed, which is what the next call compares with.
    m_carteiraAchada = carteira;
    q.close();
    return true;
}

void TfSalvarOrc::JvDBComboEdit1ButtonClick()
{
    // Cleared first, so an empty value after the modal search means no client was chosen.
    dmCon->vCartCli.clear();
    AbreFormModal<TfBusCli>();
    if (dmCon->vCartCli.isEmpty()) return;
    JvDBComboEdit1->setText(dmCon->vCartCli);
    // Focus moves to the remarks only when the chosen card was found.
    if (JvDBComboEdit1Exit()) DBEdit1->setFocus();
}

bool TfSalvarOrc::FormKeyDown(QKeyEvent* event)
{
    // Enter with Ctrl or Alt is not handled here and goes to the base form.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (enter) {
        QWidget* w = focusWidget();
        if (w == JvDBComboEdit1) {
            // A blank card number asks for the client; otherwise on to the remarks.
            if (JvDBComboEdit1->text().trimmed().isEmpty()) guarded([this] { JvDBComboEdit1ButtonClick(); });
            else DBEdit1->setFocus();
            return true;
        }
        if (w == DBEdit1) {
            // Enter in the remarks moves to Save rather than saving at once.
            btConcluir->setFocus();
            return true;
        }
        // Enter on a focused button clicks it, so Enter on Cancel cancels.
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            b->click();
            return true;
        }
    }
    // Every other key, and Enter on any other widget, goes to the base form.
    return Form::FormKeyDown(event);
}

void TfSalvarOrc::btConcluirClick()
{
    // With no services nothing is stored and the window stays open without a message.
    if (m_servicos.isEmpty()) return;
    // A card typed and never looked up (the button pressed from the keyboard) is looked up now.
    if (!JvDBComboEdit1Exit()) return;
    OrcamentoSalvo::Novo o;
    o.empresa = dmCon->vEmpUser;
    o.usuario = dmCon->vIdUser;
    o.carteira = JvDBComboEdit1->text().trimmed();
    o.observacao = DBEdit1->text().trimmed();
    o.servicos = m_servicos;
    OrcamentoSalvo::Salva(dmCon->SQLConexao, o);
    Dialogs::info(QStringLiteral("Orçamento salvo com sucesso!"));
    // Set before closing, so FormCloseQuery lets the window go without asking.
    vCancela = true;
    closeForm();
}

void TfSalvarOrc::btCancelarClick()
{
    vCancela = true;
    closeForm();
}

void TfSalvarOrc::FormCloseQuery(bool& canClose)
{
    // A close that did not come from Save or Cancel, such as the title bar's button, asks first;
    // declining keeps the window open.
    if (!vCancela && !Dialogs::confirm(QStringLiteral("Deseja cancelar a operação e fechar a tela?")))
        canClose = false;
}
