/*
 * Measures how long the application's screens and actions take on a large database. chooseWords
 * picks search words from the data, steps turns them into a table of steps, each with a prepare
 * closure, a timed run closure and an optional row count, and measure runs every step several
 * times. During each run a StatementTimer hooked into the connection records each statement sent.
 * The first run of each step only warms up. The later runs give a median per statement, a median
 * time until the window is painted, and a median time until it is complete; targetMs and
 * ActionResult::measured turn these into a pass or fail figure.
 */
#include "bench/scale/ScreenBench.h"

#include "bench/scale/ScaleData.h"
#include "core/dCon.h"
#include "db/Literals.h"
#include "screens/cash/uCaiAbr.h"
#include "screens/cash/uCaiDia.h"
#include "screens/clients/ClienteSql.h"
#include "screens/clients/uCliente.h"
#include "screens/clinic/uCliCaso.h"
#include "screens/clinic/uFicInternamento.h"
#include "screens/clinic/uPreMedica.h"
#include "screens/partners/uLisPar.h"
#include "screens/pharmacy/uMedicamento.h"
#include "screens/quotes/uAbrirOrc.h"
#include "screens/quotes/uOrcamento.h"
#include "screens/vouchers/EmissaoFicha.h"
#include "screens/vouchers/uAgendamento.h"
#include "screens/vouchers/uFichas.h"
#include "screens/vouchers/uPedidos.h"
#include "ui/AbreForm.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"

#include <mysql.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>
#include <memory>
#include <variant>
#include <cmath>

namespace scale {

// Target in milliseconds for each goal; None and WideSearch return 0, so the shown code sets no
// fixed target for them.
double targetMs(Goal g)
{
    switch (g) {
    case Goal::Opening:
    case Goal::Search: return 100;
    case Goal::Reprint: return 5;
    case Goal::Ranking: return 200;
    case Goal::Each20: return 20;
    case Goal::None:
    case Goal::WideSearch: break;
    }
    return 0;
}

// Sum of the statement times, for example 3, 4 and 10 ms give 17.
double ActionResult::total() const
{
    double t = 0;
    for (const Statement& s : statements) t += s.ms;
    return t;
}

// Largest single statement time (10 for the same three statements); 0 when the step sent nothing.
double ActionResult::slowest() const
{
    double t = 0;
    for (const Statement& s : statements) t = std::max(t, s.ms);
    return t;
}

// Each20 judges statements one at a time, so only the slowest is compared; every other goal
// compares the sum.
double ActionResult::measured() const { return goal == Goal::Each20 ? slowest() : total(); }

namespace {

// Times every statement the connection sends while it is switched on, inside
// whatever hook was there before (the journal's, after a login).
class StatementTimer : public db::StatementHook {
public:
    // One statement as sent: its text, duration, affected rows, and whether it raised a
    // db::DbError and with what message.
    struct Sent { QString sql; double ms; qint64 rows; bool ok; QString error; };

    // Remembers the hook installed before and puts itself in its place; the destructor restores
    // that hook, so nested timers must be destroyed in reverse order of creation.
    explicit StatementTimer(db::Connection& conn) : m_conn(conn), m_inner(conn.hook()) { conn.setHook(this); }
    ~StatementTimer() override { m_conn.setHook(m_inner); }

    // When switched on, the timed lambda is handed to the inner hook as its send step, so only the
    // send itself is timed and not the inner hook's own work. The record is appended even when
    // something throws, and the exception is then passed on.
    void around(db::Connection& conn, const QString& sql, const std::function<void()>& send) override
    {
        if (!m_on) {
            if (m_inner) m_inner->around(conn, sql, send);
            else send();
            return;
        }
        Sent s{sql, 0, 0, true, {}};
        auto timed = [&] {
            QElapsedTimer t;
            t.start();
            try {
                send();
            } catch (const db::DbError& e) {
                // Time is taken before rethrowing, so a failed statement still reports how long it
                // took.
                s.ms = t.nsecsElapsed() / 1e6;
                s.ok = false;
                s.error = e.message();
                throw;
            }
            s.ms = t.nsecsElapsed() / 1e6;
            // mysql_affected_rows signals its error value as (my_ulonglong)-1; that value is
            // stored as 0 rows.
            const my_ulonglong n = mysql_affected_rows(conn.handle());
            s.rows = n == my_ulonglong(-1) ? 0 : qint64(n);
        };
        // If the inner hook throws before it calls timed, the record is still kept, with 0 ms and
        // ok left true.
        try {
            if (m_inner) m_inner->around(conn, sql, timed);
            else timed();
        } catch (...) {
            m_sent << s;
            throw;
        }
        m_sent << s;
    }

    // start drops the previous list; stop returns the statements of this run and keeps them until
    // the next start.
    void start() { m_sent.clear(); m_on = true; }
    QList<Sent> stop() { m_on = false; return m_sent; }

private:
    db::Connection& m_conn;
    db::StatementHook* m_inner;
    bool m_on = false;
    QList<Sent> m_sent;
};

// Takes its own copy to sort. Empty gives 0; {4, 1, 3} gives 3; {4, 1, 3, 2} gives (2 + 3) / 2 =
// 2.5.
double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Shows a screen as the menu does; a screen already showing is shown afresh.
template <class T>
void reopen(T*& var)
{
    if (var) var->hide();
    AbreForm(var);
}

// Opens only when the screen was never made or is hidden, so a prepare can fill fields in a screen
// the previous step left showing without opening it again.
template <class T>
void ensureOpen(T*& var)
{
    if (!var || !var->isVisible()) AbreForm(var);
}

// A screen built from a description (the clinic lists) is opened through its
// menu entry; shown afresh when already showing.
void reopenByMenu(QWidget* atual, const QString& nome)
{
    // Every registered entry with this name and an opener is run, after the current window is
    // hidden.
    if (atual) atual->hide();
    for (const TelaRegistrada& t : TelasRegistradas())
        if (t.nome == nome && t.abre) t.abre();
}

// The visible window of a screen (by its name), else the active one.
QWidget* windowOf(const QString& screen)
{
    // The step's screen string must equal the window's objectName to match. When neither a match
    // nor a visible active window exists, the result is nullptr and measure skips the repaint.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == screen) return w;
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

qint64 count(db::Connection& c, const QString& sql) { return c.scalar(sql).toLongLong(); }

// A voucher for the client of the card on the next free future slots (two when
// the partner has them) at an address of the bench company, paid in cash.
Ficha::Voucher voucherNosProximosHorarios(db::Connection& c, const QString& carteira)
{
    // When no client has the card, the client fields keep their defaults.
    Ficha::Voucher p;
    p.empresa = BenchCompany;
    p.usuario = BenchUser;
    p.carteira = carteira;
    auto cl = c.select(QStringLiteral("select id, empresa from cliente where carteira = '%1'").arg(carteira));
    if (cl->next()) {
        p.cliente = cl->value(0).toInt();
        p.empcliente = cl->value(1).toInt();
    }
    // Only %1 (the company) is filled here. %2 takes an extra filter and %3 a limit. A slot counts
    // as free when no iatendimento row points at it.
    const QString livres = QStringLiteral(
        "select a.id, a.parceiro, a.medico, ps.servico, ps.valor, ps.comissao from agenda a join pendereco pe on "
        "pe.id = a.endereco and pe.empresa = %1 join pservico ps on ps.parceiro = a.parceiro and ps.medico = "
        "a.medico and ps.status = 1 where a.status = 1 and a.dthinicial >= now() and not exists (select 1 from "
        "iatendimento ia where ia.agenda = a.id) %2 order by a.id limit %3").arg(BenchCompany);
    // The first query takes the lowest-id free future slot, to learn its partner and doctor. With
    // no free slot, the voucher returns with no items and no payment.
    auto primeiro = c.select(livres.arg(QString(), QStringLiteral("1")));
    if (!primeiro->next()) return p;
    p.parceiro = primeiro->value(1).toInt();
    const int medico = primeiro->value(2).toInt();
    // The second query takes up to two free slots of that same partner and doctor.
    auto rs = c.select(livres.arg(QStringLiteral("and a.parceiro = %1 and a.medico = %2").arg(p.parceiro).arg(medico),
                                  QStringLiteral("2")));
    while (rs->next()) {
        Ficha::Item it;
        it.agenda = rs->value(0).toInt();
        it.parceiro = p.parceiro;
        it.medico = medico;
        it.servico = rs->value(3).toInt();
        db::Currency::parse(rs->value(4).toString(), &it.valor);
        db::Currency::parse(rs->value(5).toString(), &it.comissao);
        // Item total is value plus commission, for example 80 + 20 = 100; two such slots make the
        // voucher total 200.
        it.total = it.valor + it.comissao;
        p.valor += it.valor;
        p.comissao += it.comissao;
        p.total += it.total;
        p.itens << it;
    }
    // One payment line of kind 1 carries the whole total.
    p.pagamentos << Pagamento::Linha{1, p.total, {}, {}};
    return p;
}

} // namespace

// Takes the lowest-id client whose name contains the rare word and also a space, and pairs the
// rare word with that name's last word.
void rareWords(db::Connection& conn, SearchWords& w)
{
    const QString nome = conn.scalar(QStringLiteral("select c.nome from (") + ClienteSql::clientesComPalavra(w.rare)
                                     + QStringLiteral(") n join cliente c on c.id = n.id and c.empresa = n.empresa "
                                                      "where c.nome like '% %' order by c.id limit 1")).toString();
    // For "ALFA BETA GAMA" with rare word BETA, this gives GAMA and rareTwo "BETA GAMA". When no
    // name is found or the name ends in the rare word itself, rareTwo is left unchanged.
    const QString ultima = nome.section(QLatin1Char(' '), -1);
    if (!ultima.isEmpty() && ultima != w.rare) w.rareTwo = w.rare + QLatin1Char(' ') + ultima;
}

SearchWords chooseWords(db::Connection& conn)
{
    SearchWords w;
    rareWords(conn, w);
    // The first name whose '%...%' search comes closest to 5 000 rows.
    qint64 best = -1;
    // Because the comparison is strict, a tie keeps the earlier name: counts of 4 200 and 5 800
    // are both 800 away, and the first one stays.
    for (const char* name : {"FRANCISCO", "ANTONIO", "CARLOS", "PAULO", "JOAO", "ANA"}) {
        const qint64 n = count(conn, QStringLiteral("select count(*) from cliente where excluido = 0 and nome like '%%1%'")
                                         .arg(QLatin1String(name)));
        if (best < 0 || std::llabs(n - 5000) < std::llabs(best - 5000)) {
            best = n;
            w.fiveThousand = QLatin1String(name);
        }
    }
    // The card of the newest client that is not deleted; the client search and the voucher step
    // use it.
    w.card = conn.scalar(QStringLiteral("select carteira from cliente where excluido = 0 order by id desc limit 1")).toString();
    // The two services offered by the most active partner-service rows, ties broken by service id.
    // If fewer than two come back, the quote step is left out of the table.
    auto rs = conn.select(QStringLiteral(
        "select servico from pservico where status = 1 group by servico order by count(*) desc, servico limit 2"));
    while (rs->next()) w.quote << rs->value(0).toInt();
    // The most booked service; its description is used to find it by name in the scheduling steps.
    w.service = conn.scalar(QStringLiteral(
        "select servico from iatendimento group by servico order by count(*) desc limit 1")).toInt();
    w.serviceName = conn.scalar(QStringLiteral("select descricao from servico where id = %1").arg(w.service)).toString();
    return w;
}

std::vector<Step> steps(const SearchWords& w)
{
    // Each search's prepare sets all three fields, so values a previous search typed are cleared
    // before its own.
    auto clientSearch = [](const QString& nome, const QString& cpf, const QString& carteira) {
        return [=] {
            ensureOpen(fCliente);
            fCliente->edNome->setText(nome);
            fCliente->edCPF->setText(cpf);
            fCliente->edCarteira->setText(carteira);
        };
    };
    // Only the click is timed; opening the screen and typing belong to prepare.
    auto search = [] { fCliente->btPesquisarClick(); };

    std::vector<Step> t;
    // Step fields in order: screen, action, goal, prepare, timed run, and an optional count stored
    // as summedRows.
    t.push_back({"fCliente", "abertura", Goal::Opening, {}, [] { reopen(fCliente); }});
    t.push_back({"fCliente", "pesquisa nome raro " + w.rare, Goal::Search, clientSearch(w.rare, {}, {}), search});
    // Named without its words: they are taken from the data and differ between
    // the sizes the growth run compares (the offender lines name them).
    t.push_back({"fCliente", "pesquisa duas palavras", Goal::Search, clientSearch(w.rareTwo, {}, {}), search});
    // A common name: its count reads every client found, so the growth check
    // holds its time to how many they are.
    t.push_back({"fCliente", "pesquisa nome comum " + w.wide, Goal::WideSearch, clientSearch(w.wide, {}, {}), search,
                 [wide = w.wide] {
                     // Counts the rows the wide search matches; the pattern is quoted through
                     // db::Q.
                     return dmCon->SQLConexao
                         .scalar(QStringLiteral("select count(*) from cliente where excluido = 0 and nome like ")
                                 + db::Q(QChar('%') + wide + QChar('%')))
                         .toLongLong();
                 }});
    t.push_back({"fCliente", "pesquisa CPF " + w.cpfPrefix, Goal::Search, clientSearch({}, w.cpfPrefix, {}), search});
    t.push_back({"fCliente", "pesquisa carteira", Goal::Search, clientSearch({}, {}, w.card), search});

    t.push_back({"fLisPar", "abertura", Goal::Opening, {}, [] { reopen(fLisPar); }});
    t.push_back({"fLisPar", "pesquisa " + w.partner, Goal::Search,
                 [w] { ensureOpen(fLisPar); fLisPar->edBusca->setText(w.partner); },
                 [] { fLisPar->btPesquisarClick(); }});

    // The quote's partner statement with three lines, one service repeated: the
    // third line added.
    if (w.quote.size() == 2)
        t.push_back({"fOrcamento", "parceiros de três procedimentos", Goal::Search,
                     [w] {
                         // Clears every procedure line, adds the two services, and looks up the
                         // first one again, so the timed click adds it as the third line.
                         ensureOpen(fOrcamento);
                         while (!fOrcamento->cdsProc.isEmpty()) fOrcamento->btRemAgeClick();
                         fOrcamento->AdicionaServico(w.quote[0]);
                         fOrcamento->AdicionaServico(w.quote[1]);
                         fOrcamento->ProcuraServico(w.quote[0]);
                     },
                     [] { fOrcamento->btAdicionarClick(); }});
    // The scheduling chooser: the procedure found, Next ranks its partners; the
    // partner that waited longest chosen, Next lists its free slots.
    auto procedimento = [w] {
        // Runs the procedure search on the first page, then selects the chosen service's row by
        // id.
        ensureOpen(fAgendamento);
        fAgendamento->PageControl1->setCurrentWidget(fAgendamento->TabSheet1);
        fAgendamento->edBusPro->setText(w.serviceName);
        fAgendamento->btBusProClick();
        fAgendamento->cdsProcedimento.locate(QStringLiteral("id"), w.service);
        fAgendamento->cdsParceiro.close();   // the ranking is made again on entering its page
    };
    t.push_back({"fAgendamento", "ranking de parceiros", Goal::Ranking, procedimento,
                 [] { fAgendamento->btProximoClick(); }});
    // The prepare reaches the ranking page with one Next, so the timed Next is the one that lists
    // free slots.
    t.push_back({"fAgendamento", "horários livres", Goal::Each20,
                 [procedimento] { procedimento(); fAgendamento->btProximoClick(); },
                 [] { fAgendamento->btProximoClick(); }});

    // Completing a voucher: two free slots of one partner booked, paid in cash,
    // journaled; the next two free slots each run.
    auto pedido = std::make_shared<Ficha::Voucher>();
    // The shared voucher links prepare and run. It is rebuilt before each run because the previous
    // run booked its slots, which then no longer count as free.
    t.push_back({"fPagFicha", "emissão do voucher", Goal::Each20,
                 [pedido, w] { *pedido = voucherNosProximosHorarios(dmCon->SQLConexao, w.card); },
                 [pedido] {
                     const auto r = EmissaoFicha::Emite(dmCon->SQLConexao, *pedido);
                     // A refusal is shown through Dialogs::info; measure reads that recorded box
                     // and makes it the step's failure.
                     if (const auto* recusa = std::get_if<EmissaoFicha::Recusa>(&r))
                         Dialogs::info(recusa->mensagem);
                 }});

    t.push_back({"fFichas", "abertura", Goal::Reprint, {}, [] { reopen(fFichas); }});
    t.push_back({"fPedidos", "abertura", Goal::Opening, {}, [] { reopen(fPedidos); }});
    t.push_back({"fMedicamento", "abertura", Goal::Opening, {}, [] { reopen(fMedicamento); }});
    t.push_back({"fFicInternamento", "abertura", Goal::Opening, {}, [] { reopen(fFicInternamento); }});
    t.push_back({"fPreMedica", "abertura", Goal::Opening, {}, [] { reopen(fPreMedica); }});
    t.push_back({"fCliMed", "abertura", Goal::Opening, {}, [] { reopenByMenu(fCliMed, QStringLiteral("fCliMed")); }});
    t.push_back({"fCliMed", "pesquisa nome raro " + w.rare, Goal::Search,
                 [w] {
                     if (!fCliMed || !fCliMed->isVisible()) reopenByMenu(fCliMed, QStringLiteral("fCliMed"));
                     fCliMed->edNome->setText(w.rare);
                 },
                 [] { fCliMed->btPesquisarClick(); }});
    t.push_back({"fCliCir", "abertura", Goal::Opening, {}, [] { reopenByMenu(fCliCir, QStringLiteral("fCliCir")); }});
    // A modal window made afresh on each showing; kept until the next run so
    // that its painting is measured.
    auto abrirOrc = std::make_shared<std::unique_ptr<TfAbrirOrc>>();
    // Prepare destroys the previous window before the next timed run. The run makes and shows a
    // new one, which stays alive for measure's repaint.
    t.push_back({"fAbrirOrc", "abertura", Goal::Opening, [abrirOrc] { abrirOrc->reset(); }, [abrirOrc] {
                     *abrirOrc = std::make_unique<TfAbrirOrc>(FormParent());
                     (*abrirOrc)->show();
                 }});

    // The day's summary sums the open period's vouchers and cash entries.
    t.push_back({"fCaiDia", "abertura", Goal::Each20, {}, [] { reopen(fCaiDia); }, [] {
                     // Counts the vouchers made by the current user since their open cash period
                     // began.
                     return dmCon->SQLConexao
                         .scalar(QStringLiteral("select count(*) from atendimento a join caixas c on a.empresa = "
                                                "c.empresa and a.usucad = c.usuario and a.dthcadastro >= c.dthabertura "
                                                "where c.status = 0 and c.empresa = %1 and c.usuario = %2")
                                     .arg(dmCon->vEmpUser)
                                     .arg(dmCon->vIdUser))
                         .toLongLong();
                 }});
    // Opening a period for another user of the company: the two inserts.
    t.push_back({"fCaiAbr", "abertura do caixa", Goal::Each20,
                 [] {
                     // Closes any open period of user 2 so that each run can open one again. It
                     // then works as user 2, reloads the summary if it exists, and queues a yes
                     // for the confirmation the open asks.
                     dmCon->SQLConexao.exec(QStringLiteral(
                         "update caixas set status = 1, dthfechamento = now() where empresa = 1 and usuario = 2 "
                         "and status = 0"));
                     dmCon->vIdUser = 2;
                     if (fCaiDia) fCaiDia->Carrega();
                     Dialogs::queueAnswer(true);
                 },
                 [] {
                     // Restores the bench user when run leaves, including when btAbrirClick
                     // throws.
                     struct Back { ~Back() { dmCon->vIdUser = BenchUser; } } back;
                     TfCaiAbr w(FormParent());
                     w.show();
                     w.btAbrirClick();
                 }});
    return t;
}

QList<ActionResult> measure(db::Connection& conn, const std::vector<Step>& table, int runs,
                            const std::function<void(const QString&)>& progress)
{
    // One timer covers all steps; leaving measure puts back the connection's earlier hook.
    StatementTimer timer(conn);
    std::vector<Step> all;
    // A bare round trip measured first, as a baseline for the other steps.
    all.push_back({"-", "SELECT 1", Goal::None, {}, [&conn] { conn.scalar(QStringLiteral("SELECT 1")); }});
    all.insert(all.end(), table.begin(), table.end());

    QList<ActionResult> out;
    for (const Step& st : all) {
        if (progress) progress(st.screen + ' ' + st.action);
        ActionResult res;
        res.screen = st.screen;
        res.action = st.action;
        res.goal = st.goal;
        std::vector<std::vector<double>> times;
        std::vector<double> window, complete;
        QList<StatementTimer::Sent> last;
        // Runs runs + 1 times; run 0 is only used to warm up.
        for (int run = 0; run <= runs; ++run) {
            Dialogs::clearRecorded();
            // A failing prepare ends this step's runs, keeping what the earlier runs measured.
            if (st.prepare && !guarded(st.prepare)) { res.failure = QStringLiteral("preparing failed"); break; }
            // Pending events are handled before the clock starts, so earlier work is not counted.
            QApplication::processEvents();
            QElapsedTimer painted;
            painted.start();
            timer.start();
            const bool ok = guarded(st.run);
            QList<StatementTimer::Sent> sent = timer.stop();
            // What the clerk sees: the events the action posted handled and
            // the action's window painted, its grids with their first rows.
            // Work a window leaves for after its first paint (the rest of a
            // long list) is timed apart.
            QCoreApplication::sendPostedEvents();
            QWidget* janela = windowOf(st.screen);
            if (janela) janela->repaint();
            // Covers the run, the posted events, and the first repaint; completeMs adds the events
            // handled after that.
            const double windowMs = painted.nsecsElapsed() / 1e6;
            QApplication::processEvents();
            if ((janela = windowOf(st.screen))) janela->repaint();
            const double completeMs = painted.nsecsElapsed() / 1e6;
            QStringList shown;   // a refusal or an error box means the action did not do its work
            for (const Dialogs::Recorded& m : Dialogs::recorded())
                if (m.kind == QLatin1String("info") || m.kind == QLatin1String("error")) shown << m.text;
            // A failure from any run stays set, because later good runs never clear it.
            if (!ok || !shown.isEmpty())
                res.failure = shown.isEmpty() ? QStringLiteral("the action failed") : shown.join(QStringLiteral(" | "));
            last = sent;
            if (run == 0) continue;   // warming up
            window.push_back(windowMs);
            complete.push_back(completeMs);
            // Sized from the first measured run. Statements past that count in later runs are
            // ignored, and runs with fewer statements leave shorter vectors.
            if (times.empty()) times.resize(sent.size());
            for (size_t i = 0; i < times.size() && i < size_t(sent.size()); ++i) times[i].push_back(sent[int(i)].ms);
        }
        for (int i = 0; i < last.size(); ++i) {
            Statement s;
            s.sql = last[i].sql;
            s.rows = last[i].rows;
            s.ok = last[i].ok;
            s.error = last[i].error;
            // Statements listed are those of the last run, each with the median of its position
            // over the measured runs; for example 5, 7 and 6 ms give 6. With runs 0, nothing is
            // measured, so the last run's own time is used.
            s.ms = size_t(i) < times.size() ? median(times[size_t(i)]) : last[i].ms;
            res.statements << s;
        }
        // The row count is taken once, after all runs.
        if (st.summed) res.summedRows = st.summed();
        // With runs 0 both vectors are empty and these medians are 0.
        res.windowMs = median(window);
        res.completeMs = median(complete);
        out << res;
    }
    return out;
}

} // namespace scale
