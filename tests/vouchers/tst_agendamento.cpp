// The scheduling chooser and availability entry through their windows, driven
// offscreen as the voucher screen and the clerk use them.
#include "support/ModalWindows.h"
#include "support/Spoken.h"
#include "support/TestApp.h"

#include "core/dCon.h"
#include "screens/main/Startup.h"
#include "screens/vouchers/DispAgenda.h"
#include "screens/vouchers/uAgendamento.h"
#include "screens/vouchers/uDispAgenda.h"
#include "ui/AbreForm.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QtTest>

using db::Currency;

// Every slot shares one application, one connection and the single fAgendamento window made in
// initTestCase. State a test leaves in dm's v* fields or on the window carries into the next test
// unless init, cleanup or the test itself resets it.
class TestAgendamento : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Borrowed from app and valid only between initTestCase and cleanupTestCase; app must outlive
    // every use.
    TdmCon* dm = nullptr;
    // Cleared in init, so a callback set by one test never drives the availability window of a
    // later one.
    std::function<void(TfDispAgenda*)> naDisp;     // drives availability entry when it opens
    // Set by the availability hook; tests read it after clicking btDispAgenda to prove that window
    // really opened. Reset in init.
    bool dispVista = false;

    // Reads the first value of a query on the application's own connection, to check rows the
    // windows wrote.
    QVariant um(const QString& sql) { return dm->SQLConexao.scalar(sql); }

    // Shows the chooser as the voucher screen does; `acoes` drives it while shown.
    void naJanela(const std::function<void(TfAgendamento*)>& acoes)
    {
        // Lets the check after the block prove the chooser actually opened and the actions ran,
        // not just that the modal call returned.
        bool visto = false;
        {
            // The hooks are registered on a ModalWindows scoped to this block, so they are gone
            // before the checks below run.
            ModalWindows janelas(ModalWindows::Strict);
            // Fires when availability entry opens from inside the chooser: it marks dispVista and
            // hands the window to naDisp when one is set.
            janelas.on<TfDispAgenda>(QStringLiteral("fDispAgenda"), [&](TfDispAgenda* disp) {
                dispVista = true;
                if (naDisp) naDisp(disp);
            });
            // Matched by object name; acoes is expected to leave the chooser closed (confirm,
            // cancel, Esc or close), which the check after the block verifies.
            janelas.on<TfAgendamento>(QStringLiteral("fAgendamento"), [&](TfAgendamento* f) {
                visto = true;
                acoes(f);
            });
            AbreFormModal(fAgendamento);
        }
        QVERIFY(visto);
        // A chooser still visible here means acoes left it open, and the next showing would start
        // from that state.
        QVERIFY(!fAgendamento->isVisible());
    }

    // Types like a clerk: focus, clear, keystrokes, then Return to run the search. The uppercase
    // check in caminho shows the field converts what is typed.
    static void busca(TfAgendamento* f, const QString& texto)
    {
        f->edBusPro->setFocus();
        f->edBusPro->clear();
        QTest::keyClicks(f->edBusPro, texto);
        QTest::keyClick(f->edBusPro, Qt::Key_Return);
    }
    // Returns setCurrent's result for the first row matching both partner and physician, or false
    // when none matches, so a QVERIFY around it fails on a missing row.
    static bool vaiPara(db::RowSet& rs, int parceiro, int medico)
    {
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.value(r, "parceiro").toInt() == parceiro && rs.value(r, "medico").toInt() == medico)
                return rs.setCurrent(r);
        return false;
    }
    // One field of every row as strings, in list order, so a single compare checks both contents
    // and order.
    static QStringList coluna(const db::RowSet& rs, const QString& campo)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.value(r, campo).toString();
        return out;
    }
    // Joins dm's seven choice fields with pipes so one compare covers them all. After a reset each
    // is -1. A confirmed choice such as 108|6|1|10|120.01|30|150.01 shows the amounts through
    // toSql, with 120.01 + 30 = 150.01.
    QString estado() const
    {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
            .arg(dm->vIDAgenda).arg(dm->vIDParc).arg(dm->vIDMedico).arg(dm->vIDServ)
            .arg(dm->vVlrServ.toSql(), dm->vComServ.toSql(), dm->vTotServ.toSql());
    }

private slots:
    // The fixture SQL is read from the source tree and loaded into a fresh app with the user
    // MARIA, whose name the confirm question quotes later. If the file cannot be opened, the suite
    // stops here.
    void initTestCase()
    {
        QFile fx(TestDb::sourcePath(QStringLiteral("tests/vouchers/agenda-fixture.sql")));
        QVERIFY(fx.open(QIODevice::ReadOnly));
        app = std::make_unique<TestApp>(QStringLiteral("vouchers_agendamento"),
                                        TestApp::Options().user(5, 1, QStringLiteral("MARIA")).sql(QString::fromUtf8(fx.readAll())));
        dm = &app->dm();
        // Made the way start-up makes it.
        QVERIFY(OrdemInicial().contains(QStringLiteral("fAgendamento")));
        for (const TelaRegistrada& t : TelasRegistradas())
            if (t.nome == QLatin1String("fAgendamento")) t.cria();
        QVERIFY(fAgendamento);
    }
    void cleanupTestCase()
    {
        // The window is deleted before the app and its connection are torn down.
        delete fAgendamento;
        app.reset();
    }
    void init()
    {
        // Each test compares Dialogs::messages() against its own messages only, so the record, the
        // callback and the seen flag start empty.
        Dialogs::clearRecorded();
        naDisp = {};
        dispVista = false;
    }
    void cleanup()
    {
        // Slots created by the availability tests get ids above 110 (111 in disponibiliza).
        // Removing them keeps later slot lists and the id > 110 counts at zero.
        dm->SQLConexao.exec(QStringLiteral("delete from agenda where id > 110"));
    }

    // The whole road by keyboard: search, Enter to the partners, Enter to the
    // slots, Enter to confirm; the choice comes back rounded to cents.
    void caminho()
    {
        // The first compare inside proves that showing resets all seven fields to -1, this stale
        // id included.
        dm->vIDAgenda = 7;      // left from an earlier choice: reset at show
        naJanela([&](TfAgendamento* f) {
            QCOMPARE(estado(), QStringLiteral("-1|-1|-1|-1|-1|-1|-1"));
            QCOMPARE(f->PageControl1->currentWidget(), f->TabSheet1);
            QCOMPARE(QApplication::focusWidget(), f->edBusPro);
            QVERIFY(f->cdsProcedimento.isEmpty());
            QVERIFY(!f->btDispAgenda->isVisible());

            // Lowercase "cardio" comes back uppercase and matches procedures 10 and 11, with 10
            // current.
            busca(f, QStringLiteral("cardio"));
            QCOMPARE(f->edBusPro->text(), QStringLiteral("CARDIO"));
            QCOMPARE(QApplication::focusWidget(), f->grProcedimento);
            QCOMPARE(coluna(f->cdsProcedimento, "id"), (QStringList{"10", "11"}));
            QCOMPARE(f->lbProcedimento->text(), QStringLiteral("CONSULTA CARDIOLOGICA"));

            QTest::keyClick(f->grProcedimento, Qt::Key_Return);
            QCOMPARE(f->PageControl1->currentWidget(), f->TabSheet2);
            QCOMPARE(QApplication::focusWidget(), f->grParceiro);
            // Nine partner rows for procedure 10, with the label following the current row.
            QCOMPARE(f->cdsParceiro.rowCount(), 9);
            QCOMPARE(f->lbParceiro->text(), QStringLiteral("CLINICA BETA"));   // longest without a referral
            QVERIFY(f->btDispAgenda->isVisible());
            // Moving to partner 6 with physician 1 changes the label to partner and physician and
            // the value to 150,01 in comma decimals. The spoken name is the caption prefixed with
            // its field.
            QVERIFY(vaiPara(f->cdsParceiro, 6, 1));
            QCOMPARE(f->lbParceiro->text(), QStringLiteral("CLINICA ZETA - DR JOAO"));
            QCOMPARE(f->lbValor->text(), QStringLiteral("150,01"));
            QCOMPARE(spokenName(f->lbParceiro), QStringLiteral("Parceiro: CLINICA ZETA - DR JOAO"));
            QVERIFY(spokenTexts(f).contains(QStringLiteral("Valor: 150,01")));

            QTest::keyClick(f->grParceiro, Qt::Key_Return);
            QCOMPARE(f->PageControl1->currentWidget(), f->TabSheet3);
            QCOMPARE(QApplication::focusWidget(), f->grAgendamento);
            // Only slot 108 is free for that partner and physician; the label shows its start as
            // the data set formats it.
            QCOMPARE(coluna(f->cdsAgenda, "id"), QStringList{"108"});
            QCOMPARE(f->lbAgendamento->text(), f->cdsAgenda.asString("ndthinicial"));

            // Enter on the slot grid confirms and closes the window, ending the modal call with no
            // message shown.
            QTest::keyClick(f->grAgendamento, Qt::Key_Return);
        });
        QVERIFY(Dialogs::messages().isEmpty());
        QCOMPARE(estado(), QStringLiteral("108|6|1|10|120.01|30|150.01"));
    }

    // A partner's free slots at its addresses of every company, the one
    // registered for another branch too, and each can be confirmed.
    void horariosDeTodasAsEmpresas()
    {
        // Partner 1 without a physician lists 102, 101 and 107 in that order. Row 2 is 107, in
        // FEIRA DE SANTANA, and confirming it yields vIDAgenda 107.
        naJanela([&](TfAgendamento* f) {
            busca(f, QStringLiteral("CARDIO"));
            f->btProximo->click();
            QVERIFY(vaiPara(f->cdsParceiro, 1, 0));
            f->btProximo->click();
            QCOMPARE(coluna(f->cdsAgenda, "id"), (QStringList{"102", "101", "107"}));
            QCOMPARE(coluna(f->cdsAgenda, "cidade"), (QStringList{"SALVADOR", "SALVADOR", "FEIRA DE SANTANA"}));
            QVERIFY(f->cdsAgenda.setCurrent(2));
            f->btSalvar->click();
        });
        QVERIFY(Dialogs::messages().isEmpty());
        QCOMPARE(dm->vIDAgenda, 107);
    }

    // Leaving without confirming hands back nothing, whatever an earlier showing chose.
    void sair_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("Cancelar") << "cancelar";
        QTest::newRow("fechar a janela") << "fechar";
    }
    void sair()
    {
        QFETCH(QString, como);
        // Values an earlier confirmation would leave (slot 108, total 15001 cents), so the final
        // compare shows leaving resets them.
        dm->vIDAgenda = 108;
        dm->vTotServ = Currency::fromCents(15001);
        naJanela([&](TfAgendamento* f) {
            busca(f, QStringLiteral("CARDIO"));
            f->btProximo->click();
            QVERIFY(vaiPara(f->cdsParceiro, 6, 1));
            f->btProximo->click();
            QCOMPARE(f->cdsAgenda.rowCount(), 1);
            // Each data row leaves a different way; the window must already be hidden here, before
            // naJanela's own check.
            if (como == QLatin1String("esc")) QTest::keyClick(f->grAgendamento, Qt::Key_Escape);
            else if (como == QLatin1String("cancelar")) f->btCancelar->click();
            else f->close();
            QVERIFY(!f->isVisible());
        });
        QVERIFY(Dialogs::messages().isEmpty());
        QCOMPARE(estado(), QStringLiteral("-1|-1|-1|-1|-1|-1|-1"));
        // Closing leaves nothing behind for the next showing.
        QVERIFY(fAgendamento->edBusPro->text().isEmpty());
        // The partner data set is closed with the window, so the next showing starts with no
        // partners.
        QVERIFY(!fAgendamento->cdsParceiro.isActive());
    }

    // Next stops on an empty list with the page's own message; Confirm has one
    // message of its own, also on the slot page.
    void mensagens()
    {
        naJanela([&](TfAgendamento* f) {
            // With no search run the procedure list is empty. Next warns, puts focus back on the
            // search field and stays on the first page.
            f->btProximo->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Necessário selecionar procedimento antes de prosseguir."});
            QCOMPARE(QApplication::focusWidget(), f->edBusPro);
            QCOMPARE(f->PageControl1->currentWidget(), f->TabSheet1);

            Dialogs::clearRecorded();
            // Jumping to the partner page with no procedure leaves partners empty and the
            // availability button hidden. Next then warns with that page's text and focuses the
            // partner grid.
            f->PageControl1->setCurrentWidget(f->TabSheet2);
            QVERIFY(f->cdsParceiro.isEmpty());
            QVERIFY(!f->btDispAgenda->isVisible());
            f->btProximo->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Necessário selecionar um parceiro antes de prosseguir."});
            QCOMPARE(QApplication::focusWidget(), f->grParceiro);

            // BETA, first in the ranking, has no free slot.
            Dialogs::clearRecorded();
            f->PageControl1->setCurrentWidget(f->TabSheet1);
            // This search puts BETA on top. Two Nexts reach an empty slot page, where a third Next
            // warns with the slot page's text.
            busca(f, QStringLiteral("CONSULTA CARD"));
            f->btProximo->click();
            QCOMPARE(f->lbParceiro->text(), QStringLiteral("CLINICA BETA"));
            f->btProximo->click();
            QVERIFY(f->cdsAgenda.isEmpty());
            f->btProximo->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Necessário selecionar um agendamento antes de prosseguir."});
            QCOMPARE(QApplication::focusWidget(), f->grAgendamento);

            Dialogs::clearRecorded();
            // Confirm with no slot shows its single message and keeps the window open; cancelling
            // then hands back -1.
            f->btSalvar->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Não é possível concluir, revise o processo."});
            QVERIFY(f->isVisible());
            f->btCancelar->click();
        });
        QCOMPARE(dm->vIDAgenda, -1);
    }

    // The partners are read again only when the procedure changed; going back
    // to them keeps the row the clerk was on.
    void recarregaParceiros()
    {
        naJanela([&](TfAgendamento* f) {
            // An empty search lists every procedure, and locate then picks 10 without typing.
            busca(f, QString());
            QVERIFY(f->cdsProcedimento.locate("id", 10));
            f->btProximo->click();
            QVERIFY(vaiPara(f->cdsParceiro, 5, 0));
            const int linha = f->cdsParceiro.current();

            // Flipping to page 1 and back with the procedure unchanged must not reload partners;
            // otherwise the current row would be lost.
            f->PageControl1->setCurrentWidget(f->TabSheet1);
            f->PageControl1->setCurrentWidget(f->TabSheet2);
            QCOMPARE(f->cdsParceiro.current(), linha);
            QCOMPARE(f->lbParceiro->text(), QStringLiteral("CLINICA EPSILON"));

            f->PageControl1->setCurrentWidget(f->TabSheet1);
            // Changing to procedure 11 reloads the partners: only ALFA offers it, and its row
            // carries servico 11.
            QVERIFY(f->cdsProcedimento.locate("id", 11));
            f->btProximo->click();
            QCOMPARE(coluna(f->cdsParceiro, "nome"), QStringList{"CLINICA ALFA"});
            QCOMPARE(f->cdsParceiro.asInt("servico"), 11);

            // A procedure no partner of the company offers: the button goes.
            f->PageControl1->setCurrentWidget(f->TabSheet1);
            // Procedure 13 lists no partner for this company, so both the availability button and
            // Panel5 are hidden.
            QVERIFY(f->cdsProcedimento.locate("id", 13));
            f->btProximo->click();
            QVERIFY(f->cdsParceiro.isEmpty());
            QVERIFY(!f->btDispAgenda->isVisible());
            QVERIFY(!f->Panel5->isVisible());
            f->btCancelar->click();
        });
    }

    // Going back to another physician of the same partner (or another procedure)
    // leaves the earlier slots on the slot page; Confirm refuses them until the
    // slot page is entered again.
    void confirmaListasQueNaoCombinam()
    {
        naJanela([&](TfAgendamento* f) {
            busca(f, QStringLiteral("CARDIO"));
            f->btProximo->click();
            QVERIFY(vaiPara(f->cdsParceiro, 6, 1));
            f->btProximo->click();
            QCOMPARE(coluna(f->cdsAgenda, "id"), QStringList{"108"});

            // Picking physician 2 of partner 6 leaves physician 1's slot 108 on the slot page.
            // Confirm refuses that mismatch and hands back nothing.
            f->PageControl1->setCurrentWidget(f->TabSheet2);
            QVERIFY(vaiPara(f->cdsParceiro, 6, 2));
            f->btSalvar->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Não é possível concluir, revise o processo."});
            QCOMPARE(dm->vIDAgenda, -1);

            // Re-entering the slot page reloads it for physician 2, giving 109; Confirm then
            // returns 125 + 25 = 150.
            f->PageControl1->setCurrentWidget(f->TabSheet3);
            QCOMPARE(coluna(f->cdsAgenda, "id"), QStringList{"109"});
            f->btSalvar->click();
        });
        QCOMPARE(estado(), QStringLiteral("109|6|2|10|125|25|150"));
    }

    // Title clicks sort the procedures (descending first, then reversed); the
    // direction and the column outlive the showing.
    void ordenacao()
    {
        // Clicks 5 pixels into the header section of the named column, found through columnOf, so
        // it hits that column wherever the grid placed it.
        auto clica = [](TfAgendamento* f, const QString& campo) {
            QHeaderView* h = f->grProcedimento->horizontalHeader();
            const int col = f->grProcedimento->columnOf(campo);
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, 5));
        };
        // Before any click the list is ascending by description. za is that list reversed, for the
        // first click, which sorts descending.
        const QStringList az{"CONSULTA CARDIOLOGICA", "CONSULTA DERMATOLOGICA", "ELETROCARDIOGRAMA DE REPOUSO",
                             "HEMOGRAMA COMPLETO", "TESTE D'AGUA"};
        QStringList za = az;
        std::reverse(za.begin(), za.end());
        naJanela([&](TfAgendamento* f) {
            busca(f, QString());
            QCOMPARE(coluna(f->cdsProcedimento, "descricao"), az);
            clica(f, "descricao");
            QCOMPARE(coluna(f->cdsProcedimento, "descricao"), za);
            QCOMPARE(f->cdsProcedimento.current(), 0);
            QVERIFY(f->grProcedimento->isTitleBold("descricao"));
            clica(f, "descricao");
            QCOMPARE(coluna(f->cdsProcedimento, "descricao"), az);
            QVERIFY(f->grProcedimento->sortAscending());
            // Sorting by exame descending puts the two procedures with an exam first and the three
            // empty ones after, and the description title loses its bold.
            clica(f, "exame");
            QCOMPARE(coluna(f->cdsProcedimento, "exame"), (QStringList{"HEMOGRAMA", "ELETROCARDIOGRAMA", "", "", ""}));
            QVERIFY(!f->grProcedimento->isTitleBold("descricao"));
            f->btCancelar->click();
        });
        // A second showing keeps exame as the sort field and its direction; one more click flips
        // it, so HEMOGRAMA ends last.
        naJanela([&](TfAgendamento* f) {
            busca(f, QString());
            QCOMPARE(coluna(f->cdsProcedimento, "exame").first(), QStringLiteral("HEMOGRAMA"));
            QCOMPARE(f->grProcedimento->sortField(), QStringLiteral("exame"));
            clica(f, "exame");
            QCOMPARE(coluna(f->cdsProcedimento, "exame").last(), QStringLiteral("HEMOGRAMA"));
            // The other grids do not sort.
            QHeaderView* h = f->grParceiro->horizontalHeader();
            f->PageControl1->setCurrentWidget(f->TabSheet2);
            // A header click on the partner grid leaves it without a sort field.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY(f->grParceiro->sortField().isEmpty());
            f->btCancelar->click();
        });
        // Back to the default for the suites that follow.
        fAgendamento->Ascending = false;
        fAgendamento->cdsProcedimento.clearSort();
        fAgendamento->grProcedimento->clearSortMarker();
    }

    // A new slot for the current partner row: offered at once, the row kept.
    void disponibiliza()
    {
        QDateTime criado;
        // Runs inside the availability window opened from the chooser; every time here is taken
        // from the server's clock, not the local one.
        naDisp = [&](TfDispAgenda* d) {
            const QDateTime agora = dm->DataHoraServidor();
            QCOMPARE(d->windowTitle(), QStringLiteral("Disponibilizar Agenda do Parceiro"));
            QCOMPARE(d->lbParceiro->text(), QStringLiteral("CLINICA ALFA"));
            QCOMPARE(d->lbTelefone->text(), QStringLiteral("(71) 1111-1111"));
            QCOMPARE(spokenName(d->lbParceiro), QStringLiteral("Parceiro: CLINICA ALFA"));
            QCOMPARE(spokenName(d->lbTelefone), QStringLiteral("Telefone: (71) 1111-1111"));
            QCOMPARE(d->vIDParceiro, 1);
            QCOMPARE(d->vIDMedico, 0);
            QCOMPARE(d->JvDateTimePicker1->date(), agora.date());
            QCOMPARE(d->JvDateTimePicker1->minimumDate(), agora.date());
            // The proposal is four hours after the server's time. One minute of slack covers a
            // minute rolling over between the two reads.
            const int minutos = d->JvTimeEdit1->time().secsTo(agora.time().addSecs(240 * 60)) / 60;
            QVERIFY2(qAbs(minutos) <= 1, qPrintable(d->JvTimeEdit1->time().toString()));
            QCOMPARE(QApplication::focusWidget(), d->JvDateTimePicker1);
            // Every address of the partner, that of company 2 too.
            QCOMPARE(d->JvDBLookupCombo1->count(), 2);
            QCOMPARE(d->JvDBLookupCombo1->itemText(1),
                     QStringLiteral("RUA A2, Nº 12, CENTRO, FEIRA DE SANTANA-BA Ref.: TERREO"));
            QCOMPARE(d->JvDBLookupCombo1->currentIndex(), -1);

            // Tomorrow at 09:00 is later than now whatever the clock says, so the time check
            // passes; the queued yes answers the confirm question.
            criado = QDateTime(agora.date().addDays(1), QTime(9, 0));
            d->JvDateTimePicker1->setDate(criado.date());
            d->JvTimeEdit1->setTime(criado.time());
            d->JvDBLookupCombo1->setCurrentIndex(0);
            Dialogs::queueAnswer(true);
            d->btSalvar->click();
            QVERIFY(!d->isVisible());
        };
        naJanela([&](TfAgendamento* f) {
            busca(f, QStringLiteral("CARDIO"));
            f->btProximo->click();
            QVERIFY(vaiPara(f->cdsParceiro, 1, 0));
            const int linha = f->cdsParceiro.current();
            // Saving from partner 1 sets vAgenda and keeps the current partner row; Next then
            // lists the new slot 111.
            f->btDispAgenda->click();
            QVERIFY(dispVista);
            QVERIFY(f->vAgenda);
            QCOMPARE(f->cdsParceiro.current(), linha);
            QCOMPARE(f->lbParceiro->text(), QStringLiteral("CLINICA ALFA"));
            f->btProximo->click();
            QVERIFY(coluna(f->cdsAgenda, "id").contains(QStringLiteral("111")));
            f->btCancelar->click();
        });
        // The only message is the confirm question, with the user's name, the date as dd/MM/yyyy
        // and 09:00.
        QCOMPARE(Dialogs::messages(),
                 QStringList{QStringLiteral("MARIA, confirma o lançamento da agenda %1 09:00 para o parceiro?")
                                 .arg(criado.date().toString(QStringLiteral("dd/MM/yyyy")))});
        // The stored row is checked field by field: id 111, partner 1, physicians 0 and 0, the
        // chosen start, endereco 1 and status 1.
        QCOMPARE(um("select concat_ws('|', id, parceiro, medico, medico2, dthinicial, endereco, status) from agenda "
                    "where id > 110").toString(),
                 QStringLiteral("111|1|0|0|%1|1|1").arg(criado.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    }

    // Refused, declined or left: the window stays (or closes) and nothing is stored.
    void disponibilizaRecusas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<QString>("foco");
        QTest::newRow("hora que ja passou") << "passou" << QStringList{"Informe uma data/hora maior que a atual!"}
                                            << "JvDateTimePicker1";
        QTest::newRow("sem endereco") << "semEndereco" << QStringList{"Informe o endereço de atendimento!"}
                                      << "JvDBLookupCombo1";
        // "*" marks the case where only the confirm question is expected; its date varies, so it
        // is matched by prefix below.
        QTest::newRow("resposta nao") << "nao" << QStringList{"*"} << "";
        QTest::newRow("Esc") << "esc" << QStringList{} << "";
    }
    void disponibilizaRecusas()
    {
        QFETCH(QString, caso);
        QFETCH(QStringList, mensagens);
        QFETCH(QString, foco);
        naDisp = [&](TfDispAgenda* d) {
            // Yesterday is clamped back to today by the picker's minimum date.
            const QDate hoje = dm->DataServidor();
            // A date before today cannot be picked.
            d->JvDateTimePicker1->setDate(hoje.addDays(-1));
            QCOMPARE(d->JvDateTimePicker1->date(), hoje);
            // passou sets today at 00:00, already gone, and is refused with focus on the date. The
            // other cases move two days ahead, and semEndereco leaves the address empty.
            if (caso == QLatin1String("passou")) {
                d->JvTimeEdit1->setTime(QTime(0, 0));
                d->JvDBLookupCombo1->setCurrentIndex(0);
            } else {
                d->JvDateTimePicker1->setDate(hoje.addDays(2));
                if (caso != QLatin1String("semEndereco")) d->JvDBLookupCombo1->setCurrentIndex(0);
            }
            if (caso == QLatin1String("esc")) {
                QTest::keyClick(d->JvDateTimePicker1, Qt::Key_Escape);
                QVERIFY(!d->isVisible());
                return;
            }
            // Every case reaching save leaves the window open, whether refused by a check or
            // answered no; focus is then checked on the named field.
            Dialogs::queueAnswer(false);
            d->btSalvar->click();
            QVERIFY(d->isVisible());
            if (!foco.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), foco);
        };
        naJanela([&](TfAgendamento* f) {
            busca(f, QStringLiteral("CARDIO"));
            f->btProximo->click();
            f->btDispAgenda->click();
            QVERIFY(dispVista);
            // Nothing was stored, so vAgenda stays false.
            QVERIFY(!f->vAgenda);
            f->btCancelar->click();
        });
        const QStringList vistas = Dialogs::messages();
        if (mensagens == QStringList{"*"}) {
            QCOMPARE(vistas.size(), 1);
            QVERIFY(vistas.first().startsWith(QStringLiteral("MARIA, confirma o lançamento da agenda ")));
        } else {
            QCOMPARE(vistas, mensagens);
        }
        QCOMPARE(um("select count(*) from agenda where id > 110").toInt(), 0);
    }

    // Opened with the proposal untouched: four hours after the server's time,
    // unless that wraps past midnight onto a time already gone. The server's
    // clock is set for the session to the time of each row.
    void disponibilizaProposta_data()
    {
        QTest::addColumn<QTime>("agora");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("morning") << QTime(9, 30) << true;
        QTest::newRow("last minute before 20:00") << QTime(19, 59, 30) << true;
        QTest::newRow("20:00 wraps to midnight") << QTime(20, 0) << false;
        QTest::newRow("late evening") << QTime(23, 10) << false;
    }
    void disponibilizaProposta()
    {
        QFETCH(QTime, agora);
        QFETCH(bool, aceito);
        // The session variable timestamp fixes now() for this connection at today's date with the
        // row's time.
        dm->SQLConexao.exec(QStringLiteral("set timestamp = unix_timestamp(concat(current_date, ' %1'))")
                                .arg(agora.toString(QStringLiteral("HH:mm:ss"))));
        // Restores the session clock when the test leaves, including when a failing QCOMPARE
        // returns early.
        struct Relogio {
            TdmCon* dm;
            ~Relogio() { dm->SQLConexao.exec(QStringLiteral("set timestamp = default")); }
        } relogio{dm};
        // Keeps the proposed date and time, picks the first address and answers yes. If save was
        // refused the window is closed here, so the chooser can go on.
        naDisp = [&](TfDispAgenda* d) {
            d->JvDBLookupCombo1->setCurrentIndex(0);
            Dialogs::queueAnswer(true);
            d->btSalvar->click();
            if (d->isVisible()) d->close();
        };
        naJanela([&](TfAgendamento* f) {
            busca(f, QStringLiteral("CARDIO"));
            f->btProximo->click();
            f->btDispAgenda->click();
            f->btCancelar->click();
        });
        // Counts new slots between 238 and 241 minutes after the fixed now. At 09:30 the proposal
        // is 13:30, 240 minutes on, and is stored. At 20:00, four hours gives 00:00, which is
        // before now on that date, so it is refused with the time message.
        const int criadas = um("select count(*) from agenda where id > 110 and dthinicial > now() + interval 238 minute "
                               "and dthinicial < now() + interval 241 minute").toInt();
        if (aceito) {
            QCOMPARE(criadas, 1);
        } else {
            QCOMPARE(Dialogs::messages().value(0), QStringLiteral("Informe uma data/hora maior que a atual!"));
            QCOMPARE(um("select count(*) from agenda where id > 110").toInt(), 0);
        }
    }

    // The three grid layouts are written at close.
    void layouts()
    {
        // Opening and cancelling is enough; each of the three layout names must then exist as a
        // file under vDirCOL.
        naJanela([&](TfAgendamento* f) { f->btCancelar->click(); });
        for (const char* nome : {TfAgendamento::LayoutProcedimentos, TfAgendamento::LayoutParceiros,
                                 TfAgendamento::LayoutAgenda})
            QVERIFY2(QFile::exists(dm->vDirCOL + QString::fromLatin1(nome)), nome);
    }
};

QTEST_MAIN(TestAgendamento)
#include "tst_agendamento.moc"
