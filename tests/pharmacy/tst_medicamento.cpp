// The pharmacy windows driven offscreen as the counter uses them: the list of
// hand-outs (opening, search, delete), a hand-out typed in its window and
// saved, the refusals, closing, and the pharmacy-only workstation.
#include "support/ModalDriver.h"
#include "support/Spoken.h"
#include "support/TestApp.h"

#include "core/IniFile.h"
#include "core/dCon.h"
#include "core/uFuncoes.h"
#include "screens/clients/uBusCli.h"
#include "screens/main/uLogin.h"
#include "screens/main/uPrincipal.h"
#include "screens/pharmacy/uCadMedicamento.h"
#include "screens/pharmacy/uMedicamento.h"
#include "ui/Application.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

// Qt Test runs these private slots in the order they are declared, and each test leaves its rows
// behind for the next. abertura expects id 201 at the top, which holds only before lancamento adds
// newer hand-outs and before the "own, Yes" case of excluir deletes 201.
class TestMedicamento : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Points into the object that app owns, so it is valid only from initTestCase until app is
    // reset in cleanupTestCase.
    TdmCon* dm = nullptr;
    // naJanela clears this on entry and fills it right after the actions run. The checks that
    // follow a naJanela call can therefore read what the window said, even after the window is
    // gone.
    QStringList mensagens;      // messages seen while the hand-out window was open
    // naJanela passes every modal dialog other than the hand-out window to this function. It must
    // be set before the key or click that opens such a dialog, or the QVERIFY inside naJanela
    // fails.
    std::function<void(QDialog*)> outraJanela;   // drives a window the hand-out window opens

    // Reads through the application's own connection, so it sees exactly what the screens have
    // written.
    QVariant um(const QString& sql) { return dm->SQLConexao.scalar(sql); }
    double estoque(int medicamento)
    {
        return um(QStringLiteral("select estoque from medicamento where empresa = 1 and id = %1").arg(medicamento)).toDouble();
    }
    // Counts the rows of every company and user. Tests compare it before and after to prove that
    // nothing, or exactly n rows, was written.
    int linhas() { return um("select count(*) from smedicamento").toInt(); }

    // selectAll comes first so the typed text replaces what the field held instead of being
    // appended to it.
    static void digita(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        // keyClicks with an empty string sends no keys, so Delete is what clears the selected
        // text.
        if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
        else QTest::keyClicks(e, text);
    }

    // Opens the hand-out window with "Novo" and runs `acoes` while it is shown.
    void naJanela(const std::function<void(TfCadMedicamento*)>& acoes)
    {
        // Set only when the hand-out window itself reached the handler. It proves that acNovo
        // really opened that window modally.
        bool visto = false;
        mensagens.clear();
        // acNovo is triggered inside answerModal, so the handler receives the dialog it opens
        // while that dialog is still modal.
        answerModal<QDialog>([&] { fMedicamento->acNovo->trigger(); }, [&](QDialog* d) {
            // Other dialogs, such as the client search, are driven by outraJanela. Returning here
            // keeps the hand-out actions from running a second time inside the nested window.
            if (d != fCadMedicamento) {
                QVERIFY(outraJanela);
                outraJanela(d);
                return;
            }
            visto = true;
            // Key events go to the active window's focused widget, so the window must be active
            // before acoes sends any keys.
            fCadMedicamento->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(fCadMedicamento));
            acoes(fCadMedicamento);
            // Taken before closing, because the close question below would otherwise be added to
            // the list.
            mensagens = Dialogs::messages();
            // If the actions left the window open, the close question is answered Yes. This ends
            // the modal loop so answerModal returns and the next test starts clean.
            if (fCadMedicamento->isVisible()) {
                Dialogs::queueAnswer(true);
                fCadMedicamento->closeForm();
            }
        });
        QVERIFY(visto);
        QVERIFY(!fCadMedicamento->isVisible());
        // No list row may be left half-edited, whatever the hand-out window did.
        QVERIFY(!fMedicamento->cdsCad.isEditing());
    }

    // The card typed and left, as the clerk does with Enter.
    static void cartao(TfCadMedicamento* f, const QString& texto)
    {
        digita(f->JvDBComboEdit1, texto);
        // Return leaves the field the way the clerk does. That is what looks the member up, fills
        // lbNome and moves focus to btNItem.
        QTest::keyClick(f->JvDBComboEdit1, Qt::Key_Return);
    }

    // A new item: the medicine picked with the keyboard, the quantity typed.
    static void item(TfCadMedicamento* f, const QString& medicamento, int quantidade)
    {
        // The new item must put focus on the medicine combo, or the arrow keys below would go
        // elsewhere.
        f->btNItem->click();
        QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->JvDBLookupCombo1));
        if (!medicamento.isEmpty()) {
            // Down the list with the arrow keys to the medicine.
            const int i = f->JvDBLookupCombo1->findText(medicamento, Qt::MatchStartsWith);
            QVERIFY(i >= 0);
            // Home goes to index 0, then i presses of Down reach index i. For example, i = 2 takes
            // two presses.
            QTest::keyClick(f->JvDBLookupCombo1, Qt::Key_Home);
            for (int n = 0; n < i; ++n) QTest::keyClick(f->JvDBLookupCombo1, Qt::Key_Down);
        }
        // Return is sent even when no medicine was chosen, so the item's own check runs on an
        // empty medicine.
        QTest::keyClick(f->JvDBLookupCombo1, Qt::Key_Return);
        // The spin box's inner line edit receives the digits, and selecting all first makes them
        // replace the default value.
        QLineEdit* e = f->JvDBSpinEdit1->findChild<QLineEdit*>();
        e->selectAll();
        QTest::keyClicks(e, QString::number(quantidade));
        QTest::keyClick(f->JvDBSpinEdit1, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        // Uses the same fixture file as the direct database tests, so ids such as 201 and 202 and
        // the names match across both files.
        QFile fixture(TestDb::sourcePath(QStringLiteral("tests/pharmacy/fixture.sql")));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        // Reads the fixture as UTF-8 because it holds accented names. The session user is 5 of
        // company 1, the one whose hand-outs count as "mine".
        app = std::make_unique<TestApp>(QStringLiteral("pharmacy_medicamento"),
                                        TestApp::Options().sql(QString::fromUtf8(fixture.readAll())).user(5, 1, "Paula Reis"));
        dm = &app->dm();
        // The login name gives the "(paula) - Paula Reis" text checked in the nusuario column.
        dm->vLogUser = QStringLiteral("paula");
        // Both windows are built once and reused by every test, and init shows the list again
        // before each one.
        fMedicamento = new TfMedicamento;
        fCadMedicamento = new TfCadMedicamento;
    }
    void cleanupTestCase()
    {
        // The windows go before app.reset(), since they use the connection that app owns.
        // fPrincipal exists only if estacaoDaFarmacia ran.
        delete fCadMedicamento;
        delete fMedicamento;
        delete fPrincipal;
        app.reset();
    }
    void init()
    {
        Dialogs::clearRecorded();
        fMedicamento->show();
        fMedicamento->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fMedicamento));
    }
    void cleanup()
    {
        // Closing also clears the search fields and ticks "only mine" again, as
        // pesquisaEFechamento checks. Each test therefore opens the list with the default filter.
        fMedicamento->closeForm();
        QVERIFY(!fMedicamento->isVisible());
    }

    void abertura()
    {
        QCOMPARE(fMedicamento->windowTitle(), QStringLiteral("Farmácia"));
        db::RowSet& c = fMedicamento->cdsCad;
        // The opening list stops at 100 rows even though the user has more hand-outs.
        QCOMPARE(c.rowCount(), 100);
        QCOMPARE(c.value(0, "id").toInt(), 201);
        QCOMPARE(c.value(0, "nusuario").toString(), QStringLiteral("(paula) - Paula Reis"));
        QCOMPARE(fMedicamento->grCad->visibleFields(),
                 QStringList({"id", "nome", "cpf", "carteira", "nmedicamento", "dthsaida", "nusuario"}));
        // Hand-outs can only be added or deleted from the list, never edited.
        QVERIFY(!fMedicamento->acEditar->isVisible());
        QVERIFY(fMedicamento->acNovo->isVisible() && fMedicamento->acExcluir->isVisible());
        QVERIFY(fMedicamento->cbLancamentos->isChecked());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fMedicamento->grCad));
    }

    // Enter in a search field searches; closing clears the fields and ticks
    // "only mine" again.
    void pesquisaEFechamento()
    {
        // Unticking "only mine" widens the search to every user of the company. Without it, 202,
        // which belongs to another user, could not be found.
        fMedicamento->cbLancamentos->setChecked(false);
        digita(fMedicamento->edMedicamento, QStringLiteral("amox"));
        // The field turns typed letters to upper case as they arrive.
        QCOMPARE(fMedicamento->edMedicamento->text(), QStringLiteral("AMOX"));
        QTest::keyClick(fMedicamento->edMedicamento, Qt::Key_Return);
        QCOMPARE(fMedicamento->cdsCad.rowCount(), 1);
        QCOMPARE(fMedicamento->cdsCad.value(0, "id").toInt(), 202);
        // The date is set only after the search, so the check below proves that closing clears it.
        fMedicamento->edDtlanc->setDate(QDate(2026, 3, 10));
        fMedicamento->closeForm();
        QVERIFY(fMedicamento->edMedicamento->text().isEmpty() && fMedicamento->edDtlanc->isBlank());
        QVERIFY(fMedicamento->cbLancamentos->isChecked());
        // Closing writes the grid's column file into the user's column directory.
        QVERIFY(QFile::exists(dm->vDirCOL + "medicamento.col"));
        // cleanup closes the list again, so it must be showing when this test ends.
        fMedicamento->show();
    }

    void excluir_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<bool>("excluido");
        // 202 belongs to another user, so the refusal comes before any question and the queued
        // answer is never consumed.
        QTest::newRow("another user's") << 202 << true
                                        << QStringList{"Não é possível a exclusão de lançamento de outro usuário."} << false;
        // This row runs before "own, Yes", so 201 still exists here and is deleted only in the
        // next row.
        QTest::newRow("own, No") << 201 << false << QStringList{"Excluir Registro?"} << false;
        QTest::newRow("own, Yes") << 201 << true << QStringList{"Excluir Registro?"} << true;
    }
    void excluir()
    {
        QFETCH(int, id);
        QFETCH(bool, resposta);
        QFETCH(QStringList, esperado);
        QFETCH(bool, excluido);
        fMedicamento->cbLancamentos->setChecked(false);
        fMedicamento->btPesquisar->click();
        QVERIFY(fMedicamento->cdsCad.locate("id", id));
        const int medicamento = fMedicamento->cdsCad.asInt("medicamento");
        // Read before the delete, because once the row is gone the list can no longer give the
        // quantity.
        const double antes = estoque(medicamento), quantidade = fMedicamento->cdsCad.asDouble("quantidade");
        Dialogs::queueAnswer(resposta);
        fMedicamento->acExcluir->trigger();
        QCOMPARE(Dialogs::messages(), esperado);
        QCOMPARE(um(QStringLiteral("select count(*) from smedicamento where id = %1").arg(id)).toInt(), excluido ? 0 : 1);
        // A delete gives the quantity back to stock, for example 3 units of medicine 1 for
        // hand-out 201. A refused or declined delete leaves the stock unchanged.
        QCOMPARE(estoque(medicamento), antes + (excluido ? quantidade : 0));
        QCOMPARE(fMedicamento->cdsCad.locate("id", id), !excluido);
        // The list must hold no pending change after a delete, whether it was refused, declined or
        // done.
        QVERIFY(!fMedicamento->cdsCad.hasChanges());
    }

    // The whole hand-out from the keyboard: the card (lower-case letters
    // dropped), two items of one medicine and one without stock, saved.
    void lancamento()
    {
        const double dipirona = estoque(1), amoxicilina = estoque(2);
        // The first of the three saved rows is expected to take this id, and the newest row to
        // take proximo + 2.
        const int antes = linhas(), proximo = um("select max(id) + 1 from smedicamento").toInt();
        naJanela([&](TfCadMedicamento* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Farmácia"));
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->JvDBComboEdit1));
            QVERIFY(f->btNItem->isEnabled() && !f->btSItem->isEnabled());
            // The letters are dropped as they are typed, so "1002abc00300001" ends up as
            // "100200300001".
            cartao(f, QStringLiteral("1002abc00300001"));
            QCOMPARE(f->JvDBComboEdit1->text(), QStringLiteral("100200300001"));
            QCOMPARE(f->lbNome->text(), QStringLiteral("JOANA DARC SILVA"));
            // spokenName reads what assistive technology announces: the label's caption followed
            // by its text.
            QCOMPARE(spokenName(f->lbNome), QStringLiteral("Nome: JOANA DARC SILVA"));
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->btNItem));
            item(f, QStringLiteral("DIP"), 3);
            QCOMPARE(f->lbUnidade->text(), QStringLiteral("COMPRIMIDO"));
            QCOMPARE(spokenName(f->lbUnidade), QStringLiteral("Unidade: COMPRIMIDO"));
            item(f, QStringLiteral("DIP"), 2);
            item(f, QStringLiteral("AMOX"), 4);
            QCOMPARE(f->cdsItem.rowCount(), 3);
            QCOMPARE(f->cdsItem.value(2, "nmedicamento").toString(), QStringLiteral("AMOXICILINA 500 MG"));
            QCOMPARE(f->cdsItem.value(2, "unmed").toString(), QStringLiteral("CÁPSULA"));
            QVERIFY(f->btNItem->isEnabled() && !f->btSItem->isEnabled());
            // Yes answers the "Deseja realmente lançar" question that saving asks.
            Dialogs::queueAnswer(true);
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        QCOMPARE(mensagens, QStringList{"Deseja realmente lançar os medicamentos listados?"});
        QCOMPARE(linhas(), antes + 3);
        QCOMPARE(estoque(1), dipirona - 5);
        QCOMPARE(estoque(2), amoxicilina - 4);
        // Amoxicillin starts with no stock in the fixture, so the hand-out drives its stock
        // negative rather than being refused.
        QVERIFY(estoque(2) < 0);
        // The first row is the first DIP item. Its lot, expiry and prices come from the medicine
        // list, not from anything typed.
        QCOMPARE(um(QStringLiteral("select concat_ws('|', cliente, empcliente, empusu, usuario, lote, validade, custo, valor) "
                                   "from smedicamento where id = %1").arg(proximo)).toString(),
                 QStringLiteral("1|1|1|5|L2360B|2030-01-31|0.1200|0.5000"));
        // The list shows them, newest first, and holds nothing pending.
        db::RowSet& c = fMedicamento->cdsCad;
        QCOMPARE(c.value(0, "id").toInt(), proximo + 2);
        QCOMPARE(c.value(0, "nome").toString(), QStringLiteral("JOANA DARC SILVA"));
        QCOMPARE(c.value(0, "nmedicamento").toString(), QStringLiteral("AMOXICILINA 500 MG"));
        QVERIFY(!c.hasChanges());
    }

    void recusas_data()
    {
        QTest::addColumn<QString>("carteira");
        QTest::addColumn<QString>("medicamento");   // empty: no item
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<QString>("foco");
        // An item is added, but the missing card is reported first and focus goes back to the
        // card.
        QTest::newRow("no card") << "" << "DIP" << 1 << QStringList{"Informe o Cliente!"} << "JvDBComboEdit1";
        // Leaving the card already said so; saving says it again.
        QTest::newRow("card of nobody") << "999" << "" << 0 << QStringList{"Cliente não localizado!"} << "JvDBComboEdit1";
        QTest::newRow("no items") << "100200300002" << "" << 0 << QStringList{"Não há Medicamentos para lançar."} << "";
        QTest::newRow("answer No") << "100200300002" << "DIP" << 1
                                   << QStringList{"Deseja realmente lançar os medicamentos listados?"} << "";
    }
    void recusas()
    {
        QFETCH(QString, carteira);
        QFETCH(QString, medicamento);
        QFETCH(int, quantidade);
        QFETCH(QStringList, esperado);
        QFETCH(QString, foco);
        const int antes = linhas();
        const double dipirona = estoque(1);
        naJanela([&](TfCadMedicamento* f) {
            if (!carteira.isEmpty()) cartao(f, carteira);
            if (carteira == QLatin1String("999")) {
                QCOMPARE(Dialogs::messages(), QStringList{"Cliente não localizado!"});
                QTRY_COMPARE(f->focusWidget(), static_cast<QWidget*>(f->JvDBComboEdit1));
                QVERIFY(f->lbNome->text().isEmpty());
            }
            if (!medicamento.isEmpty()) item(f, medicamento, quantidade);
            // Cleared so that only what saving says is compared, not the messages from leaving the
            // card.
            Dialogs::clearRecorded();
            // No is consumed only in the "answer No" case. The other cases are refused before any
            // question is asked.
            Dialogs::queueAnswer(false);
            f->btSalvarClick();
            QVERIFY(f->isVisible());
            if (!foco.isEmpty()) QCOMPARE(f->focusWidget()->objectName(), foco);
            QCOMPARE(Dialogs::messages(), esperado);
            Dialogs::clearRecorded();
            // Cancelling asks whether to close, and Yes closes the window without saving.
            Dialogs::queueAnswer(true);
            f->btCancelar->click();
            QVERIFY(!f->isVisible());
        });
        QCOMPARE(linhas(), antes);
        QCOMPARE(estoque(1), dipirona);
    }

    // Enter on a blank card number opens the client search; the client
    // picked there becomes the member.
    void buscaCliente()
    {
        naJanela([&](TfCadMedicamento* f) {
            // Set before the Return that opens the search, because naJanela sends that window
            // here.
            outraJanela = [](QDialog* d) {
                auto* busca = qobject_cast<TfBusCli*>(d);
                QVERIFY(busca);
                busca->edCarteira->setText(QStringLiteral("100200300002"));
                busca->btPesquisar->click();
                busca->btConfirmar->click();
            };
            f->JvDBComboEdit1->setFocus();
            QTest::keyClick(f->JvDBComboEdit1, Qt::Key_Return);
            // Cleared so that any later unexpected dialog fails the QVERIFY in naJanela instead of
            // being driven silently.
            outraJanela = {};
            QCOMPARE(f->JvDBComboEdit1->text(), QStringLiteral("100200300002"));
            QCOMPARE(f->lbNome->text(), QStringLiteral("PEDRO ALVES"));
            QCOMPARE(f->cdsCad()->asInt("cliente"), 2);
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->btNItem));
        });
        QCOMPARE(Dialogs::recorded().first().text, QStringLiteral("fCadMedicamento"));
    }

    void recusasDoItem_data()
    {
        QTest::addColumn<QString>("medicamento");
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("no medicine") << "" << 2 << "Informe o Medicamento!" << "JvDBLookupCombo1";
        QTest::newRow("quantity 0") << "PARA" << 0 << "Informe a Quantidade!" << "JvDBSpinEdit1";
    }
    void recusasDoItem()
    {
        QFETCH(QString, medicamento);
        QFETCH(int, quantidade);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        naJanela([&](TfCadMedicamento* f) {
            item(f, medicamento, quantidade);
            QCOMPARE(Dialogs::messages(), QStringList{mensagem});
            QCOMPARE(f->focusWidget()->objectName(), foco);
            // A refused item stays in edit: save-item is on and new-item is off until the item is
            // cancelled.
            QVERIFY(f->cdsItem.isEditing() && f->btSItem->isEnabled() && !f->btNItem->isEnabled());
            f->btCItem->click();
            QVERIFY(f->cdsItem.isEmpty());
        });
    }

    // The lot and prices stored are those of the medicine list read when the
    // window was shown, not what the table holds by the time of saving.
    void loteDaLista()
    {
        const int proximo = um("select max(id) + 1 from smedicamento").toInt();
        naJanela([&](TfCadMedicamento* f) {
            cartao(f, QStringLiteral("100200300002"));
            // Changed after the window read the medicine list but before the item is picked. The
            // saved row must not pick up these values.
            dm->SQLConexao.exec("update medicamento set lote = 'NOVO', valor = 9 where empresa = 1 and id = 3");
            item(f, QStringLiteral("PARA"), 1);
            Dialogs::queueAnswer(true);
            f->btSalvar->click();
        });
        // Puts the fixture values back, and the saved row must match them, "L2492C 0.6000".
        dm->SQLConexao.exec("update medicamento set lote = 'L2492C', valor = 0.6 where empresa = 1 and id = 3");
        QCOMPARE(um(QStringLiteral("select concat(lote, ' ', valor) from smedicamento where id = %1").arg(proximo)).toString(),
                 QStringLiteral("L2492C 0.6000"));
    }

    // A database error while saving: the error box, the window stays open
    // with what was typed, nothing written.
    void erroAoSalvar()
    {
        const int antes = linhas();
        const double dipirona = estoque(1);
        naJanela([&](TfCadMedicamento* f) {
            cartao(f, QStringLiteral("100200300002"));
            item(f, QStringLiteral("DIP"), 2);
            item(f, QStringLiteral("PARA"), 1);
            // The rows go in, the stock cannot be lowered.
            dm->SQLConexao.exec("rename table medicamento to medicamento_fora");
            Dialogs::queueAnswer(true);
            f->btSalvar->click();
            // Renamed back before any check, since estoque and linhas query medicamento.
            dm->SQLConexao.exec("rename table medicamento_fora to medicamento");
            QVERIFY(f->isVisible());
            QCOMPARE(Dialogs::recorded().last().kind, QStringLiteral("error"));
            // The typed items and the member survive the failure, so the clerk can save again.
            QCOMPARE(f->cdsItem.rowCount(), 2);
            QCOMPARE(f->lbNome->text(), QStringLiteral("PEDRO ALVES"));
        });
        QCOMPARE(linhas(), antes);
        QCOMPARE(estoque(1), dipirona);
    }

    // Closing asks until the hand-out is saved or cancelled, even with no items.
    void fechamento()
    {
        naJanela([&](TfCadMedicamento* f) {
            // Escape asks before closing even with no items, and No keeps the window open.
            Dialogs::queueAnswer(false);
            QTest::keyClick(f, Qt::Key_Escape);
            QVERIFY(f->isVisible());
            QCOMPARE(Dialogs::messages(), QStringList{"Deseja cancelar a operação e fechar a tela?"});
            Dialogs::queueAnswer(true);
            QTest::keyClick(f, Qt::Key_Escape);
            QVERIFY(!f->isVisible());
        });
        // Closing the hand-out window writes its own column file.
        QVERIFY(QFile::exists(dm->vDirCOL + "cadmedicamento.col"));
        naJanela([&](TfCadMedicamento* f) {
            Dialogs::clearRecorded();
            // The cancel button on an empty hand-out closes the window without asking anything.
            f->btCancelar->click();
            QVERIFY(!f->isVisible());
            QVERIFY(Dialogs::messages().isEmpty());
        });
    }

    // A pharmacy-only workstation: after login the menu offers "Farmácia"
    // alone, and it opens the list.
    void estacaoDaFarmacia()
    {
        // Hidden first, so the menu action below must be what shows the list.
        fMedicamento->closeForm();
        DefineEncerramento([] {});
        fPrincipal = new TfPrincipal;
        SetFormParent(fPrincipal);
        // Connects each registered screen that has a menu action to the main window, as the
        // application does at start.
        for (const TelaRegistrada& t : TelasRegistradas())
            if (!t.acao.isEmpty()) fPrincipal->wire(t.acao, t.abre);
        fLogin = new TfLogin(fPrincipal);
        // The ini tells the login which database to use, with the password scrambled by
        // EmbaralhaSenha. The USUARIO MEDICAMENTO entry marks the pharmacy-only workstation.
        IniFile ini(dm->vArqIni);
        ini.WriteString("BANCO", "BASE", app->db().name());
        ini.WriteString("BANCO", "HOST", app->db().hostName());
        ini.WriteString("BANCO", "USUARIO", app->db().user());
        ini.WriteString("BANCO", "SENHA", EmbaralhaSenha(app->db().password()));
        ini.WriteInteger("USUARIO", "MEDICAMENTO", 1);
        fLogin->show();
        fLogin->edUsuario->setText(QStringLiteral("paula"));
        fLogin->edSenha->setText(QStringLiteral("demo"));
        fLogin->btEntrar->click();
        QVERIFY(!fLogin->isVisible());
        // The login must have resolved "paula" to user 5, the fixture's pharmacy user.
        QCOMPARE(dm->vIdUser, 5);
        QStringList visiveis;
        for (QAction* a : fPrincipal->acMenu())
            if (a->isVisible()) visiveis << a->objectName();
        // Only the pharmacy action may remain visible on this workstation.
        QCOMPARE(visiveis, QStringList{"acMedicamentos"});
        QVERIFY(fPrincipal->acMedicamentos->isEnabled());
        fPrincipal->acMedicamentos->trigger();
        QVERIFY(fMedicamento->isVisible());
        // The list opened from the menu starts with the logged-in user's own hand-outs.
        QCOMPARE(fMedicamento->cdsCad.value(0, "usuario").toInt(), 5);
        dm->SQLConexao.setHook(nullptr);
    }
};

QTEST_MAIN(TestMedicamento)
#include "tst_medicamento.moc"
