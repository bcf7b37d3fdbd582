// Medical prescriptions: numbering the lines at save, the line stamps, the
// header and lines written all or nothing (a statement refused, the network
// cut at each command, a number taken by another station, stations of several
// companies racing), then the list and the record window driven offscreen.
#include "support/FaultProxy.h"
#include "support/ModalDriver.h"
#include "support/OtherWorkstation.h"
#include "support/StatementFault.h"
#include "support/Stations.h"
#include "support/TestApp.h"
#include "clinic/Cadastros.h"

#include "ui/Dialogs.h"
#include "core/dCon.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "screens/clients/uBusCli.h"
#include "screens/clinic/PrescricaoMedica.h"
#include "screens/clinic/uCadPreMedica.h"
#include "screens/clinic/uPreMedica.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <stdexcept>

namespace {

// Two logins, id 1 in company 1 and id 2 in company 3, and one client; the windows tests look the
// client up by its carteira and show login 2's name as the alteration user.
const char* kFixture = R"(
INSERT INTO login (id, empresa, nome, login, email, senha) VALUES
  (1, 1, 'Ana Souza', 'ana', 'a@x', 'x'), (2, 3, 'Juliana Costa', 'ju', 'j@x', 'x');
INSERT INTO cliente (id, empresa, nome, cpf, sexo, senha, carteira, tipo) VALUES
  (1, 1, 'JOANA PIRES', '12345678909', 'F', 'x', '100000001001', 0);
)";

// A new prescription of the company with two lines, saved on conn as the
// record window saves it.
void salvaNova(db::Connection& conn, int empresa, const QString& nome)
{
    // Header and line row sets on the connection passed in rather than the app's, so each
    // workstation or proxied connection saves through its own session; no users row set is given,
    // so no user names are resolved here.
    db::RowSet cab(&conn), lin(&conn);
    PrescricaoMedica::DeclaraCampos(cab, nullptr);
    PrescricaoMedica::DeclaraCamposLinha(lin, nullptr);
    cab.open(PrescricaoMedica::SqlAbertura(PrescricaoMedica::SqlLista));
    cab.insert();
    cab.setValue(QStringLiteral("nome"), nome);
    lin.open(PrescricaoMedica::SqlLinhasDa(PrescricaoMedica::SqlLinhas, QVariant()));
    // One stamp (the company given, 1, now) fills every new line and is handed to Grava as well.
    const Formularios::Carimbo c{empresa, 1, QDateTime::currentDateTime()};
    for (const char* texto : {"DIPIRONA", "SORO"}) {
        lin.append();
        PrescricaoMedica::PreencheNovaLinha(lin, cab, c);
        lin.setValue(QStringLiteral("prescricao"), QString::fromLatin1(texto));
        // A refused line is thrown as an exception, so the fault and race runners see a failed
        // save rather than a header saved with fewer lines.
        if (!lin.post()) throw std::runtime_error("line refused");
    }
    // Grava takes alt by reference; cortadoEmCadaComando checks that it is still true after a
    // failed save.
    bool alt = true;
    // The bool result is not checked; a failed statement reaches the caller as db::DbError, which
    // is what the fault and race helpers count.
    PrescricaoMedica::Grava(conn, cab, lin, c, alt);
}

} // namespace

using namespace cadastros;

// QtTest runs the private slots in declaration order, and the window tests build on one another:
// prescription 1 saved by novaPrescricao is edited, closed and searched by the tests after it.
class TestPrescricao : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Second session on the same database, acting as the other workstation in numeroTomado.
    std::unique_ptr<db::Connection> outra;
    // The data module's connection, which the windows use; owned by app, not by the test.
    db::Connection* conn = nullptr;

    // First column of the first row of a query on conn.
    QVariant um(const QString& sql) { return conn->scalar(sql); }
    // "id:prescricao" of a prescription's lines, newest first.
    QString linhas(int pmedica)
    {
        return um(QStringLiteral("select group_concat(concat(id, ':', prescricao) order by id desc separator ' ')"
                                 " from itpmedica where pmedica = %1").arg(pmedica)).toString();
    }
    // A QCOMPARE or QVERIFY failing in this helper returns from the helper only; the calling test
    // goes on with the failure recorded.
    static void novaLinha(TfCadPreMedica* f, const QString& texto)
    {
        f->btNItem->click();
        QCOMPARE(QApplication::focusWidget(), f->DBEdit5);
        digita(f->DBEdit5, "020220260800");
        digita(f->DBEdit7, texto);
        // Return posts the line; the row set must leave editing, otherwise the next btNItem click
        // would start from an unposted row.
        QTest::keyClick(f->DBEdit7, Qt::Key_Return);     // stores the line
        QVERIFY(!f->cdsItem.isEditing());
    }
    // novo chooses a new record or the list's current row; the check makes sure the record window
    // opened is the shared fCadPreMedica.
    void noCadastro(bool novo, const std::function<void(TfCadPreMedica*)>& acoes)
    {
        cadastros::noCadastro<TfCadPreMedica>(fPreMedica, novo, [&](TfCadPreMedica* f) {
            QCOMPARE(f, fCadPreMedica);
            acoes(f);
        });
    }
    // A prescription in the list's row set with the lines given (top first), not saved.
    void prepara(db::RowSet& cab, db::RowSet& lin, const QString& nome, const QStringList& textos)
    {
        // Unlike salvaNova, the users row set is given, so name fields such as nusucad resolve.
        PrescricaoMedica::DeclaraCampos(cab, &app->dm().sdsUsuarios);
        PrescricaoMedica::DeclaraCamposLinha(lin, &app->dm().sdsUsuarios);
        cab.open(PrescricaoMedica::SqlAbertura(PrescricaoMedica::SqlLista));
        cab.insert();
        cab.setValue("nome", nome);
        // No prescription id yet, so the lines are opened for a null header and stay in memory
        // until Grava.
        lin.open(PrescricaoMedica::SqlLinhasDa(PrescricaoMedica::SqlLinhas, QVariant()));
        // Stamp for company 1 and 1 in the second field, matching the empcad and usucad the tests
        // expect.
        const Formularios::Carimbo c{1, 1, QDateTime::currentDateTime()};
        for (const QString& t : textos) {
            lin.append();
            PrescricaoMedica::PreencheNovaLinha(lin, cab, c);
            lin.setValue("prescricao", t);
            // Lines appended here go below the earlier ones, so the first text is the top row with
            // temporary id -1, the next -2.
            QVERIFY(lin.post());
        }
    }

private slots:
    void initTestCase()
    {
        // The app holds the fixture, logs in login 1 of company 1, and copies the report template
        // printed in pesquisaEImpressao.
        app = std::make_unique<TestApp>(QStringLiteral("clinic_prescricao"),
                                        TestApp::Options()
                                                .sql(QString::fromLatin1(kFixture))
                                                .user(1, 1, QStringLiteral("Ana Souza"))
                                                .copyReports({"PreMed.fr3", "logo.png"}));
        conn = &app->dm().SQLConexao;
        // Independent connection, so its writes come from another session than conn's.
        outra = app->db().connect();
        // Opened before prepara or the windows hand it to the row sets that take user names from
        // it.
        app->dm().sdsUsuarios.open();
        // Both windows are created once and reused by every window test, keeping their current
        // rows between tests.
        fPreMedica = new TfPreMedica;
        fCadPreMedica = new TfCadPreMedica;
    }
    void cleanupTestCase()
    {
        // The windows are deleted before the connections and the app they use.
        delete fCadPreMedica;
        delete fPreMedica;
        outra.reset();
        app.reset();
    }
    void init()
    {
        // Drops any statement hook left on conn, so a fault from one test cannot reach the next.
        conn->setHook(nullptr);
        // Tests compare Dialogs::messages() with exact lists, so the recorded messages and queued
        // answers must start empty.
        Dialogs::clearRecorded();
        app->printed.clear();
    }

    // ---------------------------------------------------------------- the save, all or nothing

    // The save cut at each of its statements: nothing is written, the
    // failure is reported, and what was typed is kept for the next try.
    void cortadoEmCadaComando()
    {
        // Empty tables make the expected header id 1 hold on every pass.
        conn->exec("delete from pmedica");
        conn->exec("delete from itpmedica");
        int enviados = 0;
        {
            // A dry run that only counts how many statements Grava sends for a two-line
            // prescription.
            db::RowSet cab(conn), lin(conn);
            prepara(cab, lin, "CONTAGEM", {"A", "B"});
            StatementFault contagem(*conn);
            bool alt = true;
            PrescricaoMedica::Grava(*conn, cab, lin, {1, 1, QDateTime::currentDateTime()}, alt);
            enviados = contagem.statements();
        }
        conn->exec("delete from pmedica");
        conn->exec("delete from itpmedica");
        // begin, two next-ids, the header, one insert per line and the commit make at least five.
        QVERIFY(enviados >= 5);     // begin, two next-ids, header, lines..., commit
        // Each pass fails a different statement, from the first to the commit.
        for (int k = 1; k <= enviados; ++k) {
            db::RowSet cab(conn), lin(conn);
            prepara(cab, lin, "MARIA", {"DIPIRONA", "SORO"});
            bool alt = true;
            bool falhou = false;
            {
                StatementFault falha(*conn);
                // Only the k-th statement fails; the hook goes away when falha leaves its scope,
                // before the retry.
                falha.failAt(k);
                try {
                    PrescricaoMedica::Grava(*conn, cab, lin, {1, 1, QDateTime::currentDateTime()}, alt);
                } catch (const db::DbError&) {
                    falhou = true;
                }
            }
            QVERIFY2(falhou, qPrintable(QString::number(k)));
            QCOMPARE(um("select count(*) from pmedica").toInt(), 0);
            QCOMPARE(um("select count(*) from itpmedica").toInt(), 0);
            // After the failure the in-memory rows are as before the save: header still being
            // inserted with no id, lines with their temporary ids -1 and -2 and header number 0,
            // so the retry numbers them again.
            QVERIFY(alt);
            QCOMPARE(cab.state(), db::RowState::Insert);
            QVERIFY(cab.isNull("id"));
            QCOMPARE(cab.asString("nome"), QStringLiteral("MARIA"));
            QCOMPARE(lin.value(0, "id").toInt(), -1);
            QCOMPARE(lin.value(1, "id").toInt(), -2);
            QCOMPARE(lin.value(0, "pmedica").toInt(), 0);

            // The same rows saved afterwards are complete.
            PrescricaoMedica::Grava(*conn, cab, lin, {1, 1, QDateTime::currentDateTime()}, alt);
            // Id 1 shows the failed attempts left no header behind.
            QCOMPARE(um("select concat(id, nome) from pmedica").toString(), QStringLiteral("1MARIA"));
            QCOMPARE(linhas(1), QStringLiteral("2:SORO 1:DIPIRONA"));
            // Lines written on first save carry no alteration stamp, even on a retry.
            QCOMPARE(um("select count(*) from itpmedica where empalt is not null").toInt(), 0);
            conn->exec("delete from pmedica");
            conn->exec("delete from itpmedica");
        }
    }

    // Another station, of this company or another one, stores the
    // prescription number about to be used: the whole save runs again with
    // the next one, and no two prescriptions share a number (their lines are
    // found by it).
    void numeroTomado_data()
    {
        // The other workstation writes in the same company or in company 3; the numbers must not
        // clash either way.
        QTest::addColumn<int>("empresa");
        QTest::newRow("same company") << 1;
        QTest::newRow("another company") << 3;
    }
    void numeroTomado()
    {
        QFETCH(int, empresa);
        // Prescription 1 exists, so this save first picks number 2.
        conn->exec("insert into pmedica (id, empresa, nome, empcad, usucad) values (1, 1, 'A', 1, 1)");
        db::RowSet cab(conn), lin(conn);
        prepara(cab, lin, "MINHA", {"B", "A"});
        bool alt = true;
        {
            OtherWorkstation other(*conn, *outra, QStringLiteral("INSERT INTO pmedica"), [&](db::Connection& c) {
                c.exec(QStringLiteral("insert into pmedica (id, empresa, nome, empcad, usucad) "
                                      "values (2, %1, 'OUTRA', %1, 2)").arg(empresa));
                c.exec(QStringLiteral("insert into itpmedica (id, empresa, pmedica, prescricao, empcad, usucad) "
                                      "values (1, %1, 2, 'X', %1, 2)").arg(empresa));
            });
            // Grava must succeed after running again with the next number.
            QVERIFY(PrescricaoMedica::Grava(*conn, cab, lin, {1, 1, QDateTime::currentDateTime()}, alt));
            QCOMPARE(other.writes(), 1);
        }
        QCOMPARE(um("select group_concat(concat(id, nome) order by id) from pmedica").toString(),
                 QStringLiteral("1A,2OUTRA,3MINHA"));
        QCOMPARE(linhas(2), QStringLiteral("1:X"));
        QCOMPARE(linhas(3), QStringLiteral("2:A 1:B"));
        // The retried lines keep this station's company 1, whatever company the other station
        // used.
        QCOMPARE(um("select count(*) from itpmedica where pmedica = 3 and empresa = 1").toInt(), 2);
        // After success nothing is left pending in either row set.
        QVERIFY(!cab.hasChanges());
        QVERIFY(!lin.hasChanges());
        conn->exec("delete from pmedica");
        conn->exec("delete from itpmedica");
    }

    // The network cut before and after each command of saving a new
    // prescription with two lines (through a journaled connection): header,
    // lines and journal rows are stored together or not at all, the caller is
    // told which, and the same save goes through on a fresh connection.
    void corteEmCadaComando()
    {
        FaultProxy proxy(app->db());
        FaultUnit u;
        u.name = QStringLiteral("prescrição");
        u.tables = {QStringLiteral("pmedica"), QStringLiteral("itpmedica")};
        // prepare empties both tables before each cut; run saves one two-line prescription on the
        // connection handed to it.
        u.prepare = [](db::Connection& d) {
            d.exec(QStringLiteral("delete from pmedica"));
            d.exec(QStringLiteral("delete from itpmedica"));
        };
        u.run = [](db::Connection& c) { salvaNova(c, 1, QStringLiteral("MARIA")); };
        const FaultReport r = cutAtEveryCommand(app->db(), proxy, u);
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.ok(), qPrintable(r.summary()));
        // Saves both stored and not stored show the cuts fell on both sides of the commit.
        QVERIFY(r.landed > 0);
        QVERIFY(r.notLanded > 0);
        // Leaves the tables empty for the tests that follow.
        u.prepare(*conn);
    }

    // Stations of four companies saving new prescriptions at once: every
    // prescription stored with its own number and exactly its own two lines,
    // the journal without a gap.
    void estacoes()
    {
        // Station numbers 0 to 3 save in companies 1 to 4, ten prescriptions each.
        constexpr int kEstacoes = 4, kVezes = 10;
        conn->exec("delete from pmedica");
        conn->exec("delete from itpmedica");
        conn->exec("delete from logsync");
        const RaceReport r = race(app->db(), kEstacoes, kVezes, [](db::Connection& c, int estacao, int i) {
            salvaNova(c, 1 + estacao, QStringLiteral("PACIENTE %1-%2").arg(estacao).arg(i));
        });
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.refused == 0 && r.errors.isEmpty(), qPrintable(r.summary()));
        // After the deletes, count, distinct count and max id all equal to 40 mean ids 1 to 40
        // with no gap or repeat.
        QCOMPARE(um("select concat(count(*), '/', count(distinct id), '/', max(id)) from pmedica").toString(),
                 QStringLiteral("%1/%1/%1").arg(kEstacoes * kVezes));
        // Each number's lines belong to its one prescription, two of them.
        QCOMPARE(um("select count(*) from pmedica p where (select count(*) from itpmedica i where i.pmedica = p.id) = 2 "
                    "and not exists (select 1 from itpmedica i where i.pmedica = p.id and i.empresa <> p.empresa)").toInt(),
                 kEstacoes * kVezes);
        // An empty string from journalGap means the journal has no gap.
        QCOMPARE(journalGap(*conn), QString());
        conn->exec("delete from pmedica");
        conn->exec("delete from itpmedica");
        conn->exec("delete from logsync");
    }

    // ---------------------------------------------------------------- the windows

    void novaPrescricao()
    {
        // The list window must be active, with focus on the name filter, before the record window
        // opens.
        fPreMedica->show();
        fPreMedica->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fPreMedica));
        QCOMPARE(QApplication::focusWidget(), fPreMedica->edNome);
        noCadastro(true, [&](TfCadPreMedica* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Prescrição Médica"));
            QVERIFY(f->cdsItem.isEmpty());
            QVERIFY(f->btNItem->isEnabled());
            QVERIFY(!f->btSItem->isEnabled());
            // Client registry fills the name.
            QCOMPARE(answerModal<TfBusCli>([&] { f->SpeedButton1->click(); },
                                           [](TfBusCli*) { dmCon->vCartCli = QStringLiteral("100000001001"); }),
                     1);
            QCOMPARE(f->DBEdit1->text(), QStringLiteral("JOANA PIRES"));

            f->btNItem->click();
            // While a line is being edited only its save and cancel buttons are enabled.
            QVERIFY(!f->btNItem->isEnabled() && !f->btEItem->isEnabled() && !f->btDItem->isEnabled());
            QVERIFY(f->btSItem->isEnabled() && f->btCItem->isEnabled());
            // Saving an empty line is refused with a message, focus goes to the text field and the
            // row stays in edit.
            f->btSItem->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Informe a Prescrição!"});
            QCOMPARE(QApplication::focusWidget(), f->DBEdit7);
            QVERIFY(f->cdsItem.isEditing());
            f->btCItem->click();
            QVERIFY(f->cdsItem.isEmpty());

            novaLinha(f, "dipirona 1g");
            novaLinha(f, "soro fisiologico");
            novaLinha(f, "repouso");
            // Text typed in lowercase is stored in uppercase, and the line added last is on top
            // with temporary id -3.
            QCOMPARE(f->cdsItem.value(0, "prescricao").toString(), QStringLiteral("REPOUSO"));
            QCOMPARE(f->cdsItem.value(0, "id").toInt(), -3);
            QCOMPARE(f->grCad->columnTitle("nusucad"), QStringLiteral("Usuário Cadastro"));
            QCOMPARE(f->cdsItem.asString("nusucad"), QStringLiteral("Ana Souza"));
            // The bed typed as "12b" is saved as "12B".
            digita(f->DBEdit3, "12b");
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        // coalesce shows a null empalt as '-': a new header has no alteration stamp.
        QCOMPARE(um("select concat_ws('|', id, empresa, nome, leito, empcad, usucad, coalesce(empalt, '-')) from pmedica")
                         .toString(),
                 QStringLiteral("1|1|JOANA PIRES|12B|1|1|-"));
        // The line added last (on top) is number 1; new lines take no alteration stamp.
        QCOMPARE(linhas(1), QStringLiteral("3:DIPIRONA 1G 2:SORO FISIOLOGICO 1:REPOUSO"));
        QCOMPARE(um("select count(*) from itpmedica where pmedica = 1 and empresa = 1 and usucad = 1"
                    " and empalt is null and dthcad is not null").toInt(), 3);
    }

    // Adding lines to a saved prescription continues its numbers; editing a
    // saved line stamps it at once; the header is stamped even when only
    // lines changed.
    void linhasDePrescricaoGravada()
    {
        // A fourth line stored directly, so the window loads four lines and new ones continue
        // after it.
        conn->exec("insert into itpmedica (id, empresa, pmedica, prescricao, empcad, usucad) values (4, 1, 1, 'QUARTA', 1, 1)");
        fPreMedica->btPesquisar->click();
        QVERIFY(fPreMedica->cdsCad.locate("id", 1));
        // Login 2 of company 3 becomes the current user, so alteration stamps differ from the
        // creation stamps (1, 1).
        app->dm().vIdUser = 2;
        app->dm().vEmpUser = 3;
        noCadastro(false, [&](TfCadPreMedica* f) {
            QCOMPARE(f->cdsItem.rowCount(), 4);
            QCOMPARE(f->cdsItem.asInt("id"), 4);      // newest on top
            // Edit the saved line 2 (third row).
            f->cdsItem.setCurrent(2);
            QCOMPARE(f->cdsItem.asInt("id"), 2);
            f->btEItem->click();
            QCOMPARE(QApplication::focusWidget(), f->DBEdit5);
            digita(f->DBEdit7, "soro 500ml");
            f->btSItem->click();
            QCOMPARE(f->cdsItem.asInt("usualt"), 2);
            QCOMPARE(f->cdsItem.asString("nusualt"), QStringLiteral("Juliana Costa"));
            QVERIFY(!f->cdsItem.isNull("dthalt"));
            // The stamp exists only in the row set until the record is saved.
            QVERIFY(um("select usualt from itpmedica where pmedica = 1 and id = 2").isNull());   // not yet saved

            novaLinha(f, "quinta");
            novaLinha(f, "sexta");
            // Delete the line 1 (now the last row).
            f->cdsItem.setCurrent(f->cdsItem.rowCount() - 1);
            // The answer is queued before the click because the confirmation is modal.
            Dialogs::queueAnswer(true);
            f->btDItem->click();
            QCOMPARE(Dialogs::messages().last(), QStringLiteral("Excluir Prescrição Médica?"));
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        // Restores login 1 of company 1 for the tests that follow.
        app->dm().vIdUser = 1;
        app->dm().vEmpUser = 1;
        QCOMPARE(linhas(1), QStringLiteral("6:QUINTA 5:SEXTA 4:QUARTA 3:DIPIRONA 1G 2:SORO 500ML"));
        QCOMPARE(um("select group_concat(id order by id) from itpmedica where pmedica = 1 and usualt = 2 and empalt = 3")
                         .toString(),
                 QStringLiteral("2"));
        // The header gets the alteration stamp although only its lines changed.
        QCOMPARE(um("select concat_ws('|', empcad, usucad, empalt, usualt) from pmedica where id = 1").toString(),
                 QStringLiteral("1|1|3|2"));
        QCOMPARE(fPreMedica->cdsCad.asString("nusualt"), QStringLiteral("Juliana Costa"));
    }

    // No keeps the window open without writing the line grid's layout; Yes
    // drops the unsaved lines.
    void fechar()
    {
        // Removed first, so its presence afterwards shows the window wrote it.
        const QString layout = app->dm().vDirCOL + "itpremedica.col";
        QFile::remove(layout);
        QVERIFY(fPreMedica->cdsCad.locate("id", 1));
        noCadastro(false, [&](TfCadPreMedica* f) {
            novaLinha(f, "nao gravar");
            // With no answer queued, the close question is answered No.
            QTest::keyClick(f, Qt::Key_Escape);
            QCOMPARE(Dialogs::messages(), QStringList{"Deseja cancelar a operação e fechar a tela?"});
            QVERIFY(f->isVisible());
            QVERIFY(!QFile::exists(layout));
            Dialogs::queueAnswer(true);
            f->btCancelar->click();
            QVERIFY(!f->isVisible());
            QVERIFY(QFile::exists(layout));
        });
        // Still five lines: the unsaved one was dropped.
        QCOMPARE(um("select count(*) from itpmedica where pmedica = 1").toInt(), 5);
        // Closing the record window closes its lines row set.
        QVERIFY(!fCadPreMedica->cdsItem.isActive());
    }

    void pesquisaEImpressao()
    {
        // Prescription 12 of company 3, found by the filters below.
        conn->exec("insert into pmedica (id, empresa, nome, categoria, prontuario, leito, empcad, usucad) values"
                   " (12, 3, 'MARIA DA SILVA', 'SUS', '777', '4', 3, 2)");
        digita(fPreMedica->edNome, "silva");
        digita(fPreMedica->edLeito, "4");
        // Return in the bed filter runs the search.
        QTest::keyClick(fPreMedica->edLeito, Qt::Key_Return);
        QCOMPARE(fPreMedica->cdsCad.rowCount(), 1);
        fPreMedica->acImprimir->trigger();
        QCOMPARE(app->printed.size(), 1);
        QVERIFY(app->printed[0].templatePath.endsWith("REL/PreMed.fr3"));
        // The report's where clause is built from the current row's id and company.
        QCOMPARE(fPreMedica->vWhe, QStringLiteral(" where id = '12' and empresa = '3'"));
        QVERIFY(app->printed[0].pageTexts.join(' ').contains("MARIA DA SILVA"));

        // A record number that matches nothing empties the list.
        digita(fPreMedica->edProntuario, "000");
        fPreMedica->btPesquisar->click();
        QVERIFY(fPreMedica->cdsCad.isEmpty());
        fPreMedica->acImprimir->trigger();
        // Printing with no row only shows a message; nothing is added to printed.
        QCOMPARE(Dialogs::messages(), QStringList{"Nenhum registro selecionado!"});
        // Closing the list clears its filters and writes the list grid's layout file.
        fPreMedica->closeForm();
        QVERIFY(fPreMedica->edLeito->text().isEmpty());
        QVERIFY(QFile::exists(app->dm().vDirCOL + "premedica.col"));
    }
};

// QTEST_MAIN builds a QApplication, which the widget tests need.
QTEST_MAIN(TestPrescricao)
#include "tst_prescricao.moc"
