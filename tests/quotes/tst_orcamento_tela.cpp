// The quote builder and its save and open windows, driven offscreen as the
// clerk uses them: lines and partners, the orange rows, the voucher made
// through the slot chooser, the closing question, saving and reopening.
#include "support/Spoken.h"
#include "support/ModalWindows.h"
#include "support/TestApp.h"

#include "core/dCon.h"
#include "screens/quotes/uAbrirOrc.h"
#include "screens/quotes/uOrcamento.h"
#include "screens/quotes/uSalvarOrc.h"
#include "screens/vouchers/uFicha.h"
#include "screens/vouchers/uGerGuia.h"
#include "ui/AbreForm.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Drives the quote builder and the windows it opens as a clerk would, on an app whose database is
// loaded from the quote fixture with user 5 of company 1. Each test opens the builder with abre,
// types into the search box and adds results from the result grid. Modal windows (slot chooser,
// save, open) are scripted by handlers registered on janelas before the click that shows them.
// Questions are pre-answered with Dialogs::queueAnswer, and every message shown is read back from
// Dialogs::messages. init and cleanup reset handlers, messages, open windows and saved quotes, so
// each test starts from an empty builder.
class TestOrcamentoTela : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Points into app, so it is valid only while app lives; set in initTestCase.
    TdmCon* dm = nullptr;
    ModalWindows janelas{ModalWindows::Strict, ModalWindows::ActivateAll};   // what each modal window does when shown

    // Shows the global builder and waits until it is exposed, so focus checks and key clicks reach
    // its widgets; a window that never shows only warns, and the test then fails on its later
    // checks.
    TfOrcamento* abre()
    {
        AbreForm(fOrcamento);
        if (!QTest::qWaitForWindowExposed(fOrcamento)) qWarning("fOrcamento not exposed");
        return fOrcamento;
    }
    // The box is cleared first so the typed text replaces the last search; Return runs the search,
    // which leaves the text upper-cased ("hemo" reads back as "HEMO").
    static void busca(TfOrcamento* f, const QString& texto)
    {
        f->edBusPro->setFocus();
        f->edBusPro->clear();
        QTest::keyClicks(f->edBusPro, texto);
        QTest::keyClick(f->edBusPro, Qt::Key_Return);
    }
    // Searches the text and adds the first result with Enter.
    static void adiciona(TfOrcamento* f, const QString& texto)
    {
        busca(f, texto);
        // Return on the result grid adds its current row, which is the first result right after a
        // search.
        QTest::keyClick(f->grProcedimento, Qt::Key_Return);
    }
    // Currency values go through toSql so totals compare as plain text such as "275"; an inactive
    // row set yields an empty list because of the isActive check in the loop condition.
    static QStringList coluna(const db::RowSet& rs, const QString& campo)
    {
        QStringList out;
        for (int r = 0; rs.isActive() && r < rs.rowCount(); ++r) {
            const QVariant v = rs.value(r, campo);
            out << (v.metaType() == QMetaType::fromType<db::Currency>() ? v.value<db::Currency>().toSql() : v.toString());
        }
        return out;
    }
    // A row counts as orange only when column 0 has an explicit foreground of RGB(219, 102, 15);
    // no colour set means the default, not orange.
    static bool laranja(TfOrcamento* f, int linha)
    {
        const QVariant c = f->grMedico->model()->index(linha, 0).data(Qt::ForegroundRole);
        return c.isValid() && c.value<QColor>() == QColor(219, 102, 15);
    }
    // Makes the first row with that name current and returns what setCurrent reports; no match
    // returns false and leaves the current row as it was.
    static bool vaiPara(db::RowSet& rs, const QString& nome)
    {
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.value(r, QStringLiteral("nome")).toString() == nome) return rs.setCurrent(r);
        return false;
    }
    // Closes the builder answering the closing question, if it comes, with Yes.
    void fecha()
    {
        // Nothing to close when hidden; otherwise Yes is queued before closing, since the closing
        // question, if it is asked, takes its answer from the queue.
        if (!fOrcamento->isVisible()) return;
        Dialogs::queueAnswer(true);
        fOrcamento->closeForm();
        QVERIFY(!fOrcamento->isVisible());
    }

private slots:
    void initTestCase()
    {
        // The fixture file is read whole and handed to the app as the SQL that fills its database.
        QFile fx(TestDb::sourcePath(QStringLiteral("tests/quotes/orcamento-fixture.sql")));
        QVERIFY(fx.open(QIODevice::ReadOnly));
        // User 5 is the value later expected in the saved quote's usuario column.
        app = std::make_unique<TestApp>(QStringLiteral("quotes_tela"),
                                        TestApp::Options().user(5, 1, QStringLiteral("MARIA")).sql(QString::fromUtf8(fx.readAll())));
        dm = &app->dm();
        // Only the builder and the slot chooser are created from the registry; the voucher window
        // fFicha appears only once a voucher is made.
        for (const TelaRegistrada& t : TelasRegistradas())
            if (t.nome == QLatin1String("fOrcamento") || t.nome == QLatin1String("fGerGuia")) t.cria();
        QVERIFY(fOrcamento && fGerGuia);
        // The registry must also tie the builder to the acOrcamento action.
        QVERIFY(std::any_of(TelasRegistradas().cbegin(), TelasRegistradas().cend(), [](const TelaRegistrada& t) {
            return t.nome == QLatin1String("fOrcamento") && t.acao == QLatin1String("acOrcamento");
        }));
    }
    void cleanupTestCase()
    {
        // The screens go before the app that owns dm; fFicha is null when no voucher was made, and
        // deleting null does nothing.
        delete fFicha;
        delete fGerGuia;
        delete fOrcamento;
        app.reset();
    }
    void init()
    {
        // Messages and handlers from the previous test are dropped, so each test's checks see only
        // its own dialogs.
        Dialogs::clearRecorded();
        janelas.clear();
    }
    void cleanup()
    {
        fecha();
        // gerarVoucher leaves the voucher window open; it is closed with Yes queued for its
        // question.
        if (fFicha && fFicha->isVisible()) {
            Dialogs::queueAnswer(true);
            fFicha->closeForm();
        }
        // Items go before their quotes; emptying both keeps the counts checked in later tests
        // starting at zero.
        dm->SQLConexao.exec(QStringLiteral("delete from iorcamento"));
        dm->SQLConexao.exec(QStringLiteral("delete from orcamento"));
    }

    // Lines come only from the search, repeats allowed; the partners follow every
    // add and remove; a partner that cannot do every line is orange.
    void linhas()
    {
        TfOrcamento* f = abre();
        // Opening puts the focus in the search box.
        QCOMPARE(QApplication::focusWidget(), f->edBusPro);
        QVERIFY(f->sdsMedico.isEmpty());
        // With no search result, Add adds nothing, and Remove on an empty list does nothing.
        f->btAdicionar->click();                          // nothing searched: nothing happens
        f->btRemAge->click();
        QVERIFY(f->cdsProc.isEmpty());

        adiciona(f, QStringLiteral("hemo"));
        QCOMPARE(f->edBusPro->text(), QStringLiteral("HEMO"));
        adiciona(f, QStringLiteral("glic"));
        busca(f, QStringLiteral("hemo"));
        // A double-click on the result adds it too, so the third line repeats service 12.
        emit f->grProcedimento->rowDoubleClicked();
        QCOMPARE(coluna(f->cdsProc, "id"), (QStringList{"12", "7", "12"}));
        // The filter lists the line ids quoted, in line order, with repeats kept.
        QCOMPARE(f->vFiltro, QStringLiteral("'12','7','12'"));
        QCOMPARE(f->lbTotal->text(), QStringLiteral("3"));
        QCOMPARE(spokenName(f->lbTotal), QStringLiteral("Total Serviços: 3"));
        QCOMPARE(coluna(f->sdsMedico, "nome"), (QStringList{"CLINICA DELTA", "CLINICA DELTA - DR UM", "CLINICA BETA", "CLINICA ALFA"}));
        QCOMPARE(coluna(f->sdsMedico, "total"), (QStringList{"200", "330", "198", "275"}));
        // DELTA's own free slot is at an address of another company: it is free all the same.
        QCOMPARE(coluna(f->sdsMedico, "agdisponivel"), (QStringList{"SIM", "SIM", "SIM", "NÃO"}));
        // Only DELTA (row 0) and BETA (row 2) are orange: each covers two of the three lines.
        QCOMPARE((QList<bool>{laranja(f, 0), laranja(f, 1), laranja(f, 2), laranja(f, 3)}), (QList<bool>{true, false, true, false}));

        // A search with no match empties the results, so the following Return adds nothing and
        // three lines remain.
        busca(f, QStringLiteral("nada disso"));
        QVERIFY(f->cdsProcedimento.isEmpty());
        QTest::keyClick(f->grProcedimento, Qt::Key_Return);
        QCOMPARE(f->cdsProc.rowCount(), 3);

        // Without the glucose line everyone can do the whole quote.
        QVERIFY(f->cdsProc.setCurrent(1));
        f->btRemAge->click();
        QCOMPARE(coluna(f->cdsProc, "id"), (QStringList{"12", "12"}));
        QCOMPARE(f->lbTotal->text(), QStringLiteral("2"));
        // All four partners stay, and none is orange since each offers the blood count.
        QCOMPARE(f->sdsMedico.rowCount(), 4);
        for (int r = 0; r < 4; ++r) QVERIFY(!laranja(f, r));
        // The last two removes empty the lines, and with them the partner list and the filter.
        f->btRemAge->click();
        f->btRemAge->click();
        QVERIFY(f->cdsProc.isEmpty());
        QVERIFY(f->sdsMedico.isEmpty());
        QCOMPARE(f->vFiltro, QString());
        QVERIFY(Dialogs::messages().isEmpty());
    }

    // The chosen partner physician and slot become a voucher with one item per
    // line at that physician's prices; the builder closes without asking.
    void gerarVoucher()
    {
        TfOrcamento* f = abre();
        // An empty builder refuses to make a voucher and says so.
        f->btGerarGuia->click();
        QCOMPARE(Dialogs::messages(), QStringList{"Não há Procedimentos/Parceiros para gerar o Voucher."});
        adiciona(f, QStringLiteral("hemo"));
        adiciona(f, QStringLiteral("glic"));
        adiciona(f, QStringLiteral("hemo"));
        // The current partner row decides the voucher: here partner 4 with physician 1.
        QVERIFY(vaiPara(f->sdsMedico, QStringLiteral("CLINICA DELTA - DR UM")));

        // Leaving the chooser without a slot changes nothing.
        janelas.on(QStringLiteral("fGerGuia"), [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        Dialogs::clearRecorded();
        f->btGerarGuia->click();
        QVERIFY(f->isVisible());
        QVERIFY(!f->vGerGuia);
        QVERIFY(!fFicha || !fFicha->isVisible());

        // The chooser offers a single free slot, and Return takes it.
        janelas.on(QStringLiteral("fGerGuia"), [](QDialog* d) {
            auto* g = static_cast<TfGerGuia*>(d);
            QCOMPARE(g->sdsAgenda.rowCount(), 1);
            QTest::keyClick(g->grAgenda, Qt::Key_Return);
        });
        f->btGerarGuia->click();
        QVERIFY(Dialogs::messages().isEmpty());
        // The builder closes without its closing question and the voucher window opens.
        QVERIFY(!f->isVisible());
        QVERIFY(fFicha && fFicha->isVisible());
        QStringList itens;
        for (int r = 0; r < fFicha->cdsICad.rowCount(); ++r)
            itens << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(fFicha->cdsICad.value(r, "agenda").toInt())
                         .arg(fFicha->cdsICad.value(r, "parceiro").toInt())
                         .arg(fFicha->cdsICad.value(r, "medico").toInt())
                         .arg(fFicha->cdsICad.value(r, "servico").toInt())
                         .arg(fFicha->cdsICad.value(r, "total").value<db::Currency>().toSql());
        // Each line becomes an item on slot 505 for partner 4, physician 1; the totals 132 + 66 +
        // 132 give the voucher total of 330.
        QCOMPARE(itens, (QStringList{"505|4|1|12|132", "505|4|1|7|66", "505|4|1|12|132"}));
        QCOMPARE(fFicha->cdsCad.asCurrency("total").toSql(), QStringLiteral("330"));
        QCOMPARE(fFicha->cdsCad.asInt("parceiro"), 4);
        QVERIFY(!fFicha->lbParceiro->text().isEmpty());

        // While that voucher is open, a quote for another partner does not mix into it.
        f = abre();
        adiciona(f, QStringLiteral("glic"));
        QVERIFY(vaiPara(f->sdsMedico, QStringLiteral("CLINICA ALFA")));
        // No chooser handler is set: the refusal for a different partner comes first.
        janelas.clear();
        f->btGerarGuia->click();
        QCOMPARE(Dialogs::messages(), QStringList{"Não é possível selecionar parceiros diferentes para o mesmo voucher."});
        QVERIFY(f->isVisible());
        // The open voucher keeps its three items.
        QCOMPARE(fFicha->cdsICad.rowCount(), 3);
    }

    // Closing with lines asks; No keeps the quote. Without lines it just closes.
    void fechar()
    {
        TfOrcamento* f = abre();
        // Escape with no lines closes at once, with no question.
        QTest::keyClick(f->edBusPro, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        QVERIFY(Dialogs::messages().isEmpty());

        f = abre();
        adiciona(f, QStringLiteral("glic"));
        // With a line present, Escape asks; No keeps the builder and its line.
        Dialogs::queueAnswer(false);
        QTest::keyClick(f->grOrcamento, Qt::Key_Escape);
        QCOMPARE(Dialogs::messages(), QStringList{"Deseja cancelar a operação e fechar a tela?"});
        QVERIFY(f->isVisible());
        QCOMPARE(f->cdsProc.rowCount(), 1);
        Dialogs::queueAnswer(true);
        QTest::keyClick(f->grOrcamento, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        // The next showing starts an empty quote.
        f = abre();
        QVERIFY(f->cdsProc.isEmpty());
        QVERIFY(f->edBusPro->text().isEmpty());
    }

    // Saved with a client and the proposed remarks, reopened onto the lines the
    // builder already holds, then deleted.
    void salvarEAbrir()
    {
        TfOrcamento* f = abre();
        // Saving with no lines is refused.
        f->acSalvarOrc->trigger();
        QCOMPARE(Dialogs::messages(), QStringList{"Não há itens para salvar."});
        adiciona(f, QStringLiteral("hemo"));
        adiciona(f, QStringLiteral("glic"));
        adiciona(f, QStringLiteral("hemo"));
        // The proposed remarks come from the current partner: name and total, 275 shown as "R$
        // 275,00".
        QVERIFY(vaiPara(f->sdsMedico, QStringLiteral("CLINICA ALFA")));

        Dialogs::clearRecorded();
        janelas.on(QStringLiteral("fSalvarOrc"), [this](QDialog* d) {
            auto* s = static_cast<TfSalvarOrc*>(d);
            QCOMPARE(s->windowTitle(), QStringLiteral("Salvar Orçamento"));
            QCOMPARE(QApplication::focusWidget(), s->JvDBComboEdit1);
            QCOMPARE(s->DBEdit1->text(), QStringLiteral("CLINICA ALFA - R$ 275,00"));
            // Of "X9x" the card field keeps only "X9": the last character is not accepted.
            QTest::keyClicks(s->JvDBComboEdit1, QStringLiteral("X9x"));
            QCOMPARE(s->JvDBComboEdit1->text(), QStringLiteral("X9"));
            QTest::keyClick(s->JvDBComboEdit1, Qt::Key_Return);      // on to the remarks: the card is looked up
            // An unknown card shows a message and sends the focus back to the card field.
            QCOMPARE(Dialogs::messages(), QStringList{"Cliente não localizado!"});
            QTRY_COMPARE(QApplication::focusWidget(), s->JvDBComboEdit1);
            s->btConcluir->click();                                    // still refused, nothing written
            QCOMPARE(app->um(QStringLiteral("select count(*) from orcamento")).toInt(), 0);
            s->JvDBComboEdit1->clear();
            // A known card fills in the client's name and moves the focus to the remarks; Return
            // there moves on to Concluir, and Return on Concluir saves.
            QTest::keyClicks(s->JvDBComboEdit1, QStringLiteral("C001"));
            QTest::keyClick(s->JvDBComboEdit1, Qt::Key_Return);
            QCOMPARE(s->lbNome->text(), QStringLiteral("ANA SOUZA"));
            QCOMPARE(spokenName(s->lbNome), QStringLiteral("Nome: ANA SOUZA"));
            QCOMPARE(spokenName(s->lbCarteira), QStringLiteral("Carteirinha: C001"));
            QCOMPARE(QApplication::focusWidget(), s->DBEdit1);
            QTest::keyClick(s->DBEdit1, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), s->btConcluir);
            Dialogs::clearRecorded();
            QTest::keyClick(s->btConcluir, Qt::Key_Return);
            QCOMPARE(Dialogs::messages(), QStringList{"Orçamento salvo com sucesso!"});
        });
        f->acSalvarOrc->trigger();
        // One quote row: id 1, card C001, the proposed remarks and user 5; its items follow the
        // line order 12, 7, 12.
        QCOMPARE(app->um(QStringLiteral("select concat(id,'|',carteira,'|',observacao,'|',usuario) from orcamento")).toString(),
                 QStringLiteral("1|C001|CLINICA ALFA - R$ 275,00|5"));
        QCOMPARE(app->um(QStringLiteral("select group_concat(servico order by id) from iorcamento")).toString(),
                 QStringLiteral("12,7,12"));
        QCOMPARE(f->cdsProc.rowCount(), 3);       // the builder keeps its lines

        // Leaving the save window any other way asks first.
        janelas.on(QStringLiteral("fSalvarOrc"), [](QDialog* d) {
            Dialogs::queueAnswer(false);
            QTest::keyClick(d, Qt::Key_Escape);
            QVERIFY(d->isVisible());
            Dialogs::queueAnswer(true);
            QTest::keyClick(d, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
        });
        Dialogs::clearRecorded();
        f->acSalvarOrc->trigger();
        QCOMPARE(Dialogs::messages().count(QStringLiteral("Deseja cancelar a operação e fechar a tela?")), 2);
        QCOMPARE(app->um(QStringLiteral("select count(*) from orcamento")).toInt(), 1);

        // The open window lists the saved quote with its client and user names and its item
        // descriptions; Return on the grid opens it.
        janelas.on(QStringLiteral("fAbrirOrc"), [](QDialog* d) {
            auto* a = static_cast<TfAbrirOrc*>(d);
            QCOMPARE(a->cdsOrcamento.rowCount(), 1);
            QCOMPARE(a->cdsOrcamento.asString("nome"), QStringLiteral("ANA SOUZA"));
            QCOMPARE(a->cdsOrcamento.asString("nusuario"), QStringLiteral("MARIA ATENDENTE"));
            QCOMPARE(coluna(a->cdsItens, "descricao"), (QStringList{"HEMOGRAMA COMPLETO", "GLICEMIA", "HEMOGRAMA COMPLETO"}));
            QTest::keyClick(a->JvDBGrid1, Qt::Key_Return);
        });
        f->acAbrirOrc->trigger();
        // The opened lines are added after the three already in the builder, giving six.
        QCOMPARE(coluna(f->cdsProc, "id"), (QStringList{"12", "7", "12", "12", "7", "12"}));
        QCOMPARE(f->sdsMedico.asInt("totalserv") > 0, true);
        QCOMPARE(app->um(QStringLiteral("select count(*) from orcamento")).toInt(), 1);   // opening keeps it

        // Delete asks: No keeps the quote, Yes removes it and its items; Cancel then adds nothing,
        // so six lines remain.
        janelas.on(QStringLiteral("fAbrirOrc"), [](QDialog* d) {
            auto* a = static_cast<TfAbrirOrc*>(d);
            Dialogs::queueAnswer(false);
            a->btExcluir->click();
            QCOMPARE(a->cdsOrcamento.rowCount(), 1);
            Dialogs::queueAnswer(true);
            a->btExcluir->click();
            QVERIFY(a->cdsOrcamento.isEmpty());
            QVERIFY(!a->cdsItens.isActive() || a->cdsItens.isEmpty());
            a->btCancelar->click();
        });
        Dialogs::clearRecorded();
        f->acAbrirOrc->trigger();
        QCOMPARE(Dialogs::messages().count(QStringLiteral("Deseja realmente excluir o orçamento?")), 2);
        QCOMPARE(app->um(QStringLiteral("select count(*) from orcamento")).toInt(), 0);
        QCOMPARE(app->um(QStringLiteral("select count(*) from iorcamento")).toInt(), 0);
        QCOMPARE(f->cdsProc.rowCount(), 6);
    }

    // A stored line whose service is no longer offered ends the opening there:
    // the lines before it are added and the window stays open.
    void abrirServicoRetirado()
    {
        TfOrcamento* f = abre();
        // Quote 1 holds services 12, 99 and 7, and 99 is not offered.
        dm->SQLConexao.exec(QStringLiteral("insert into orcamento (id, empresa, observacao, usuario, dthcad) values (1, 1, 'X', 5, now())"));
        dm->SQLConexao.exec(QStringLiteral("insert into iorcamento (id, empresa, orcamento, servico) values (1, 1, 1, 12), (2, 1, 1, 99), (3, 1, 1, 7)"));
        bool aberta = false;
        janelas.on(QStringLiteral("fAbrirOrc"), [&](QDialog* d) {
            auto* a = static_cast<TfAbrirOrc*>(d);
            // Concluir with the unknown service leaves the window open.
            a->btConcluir->click();
            aberta = a->isVisible();
            a->btCancelar->click();
        });
        f->acAbrirOrc->trigger();
        QVERIFY(aberta);
        // Loading starts from the last stored line: 7 is added, 99 stops it, and 12 is never
        // reached.
        QCOMPARE(coluna(f->cdsProc, "id"), QStringList{"7"});     // last line first
    }

    // A month of many quotes: the newest screenful is shown first and the
    // whole list follows once it is painted, newest first, the clerk's quote
    // kept current with its lines.
    void abrirMuitos()
    {
        TfOrcamento* f = abre();
        // Ten quotes beyond the first screenful: ids 101 onward, remarks Qk, each k minutes older,
        // so Q1 is the newest.
        const int n = TfAbrirOrc::PrimeiraTela + 10;
        dm->SQLConexao.exec(QStringLiteral("insert into orcamento (id, empresa, observacao, usuario, dthcad) select 100 + seq, "
                                           "1, concat('Q', seq), 5, now() - interval seq minute from seq_1_to_%1").arg(n));
        // Only the newest quote, 101, has an item.
        dm->SQLConexao.exec(QStringLiteral("insert into iorcamento (id, empresa, orcamento, servico) values (1, 1, 101, 12)"));
        int linhas = 0, linhasItens = 0;
        QString primeira, ultima;
        QStringList listas;       // the list statements sent, in order
        // Records what follows " desc" in each list statement: the page limit, or nothing for the
        // full list.
        dm->SQLConexao.setObserver([&](const db::StatementEvent& e) {
            if (e.sql.startsWith(QLatin1String("SELECT o.id"))) listas << e.sql.section(QStringLiteral(" desc"), 1).trimmed();
        });
        janelas.on(QStringLiteral("fAbrirOrc"), [&](QDialog* d) {
            auto* a = static_cast<TfAbrirOrc*>(d);
            // Waits until the full list has replaced the first screenful.
            QTRY_COMPARE(a->cdsOrcamento.rowCount(), n);
            linhas = a->cdsOrcamento.rowCount();
            primeira = a->cdsOrcamento.value(0, QStringLiteral("observacao")).toString();
            ultima = a->cdsOrcamento.value(n - 1, QStringLiteral("observacao")).toString();
            // The current quote is the newest, whose single item is listed.
            linhasItens = a->cdsItens.rowCount();
            a->btCancelar->click();
        });
        f->acAbrirOrc->trigger();
        // The observer is removed before the checks so later statements are not recorded.
        dm->SQLConexao.setObserver({});
        QCOMPARE(listas, (QStringList{QStringLiteral("limit %1").arg(TfAbrirOrc::PrimeiraTela), QString()}));
        QCOMPARE(linhas, n);
        QCOMPARE(primeira, QStringLiteral("Q1"));
        QCOMPARE(ultima, QStringLiteral("Q%1").arg(n));
        QCOMPARE(linhasItens, 1);
        dm->SQLConexao.exec(QStringLiteral("delete from iorcamento where orcamento > 100"));
        dm->SQLConexao.exec(QStringLiteral("delete from orcamento where id > 100"));
    }
};

// QTEST_MAIN builds a full QApplication, which the widgets need even offscreen.
QTEST_MAIN(TestOrcamentoTela)
#include "tst_orcamento_tela.moc"
