// The voucher entry and its payment window, driven offscreen as the clerk
// works: card look-up, items from the scheduling screen (driven through the
// modal hook), the checks before the payment, the payment window's lines,
// surcharges and change, orders, closing; one voucher from card to
// concluded payment with the keyboard alone; and issuing: the voucher written,
// printed and the window closed, or, when the issue is refused or fails after
// the payment, nothing written and the payment undone.
#include "support/Spoken.h"
#include "support/ModalWindows.h"
#include "support/TestApp.h"

#include "core/Journal.h"
#include "ui/AbreForm.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"
#include "core/dCon.h"
#include "screens/vouchers/EmissaoFicha.h"
#include "screens/vouchers/Ficha.h"
#include "screens/vouchers/uFicha.h"
#include "screens/vouchers/uPagFicha.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Company 1 with clients 1 and 2 (cards A123 and B456). Plan 1 is cash, plan 2 has 4 in acrescimop
// and plan 3 has 2 in acrescimov with one instalment row. Company 2 also has a plan 2, with 50;
// the 104,16 figures below only fit company 1's row. Partner 10 has physicians 20 and 21 and
// services 100 and 101. Partner 11 offers 101 alone, and partners 1 and 71 serve the printout
// cases. Slots 500-505 lie in the future. Order 35 is open, 36 is finished (status 1) and 37 names
// client 99, who does not exist.
const char* const kFixture = R"SQL(
insert into empresa (id, nome) values (1, 'MATRIZ');
insert into cliente (id, empresa, nome, carteira, dthcadastro) values
  (1, 1, 'MARIA DA SILVA', 'A123', now()), (2, 1, 'JOSE SOUZA', 'B456', now());
insert into planopag (id, empresa, nome, acrescimop, acrescimov) values
  (1, 1, 'DINHEIRO', 0, 0), (2, 1, 'CARTAO', 4, 0), (3, 1, 'BOLETO', 0, 2), (2, 2, 'OUTRA EMPRESA', 50, 0);
insert into pplanopag (id, plano, empresa, intervalo) values (1, 3, 1, 30);
insert into parceiro (id, nome) values (10, 'CLINICA VIDA'), (11, 'LAB CENTRAL'), (1, 'LABORATORIO'), (71, 'CLINICA');
insert into pmedico (id, parceiro, nome) values (20, 10, 'DR JOAO'), (21, 10, 'DRA ANA');
insert into pendereco (id, parceiro, empresa, logradouro, numero, bairro, cidade, uf, complemento) values
  (30, 10, 1, 'RUA A', '10', 'CENTRO', 'SALVADOR', 'BA', 'SALA 2'),
  (31, 11, 1, 'AV B', '200', 'BARRA', 'SALVADOR', 'BA', 'TERREO');
insert into servico (id, procedimento, descricao) values (100, '10101012', 'CONSULTA'), (101, '40304361', 'HEMOGRAMA');
insert into pservico (id, parceiro, servico, medico, valor, comissao, status) values
  (1, 10, 100, 20, 80, 20, 1), (2, 10, 101, 20, 30, 10, 1), (3, 10, 100, 21, 80, 20, 1), (4, 11, 101, 0, 25, 5, 1);
insert into agenda (id, parceiro, medico, dthinicial, endereco, status) values
  (500, 10, 20, now() + interval 2 day, 30, 1), (501, 10, 20, now() + interval 3 day, 30, 1),
  (502, 10, 21, now() + interval 2 day, 30, 1), (503, 11, 0, now() + interval 1 day, 31, 1),
  (504, 1, 0, now() + interval 1 day, 0, 1), (505, 71, 0, now() + interval 1 day, 0, 1);
insert into pedido (id, empresa, emppedido, cliente, empcliente, agenda, parceiro, servico, status) values
  (35, 1, 1, 1, 1, 501, 10, 100, 0), (36, 1, 1, 1, 1, 501, 10, 100, 1), (37, 1, 1, 99, 1, 501, 10, 100, 0);
)SQL";

// The scheduling screen's choice, as it leaves it in the data module.
struct Escolha {
    // Slot, partner, physician and service ids copied into the data module's vIDAgenda, vIDParc,
    // vIDMedico and vIDServ.
    int agenda, parceiro, medico, servico;
    // Amounts as text, parsed with M; in every constant below total is valor plus comissao (80 +
    // 20 = 100).
    const char* valor;
    const char* comissao;
    const char* total;
};
// Slot 500 at partner 10 with physician 20, service 100 (CONSULTA): 80,00 plus 20,00 commission,
// 100,00 in all.
const Escolha kConsulta{500, 10, 20, 100, "80", "20", "100"};
// Slot 501, same partner and physician, service 101 (HEMOGRAMA), 40,00 in all: the one item that
// may join kConsulta on a voucher.
const Escolha kHemograma{501, 10, 20, 101, "30", "10", "40"};
// Same partner and service as kConsulta but physician 21, so it does not fit on a voucher that
// already holds kConsulta.
const Escolha kOutroMedico{502, 10, 21, 100, "80", "20", "100"};
// Slot 503 at partner 11 with no physician (0), 30,00 in all.
const Escolha kOutroParceiro{503, 11, 0, 101, "25", "5", "30"};

// Turns a fixture amount into a Currency. The boolean result of parse is not looked at, so only
// well-formed literals should be passed.
db::Currency M(const char* s)
{
    // Holds the parsed value; parse writes into it through the pointer.
    db::Currency c;
    db::Currency::parse(QString::fromLatin1(s), &c);
    return c;
}

// Stands in for the scheduling screen while it is not part of the build.
class AgendamentoSubstituto : public Form {
public:
    // Only the object name matters: modal actions in ModalWindows are picked by window name, so
    // this empty form lets the scheduling hook run.
    explicit AgendamentoSubstituto(QWidget* parent = nullptr) : Form(parent)
    {
        // Must match the name the voucher opens and the key used by agenda().
        setObjectName(QStringLiteral("fAgendamento"));
    }
};
// Filled only when no real fAgendamento is registered; deleted in cleanupTestCase, where a null
// pointer is harmless.
AgendamentoSubstituto* substituto = nullptr;

} // namespace

// Drives the voucher screen (fFicha) and its payment window (fPagFicha) through a TestApp whose
// data module is dm. Each test queues what the next modal window should do with janelas, then
// clicks or types. It checks labels, focus, recorded dialog boxes and the rows left in the
// database.
class TestFicha : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Points into app; valid from initTestCase until app is reset.
    TdmCon* dm = nullptr;
    // What each modal window does while shown, by its name.
    ModalWindows janelas;

    // One scalar from the screen's own connection, so the checks see what the voucher wrote.
    QVariant um(const QString& sql) { return dm->SQLConexao.scalar(sql); }

    // Names of the modal windows shown since the last Dialogs::clearRecorded, in the order shown;
    // the other recorded kinds are message boxes.
    QStringList modais() const
    {
        // Empty when no modal window opened.
        QStringList out;
        for (const auto& r : Dialogs::recorded())
            if (r.kind == QLatin1String("modal")) out << r.text;
        return out;
    }

    // The next scheduling showing chooses this (nothing when null).
    void agenda(const Escolha* e)
    {
        // Replaces any earlier fAgendamento action; the lambda keeps the pointer, so e must stay
        // alive until the button is clicked.
        janelas.on(QStringLiteral("fAgendamento"), [this, e] {
            // Null leaves the data module as it is, like a clerk closing the scheduling screen
            // without a pick.
            if (!e) return;
            // The voucher reads these fields back after the modal returns, so all seven are set
            // before it closes.
            dm->vIDAgenda = e->agenda;
            dm->vIDParc = e->parceiro;
            dm->vIDMedico = e->medico;
            dm->vIDServ = e->servico;
            // The three amounts go through M, so the strings use a plain dot decimal as toSql
            // would.
            dm->vVlrServ = M(e->valor);
            dm->vComServ = M(e->comissao);
            // vTotServ is what lbTotal adds up: 100,00 for kConsulta.
            dm->vTotServ = M(e->total);
        });
    }

    // Opens or raises the global fFicha and waits until it is the active window, since focus
    // checks need the active window.
    TfFicha* abre()
    {
        // AbreForm works on the global pointer; the same TfFicha is reused across tests while it
        // lives.
        AbreForm(fFicha);
        // A window that closed itself (a finished order) cannot become active, so the warning is
        // only given while it is still visible.
        fFicha->activateWindow();
        // (A finished order closes the window at once.)
        if (!QTest::qWaitForWindowActive(fFicha) && fFicha->isVisible()) qWarning("the voucher window is not active");
        // Lets queued work from the opening run, such as loading an order, before the test looks.
        QCoreApplication::processEvents();
        // Returns the global window, which may already be hidden.
        return fFicha;
    }

    // A voucher with a client and the given items.
    TfFicha* preenchida(const QList<const Escolha*>& itens, const QString& carteira = QStringLiteral("A123"))
    {
        // Each call goes through abre, so it starts from the voucher left by cleanup.
        TfFicha* f = abre();
        // An empty card skips the client; the refusal and unknown-card tests type their own card
        // afterwards.
        if (!carteira.isEmpty()) f->InformaCliente(carteira);
        // One scheduling run per item, each with its choice queued just before its click.
        for (const Escolha* e : itens) {
            // Queued before the click because the modal runs inside click().
            agenda(e);
            // click() returns only after the scheduling modal closes and the item is added or
            // refused.
            f->btAgendamento->click();
        }
        // Boxes from filling the voucher are dropped, so the tests see only those of their own
        // step.
        Dialogs::clearRecorded();
        return f;
    }

    // The action runs while the payment window is shown modally, inside the click that opens it.
    void pagamento(const std::function<void(TfPagFicha*)>& acoes)
    {
        // The typed form hands the action a TfPagFicha*, so it reaches the window's widgets.
        janelas.on<TfPagFicha>(QStringLiteral("fPagFicha"), acoes);
    }

    // The next payment: one line of `valor` on the plan preselected, concluded.
    void pagaEConclui(const QString& valor)
    {
        // Captured by value because the action runs later, inside the click on btConcluir.
        pagamento([valor](TfPagFicha* p) {
            // Focus goes to the amount box so the typed keys land there; the plan is left as
            // preselected.
            p->JvDBCalcEdit1->setFocus();
            digita(valor);
            // Accepts the typed line; with the amount above the total the difference is change.
            p->btAddPag->click();
            // Concludes: the window closes and the voucher goes on to issue.
            p->btConcluir->click();
        });
    }

    // Types into whatever widget has focus, so the focus must be checked or set first.
    static void digita(const QString& texto)
    {
        // Keys go through the widget's own handlers, including the filters that drop or move the
        // cursor.
        QTest::keyClicks(QApplication::focusWidget(), texto);
    }
    // Presses one key on the focused widget, then lets its effects run.
    static void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // Nothing focused means the expected focus move did not happen.
        QWidget* w = QApplication::focusWidget();
        // A failed QVERIFY here only returns from this helper; the test goes on and fails on its
        // own next check.
        QVERIFY(w);
        QTest::keyClick(w, k, m);
        // Focus moves and lookups queued by the key run before the caller checks focus or boxes.
        QCoreApplication::processEvents();
    }

    // Object name of the focused widget; empty when nothing has focus.
    QString focado() const
    {
        QWidget* w = QApplication::focusWidget();
        // The object names are the form's widget names, so the tests can compare them with
        // strings.
        return w ? w->objectName() : QString();
    }

    // One "plan:amount:surcharge" token per line, in SQL notation (dot decimal, no trailing zeros:
    // "2:50:2.08"); an empty list gives an empty string.
    static QString linhas(const QList<Pagamento::Linha>& pagamentos)
    {
        // Collected first so join adds no trailing space.
        QStringList out;
        // Keeps the list's order, so a removal or change shows up in the compared string.
        for (const Pagamento::Linha& l : pagamentos)
            out << QStringLiteral("%1:%2:%3").arg(l.plano).arg(l.valor.toSql(), l.acrescimo.toSql());
        // Joined with single spaces, as the expected strings are written.
        return out.join(QLatin1Char(' '));
    }

private slots:
    // Builds the database from kFixture, logs in user 5 of company 1 (ANA) and copies the four
    // report templates that issuing may print.
    void initTestCase()
    {
        // Report templates must be copied so the printouts can find their files; impressaoFalha
        // moves one away.
        app = std::make_unique<TestApp>(QStringLiteral("vouchers_ficha"),
                                        TestApp::Options()
                                            .sql(QString::fromUtf8(kFixture))
                                            .user(5, 1, QStringLiteral("ANA"))
                                            .copyReports({"FichaATE.fr3", "ReciboLab.fr3", "EtiquetaLab.fr3", "ReciboCliMed.fr3"}));
        // Kept for the tests' direct writes to the vID* fields.
        dm = &app->dm();
        // Looks for a registered fAgendamento; the substitute is used only when there is none.
        bool temAgendamento = false;
        // Scans every registered screen, so a real scheduling screen takes precedence over the
        // substitute.
        for (const TelaRegistrada& t : TelasRegistradas())
            temAgendamento = temAgendamento || t.nome == QLatin1String("fAgendamento");
        // Registers the substitute under the scheduling name, so btAgendamento opens something
        // modal.
        if (!temAgendamento) RegistraTela("fAgendamento", substituto);
    }
    // Destroys the global windows before the application, which they need.
    void cleanupTestCase()
    {
        // The payment window goes first; the voucher window opens it.
        delete fPagFicha;
        // The voucher window.
        delete fFicha;
        // Null when the real scheduling screen was used.
        delete substituto;
        // The application and its database go last.
        app.reset();
    }
    // Each test starts with one open register (id 1, company 1, user 5) and no vouchers, credits,
    // receivables or journal rows.
    void init()
    {
        // recusas closes registers and impressosAoEmitir adds one for company 3; both are undone
        // here.
        dm->SQLConexao.exec(QStringLiteral("delete from caixas"));
        // Status 0 is an open register; user 5 and company 1 match the TestApp login.
        dm->SQLConexao.exec(QStringLiteral("insert into caixas (id, empresa, usuario, dthabertura, status) values (1, 1, 5, now(), 0)"));
        // Items are removed before their vouchers, so no item is left naming a deleted voucher.
        dm->SQLConexao.exec(QStringLiteral("delete from iatendimento"));
        // Vouchers left by an earlier test would hold slots and break the slot checks.
        dm->SQLConexao.exec(QStringLiteral("delete from atendimento"));
        // Credits, receivables and journal rows; emissao counts the journal from the first row.
        for (const char* t : {"fluxocaixa", "receber", "logsync"})
            dm->SQLConexao.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        // A non-zero order id makes abre load that order; only pedido sets one.
        dm->vIDPedido = 0;
        // Printouts are counted per test.
        app->printed.clear();
        // Drops modal actions left unused by the previous test, so they cannot act on this test's
        // windows.
        janelas.clear();
        // Dialog checks see only this test's boxes.
        Dialogs::clearRecorded();
    }
    // Closes the voucher window if a test left it open, so the next abre starts from an empty
    // voucher.
    void cleanup()
    {
        // Issued vouchers and refused orders already close the window.
        if (fFicha && fFicha->isVisible()) {
            // vClose is cleared before closing.
            fFicha->vClose = false;
            // Closing here does not answer the close question, since no answer is queued.
            fFicha->close();
        }
    }

    // ---------------------------------------------------------------- partner display

    void nomeDoParceiro_data()
    {
        // Partner, slot and two physician ids passed to AbreParceiro, then the partner and address
        // captions expected.
        QTest::addColumn<int>("parceiro");
        QTest::addColumn<int>("agendaId");
        QTest::addColumn<int>("medico");
        QTest::addColumn<int>("medico2");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("endereco");
        // Address 30 of partner 10, laid out as street, number, district, city-state and
        // complement after "Ref.:".
        const QString rua = QStringLiteral("RUA A, Nº 10, CENTRO, SALVADOR-BA Ref.: SALA 2");
        // Physician 20 alone: the partner's name, then the physician's.
        QTest::newRow("medico do parceiro") << 10 << 500 << 20 << 0 << "CLINICA VIDA - DR JOAO" << rua;
        // Only the second id given: physician 21 is shown.
        QTest::newRow("segundo medico") << 10 << 500 << 0 << 21 << "CLINICA VIDA - DRA ANA" << rua;
        // Both given: the first one is shown.
        QTest::newRow("medico tem precedencia") << 10 << 500 << 20 << 21 << "CLINICA VIDA - DR JOAO" << rua;
        // Id 11 is a partner, not a pmedico row, and the expected caption shows LAB CENTRAL after
        // the partner's name.
        QTest::newRow("outro parceiro como medico") << 10 << 500 << 11 << 0 << "CLINICA VIDA - LAB CENTRAL" << rua;
        // No physician at all: the partner's name alone, with its own address 31.
        QTest::newRow("o parceiro atende") << 11 << 503 << 0 << 0 << "LAB CENTRAL"
                                           << "AV B, Nº 200, BARRA, SALVADOR-BA Ref.: TERREO";
    }
    // Runs each row of nomeDoParceiro_data on the voucher window and compares both captions.
    void nomeDoParceiro()
    {
        // The slot fixes which address is shown (slot 500 is address 30, 503 is 31).
        QFETCH(int, parceiro);
        QFETCH(int, agendaId);
        QFETCH(int, medico);
        QFETCH(int, medico2);
        QFETCH(QString, nome);
        QFETCH(QString, endereco);
        // The window only needs to be open; no client or item is required.
        TfFicha* f = abre();
        // Called directly, as an added item would call it.
        f->AbreParceiro(parceiro, agendaId, medico, medico2);
        // Partner and physician names joined with " - ".
        QCOMPARE(f->lbParceiro->text(), nome);
        // The address caption, built from the slot's pendereco row.
        QCOMPARE(f->lbEndereco->text(), endereco);
    }

    // ---------------------------------------------------------------- client

    void cartao()
    {
        // A fresh voucher: the cursor is in the card box and the total is zero.
        TfFicha* f = abre();
        // Card entry is where the clerk starts.
        QCOMPARE(focado(), QStringLiteral("JvDBComboEdit1"));
        // Empty voucher total in pt-BR money format.
        QCOMPARE(f->lbTotal->text(), QStringLiteral("0,00"));

        // Enter in the blank box opens the search; leaving it without a pick changes nothing.
        tecla(Qt::Key_Return);
        // Enter in the empty card box opens the client search instead of moving on; no action is
        // queued, so nothing is picked.
        QCOMPARE(modais(), QStringList{"fBusCli"});
        // The voucher's card field stays empty after the search.
        QVERIFY(f->cdsCad.asString(QStringLiteral("carteira")).isEmpty());
        // Cursor back in the card box for another try.
        QCOMPARE(focado(), QStringLiteral("JvDBComboEdit1"));

        // Lower-case letters never get in.
        digita(QStringLiteral("zz9b"));
        // Only the digit of "zz9b" is kept.
        QCOMPARE(f->JvDBComboEdit1->text(), QStringLiteral("9"));
        // Cleared so the next typing starts from an empty box.
        f->JvDBComboEdit1->clear();
        // Upper-case letters are kept as typed.
        digita(QStringLiteral("ZZ9"));
        QCOMPARE(f->JvDBComboEdit1->text(), QStringLiteral("ZZ9"));

        // Enter moves on; leaving looks the card up: not found keeps the cursor in the box.
        tecla(Qt::Key_Return);
        // The lookup's message is shown from the focus change, so events must run first.
        QCoreApplication::processEvents();
        // ZZ9 matches no carteira in the fixture.
        QCOMPARE(Dialogs::messages().last(), QStringLiteral("Cliente não localizado!"));
        // Focus is kept in the box after the failed lookup.
        QCOMPARE(focado(), QStringLiteral("JvDBComboEdit1"));
        // No client name is shown.
        QVERIFY(f->lbNome->text().isEmpty());

        // Selects the old text so typing replaces it.
        f->JvDBComboEdit1->selectAll();
        // A123 is client 1, MARIA DA SILVA.
        digita(QStringLiteral("A123"));
        // Only boxes from this lookup are checked.
        Dialogs::clearRecorded();
        // Leaves the box with Enter to run the lookup again.
        tecla(Qt::Key_Return);
        QCoreApplication::processEvents();
        // A found card shows no box.
        QVERIFY(Dialogs::messages().isEmpty());
        // The cursor moves to the scheduling button, the next step.
        QCOMPARE(focado(), QStringLiteral("btAgendamento"));
        // Name and card captions filled from client 1.
        QCOMPARE(f->lbNome->text(), QStringLiteral("MARIA DA SILVA"));
        QCOMPARE(f->lbCarteira->text(), QStringLiteral("A123"));
        // A screen reader hears each caption with its value.
        QCOMPARE(spokenName(f->lbNome), QStringLiteral("Nome do cliente: MARIA DA SILVA"));
        QCOMPARE(spokenName(f->lbCarteira), QStringLiteral("Carteirinha do cliente: A123"));

        // The search button: the pick replaces the card and moves on.
        janelas.on(QStringLiteral("fBusCli"), [this] { dm->vCartCli = QStringLiteral("B456"); });
        // The action, not a click on the box, opens the search here.
        f->acBuscaCliente->trigger();
        // The picked card replaces the one typed before.
        QCOMPARE(f->lbNome->text(), QStringLiteral("JOSE SOUZA"));
        // The voucher's client id follows the pick: client 2.
        QCOMPARE(f->Voucher().cliente, 2);
        // After a pick the cursor moves on as after a typed card.
        QCOMPARE(focado(), QStringLiteral("btAgendamento"));
    }

    // ---------------------------------------------------------------- items

    void itens()
    {
        // One item, kConsulta, with client A123.
        TfFicha* f = preenchida({&kConsulta});
        // One item row in cdsICad.
        QCOMPARE(f->cdsICad.rowCount(), 1);
        // The first item sets the voucher's partner caption.
        QCOMPARE(f->lbParceiro->text(), QStringLiteral("CLINICA VIDA - DR JOAO"));
        // The voucher's total is the item total of 100,00.
        QCOMPARE(f->lbTotal->text(), QStringLiteral("100,00"));
        // The partner is stored on the voucher record too.
        QCOMPARE(f->cdsCad.asInt(QStringLiteral("parceiro")), 10);
        // The partner caption is spoken with its label.
        QVERIFY(spokenTexts(f).contains(QStringLiteral("Parceiro: CLINICA VIDA - DR JOAO")));
        // The total caption is spoken with its label too.
        QCOMPARE(spokenName(f->lbTotal), QStringLiteral("Total: 100,00"));

        // Another partner, or the same partner with another physician: refused, nothing added.
        for (const Escolha* e : {&kOutroParceiro, &kOutroMedico}) {
            // Each refusal is checked on its own.
            Dialogs::clearRecorded();
            agenda(e);
            f->btAgendamento->click();
            // One box with the partner message and no item added.
            QCOMPARE(Dialogs::messages(), QStringList{Ficha::MsgParceiroDiferente});
            // Still only kConsulta.
            QCOMPARE(f->cdsICad.rowCount(), 1);
        }
        // Scheduling left without a choice adds nothing.
        agenda(nullptr);
        // The click opens scheduling, which returns without a choice.
        f->btAgendamento->click();
        // Nothing is added.
        QCOMPARE(f->cdsICad.rowCount(), 1);

        // The same partner and physician with another service and slot.
        agenda(&kHemograma);
        // Adds the second item.
        f->btAgendamento->click();
        // After an item is added the cursor goes to the notes memo.
        QCOMPARE(focado(), QStringLiteral("DBMemo1"));
        // Voucher() builds the value handed to issuing from what the screen holds.
        const Ficha::Voucher v = f->Voucher();
        // Both items are present.
        QCOMPARE(v.itens.size(), 2);
        // Item ids count up from 1 within the voucher.
        QCOMPARE(v.itens[1].id, 2);
        // The item keeps its slot, 501.
        QCOMPARE(v.itens[1].agenda, 501);
        // The description comes from the service, 101.
        QCOMPARE(v.itens[1].descricao, QStringLiteral("HEMOGRAMA"));
        // The slot's start time is filled in.
        QVERIFY(v.itens[1].dthinicial.isValid());
        // Worked sums: valor 80 + 30 = 110, comissao 20 + 10 = 30, total 100 + 40 = 140.
        QCOMPARE(v.valor.toSql(), QStringLiteral("110"));
        // Commission sum.
        QCOMPARE(v.comissao.toSql(), QStringLiteral("30"));
        // The total shown is valor plus comissao.
        QCOMPARE(f->lbTotal->text(), QStringLiteral("140,00"));
        // The spoken total follows.
        QCOMPARE(spokenName(f->lbTotal), QStringLiteral("Total: 140,00"));
        // The grid shows both rows.
        QCOMPARE(f->JvDBGrid1->exportTable().rows.size(), 2);

        // Removing asks; "Não" keeps the item.
        Dialogs::clearRecorded();
        // Asks before removing.
        f->btRemAge->click();
        // The confirmation text.
        QCOMPARE(Dialogs::messages(), QStringList{"Remover Serviço?"});
        // Answered no: both items are kept.
        QCOMPARE(f->cdsICad.rowCount(), 2);
        // Selects the kConsulta row, so the removal below leaves the 40,00 item.
        f->cdsICad.first();
        // Each queued answer is used by one question.
        Dialogs::queueAnswer(true);
        // Answered yes: kConsulta is removed.
        f->btRemAge->click();
        // Total down to the remaining item's 40,00.
        QCOMPARE(f->lbTotal->text(), QStringLiteral("40,00"));
        // A second yes for the second removal.
        Dialogs::queueAnswer(true);
        // Removes the last item.
        f->btRemAge->click();
        // No items left.
        QCOMPARE(f->cdsICad.rowCount(), 0);
        // Total back to zero.
        QCOMPARE(f->lbTotal->text(), QStringLiteral("0,00"));
        // With no items the partner caption is cleared too.
        QVERIFY(f->lbParceiro->text().isEmpty());

        // With no item left any partner is welcome again; ids start over.
        agenda(&kOutroParceiro);
        // Adds the new partner's item.
        f->btAgendamento->click();
        // One item.
        QCOMPARE(f->cdsICad.rowCount(), 1);
        // Numbering restarts at 1.
        QCOMPARE(f->Voucher().itens[0].id, 1);
        // Partner 11 shows without a physician part, since its slot has physician 0.
        QCOMPARE(f->lbParceiro->text(), QStringLiteral("LAB CENTRAL"));
        // The voucher's partner is replaced.
        QCOMPARE(f->cdsCad.asInt(QStringLiteral("parceiro")), 11);
    }

    // A card that finds nobody, left with a click on a button: the lookup
    // runs before the button's action, one box, the cursor back in the card
    // box and the window still the active one; the button does nothing.
    void cartaoDesconhecidoAoClicar_data()
    {
        // The name of the button clicked while the unknown card is still in the box.
        QTest::addColumn<QString>("botao");
        // The Save button.
        QTest::newRow("Salvar") << "btConcluir";
        // The scheduling button.
        QTest::newRow("Agendamento") << "btAgendamento";
    }
    // The lookup must win over the clicked button: with a payment action and a scheduling choice
    // queued, the test checks that neither ran.
    void cartaoDesconhecidoAoClicar()
    {
        // The button's object name.
        QFETCH(QString, botao);
        // kConsulta without a client; the card is typed below.
        TfFicha* f = preenchida({&kConsulta}, QString());
        // Focus in the card box, so the mouse click is what leaves it.
        f->JvDBComboEdit1->setFocus();
        // ZZZ matches no card.
        digita(QStringLiteral("ZZZ"));
        // Set only if the payment window opens.
        bool pagou = false;
        // Queued so a Save that went through would show up.
        pagamento([&](TfPagFicha*) { pagou = true; });
        // Queued so a scheduling run that went through would add a second item.
        agenda(&kHemograma);
        // Only this step's boxes.
        Dialogs::clearRecorded();
        // A real mouse click moves focus out of the box first, which starts the lookup.
        QTest::mouseClick(f->findChild<QPushButton*>(botao), Qt::LeftButton);
        // Lets the lookup's box and the focus change run.
        QCoreApplication::processEvents();
        // Exactly one box: the button did not add its own.
        QCOMPARE(Dialogs::messages(), QStringList{"Cliente não localizado!"});
        // Focus back in the card box.
        QCOMPARE(focado(), QStringLiteral("JvDBComboEdit1"));
        // No modal window took over.
        QCOMPARE(QApplication::activeWindow(), f);
        // The payment did not open.
        QVERIFY(!pagou);
        // Scheduling did not open.
        QVERIFY(!modais().contains(QStringLiteral("fAgendamento")));
        // No item was added.
        QCOMPARE(f->cdsICad.rowCount(), 1);
    }

    // ---------------------------------------------------------------- checks before the payment

    void recusas_data()
    {
        // Card typed into the voucher; only trimmed text goes through preenchida.
        QTest::addColumn<QString>("carteira");
        // Whether kConsulta is added.
        QTest::addColumn<bool>("comItem");
        QTest::addColumn<int>("statusOcupante");   // status of a voucher holding the slot; -1 none
        // False closes every register before the voucher opens.
        QTest::addColumn<bool>("caixa");
        // The one box expected; empty means the payment opens.
        QTest::addColumn<QString>("mensagem");
        // Expected focus after the refusal; empty means not checked.
        QTest::addColumn<QString>("foco");
        // Blank card "  ": no client is set in preenchida, then the spaces are typed through
        // InformaCliente.
        QTest::newRow("sem cliente") << "  " << true << -1 << true << "Informe o Cliente!" << "JvDBComboEdit1";
        // An unknown card.
        QTest::newRow("cartao inexistente") << "ZZZ" << true << -1 << true << "Cliente não localizado!"
                                            << "JvDBComboEdit1";
        // A client but no item.
        QTest::newRow("sem item") << "A123" << false << -1 << true << "Informe o Agendamento!" << "btAgendamento";
        // A live voucher (status 0) already holds slot 500; the grid gets focus so the clerk can
        // pick another slot.
        QTest::newRow("horario tomado") << "A123" << true << 0 << true
                                        << "O horário escolhido não está mais disponível, selecione outro horário!"
                                        << "JvDBGrid1";
        // The register is closed; focus is not checked.
        QTest::newRow("caixa fechado") << "A123" << true << -1 << false << "Abra o Caixa para prosseguir." << "";
        // A cancelled voucher does not hold its slot: the payment opens.
        QTest::newRow("ocupante cancelado") << "A123" << true << 3 << true << "" << "";
    }
    // Runs each refusal case and checks that it stops before the payment window and writes
    // nothing.
    void recusas()
    {
        // Card typed into the voucher.
        QFETCH(QString, carteira);
        QFETCH(bool, comItem);
        QFETCH(int, statusOcupante);
        QFETCH(bool, caixa);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        // Status 1 closes the register opened in init.
        if (!caixa) dm->SQLConexao.exec(QStringLiteral("update caixas set status = 1"));
        // Trimming gives an empty card for the blank row.
        TfFicha* f = preenchida(comItem ? QList<const Escolha*>{&kConsulta} : QList<const Escolha*>{},
                                carteira.trimmed());
        // Only the blank case types its spaces here.
        if (carteira.trimmed().isEmpty()) f->InformaCliente(carteira);
        // A voucher 900 with one item on slot 500, the slot kConsulta wants.
        if (statusOcupante >= 0) {
            // Occupying voucher with the given status.
            dm->SQLConexao.exec(QStringLiteral("insert into atendimento (id, empresa, empatendimento, status) values (900, 1, 1, %1)")
                                    .arg(statusOcupante));
            // Its item holds kConsulta's slot 500.
            dm->SQLConexao.exec(QStringLiteral("insert into iatendimento (id, atendimento, empresa, empatendimento, agenda, parceiro, medico, servico) "
                                               "values (1, 900, 1, 1, 500, 10, 20, 100)"));
        }
        // Only the click's boxes are compared.
        Dialogs::clearRecorded();
        // Set only if the payment window opens.
        bool pagou = false;
        // Queued so an opening payment window is noticed.
        pagamento([&](TfPagFicha*) { pagou = true; });
        // The refusals run on Save, before the payment window.
        f->btConcluir->click();
        // Lets the boxes and focus changes run.
        QCoreApplication::processEvents();
        // The payment opens only when no refusal is expected.
        QCOMPARE(pagou, mensagem.isEmpty());
        if (!mensagem.isEmpty()) {
            // One refusal, one box: the card box left earlier is not looked up again.
            QCOMPARE(Dialogs::messages(), QStringList{mensagem});
            // The focus check is skipped where none is given.
            if (!foco.isEmpty()) QCOMPARE(focado(), foco);
        }
        // A refusal leaves both buttons enabled for another try.
        QVERIFY(f->btConcluir->isEnabled() && f->btCancelar->isEnabled());
        // Nothing was written.
        QCOMPARE(um("select count(*) from atendimento").toInt(), statusOcupante >= 0 ? 1 : 0);
    }

    // ---------------------------------------------------------------- the payment window

    // Opens with the preselected plan's surcharge; lines, surcharges and the
    // change; concluding takes the change from the cash line.
    void pagamentoComTroco()
    {
        // kConsulta with client A123, total 100,00.
        TfFicha* f = preenchida({&kConsulta});
        // Picks plan 2 on the voucher; setCurrentIndex alone does not emit activated, so it is
        // emitted by hand as a user pick would.
        f->JvDBLookupCombo1->setCurrentIndex(f->JvDBLookupCombo1->findData(2));
        // The voucher passes this plan on to the payment window.
        emit f->JvDBLookupCombo1->activated(f->JvDBLookupCombo1->currentIndex());
        // The payment lines as they stand after the window concludes.
        QString dentro;
        // Runs inside the payment window.
        pagamento([&](TfPagFicha* p) {
            // The payment window's title.
            QCOMPARE(p->windowTitle(), QStringLiteral("Pagamento - Voucher de Encaminhamento"));
            // Plan 2 applied to the whole 100,00 shows 104,16, not 104,00.
            QCOMPARE(p->lbTotal->text(), QStringLiteral("104,16"));
            // No change panel before any line.
            QVERIFY(!p->pnTroco->isVisible());
            // The window opens on the plan box.
            QCOMPARE(focado(), QStringLiteral("JvDBLookupCombo1"));
            // The preselected plan is the voucher's pick.
            QCOMPARE(p->JvDBLookupCombo1->currentText(), QStringLiteral("CARTAO"));
            // Enter on the plan moves to the amount.
            tecla(Qt::Key_Return);
            // Cursor in the amount box.
            QCOMPARE(focado(), QStringLiteral("JvDBCalcEdit1"));
            // A 50,00 line on the card plan.
            digita(QStringLiteral("50"));
            // Enter accepts the line.
            tecla(Qt::Key_Return);
            // A 50,00 line on plan 2 carries 2,08 of surcharge, so the amount due becomes 100,00 +
            // 2,08 = 102,08.
            QCOMPARE(linhas(p->Pagamentos()), QStringLiteral("2:50:2.08"));
            // The total counts only the surcharge of the accepted line.
            QCOMPARE(p->lbTotal->text(), QStringLiteral("102,08"));
            // Received is the sum of accepted lines.
            QCOMPARE(p->lbRecebido->text(), QStringLiteral("50,00"));
            // Spoken total.
            QCOMPARE(spokenName(p->lbTotal), QStringLiteral("Total: 102,08"));
            // Spoken received.
            QCOMPARE(spokenName(p->lbRecebido), QStringLiteral("Valor Recebido: 50,00"));
            // After a line is accepted focus goes to the lines grid.
            QCOMPARE(focado(), QStringLiteral("JvDBGrid1"));

            // "Adicionar" again with nothing typed adds nothing.
            p->btAddPag->click();
            // Still one line.
            QCOMPARE(linhas(p->Pagamentos()), QStringLiteral("2:50:2.08"));
            // And no box.
            QVERIFY(Dialogs::messages().isEmpty());

            // Concluding short of the total is refused.
            p->btConcluir->click();
            // The refusal text.
            QCOMPARE(Dialogs::messages(), QStringList{"Valor Recebido não pode ser inferior ao valor total!"});
            // The window stays open.
            QVERIFY(p->isVisible());
            // Only later boxes are checked.
            Dialogs::clearRecorded();

            // Cash plan 1, picked by hand as before.
            p->JvDBLookupCombo1->setCurrentIndex(p->JvDBLookupCombo1->findData(1));
            // The pick is emitted by hand.
            emit p->JvDBLookupCombo1->activated(p->JvDBLookupCombo1->currentIndex());
            // Focus in the amount box for the new line.
            p->JvDBCalcEdit1->setFocus();
            // Replaces the previous text.
            p->JvDBCalcEdit1->selectAll();
            // 60,00 on cash.
            digita(QStringLiteral("60"));
            // Accepts the cash line.
            p->btAddPag->click();
            // Cash has no surcharge: "1:60:0".
            QCOMPARE(linhas(p->Pagamentos()), QStringLiteral("2:50:2.08 1:60:0"));
            // Cash adds no surcharge.
            QCOMPARE(p->lbTotal->text(), QStringLiteral("102,08"));
            // The voucher behind shows the amount due too.
            QCOMPARE(f->lbTotal->text(), QStringLiteral("102,08"));
            // Received 110,00 exceeds the amount due.
            QVERIFY(p->pnTroco->isVisible());
            // Change = 50,00 + 60,00 − 102,08 = 7,92.
            QCOMPARE(p->lbTroco->text(), QStringLiteral("Troco: 7,92"));

            // Concluding is accepted now.
            p->btConcluir->click();
            // The window closes.
            QVERIFY(!p->isVisible());
            // vClosePag records a concluded payment; pagamentoAbandonado expects it false when the
            // window is left.
            QVERIFY(p->vClosePag);
            // The change panel is hidden on the way out.
            QVERIFY(!p->pnTroco->isVisible());
            // Read while still inside the window's action.
            dentro = linhas(p->Pagamentos());
            // The amount due.
            QCOMPARE(p->Total().toSql(), QStringLiteral("102.08"));
        });
        // Save opens the payment window, whose queued action runs inside this click; issuing
        // follows it.
        f->btConcluir->click();
        // The change comes off the cash line: 60,00 − 7,92 = 52,08.
        QCOMPARE(dentro, QStringLiteral("2:50:2.08 1:52.08:0"));
        // The cash goes in without the change.
        QCOMPARE(Dialogs::messages(), QStringList());
        // One credit row per payment line, each at the amount kept: 50,00 and 52,08.
        QCOMPARE(um("select group_concat(round(valor, 2) order by id separator ' ') from fluxocaixa").toString(),
                 QStringLiteral("50.00 52.08"));
        // The voucher's total includes the surcharge.
        QCOMPARE(um("select concat(round(total, 2)) from atendimento").toString(), QStringLiteral("102.08"));
    }

    // Leaving the window drops the surcharges and the lines; the next
    // showing starts from the items' total again.
    void pagamentoAbandonado()
    {
        // Run twice, so the second showing proves the first left nothing behind.
        TfFicha* f = preenchida({&kConsulta});
        for (int vez = 0; vez < 2; ++vez) {
            // Plan 2 is picked again each time, so the expected 104,16 holds on both passes.
            f->JvDBLookupCombo1->setCurrentIndex(f->JvDBLookupCombo1->findData(2));
            // The pick is emitted by hand.
            emit f->JvDBLookupCombo1->activated(f->JvDBLookupCombo1->currentIndex());
            // Runs inside the payment window.
            pagamento([&](TfPagFicha* p) {
                // Each showing starts from the item total with the plan's surcharge.
                QCOMPARE(p->lbTotal->text(), QStringLiteral("104,16"));
                // Focus in the amount box.
                p->JvDBCalcEdit1->setFocus();
                // Typed with a decimal comma, as the clerk types money.
                digita(QStringLiteral("104,16"));
                // Accepts the line.
                p->btAddPag->click();
                // The whole amount on plan 2: 104,16 with 4,16 of surcharge.
                QCOMPARE(linhas(p->Pagamentos()), QStringLiteral("2:104.16:4.16"));
                // The amount due is unchanged by a line that covers it.
                QCOMPARE(p->lbTotal->text(), QStringLiteral("104,16"));
                // Escape leaves the window without concluding.
                tecla(Qt::Key_Escape);
                // The window is gone.
                QVERIFY(!p->isVisible());
            });
            // The action above runs inside this click.
            f->btConcluir->click();
            // Read from the global window after it closed.
            QVERIFY(!fPagFicha->vClosePag);
            // The surcharge is gone from the voucher's total.
            QCOMPARE(f->lbTotal->text(), QStringLiteral("100,00"));
            // The lines are dropped.
            QCOMPARE(linhas(f->Voucher().pagamentos), QString());
            // The voucher's plan is back to cash (1), although plan 2 was picked before the click.
            QCOMPARE(f->Voucher().plano, 1);
            // Both buttons are usable again.
            QVERIFY(f->btConcluir->isEnabled() && f->btCancelar->isEnabled());
        }
    }

    // The window's own refusals and the list guards.
    void linhasDoPagamento()
    {
        // kConsulta, total 100,00.
        TfFicha* f = preenchida({&kConsulta});
        // All the checks below run inside one showing of the payment window.
        pagamento([&](TfPagFicha* p) {
            // Nothing accepted yet.
            p->btConcluir->click();
            // The plan box gets focus.
            QCOMPARE(Dialogs::messages(), QStringList{"Informe a forma de pagamento!"});
            // Focus on the plan box.
            QCOMPARE(focado(), QStringLiteral("JvDBLookupCombo1"));
            // Clears before the next step.
            Dialogs::clearRecorded();

            // Adding with an empty amount.
            p->btAddPag->click();
            // Empty counts as zero; the amount box gets focus.
            QCOMPARE(Dialogs::messages(), QStringList{"Valor não pode ser menor ou igual a zero!"});
            // Cursor in the amount box.
            QCOMPARE(focado(), QStringLiteral("JvDBCalcEdit1"));
            // Clears before the next step.
            Dialogs::clearRecorded();

            // Text that is not an amount is refused and nothing is added.
            digita(QStringLiteral("1.23"));
            // Adding the invalid text.
            p->btAddPag->click();
            // The editor's own message.
            QCOMPARE(Dialogs::messages(), QStringList{ui::CalcEdit::InvalidMessage});
            // Nothing is added.
            QCOMPARE(linhas(p->Pagamentos()), QString());
            // Clears before the next step.
            Dialogs::clearRecorded();

            // Replaces the invalid text.
            p->JvDBCalcEdit1->selectAll();
            // "1.000" reads as one thousand.
            digita(QStringLiteral("1.000"));
            // Accepts the cash line.
            p->btAddPag->click();
            // Stored as 1000 on cash.
            QCOMPARE(linhas(p->Pagamentos()), QStringLiteral("1:1000:0"));
            // Change = 1.000,00 − 100,00 = 900,00.
            QCOMPARE(p->lbTroco->text(), QStringLiteral("Troco: 900,00"));

            // Typing after an accepted line starts a new one: without a plan it is refused.
            p->JvDBCalcEdit1->setFocus();
            // Replaces the amount.
            p->JvDBCalcEdit1->selectAll();
            // Typing after an accepted line starts a new line with no plan.
            digita(QStringLiteral("5"));
            // Adding the planless line.
            p->btAddPag->click();
            // This message capitalises "Forma"; the test compares text exactly, so both variants
            // matter.
            QCOMPARE(Dialogs::messages(), QStringList{"Informe a Forma de Pagamento!"});
            // The accepted line is unchanged.
            QCOMPARE(linhas(p->Pagamentos()), QStringLiteral("1:1000:0"));
            // Clears before the next step.
            Dialogs::clearRecorded();

            // Removing with a line being typed drops that line only.
            p->btRemPag->click();
            // The accepted line is still there.
            QCOMPARE(linhas(p->Pagamentos()), QStringLiteral("1:1000:0"));
            // No pending line is left.
            QVERIFY(!p->temPagamentoPendente());

            // Picking a plan on an accepted line does not change it: a new line starts.
            p->JvDBLookupCombo1->setCurrentIndex(p->JvDBLookupCombo1->findData(3));
            // The pick is emitted by hand.
            emit p->JvDBLookupCombo1->activated(p->JvDBLookupCombo1->currentIndex());
            // The pick started a pending line.
            QVERIFY(p->temPagamentoPendente());
            // The accepted line is unchanged.
            QCOMPARE(linhas(p->Pagamentos()), QStringLiteral("1:1000:0"));
            // Focus in the amount box.
            p->JvDBCalcEdit1->setFocus();
            // 10,00 on plan 3.
            digita(QStringLiteral("10"));
            // Accepts it.
            p->btAddPag->click();
            // Plan 3 adds a flat 2,00 to a 10,00 line.
            QCOMPARE(linhas(p->Pagamentos()), QStringLiteral("1:1000:0 3:10:2"));
            // 100,00 + 2,00 = 102,00 due.
            QCOMPARE(p->lbTotal->text(), QStringLiteral("102,00"));

            // Removing every line: the total is the items' again and a cash line is pending.
            p->btRemPag->click();
            // The second line goes too.
            p->btRemPag->click();
            // No lines left.
            QCOMPARE(linhas(p->Pagamentos()), QString());
            // Back to the item total.
            QCOMPARE(p->lbTotal->text(), QStringLiteral("100,00"));
            // No change panel.
            QVERIFY(!p->pnTroco->isVisible());
            // A cash line is pending again.
            QCOMPARE(p->cdsPagamento.asInt(QStringLiteral("plano")), 1);
            // Focus returns to the plan box.
            QCOMPARE(focado(), QStringLiteral("JvDBLookupCombo1"));
            // With no accepted line there is nothing to remove.
            p->btRemPag->click();    // nothing accepted: nothing happens
            // The cash line is still pending.
            QVERIFY(p->temPagamentoPendente());

            // A cash line too small for the change cannot give it.
            p->JvDBCalcEdit1->setFocus();
            // 10,00 on cash.
            digita(QStringLiteral("10"));
            // Accepts it.
            p->btAddPag->click();
            // Then plan 2, picked by hand.
            p->JvDBLookupCombo1->setCurrentIndex(p->JvDBLookupCombo1->findData(2));
            // The pick is emitted by hand.
            emit p->JvDBLookupCombo1->activated(p->JvDBLookupCombo1->currentIndex());
            // Focus in the amount box.
            p->JvDBCalcEdit1->setFocus();
            // 200,00 on the card plan.
            digita(QStringLiteral("200"));
            // Accepts it.
            p->btAddPag->click();
            // Clears before the conclusion.
            Dialogs::clearRecorded();
            // Received is well over the amount due, and the change would be more than the 10,00
            // cash line.
            p->btConcluir->click();
            // The message names the cash plan.
            QCOMPARE(Dialogs::messages(), QStringList{"O Valor do plano DINHEIRO não é suficiente para o troco!"});
            // The window stays open.
            QVERIFY(p->isVisible());
            // Leaves without concluding, so nothing is issued.
            tecla(Qt::Key_Escape);
        });
        // Opens the payment window that runs the checks above.
        f->btConcluir->click();
    }

    // A cash plan sold in instalments cannot give change.
    void dinheiroAPrazo()
    {
        // An instalment row for plan 1 makes the cash plan a deferred one.
        dm->SQLConexao.exec(QStringLiteral("insert into pplanopag (id, plano, empresa, intervalo) values (2, 1, 1, 30)"));
        // kConsulta, total 100,00.
        TfFicha* f = preenchida({&kConsulta});
        // Runs inside the payment window.
        pagamento([&](TfPagFicha* p) {
            // Focus in the amount box.
            p->JvDBCalcEdit1->setFocus();
            // 150,00 on cash, which would leave 50,00 of change.
            digita(QStringLiteral("150"));
            // Accepts the line.
            p->btAddPag->click();
            // Concluding is refused because the cash plan has instalments.
            p->btConcluir->click();
            // The refusal text.
            QCOMPARE(Dialogs::messages(),
                     QStringList{"Plano DINHEIRO Está configurado como a prazo, não podendo descontar o troco."});
            // The line is kept as typed; no change was taken off.
            QCOMPARE(linhas(p->Pagamentos()), QStringLiteral("1:150:0"));
            // Leaves the window.
            tecla(Qt::Key_Escape);
        });
        // Opens the payment window.
        f->btConcluir->click();
        // Removed so the later tests see plan 1 as plain cash again.
        dm->SQLConexao.exec(QStringLiteral("delete from pplanopag where id = 2"));
    }

    // ---------------------------------------------------------------- the keyboard alone

    void tecladoDoCartaoAoPagamento()
    {
        // Queued before the window opens; the Enter on the scheduling button below uses it.
        agenda(&kConsulta);
        // Filled inside the payment window, while the voucher still holds its data.
        Ficha::Voucher concluido;
        // The payment lines handed back.
        QList<Pagamento::Linha> pagos;
        // Runs inside the payment window.
        pagamento([&](TfPagFicha* p) {
            // The window opens on the plan box.
            QCOMPARE(focado(), QStringLiteral("JvDBLookupCombo1"));
            // Enter on the plan moves to the amount.
            tecla(Qt::Key_Return);
            // 120,00 on cash.
            digita(QStringLiteral("120"));
            // Enter accepts the line.
            tecla(Qt::Key_Return);
            // Tab from the grid reaches the conclude button.
            tecla(Qt::Key_Tab);
            // Focus on Concluir.
            QCOMPARE(focado(), QStringLiteral("btConcluir"));
            // Enter concludes.
            tecla(Qt::Key_Return);
            // Read right after concluding, before issuing clears the window.
            concluido = fFicha->Voucher();
            // The lines as handed back.
            pagos = p->Pagamentos();
        });
        // A fresh voucher with the cursor in the card box.
        abre();
        // The card.
        digita(QStringLiteral("A123"));
        // Enter looks it up and moves on.
        tecla(Qt::Key_Return);
        // Focus on the scheduling button.
        QCOMPARE(focado(), QStringLiteral("btAgendamento"));
        // Enter on the scheduling button opens scheduling, which picks kConsulta.
        tecla(Qt::Key_Return);
        // The cursor moves to the notes.
        QCOMPARE(focado(), QStringLiteral("DBMemo1"));
        // The note.
        digita(QStringLiteral("EM JEJUM"));
        // Tab from the notes reaches the voucher's plan box.
        tecla(Qt::Key_Tab);
        // Focus on the voucher's plan box.
        QCOMPARE(focado(), QStringLiteral("JvDBLookupCombo1"));
        // Enter there opens the payment window.
        tecla(Qt::Key_Return);

        // Exactly two modal windows, in this order.
        QCOMPARE(modais(), (QStringList{"fAgendamento", "fPagFicha"}));
        // The voucher handed to issuing.
        QCOMPARE(concluido.carteira, QStringLiteral("A123"));
        QCOMPARE(concluido.cliente, 1);
        QCOMPARE(concluido.empcliente, 1);
        // The note reached the voucher.
        QCOMPARE(concluido.observacao, QStringLiteral("EM JEJUM"));
        QCOMPARE(concluido.parceiro, 10);
        QCOMPARE(concluido.itens.size(), 1);
        QCOMPARE(concluido.itens[0].agenda, 500);
        QCOMPARE(concluido.itens[0].medico, 20);
        // The voucher's total.
        QCOMPARE(concluido.total.toSql(), QStringLiteral("100"));
        // The payment handed back: the cash line less the change.
        QCOMPARE(pagos.size(), 1);
        // On cash.
        QCOMPARE(pagos[0].plano, 1);
        // With the plan's name.
        QCOMPARE(pagos[0].nomeplano, QStringLiteral("DINHEIRO"));
        // The 120,00 line less 20,00 of change.
        QCOMPARE(pagos[0].valor.toSql(), QStringLiteral("100"));
        // One credit row of 100,00.
        QCOMPARE(um("select concat_ws(' ', count(*), round(sum(valor), 2)) from fluxocaixa").toString(),
                 QStringLiteral("1 100.00"));
    }

    // ---------------------------------------------------------------- issuing

    // From the card to the printed voucher: the writes of one voucher, journaled,
    // the voucher printed while its name shows, the window closed.
    void emissao()
    {
        // Every command on the screen's connection goes through the journal while the hook is set.
        Journal diario;
        // Sets the hook.
        dm->SQLConexao.setHook(&diario);
        // Unhooks on every way out of the test.
        const auto semDiario = qScopeGuard([this] { dm->SQLConexao.setHook(nullptr); });
        // What lbPedido showed at each print.
        QStringList rotulos;
        // Notes lbPedido's caption at each print, so the label shown during printing can be
        // checked.
        ReportEngine::setRecorder([&](const ReportEngine::Record& r) {
            // Still records the printout, as the default recorder does.
            app->printed << r;
            // Empty when the label is hidden.
            rotulos << (fFicha->lbPedido->isVisible() ? fFicha->lbPedido->text() : QString());
        });
        // Puts back a recorder that only collects printouts.
        const auto gravador = qScopeGuard([this] {
            ReportEngine::setRecorder([this](const ReportEngine::Record& r) { app->printed << r; });
        });

        // Opens the voucher.
        TfFicha* f = abre();
        // The card.
        digita(QStringLiteral("A123"));
        // Looks it up.
        tecla(Qt::Key_Return);
        // Two items, 140,00 in all.
        for (const Escolha* e : {&kConsulta, &kHemograma}) {
            // Queued before each click.
            agenda(e);
            // Adds each item.
            f->btAgendamento->click();
        }
        // 150,00 cash on 140,00 leaves 10,00 of change.
        pagaEConclui(QStringLiteral("150"));
        // Issues the voucher.
        f->btConcluir->click();
        // Lets the issue and printing finish.
        QCoreApplication::processEvents();

        // No box.
        QCOMPARE(Dialogs::messages(), QStringList());
        // The window closed after issuing.
        QVERIFY(!f->isVisible());
        // The voucher written.
        const int id = um("select id from atendimento").toInt();
        // The barcode is the voucher id followed by "001".
        const QString codbarras = QString::number(id) + QStringLiteral("001");
        // One voucher: client 1, partner 10, total 140,00, status 0, user 5 and the barcode.
        QCOMPARE(um("select concat_ws(' ', count(*), min(cliente), min(empcliente), min(parceiro), round(min(total), 2), "
                    "min(status), min(usucad), min(codbarras)) from atendimento").toString(),
                 QStringLiteral("1 1 1 10 140.00 0 5 ") + codbarras);
        // The items in the order added, with their slots and services.
        QCOMPARE(um(QStringLiteral("select group_concat(concat_ws(':', id, agenda, servico) order by id separator ' ') "
                                   "from iatendimento where atendimento = %1").arg(id)).toString(),
                 QStringLiteral("1:500:100 2:501:101"));
        // One credit for the whole 140,00 on register 1, whose lancamento is the barcode.
        QCOMPARE(um("select concat_ws(' ', count(*), round(min(valor), 2), min(caixa), min(lancamento)) from fluxocaixa").toString(),
                 QStringLiteral("1 140.00 1 ") + codbarras);
        // The journal: voucher, credit, then one row per item.
        QCOMPARE(um("select group_concat(left(`sql`, 22) order by id separator '|') from logsync").toString(),
                 QStringLiteral("INSERT INTO atendiment|INSERT INTO fluxocaixa|INSERT INTO iatendimen|"
                                "INSERT INTO iatendimen"));

        // One printout.
        QCOMPARE(app->printed.size(), 1);
        const ReportEngine::Record& r = app->printed.first();
        // The voucher template.
        QVERIFY(r.templatePath.endsWith(QStringLiteral("FichaATE.fr3")));
        // Printed, not previewed.
        QCOMPARE(r.action, QStringLiteral("print"));
        // vWhe is the filter handed to the report.
        QCOMPARE(r.variables.value("vWhe").toString(),
                 QStringLiteral(" where a.codbarras = '%1' and a.cliente = '1' and a.empcliente = '1' and "
                                "a.status = '0' ").arg(codbarras));
        // The printed page carries the client's name.
        QVERIFY(r.pageTexts.join('\n').contains(QStringLiteral("MARIA DA SILVA")));
        // While printing, lbPedido shows "Voucher".
        QCOMPARE(rotulos, QStringList{"Voucher"});
        // The label is hidden afterwards.
        QVERIFY(!f->lbPedido->isVisible());
    }

    // The printouts right after issuing: at company 3 the laboratory (partner
    // 1) adds its receipt and label, the clinic (partner 71) its receipt; any
    // other partner, or another company, prints the voucher alone.
    void impressosAoEmitir_data()
    {
        // Company the user works in for this row.
        QTest::addColumn<int>("empresa");
        // Partner of the item.
        QTest::addColumn<int>("parceiro");
        // Template file names expected, in print order.
        QTest::addColumn<QStringList>("impressos");
        // The voucher alone.
        const QStringList voucher{"FichaATE.fr3"};
        // Laboratory at company 3: voucher, receipt, label.
        QTest::newRow("empresa 3, laboratorio") << 3 << 1 << QStringList{"FichaATE.fr3", "ReciboLab.fr3", "EtiquetaLab.fr3"};
        // Clinic at company 3: voucher and receipt.
        QTest::newRow("empresa 3, clinica") << 3 << 71 << QStringList{"FichaATE.fr3", "ReciboCliMed.fr3"};
        // Other partner at company 3: the voucher alone.
        QTest::newRow("empresa 3, outro parceiro") << 3 << 10 << voucher;
        // Laboratory at company 1: the voucher alone.
        QTest::newRow("outra empresa, laboratorio") << 1 << 1 << voucher;
    }
    // Issues one voucher at the row's company and compares the printouts.
    void impressosAoEmitir()
    {
        // Company.
        QFETCH(int, empresa);
        QFETCH(int, parceiro);
        QFETCH(QStringList, impressos);
        // Kept so the guard can restore it.
        const int antes = dm->vEmpUser;
        // Switches the user's company.
        dm->vEmpUser = empresa;
        // Restores the company on every way out.
        const auto volta = qScopeGuard([&] { dm->vEmpUser = antes; });
        // Register 2 opens company 3's register for user 5; init removes it for the next test.
        dm->SQLConexao.exec(QStringLiteral("insert into caixas (id, empresa, usuario, dthabertura, status) "
                                           "values (2, 3, 5, now(), 0)"));
        // Slot 504 of partner 1 with address 0.
        const Escolha laboratorio{504, 1, 0, 101, "25", "5", "30"};
        // Slot 505 of partner 71 with address 0.
        const Escolha clinica{505, 71, 0, 100, "80", "20", "100"};
        // Partner 1 takes the laboratory slot, 71 the clinic's, any other value kConsulta.
        TfFicha* f = preenchida({parceiro == 1 ? &laboratorio : parceiro == 71 ? &clinica : &kConsulta});
        // 100,00 cash covers every choice; the 30,00 laboratory item leaves change.
        pagaEConclui(QStringLiteral("100"));
        // Issues the voucher.
        f->btConcluir->click();
        // Lets the printouts run.
        QCoreApplication::processEvents();

        // The window closed.
        QVERIFY(!f->isVisible());
        // The voucher carries the row's company and partner.
        QCOMPARE(um("select concat_ws(' ', count(*), min(empresa), min(parceiro)) from atendimento").toString(),
                 QStringLiteral("1 %1 %2").arg(empresa).arg(parceiro));
        // File names only, in print order.
        QStringList impressas;
        // Every printout.
        for (const ReportEngine::Record& r : app->printed) {
            // The file name alone.
            impressas << QFileInfo(r.templatePath).fileName();
            // Each one printed.
            QCOMPARE(r.action, QStringLiteral("print"));
        }
        // Exactly the row's list.
        QCOMPARE(impressas, impressos);
    }

    // After the payment the issue is refused (the slot was taken at another
    // counter meanwhile) or fails in the database: nothing is written, the
    // payment is undone and the voucher stays on screen to be saved again.
    void emissaoNaoConcluida_data()
    {
        // SQL run from the database helper while the payment window is open.
        QTest::addColumn<QString>("durante");      // run while the payment window is open
        // The kind of the one box expected.
        QTest::addColumn<QString>("tipo");         // the box shown
        // Text the box must contain.
        QTest::addColumn<QString>("mensagem");
        // Expected focus; empty means not checked.
        QTest::addColumn<QString>("foco");
        // Vouchers in the table afterwards.
        QTest::addColumn<int>("vouchers");         // left in the table
        // Another counter's live voucher takes slot 500; that voucher is the one left.
        QTest::newRow("horario tomado")
            << "insert into atendimento (id, empresa, empatendimento, status) values (900, 1, 1, 0);"
               "insert into iatendimento (id, atendimento, empresa, empatendimento, agenda, parceiro, medico, servico) "
               "values (1, 900, 1, 1, 500, 10, 20, 100);"
            << "info" << EmissaoFicha::MsgHorario << "JvDBGrid1" << 1;
        // A trigger makes every item insert fail, so the issue's writes are undone and no voucher
        // is left.
        QTest::newRow("erro do banco")
            << "create trigger falha_item before insert on iatendimento for each row "
               "signal sqlstate '45000' set message_text = 'disco cheio';"
            << "error" << "disco cheio" << "" << 0;
    }
    // Lets the payment conclude, then checks that the voucher window is back as before the
    // payment.
    void emissaoNaoConcluida()
    {
        // SQL for the other counter.
        QFETCH(QString, durante);
        QFETCH(QString, tipo);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        QFETCH(int, vouchers);
        // The journal is hooked, so its rows would show any writes that were kept.
        Journal diario;
        // Sets the hook.
        dm->SQLConexao.setHook(&diario);
        // Unhooks and drops the trigger on every way out, so later tests can insert items.
        const auto limpa = qScopeGuard([this] {
            // Unhooks first.
            dm->SQLConexao.setHook(nullptr);
            // Drops the trigger left by the database row.
            dm->SQLConexao.exec(QStringLiteral("drop trigger if exists falha_item"));
        });
        // kConsulta with client A123.
        TfFicha* f = preenchida({&kConsulta});
        // Runs inside the payment window.
        pagamento([&](TfPagFicha* p) {
            // Run after the checks before the payment, so only the issue after the payment sees
            // it.
            app->db().runSql(durante);    // another counter
            // Focus in the amount box.
            p->JvDBCalcEdit1->setFocus();
            // 100,00 on cash.
            digita(QStringLiteral("100"));
            // Accepts the line.
            p->btAddPag->click();
            // Concludes, which starts the issue.
            p->btConcluir->click();
        });
        // Opens the payment window and runs the issue.
        f->btConcluir->click();
        // Lets the box and focus changes run.
        QCoreApplication::processEvents();

        // All recorded windows and boxes.
        const QList<Dialogs::Recorded> caixas = Dialogs::recorded();
        QStringList vistas;
        // Modal windows are left out; only boxes count.
        for (const auto& c : caixas)
            if (c.kind != QLatin1String("modal")) vistas << c.kind + ": " + c.text;
        // One box.
        QCOMPARE(vistas.size(), 1);
        // Of the expected kind, containing the message.
        QVERIFY2(vistas.first().startsWith(tipo + ": ") && vistas.first().contains(mensagem), qPrintable(vistas.first()));
        // Only the slot case gives focus to the grid.
        if (!foco.isEmpty()) QCOMPARE(focado(), foco);
        // The voucher stays on screen.
        QVERIFY(f->isVisible());
        // Both buttons are usable.
        QVERIFY(f->btConcluir->isEnabled() && f->btCancelar->isEnabled());
        // The payment is undone: no lines.
        QCOMPARE(linhas(f->Voucher().pagamentos), QString());
        // Total back to the item total.
        QCOMPARE(f->lbTotal->text(), QStringLiteral("100,00"));
        // The item is kept.
        QCOMPARE(f->cdsICad.rowCount(), 1);
        // Vouchers left in the table.
        QCOMPARE(um("select count(*) from atendimento").toInt(), vouchers);
        // No credit and no journal row were kept.
        QCOMPARE(um("select (select count(*) from fluxocaixa) + (select count(*) from logsync)").toInt(), 0);
        // Nothing was printed.
        QVERIFY(app->printed.isEmpty());
    }

    // The voucher is issued but its printout fails (the template gone, or the
    // report's own query refused): the voucher stays issued with its credit,
    // the clerk sees the error box, and the window closes as after a print.
    void impressaoFalha_data()
    {
        // How the printout is made to fail.
        QTest::addColumn<QString>("falha");
        // Text the error box must contain.
        QTest::addColumn<QString>("mensagem");
        // Moves the template file away.
        QTest::newRow("template missing") << "modelo" << "Modelo de relatório não encontrado";
        // Renames login, which the report's query reads; the error text names that table.
        QTest::newRow("report query refused") << "banco" << "login";
    }
    // The voucher is issued before printing, so a failed print leaves it and its credit in place.
    void impressaoFalha()
    {
        // Failure mode.
        QFETCH(QString, falha);
        QFETCH(QString, mensagem);
        // Entry 1 of vNomRel is the voucher template's path; checked below before it is moved.
        const QString modelo = dm->vNomRel.value(1);
        // Must be the voucher template.
        QVERIFY(modelo.endsWith(QStringLiteral("FichaATE.fr3")));
        // Puts the file and the table back even when a check fails. Renaming a file that is not
        // there does nothing.
        const auto volta = qScopeGuard([&] {
            // Puts the template back.
            QFile::rename(modelo + QStringLiteral(".fora"), modelo);
            // Renames the table back only if it was moved.
            if (um("select count(*) from information_schema.tables where table_schema = database() "
                   "and table_name = 'login_fora'").toInt())
                dm->SQLConexao.exec(QStringLiteral("rename table login_fora to login"));
        });
        // kConsulta with client A123.
        TfFicha* f = preenchida({&kConsulta});
        // Runs inside the payment window.
        pagamento([&](TfPagFicha* p) {
            // Done after the checks before the payment, so only the printout meets it.
            if (falha == QLatin1String("modelo")) QVERIFY(QFile::rename(modelo, modelo + QStringLiteral(".fora")));
            else app->db().runSql(QStringLiteral("rename table login to login_fora"));
            // Focus in the amount box.
            p->JvDBCalcEdit1->setFocus();
            // 100,00 on cash.
            digita(QStringLiteral("100"));
            // Accepts the line.
            p->btAddPag->click();
            // Concludes, which starts the issue.
            p->btConcluir->click();
        });
        // Opens the payment window, issues and tries to print.
        f->btConcluir->click();
        // Lets the error box and closing run.
        QCoreApplication::processEvents();

        // Error boxes only.
        QStringList erros;
        for (const auto& c : Dialogs::recorded())
            if (c.kind == QLatin1String("error")) erros << c.text;
        // One error box.
        QCOMPARE(erros.size(), 1);
        // Containing the row's text.
        QVERIFY2(erros.first().contains(mensagem), qPrintable(erros.first()));
        // The window closed as after a print.
        QVERIFY(!f->isVisible());
        // The label is hidden.
        QVERIFY(!f->lbPedido->isVisible());
        // The voucher stays live.
        QCOMPARE(um("select count(*) from atendimento where status = 0").toInt(), 1);
        // Its item still holds slot 500.
        QCOMPARE(um("select count(*) from iatendimento where agenda = 500").toInt(), 1);
        // Its credit is kept.
        QCOMPARE(um("select concat_ws(' ', count(*), round(sum(valor), 2)) from fluxocaixa").toString(), QStringLiteral("1 100.00"));
        // No printout was recorded.
        QVERIFY(app->printed.isEmpty());
    }

    // ---------------------------------------------------------------- orders

    void pedido_data()
    {
        // Order id put in vIDPedido before opening.
        QTest::addColumn<int>("pedido");
        // Boxes expected.
        QTest::addColumn<QStringList>("mensagens");
        // Whether the window stays open.
        QTest::addColumn<bool>("aberta");
        // Items loaded from the order.
        QTest::addColumn<int>("itens");
        // Order 35 (status 0) loads its one item.
        QTest::newRow("pedido aberto") << 35 << QStringList{} << true << 1;
        // Order 36 (status 1) is refused and the window closes.
        QTest::newRow("pedido finalizado") << 36 << QStringList{"Pedido finalizado não pode ser reaberto!"} << false << 0;
        // Order 37 names client 99; the window stays open with no item.
        QTest::newRow("cliente inexistente") << 37 << QStringList{"Cliente não localizado!"} << true << 0;
    }
    // Opens the voucher on an order and checks what is loaded.
    void pedido()
    {
        // Order id.
        QFETCH(int, pedido);
        QFETCH(QStringList, mensagens);
        QFETCH(bool, aberta);
        QFETCH(int, itens);
        // Read by abre.
        dm->vIDPedido = pedido;
        // The item must take its physician from the slot, not from this leftover.
        dm->vIDMedico = -1;     // whatever the last scheduling left
        // Opens on the order.
        TfFicha* f = abre();
        // Lets the order's loading and boxes run.
        QCoreApplication::processEvents();
        // The row's boxes.
        QCOMPARE(Dialogs::messages(), mensagens);
        // An order skips the scheduling screen.
        QVERIFY(!modais().contains(QStringLiteral("fAgendamento")));
        // Open or closed, as the row expects.
        QCOMPARE(f->isVisible(), aberta);
        if (!aberta) {
            // A refused order clears vIDPedido, so the next opening is a plain voucher.
            QCOMPARE(dm->vIDPedido, 0);
            return;
        }
        // The caption is "Pedido 1." followed by the order id.
        QCOMPARE(f->lbPedido->text(), QStringLiteral("Pedido 1.%1").arg(pedido));
        // Spoken as shown.
        QCOMPARE(spokenName(f->lbPedido), f->lbPedido->text());
        // The order caption is visible.
        QVERIFY(f->lbPedido->isVisible());
        // The row's item count.
        QCOMPARE(f->cdsICad.rowCount(), itens);
        // No item, nothing more to check.
        if (!itens) return;
        // The voucher built from the order.
        const Ficha::Voucher v = f->Voucher();
        // Keeps the order id.
        QCOMPARE(v.pedido, pedido);
        QCOMPARE(v.itens[0].agenda, 501);
        // Slot 501's physician is 20.
        QCOMPARE(v.itens[0].medico, 20);        // the slot's physician
        // Service 100 at partner 10 with physician 20: 80 + 20.
        QCOMPARE(v.itens[0].total.toSql(), QStringLiteral("100"));
        // Partner and physician caption.
        QCOMPARE(f->lbParceiro->text(), QStringLiteral("CLINICA VIDA - DR JOAO"));
        // Ready to save.
        QCOMPARE(focado(), QStringLiteral("btConcluir"));
        // The next scheduling run shows the scheduling screen again.
        agenda(nullptr);
        // This click must show the scheduling screen.
        f->btAgendamento->click();
        // It did.
        QVERIFY(modais().contains(QStringLiteral("fAgendamento")));
    }

    // ---------------------------------------------------------------- closing

    void fechar()
    {
        // kConsulta with client A123.
        TfFicha* f = preenchida({&kConsulta});
        // Links the voucher to a clinic case; vCliTip, vCliEmp and vCliID show the link.
        f->FaturaCaso(1, 1, 7);
        // Escape with an item asks before closing.
        tecla(Qt::Key_Escape);
        // The question.
        QCOMPARE(Dialogs::messages(), QStringList{"Deseja cancelar a operação e fechar a tela?"});
        // No answer queued, so the window stays.
        QVERIFY(f->isVisible());
        // The item is kept.
        QCOMPARE(f->cdsICad.rowCount(), 1);

        // A yes for the next question.
        Dialogs::queueAnswer(true);
        // Escape again.
        tecla(Qt::Key_Escape);
        // Closes.
        QVERIFY(!f->isVisible());
        // Closing clears the case link.
        QCOMPARE(f->vCliTip + f->vCliEmp + f->vCliID, 0);

        // Opened again from the menu: a fresh voucher with no clinic-case link.
        f = abre();
        // No items.
        QCOMPARE(f->cdsICad.rowCount(), 0);
        // No case link.
        QCOMPARE(f->Voucher().cliTip, 0);
        // No client.
        QVERIFY(f->lbNome->text().isEmpty());
        // No payment lines.
        QCOMPARE(linhas(f->Voucher().pagamentos), QString());
        // Cash plan.
        QCOMPARE(f->Voucher().plano, 1);
        // Only the cancel's boxes are checked.
        Dialogs::clearRecorded();
        // Cancelling an empty voucher closes without the question.
        f->btCancelar->click();
        // The window closed.
        QVERIFY(!f->isVisible());
        // No box was shown.
        QVERIFY(Dialogs::messages().isEmpty());
    }
};

// QTEST_MAIN builds a QApplication, which these widget tests need.
QTEST_MAIN(TestFicha)
#include "tst_ficha.moc"
