// A clerk's short run through the installed application, for a new station or a
// new build (scripts/test --windows runs it under Wine).
//
//   smoke OUT
//
// Runs beside Clinica.exe (Clinica.ini, REL/ and Columns/ in its folder) with
// the program's own libraries and screens: the real start-up, the login typed as
// demo/demo, then a client registered (name, phone, birth date typed into the
// registration window), a voucher for that client with two items paid across two
// payment plans and concluded (its rows written, its printout rendered to
// OUT/voucher.pdf), the client list exported to OUT/clientes.xlsx, and a picture
// of the voucher window (OUT/voucher.png). Messages and modal windows go through
// the dialog seam in scripted mode, so nothing waits for a person. Every step is
// logged; the exit status is the number of failed checks. OUT/smoke.txt holds the
// client's card and the voucher's barcode for the caller's own checks.

#include "core/dCon.h"
#include "core/uFuncoes.h"
#include "report/ReportEngine.h"
#include "screens/clients/uCadCli.h"
#include "screens/clients/uCliente.h"
#include "screens/main/Startup.h"
#include "screens/main/uLogin.h"
#include "screens/main/uPrincipal.h"
#include "screens/vouchers/uFicha.h"
#include "screens/vouchers/uPagFicha.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <stdexcept>

namespace {

QString outDir;
int failures = 0;
const QString kNome = QStringLiteral("CLIENTE DO TESTE WINDOWS");

void log(const QString& text) { std::fprintf(stderr, "smoke: %s\n", qPrintable(text)); }

void check(bool ok, const QString& what)
{
    log((ok ? QStringLiteral("ok    ") : QStringLiteral("FAILED ")) + what);
    if (!ok) ++failures;
}

// Typed as from the keyboard: one key press and release per character, so the
// editors' own filters (upper case, masks) apply.
void type(QWidget* w, const QString& text)
{
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    for (const QChar c : text) {
        const int key = c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
    QCoreApplication::processEvents();
}

QAction* menuAction(const char* name)
{
    for (QAction* a : fPrincipal->acMenu())
        if (a->objectName() == QLatin1String(name)) return a;
    throw std::runtime_error(std::string("no menu action ") + name);
}

QString scalar(const QString& sql) { return dmCon->SQLConexao.scalar(sql).toString(); }

void grab(const QString& file)
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QString path = outDir + QLatin1Char('/') + file;
    check(QGuiApplication::primaryScreen()->grabWindow(0).save(path), QStringLiteral("picture ") + path);
}

QList<ReportEngine::Record> printed;

void login()
{
    log(QStringLiteral("interface font %1 (resolved as %2)").arg(QApplication::font().family(), QFontInfo(QApplication::font()).family()));
    type(fLogin->edUsuario, QStringLiteral("demo"));
    type(fLogin->edSenha, QStringLiteral("demo"));
    fLogin->btEntrar->click();
    QCoreApplication::processEvents();
    if (fLogin && fLogin->isVisible()) throw std::runtime_error("the login did not go through: "
                                                                + Dialogs::messages().join(" | ").toStdString());
    check(dmCon->vIdUser > 0, QStringLiteral("logged in as user %1 of company %2").arg(dmCon->vIdUser).arg(dmCon->vEmpUser));
}

QString newClient()
{
    menuAction("acCliente")->trigger();
    QCoreApplication::processEvents();
    Dialogs::setModalHook([](QDialog* d) {
        auto* f = qobject_cast<TfCadCli*>(d);
        if (!f) return;
        type(f->DBEdit1, kNome.toLower());
        type(f->DBEdit4, QStringLiteral("(71) 98888-1234"));
        type(f->JvDBDateEdit1, QStringLiteral("15081985"));
        Dialogs::queueAnswer(false);            // "Imprimir Carteirinha?"
        f->btSalvar->click();
    });
    fCliente->acNovo->trigger();
    Dialogs::setModalHook({});
    const QString carteira = scalar(QStringLiteral("select carteira from cliente where nome = '") + kNome
                                    + QStringLiteral("' order by dthcadastro desc limit 1"));
    check(!carteira.isEmpty(), QStringLiteral("client saved, card ") + carteira);
    return carteira;
}

QString voucher(const QString& carteira)
{
    menuAction("acFicha")->trigger();
    QCoreApplication::processEvents();
    type(fFicha->JvDBComboEdit1, carteira);
    check(fFicha->BuscaCliente(), QStringLiteral("client found by the voucher window"));
    // Two consultations of one physician, as the scheduling window hands them over.
    for (int agenda : {102, 104})
        fFicha->AcrescentaItem({.agenda = agenda, .parceiro = 10, .medico = 8, .servico = 1108,
                                .valor = db::Currency::fromCents(11000), .comissao = db::Currency::fromCents(4150),
                                .total = db::Currency::fromCents(15150)});
    type(fFicha->DBMemo1, QStringLiteral("TRAZER EXAMES ANTERIORES. AÇÚCAR NO SANGUE: JEJUM."));
    grab(QStringLiteral("voucher.png"));

    // Payment: 200,00 on the two-instalment plan (4), the rest and the change in cash (plan 1).
    bool paid = false;
    Dialogs::setModalHook([&paid](QDialog* d) {
        auto* p = qobject_cast<TfPagFicha*>(d);
        if (!p) return;
        auto line = [p](int plano, const QString& valor) {
            QComboBox* c = p->JvDBLookupCombo1;
            c->setCurrentIndex(c->findData(plano));
            emit c->activated(c->currentIndex());
            type(p->JvDBCalcEdit1, valor);
            p->btAddPag->click();
        };
        line(4, QStringLiteral("200,00"));
        line(1, QStringLiteral("150,00"));
        grab(QStringLiteral("payment.png"));
        p->btConcluir->click();
        paid = !p->isVisible();
    });
    fFicha->btConcluir->click();
    Dialogs::setModalHook({});
    check(paid, QStringLiteral("payment concluded"));
    const QString barcode = scalar(QStringLiteral("select a.codbarras from atendimento a join cliente c on c.id = a.cliente "
                                                  "and c.empresa = a.empcliente where c.carteira = '")
                                   + carteira + QStringLiteral("'"));
    check(!barcode.isEmpty(), QStringLiteral("voucher issued, barcode ") + barcode);
    return barcode;
}

// The printout the completion sent to the printer, rendered to PDF with the
// same template and answers.
void voucherPdf()
{
    check(!printed.isEmpty(), QStringLiteral("the voucher was printed (%1 printout(s))").arg(printed.size()));
    if (printed.isEmpty()) return;
    const ReportEngine::Record r = printed.first();
    ReportEngine rel(&dmCon->SQLConexao);
    rel.OnGetValue = [r](const QString& name) { return r.variables.value(name); };
    rel.LoadTemplate(r.templatePath);
    rel.PrepareReport();
    const QString pdf = outDir + QStringLiteral("/voucher.pdf");
    check(rel.ExportPdf(pdf), QStringLiteral("voucher printed to ") + pdf);
}

void clientsXlsx()
{
    fCliente->edNome->setText(kNome);
    fCliente->btPesquisar->click();
    check(fCliente->cdsCad.rowCount() == 1, QStringLiteral("client list shows the new client"));
    const QString xlsx = outDir + QStringLiteral("/clientes.xlsx");
    QFile::remove(xlsx);
    Dialogs::queueSaveFile(xlsx);
    fCliente->acExpExcel->trigger();
    check(QFile::exists(xlsx), QStringLiteral("client list exported to ") + xlsx);
}

void run()
{
    try {
        Dialogs::setScripted(true);
        ReportEngine::setRecorder([](const ReportEngine::Record& r) { printed << r; });
        login();
        const QString carteira = newClient();
        const QString barcode = voucher(carteira);
        voucherPdf();
        clientsXlsx();
        QFile f(outDir + QStringLiteral("/smoke.txt"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Text))
            f.write(QStringLiteral("carteira=%1\ncodbarras=%2\n").arg(carteira, barcode).toUtf8());
    } catch (const std::exception& e) {
        check(false, QString::fromLocal8Bit(e.what()));
    }
    for (const QString& m : Dialogs::messages()) log(QStringLiteral("message: ") + m);
    QCoreApplication::exit(failures);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: smoke OUT   (run beside Clinica.exe and its Clinica.ini)\n");
        return 2;
    }
    Application app(argc, argv);
    LoadBundledFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(outDir);

    dmCon = new TdmCon;
    SemeiaAleatorio(1);
    IniciaAplicacao(QCoreApplication::applicationDirPath() + QStringLiteral("/Clinica"));
    QTimer::singleShot(1000, qApp, run);
    const int status = app.exec();
    delete fPrincipal;
    delete dmCon;
    dmCon = nullptr;
    log(status == 0 ? QStringLiteral("passed") : QStringLiteral("%1 check(s) failed").arg(status));
    return status;
}
