// Screenshots of the application's screens on the demo database.
//
//   shots DIR OUT
//
// DIR holds Clinica.ini (profile 1 pointing at the demo database), REL/ and
// Columns/, as beside the executable; the PNGs are written into OUT. The real
// start-up runs, the login is typed in as demo/demo, and every screen is opened
// the way a user opens it (menu action, button, key). After each step the whole
// screen is grabbed. Meant to run under a virtual display of 1366x768
// (scripts/screenshots). The exit status is the number of steps that failed.

#include "core/dCon.h"
#include "core/uFuncoes.h"
#include "report/ReportEngine.h"
#include "screens/cash/GradeContagem.h"
#include "screens/cash/uCaiAbr.h"
#include "screens/cash/uCaiDia.h"
#include "screens/cash/uCaiFec.h"
#include "screens/clients/uBusCli.h"
#include "screens/clients/uCadCli.h"
#include "screens/clients/uCliente.h"
#include "screens/clinic/CadFormulario.h"
#include "screens/clinic/Formularios.h"
#include "screens/clinic/uCadPreMedica.h"
#include "screens/clinic/uCliCaso.h"
#include "screens/clinic/uFicInternamento.h"
#include "screens/clinic/uForms.h"
#include "screens/clinic/uPreMedica.h"
#include "screens/main/Startup.h"
#include "screens/main/uLogCon.h"
#include "screens/main/uLogin.h"
#include "screens/main/uPrincipal.h"
#include "screens/partners/uLisPar.h"
#include "screens/pharmacy/uCadMedicamento.h"
#include "screens/pharmacy/uMedicamento.h"
#include "screens/quotes/uOrcamento.h"
#include "screens/vouchers/uAgendamento.h"
#include "screens/vouchers/uDispAgenda.h"
#include "screens/vouchers/uFicha.h"
#include "screens/vouchers/uGerGuia.h"
#include "screens/vouchers/uPagFicha.h"
#include "ui/AbreForm.h"
#include "ui/Application.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

QString outDir;
int failures = 0;

struct Step {
    QString name;
    int delayMs;                       // wait before the step runs
    std::function<void()> run;
};
std::vector<Step> steps;

void log(const QString& text) { std::fprintf(stderr, "shots: %s\n", qPrintable(text)); }

void grab(const QString& file)
{
    QCoreApplication::processEvents();
    const QString path = outDir + QLatin1Char('/') + file;
    if (QGuiApplication::primaryScreen()->grabWindow(0).save(path)) {
        log(QStringLiteral("wrote %1").arg(path));
    } else {
        log(QStringLiteral("could not write %1").arg(path));
        ++failures;
    }
}

// Closes the window a modal step left open (message box, dialog, preview).
void closeModal()
{
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
}

// Runs step i after its delay. The following step is scheduled before this one
// runs, so that a step that opens a modal window (and so does not return until
// it is closed) is followed by the step that photographs and closes it. A step
// may add further steps; they are looked up when their turn comes.
void runStep(size_t i)
{
    QTimer::singleShot(0, qApp, [i] {
        if (i >= steps.size()) return;
        QTimer::singleShot(steps[i].delayMs, qApp, [i] {
            runStep(i + 1);
            const Step step = steps[i];     // a copy: the step may add steps
            log(QStringLiteral("step %1").arg(step.name));
            try {
                step.run();
            } catch (const std::exception& e) {
                log(QStringLiteral("step %1 failed: %2").arg(step.name, QString::fromLocal8Bit(e.what())));
                ++failures;
            } catch (...) {
                log(QStringLiteral("step %1 failed").arg(step.name));
                ++failures;
            }
        });
    });
}

void add(const QString& name, int delayMs, std::function<void()> run)
{
    steps.push_back({name, delayMs, std::move(run)});
}

// The file a menu screen's picture goes to.
QString fileFor(const QAction* action)
{
    const QString n = action->objectName();
    if (n == QLatin1String("acCliente")) return QStringLiteral("clientes.png");
    if (n == QLatin1String("acCaiDia")) return QStringLiteral("caixa-diario.png");
    if (n == QLatin1String("acLisPar")) return QStringLiteral("parceiros.png");
    if (n == QLatin1String("acMedicamentos")) return QStringLiteral("farmacia.png");
    if (n == QLatin1String("acFicha")) return QStringLiteral("voucher-novo.png");
    if (n == QLatin1String("acCliMed")) return QStringLiteral("clinica-medica.png");
    if (n == QLatin1String("acCliCir")) return QStringLiteral("clinica-cirurgica.png");
    return n.mid(2).toLower() + QStringLiteral(".png");
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// A medicine of the hand-out window's list chosen with the keyboard, and its quantity.
void pickMedicine(const QString& name, int quantity)
{
    fCadMedicamento->btNItem->click();
    QComboBox* combo = fCadMedicamento->JvDBLookupCombo1;
    const int i = combo->findText(name, Qt::MatchStartsWith);
    QTest::keyClick(combo, Qt::Key_Home);
    for (int n = 0; n < i; ++n) QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Return);
    QLineEdit* spin = fCadMedicamento->JvDBSpinEdit1->findChild<QLineEdit*>();
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(quantity));
    QTest::keyClick(fCadMedicamento->JvDBSpinEdit1, Qt::Key_Return);
}

// The form printed from a list's current row, as PDF, and its first page as a
// picture (pdftoppm), as it comes out of the printer.
void printedForm(TfListaFormulario* list, int slot, const QString& file)
{
    list->vWhe = Formularios::CondicaoImpressao(list->cdsCad.value(QStringLiteral("id")),
                                                list->cdsCad.value(QStringLiteral("empresa")));
    list->frxRel->setConnection(&dmCon->SQLConexao);
    list->frxRel->LoadFromFile(dmCon->vNomRel.value(slot));
    list->frxRel->PrepareReport();
    const QString pdf = outDir + QLatin1Char('/') + file + QStringLiteral(".pdf");
    if (!list->frxRel->ExportPdf(pdf)) throw std::runtime_error("could not write the PDF");
    const int rc = QProcess::execute(QStringLiteral("pdftoppm"),
                                     {QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), pdf, outDir + QLatin1Char('/') + file});
    QFile::remove(pdf);
    if (rc != 0) throw std::runtime_error("pdftoppm failed");
    log(QStringLiteral("wrote %1/%2.png").arg(outDir, file));
}

// The forms launcher with each paper form on hover, then each list, its
// record window on the newest row and the form it prints.
void addFormsScreens()
{
    auto hover = [](QWidget* w, bool in) {
        QEvent e(in ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(w, &e);
    };
    add(QStringLiteral("forms hover sheet"), 300, [hover] { hover(fForms->BitBtn1, true); });
    add(QStringLiteral("forms hover sheet shot"), 600, [hover] {
        grab(QStringLiteral("formularios-ficha.png"));
        hover(fForms->BitBtn1, false);
        hover(fForms->BitBtn2, true);
    });
    add(QStringLiteral("forms hover prescription shot"), 600, [hover] {
        grab(QStringLiteral("formularios-prescricao.png"));
        hover(fForms->BitBtn2, false);
    });
    struct Lista {
        const char* nome;
        QPushButton* TfForms::*botao;
        std::function<TfListaFormulario*()> lista;
        int slot;
        const char *arqLista, *arqCadastro, *arqRelatorio;
    };
    const Lista listas[] = {
        {"sheets", &TfForms::BitBtn1, [] { return static_cast<TfListaFormulario*>(fFicInternamento); }, 7,
         "fichas-internamento.png", "cadastro-internamento.png", "relatorio-internamento"},
        {"prescriptions", &TfForms::BitBtn2, [] { return static_cast<TfListaFormulario*>(fPreMedica); }, 8,
         "prescricoes.png", "cadastro-prescricao.png", "relatorio-prescricao"},
    };
    for (const Lista& l : listas) {
        const QString n = QString::fromLatin1(l.nome);
        add(n, 300, [l] { (fForms->*l.botao)->click(); });
        add(n + QStringLiteral(" shot"), 1200, [l] { grab(QString::fromLatin1(l.arqLista)); });
        add(n + QStringLiteral(" record"), 300, [l] { l.lista()->acEditar->trigger(); });
        add(n + QStringLiteral(" record shot"), 1200, [l] {
            grab(QString::fromLatin1(l.arqCadastro));
            if (auto* w = qobject_cast<TfCadFormulario*>(QApplication::activeModalWidget())) w->btCancelar->click();
        });
        add(n + QStringLiteral(" printed"), 300, [l] {
            closeModal();
            printedForm(l.lista(), l.slot, QString::fromLatin1(l.arqRelatorio));
            l.lista()->closeForm();
        });
    }
    add(QStringLiteral("forms closed"), 300, [] { fForms->closeForm(); });
}

// Steps of one menu screen: open it through its action and photograph it, then
// what the screen itself opens.
void addQuote();

void addMenuScreen(QAction* action)
{
    const QString n = action->objectName();
    add(n, 300, [action] { action->trigger(); });
    add(n + QStringLiteral(" shot"), 1200, [action] { grab(fileFor(action)); });

    if (n == QLatin1String("acCliente")) {
        // The registration window on the current row (Editar), closed with Cancelar.
        add(QStringLiteral("registration"), 300, [] { fCliente->acEditar->trigger(); });
        add(QStringLiteral("registration shot"), 1200, [] {
            grab(QStringLiteral("cadastro-cliente.png"));
            fCadCli->btCancelar->click();
        });
        add(QStringLiteral("registration closed"), 300, [] { closeModal(); });
        add(QStringLiteral("client list closed"), 300, [] { fCliente->closeForm(); });
        // The search dialog is modal in use; here it is shown without a loop of its own.
        add(QStringLiteral("client search"), 300, [] {
            auto* busca = new TfBusCli(FormParent());
            busca->setAttribute(Qt::WA_DeleteOnClose);
            busca->setObjectName(QStringLiteral("shotsBusCli"));
            busca->show();
            busca->raise();
            busca->activateWindow();
        });
        add(QStringLiteral("client search shot"), 1200, [] {
            grab(QStringLiteral("busca-cliente.png"));
            if (auto* busca = fPrincipal->findChild<TfBusCli*>(QStringLiteral("shotsBusCli"))) busca->close();
        });
    } else if (n == QLatin1String("acFicha")) {
        // A voucher with two items of one physician, filled as the quote builder
        // fills it, then its payment with change due (closed without concluding).
        add(QStringLiteral("voucher items"), 300, [] {
            typeInto(fFicha->JvDBComboEdit1, QStringLiteral("800262808671001"));
            fFicha->BuscaCliente();
            for (int agenda : {102, 104})
                fFicha->AcrescentaItem({.agenda = agenda, .parceiro = 10, .medico = 8, .servico = 1108,
                                        .valor = db::Currency::fromCents(11000), .comissao = db::Currency::fromCents(4150),
                                        .total = db::Currency::fromCents(15150)});
            fFicha->DBMemo1->setFocus();
            QTest::keyClicks(fFicha->DBMemo1, QStringLiteral("COMPARECER 15 MINUTOS ANTES. TRAZER EXAMES ANTERIORES."));
        });
        add(QStringLiteral("voucher shot"), 900, [] { grab(QStringLiteral("voucher.png")); });
        add(QStringLiteral("voucher payment"), 300, [] { fFicha->btConcluir->click(); });
        add(QStringLiteral("voucher payment lines"), 1200, [] {
            if (!fPagFicha || !fPagFicha->isVisible()) throw std::runtime_error("the payment window did not open");
            auto linha = [](int plano, const QString& valor) {
                QComboBox* c = fPagFicha->JvDBLookupCombo1;
                c->setCurrentIndex(c->findData(plano));
                emit c->activated(c->currentIndex());
                typeInto(fPagFicha->JvDBCalcEdit1, valor);
                fPagFicha->btAddPag->click();
            };
            linha(3, QStringLiteral("200,00"));
            linha(1, QStringLiteral("150,00"));
        });
        add(QStringLiteral("voucher payment shot"), 900, [] {
            grab(QStringLiteral("pagamento-troco.png"));
            fPagFicha->closeForm();
        });
        add(QStringLiteral("voucher closed"), 600, [] {
            fFicha->vClose = false;
            fFicha->closeForm();
        });
    } else if (n == QLatin1String("acCaiDia")) {
        add(QStringLiteral("cash pages"), 300, [] { fCaiDia->PageControl1->setCurrentIndex(1); });
        add(QStringLiteral("cash vouchers shot"), 700, [] {
            grab(QStringLiteral("caixa-diario-vouchers.png"));
            fCaiDia->PageControl1->setCurrentIndex(2);
        });
        add(QStringLiteral("cash flow shot"), 700, [] {
            grab(QStringLiteral("caixa-diario-fluxo.png"));
            fCaiDia->PageControl1->setCurrentIndex(0);
        });
        // The closing window, from the summary's button: the drawer counted ten
        // reais short in cash, the cards as expected, the reason in the remarks;
        // the period is closed (question answered Yes, the cash report's print
        // dialog cancelled) and the button then opens the opening window.
        add(QStringLiteral("cash closing"), 300, [] { fCaiDia->btCaixa->click(); });
        add(QStringLiteral("cash closing shot"), 1200, [] {
            if (fCaiAbr->JvPageControl1->currentWidget() != fCaiAbr->TabSheet2)
                throw std::runtime_error("no period is open");
            GradeContagem* g = fCaiAbr->grContagem;
            if (g->rowCount() != 3) throw std::runtime_error("the count grid has not three rows");
            const QStringList contado{QStringLiteral("176,00"), QStringLiteral("251,48"), QStringLiteral("184,50")};
            for (int i = 0; i < g->rowCount(); ++i) typeInto(g->contado(i), contado.value(i));
            QTest::keyClick(g->contado(g->rowCount() - 1), Qt::Key_Return);
            QTest::keyClicks(fCaiAbr->JvMemo1, QStringLiteral("FALTARAM R$ 10,00 NO DINHEIRO. CONFERIDO COM A GERÊNCIA."));
            grab(QStringLiteral("fechamento-caixa.png"));
            fCaiAbr->btFechar->click();
        });
        add(QStringLiteral("closing question"), 800, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) throw std::runtime_error("no question asked");
            grab(QStringLiteral("fechamento-caixa-pergunta.png"));
            box->button(QMessageBox::Yes)->click();
        });
        add(QStringLiteral("cash report dialog"), 1200, [] { closeModal(); });
        add(QStringLiteral("cash opening"), 800, [] {
            closeModal();
            fCaiDia->btCaixa->click();
        });
        add(QStringLiteral("cash opening shot"), 1200, [] {
            grab(QStringLiteral("abertura-caixa.png"));
            fCaiAbr->btCanAbr->click();
        });
        add(QStringLiteral("cash window closed"), 300, [] { closeModal(); });
        // The summary's last closed period with its count, then the company's
        // closed periods with their differences.
        add(QStringLiteral("cash summary after closing shot"), 600, [] {
            grab(QStringLiteral("caixa-diario-fechado.png"));
            fCaiDia->btFechados->click();
        });
        add(QStringLiteral("closed periods"), 600, [] {
            if (!fCaiFec || !fCaiFec->isVisible()) throw std::runtime_error("the closed periods did not open");
            const QDate hoje = dmCon->DataHoraServidor().date();
            fCaiFec->edDe->setDate(hoje.addDays(-30));
            fCaiFec->edAte->setDate(hoje);
            fCaiFec->btPesquisar->click();
        });
        add(QStringLiteral("closed periods shot"), 900, [] {
            grab(QStringLiteral("caixas-fechados.png"));
            fCaiFec->closeForm();
        });
        add(QStringLiteral("cash summary closed"), 300, [] { fCaiDia->closeForm(); });
    } else if (n == QLatin1String("acMedicamentos")) {
        // A hand-out typed in (member and two medicines), then cancelled.
        add(QStringLiteral("hand-out"), 300, [] { fMedicamento->acNovo->trigger(); });
        add(QStringLiteral("hand-out typed"), 900, [] {
            const QString card = dmCon->SQLConexao
                                     .scalar(QStringLiteral("select carteira from cliente where id = 12 and empresa = 1"))
                                     .toString();
            typeInto(fCadMedicamento->JvDBComboEdit1, card);
            QTest::keyClick(fCadMedicamento->JvDBComboEdit1, Qt::Key_Return);
            pickMedicine(QStringLiteral("DIPIRONA SÓDICA"), 10);
            pickMedicine(QStringLiteral("OMEPRAZOL"), 14);
            pickMedicine(QStringLiteral("AMOXICILINA"), 21);
        });
        add(QStringLiteral("hand-out shot"), 900, [] {
            grab(QStringLiteral("farmacia-lancamento.png"));
            fCadMedicamento->btCancelar->click();
        });
        add(QStringLiteral("hand-out closed"), 300, [] { closeModal(); });
        add(QStringLiteral("pharmacy list closed"), 300, [] { fMedicamento->closeForm(); });
    } else if (n == QLatin1String("acLisPar")) {
        add(QStringLiteral("partner search"), 300, [] {
            typeInto(fLisPar->edBusca, QStringLiteral("CLIN"));
            fLisPar->btPesquisar->click();
        });
        add(QStringLiteral("partner search shot"), 900, [] {
            grab(QStringLiteral("lista.png"));
            fLisPar->closeForm();
        });
    } else if (n == QLatin1String("acCliMed") || n == QLatin1String("acCliCir")) {
        // The record of a case with its items (Editar on it), closed with Cancelar.
        const bool medica = n == QLatin1String("acCliMed");
        auto lista = [medica] { return medica ? fCliMed : fCliCir; };
        add(n + QStringLiteral(" record"), 300, [lista] {
            lista()->cdsCad.locate(QStringLiteral("id"), 1);
            lista()->acEditar->trigger();
        });
        add(n + QStringLiteral(" record shot"), 1200, [medica] {
            grab(medica ? QStringLiteral("cadastro-clinica-medica.png") : QStringLiteral("cadastro-clinica-cirurgica.png"));
            if (auto* w = qobject_cast<TfCadFormulario*>(QApplication::activeModalWidget())) w->btCancelar->click();
        });
        add(n + QStringLiteral(" closed"), 300, [lista] {
            closeModal();
            lista()->closeForm();
        });
    } else if (n == QLatin1String("acFormularios")) {
        addFormsScreens();
    } else if (n == QLatin1String("acOrcamento")) {
        addQuote();
    } else {
        add(n + QStringLiteral(" closed"), 300, [] {
            if (auto* w = qobject_cast<QDialog*>(QApplication::activeWindow())) w->close();
        });
    }
}

// A quote of three lines (one exam twice) where one laboratory cannot do the
// whole quote, and the slot chooser opened from it for the other.
void addQuote()
{
    add(QStringLiteral("quote lines"), 300, [] {
        for (int s : {1131, 1132, 1131})
            if (!fOrcamento->AdicionaServico(s)) throw std::runtime_error("service not found");
        typeInto(fOrcamento->edBusPro, QStringLiteral("HEMO"));
        fOrcamento->btBusPro->click();
        if (!fOrcamento->sdsMedico.locate(QStringLiteral("parceiro"), 1)) throw std::runtime_error("no laboratory");
    });
    add(QStringLiteral("quote shot"), 1200, [] { grab(QStringLiteral("orcamento.png")); });
    // Modal: the next step runs while it is shown.
    add(QStringLiteral("slot chooser"), 300, [] { fOrcamento->btGerarGuia->click(); });
    add(QStringLiteral("slot chooser shot"), 1200, [] {
        if (!qobject_cast<TfGerGuia*>(QApplication::activeModalWidget()))
            throw std::runtime_error("the slot chooser did not open");
        grab(QStringLiteral("gerar-voucher.png"));
        fGerGuia->btCancelar->click();
    });
    add(QStringLiteral("quote closed"), 300, [] {
        while (!fOrcamento->cdsProc.isEmpty()) fOrcamento->btRemAgeClick();
        fOrcamento->closeForm();
    });
}

// The scheduling chooser, page by page, and availability entry from its partner
// page. In use the voucher screen shows the chooser modally; here it is shown
// without a loop of its own.
void addScheduling()
{
    add(QStringLiteral("scheduling"), 300, [] {
        fAgendamento->show();
        fAgendamento->raise();
        fAgendamento->activateWindow();
        typeInto(fAgendamento->edBusPro, QStringLiteral("CONSULTA"));
        fAgendamento->btBusPro->click();
    });
    add(QStringLiteral("scheduling procedures shot"), 1200, [] {
        grab(QStringLiteral("agendamento-procedimento.png"));
        // Cardiology: one partner, two physicians, both with free slots.
        if (!fAgendamento->cdsProcedimento.locate(QStringLiteral("id"), 1101))
            throw std::runtime_error("no cardiology service");
        fAgendamento->btProximo->click();
    });
    add(QStringLiteral("scheduling partners shot"), 1000, [] {
        grab(QStringLiteral("agendamento-parceiro.png"));
        fAgendamento->btProximo->click();
    });
    add(QStringLiteral("scheduling slots shot"), 1000, [] {
        grab(QStringLiteral("agendamento-horario.png"));
        fAgendamento->PageControl1->setCurrentWidget(fAgendamento->TabSheet2);
    });
    // Modal: the next step runs while it is shown.
    add(QStringLiteral("availability entry"), 500, [] { fAgendamento->btDispAgenda->click(); });
    add(QStringLiteral("availability entry shot"), 1200, [] {
        auto* disp = qobject_cast<TfDispAgenda*>(QApplication::activeModalWidget());
        if (!disp) throw std::runtime_error("availability entry did not open");
        disp->JvDBLookupCombo1->setCurrentIndex(0);
        grab(QStringLiteral("disponibilizar-agenda.png"));
        disp->close();
    });
    add(QStringLiteral("scheduling closed"), 300, [] { fAgendamento->closeForm(); });
}

std::unique_ptr<ReportEngine> voucher;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: shots DIR OUT\n"
                             "  DIR: the directory of Clinica.ini, REL/ and Columns/; OUT: where the PNGs go\n");
        return 2;
    }
    Application app(argc, argv);
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    outDir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir().mkpath(outDir);
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QFileInfo::exists(dir + QStringLiteral("/Clinica.ini"))) {
        log(QStringLiteral("no Clinica.ini in %1").arg(dir));
        return 2;
    }

    dmCon = new TdmCon;
    SemeiaAleatorio(1);
    IniciaAplicacao(dir + QStringLiteral("/Clinica"));

    // The configuration window, from the login window's F2.
    add(QStringLiteral("configuration"), 1500, [] {
        QTest::keyClick(fLogin->edUsuario, Qt::Key_F2);
    });
    add(QStringLiteral("configuration shot"), 1000, [] {
        grab(QStringLiteral("configuracao.png"));
        closeModal();
    });
    add(QStringLiteral("login"), 400, [] {
        typeInto(fLogin->edUsuario, QStringLiteral("demo"));
        typeInto(fLogin->edSenha, QStringLiteral("demo"));
    });
    add(QStringLiteral("login shot"), 600, [] {
        grab(QStringLiteral("login.png"));
        fLogin->btEntrar->click();
    });
    add(QStringLiteral("main window shot"), 1500, [] {
        if (fLogin && fLogin->isVisible()) throw std::runtime_error("the login did not go through");
        // The screens the menu opens, in menu order. (Added before the picture is
        // taken: the grab lets timers run, the next step's among them.)
        for (QAction* a : fPrincipal->acMenu())
            if (a->isEnabled()) addMenuScreen(a);

        addScheduling();

        // The referral voucher in the report preview.
        add(QStringLiteral("voucher preview"), 300, [] {
            voucher = std::make_unique<ReportEngine>(&dmCon->SQLConexao);
            voucher->setReportInfo(QStringLiteral("Voucher"), QStringLiteral("Voucher de Encaminhamento"), QString());
            voucher->OnGetValue = [](const QString& name) -> QVariant {
                if (name.compare(QLatin1String("vWhe"), Qt::CaseInsensitive) == 0)
                    return QStringLiteral(" where a.id = 1 and a.empresa = 1 and a.empatendimento = 1");
                return {};
            };
            voucher->LoadFromFile(dmCon->vNomRel.value(1));
            voucher->PrepareReport();
            voucher->ShowPreview(fPrincipal);
        });
        add(QStringLiteral("voucher preview shot"), 1500, [] {
            grab(QStringLiteral("preview-voucher.png"));
            closeModal();
        });
        // The report designer (F12 on the main window).
        add(QStringLiteral("designer"), 300, [] { QTest::keyClick(fPrincipal, Qt::Key_F12); });
        add(QStringLiteral("designer shot"), 1500, [] {
            grab(QStringLiteral("designer.png"));
            closeModal();
        });
        add(QStringLiteral("quit"), 500, [] { QCoreApplication::exit(0); });
        grab(QStringLiteral("principal.png"));
    });
    runStep(0);

    // A run that hangs (a window nobody closes) ends all the same.
    QTimer::singleShot(240000, qApp, [] {
        log(QStringLiteral("timed out"));
        ++failures;
        QCoreApplication::exit(1);
    });

    app.exec();
    voucher.reset();
    delete fPrincipal;
    delete dmCon;
    dmCon = nullptr;
    log(failures ? QStringLiteral("%1 step(s) failed").arg(failures) : QStringLiteral("done"));
    return failures;
}
