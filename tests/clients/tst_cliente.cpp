// The client list driven offscreen against the demo database: opening, the
// search conditions, marking a client as deleted and the card printouts.
#include "support/ModalDriver.h"
#include "support/TestApp.h"

#include "core/dCon.h"
#include "report/ReportEngine.h"
#include "screens/clients/uCadCli.h"
#include "screens/clients/uCliente.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

// Works on the global forms fCliente and fCadCli, built once in initTestCase; init shows the list
// before each test and cleanup closes it after.
class TestCliente : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Points into app, so it is valid only until app is reset in cleanupTestCase.
    TdmCon* dm = nullptr;


    // Reads "nome" from every loaded row in grid order, so comparisons against it check the order
    // as well as the set.
    QStringList nomesNaLista() const
    {
        QStringList out;
        for (int r = 0; r < fCliente->cdsCad.rowCount(); ++r)
            out << fCliente->cdsCad.value(r, QStringLiteral("nome")).toString();
        return out;
    }

    // Sexo index 0 is no filter; the data rows use 1 for female and 2 for male.
    void pesquisa(const QString& nome, const QString& cpf = {}, const QString& carteira = {}, int sexo = 0)
    {
        fCliente->edNome->setText(nome);
        fCliente->edCPF->setText(cpf);
        fCliente->edCarteira->setText(carteira);
        fCliente->rgSexo->setItemIndex(sexo);
        fCliente->btPesquisar->click();
        // A long answer shows its first screenful, then every client once painted.
        QTRY_VERIFY(!fCliente->cdsCad.sql().endsWith(QStringLiteral(" limit %1").arg(TfCliente::PrimeiraTela))
                    || fCliente->cdsCad.rowCount() < TfCliente::PrimeiraTela);
    }

private slots:
    // Rows 901 to 907 are dated nine years back so they do not crowd the newest-first opening; 909
    // and 910 are dated in the future so they sort first, and 908 and 910 are marked deleted.
    void initTestCase()
    {
        // Names with the characters a search must take literally.
        const QString nomes = QStringLiteral(
            "insert into cliente (id, empresa, nome, cpf, dtnasc, sexo, senha, telefone, carteira, tipo, dthcadastro, excluido) values"
            " (901, 2, 'XQZ 100% CERTO', '52998224725', '1980-01-01', 'F', 'x', '1', '900000901002', 0, now() - interval 9 year, 0),"
            " (902, 2, 'XQZ 1000 ERRADO', '11144477735', '1980-01-01', 'M', 'x', '1', '900000902002', 0, now() - interval 9 year, 0),"
            " (903, 2, 'XQZ D''ARC', null, '1980-01-01', 'F', 'x', '1', '900000903002', 0, now() - interval 9 year, 0),"
            " (904, 2, 'XQZ BARRA\\\\INVERTIDA', null, '1980-01-01', 'M', 'x', '1', '900000904002', 0, now() - interval 9 year, 0),"
            " (905, 2, 'XQZ BARRAINVERTIDA', null, '1980-01-01', 'M', 'x', '1', '900000905002', 0, now() - interval 9 year, 0),"
            " (906, 2, 'XQZ UNDER_LINE', null, '1980-01-01', 'F', 'x', '1', '900000906002', 0, now() - interval 9 year, 0),"
            " (907, 2, 'XQZ UNDERXLINE', null, '1980-01-01', 'F', 'x', '1', '900000907002', 0, now() - interval 9 year, 0),"
            " (908, 3, 'XQZ APAGADO 100% CERTO', '52998224725', '1980-01-01', 'F', 'x', '1', '900000908003', 0, now() - interval 9 year, 1),"
            " (909, 1, 'XQZ NOVISSIMO', null, '1980-01-01', 'M', 'x', '1', '900000909001', 0, now() + interval 1 day, 0),"
            " (910, 1, 'XQZ NOVISSIMO APAGADO', null, '1980-01-01', 'M', 'x', '1', '900000910001', 0, now() + interval 2 day, 1)");
        // The card templates, when the tree has them, so the printout reads the client.
        app = std::make_unique<TestApp>(QStringLiteral("clients_cliente"),
                                        TestApp::Options()
                                                .demo()
                                                .sql(nomes)
                                                .user(7, 2, QStringLiteral("CARLA"))
                                                .copyReports({"*"}));
        dm = &app->dm();
        // Both forms are created once here and reused by every test, so a test that changes their
        // state must leave them reusable.
        fCliente = new TfCliente;
        fCadCli = new TfCadCli;
    }
    void cleanupTestCase()
    {
        // The forms are destroyed before app, so none of them outlives the database connection.
        delete fCadCli;
        delete fCliente;
        fCliente = nullptr;
        app.reset();
    }
    void init()
    {
        // Recorded dialogs and printouts are cleared so each test counts only its own.
        Dialogs::clearRecorded();
        app->printed.clear();
        fCliente->show();
        QVERIFY(fCliente->cdsCad.isActive());
    }
    void cleanup()
    {
        // Every test must leave the list closeable; a test that closes it itself shows it again
        // before returning.
        fCliente->closeForm();
        QVERIFY(!fCliente->isVisible());
    }

    void abertura()
    {
        QCOMPARE(fCliente->windowTitle(), QStringLiteral("Clientes"));
        // More than 100 active clients exist, but the opening loads only 100 of them.
        const int total = app->um("select count(*) from cliente where excluido = 0").toInt();
        QVERIFY(total > 100);
        db::RowSet& c = fCliente->cdsCad;
        QCOMPARE(c.rowCount(), 100);
        // Newest first, the deleted newest client left out.
        QCOMPARE(c.value(0, "nome").toString(), QStringLiteral("XQZ NOVISSIMO"));
        // Each row must be no newer than the one above it and must not be deleted.
        for (int r = 1; r < c.rowCount(); ++r) {
            QVERIFY(c.value(r - 1, "dthcadastro").toDateTime() >= c.value(r, "dthcadastro").toDateTime());
            QCOMPARE(c.value(r, "excluido").toInt(), 0);
        }
        // The visible columns and the hidden ones the user can show.
        QCOMPARE(fCliente->grCad->visibleFields(),
                 QStringList({"nome", "telefone", "cpf", "carteira", "dtnasc"}));
        // These columns start hidden but must be in the grid so the user can show them.
        for (const char* f : {"sexo", "email", "dthcadastro"}) QVERIFY(fCliente->grCad->columnOf(f) >= 0);
        QVERIFY(!fCliente->btConfirmar->isVisible());
        // "Carteirinha" comes first in the grid menu's "Exportar".
        QCOMPARE(fCliente->mnExportar->actions().first(), fCliente->acExpCart);
        QCOMPARE(fCliente->acExpCart->property(TfPadCad::CategoryProperty).toString(), QStringLiteral("Exportar"));
        QVERIFY(fCliente->acExcluir->isVisible() && fCliente->acImprimir->isVisible());
        QVERIFY(!fCliente->acSalvar->isVisible() && !fCliente->acCancelar->isVisible());
    }

    // The typed text is matched as itself: quotes, backslashes, "%" and "_"
    // neither break the statement nor act as wildcards; blanks do.
    void pesquisaNome_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("percent") << "XQZ 100%" << QStringList{"XQZ 100% CERTO"};
        QTest::newRow("quote") << "XQZ D'ARC" << QStringList{"XQZ D'ARC"};
        QTest::newRow("backslash") << "XQZ BARRA\\INVERTIDA" << QStringList{"XQZ BARRA\\INVERTIDA"};
        QTest::newRow("underscore") << "XQZ UNDER_LINE" << QStringList{"XQZ UNDER_LINE"};
        QTest::newRow("two words in order") << "XQZ CERTO" << QStringList{"XQZ 100% CERTO"};
        // Blanks act as wildcards only in the typed order, so reversed words match nothing.
        QTest::newRow("words out of order") << "CERTO XQZ" << QStringList{};
        // Both injection attempts must match nothing and raise no message, meaning the statement
        // ran and did not fail.
        QTest::newRow("injection") << "X' or '1'='1" << QStringList{};
        QTest::newRow("injection with backslash") << "\\' or 1=1 -- " << QStringList{};
        // In name order "_" comes before "X", so UNDER_LINE is listed before UNDERXLINE.
        QTest::newRow("name order, deleted left out") << "XQZ UNDER"
                                                       << QStringList{"XQZ UNDER_LINE", "XQZ UNDERXLINE"};
    }
    void pesquisaNome()
    {
        QFETCH(QString, nome);
        QFETCH(QStringList, esperado);
        pesquisa(nome);
        QCOMPARE(nomesNaLista(), esperado);
        QVERIFY(Dialogs::messages().isEmpty());
    }

    void pesquisaDuasPalavrasTodasEmpresas()
    {
        // The text is typed in lower case; the expected list is taken straight from the table with
        // an equivalent pattern, and both lists are sorted because only the set is checked here.
        pesquisa(QStringLiteral("maria silva"));
        QCOMPARE(fCliente->edNome->text(), QStringLiteral("MARIA SILVA"));   // typed in upper case
        QStringList esperado;
        auto rs = dm->SQLConexao.select("select nome from cliente where excluido = 0");
        QRegularExpression re(QStringLiteral("MARIA.*SILVA"));
        while (rs->next())
            if (re.match(rs->value(0).toString()).hasMatch()) esperado << rs->value(0).toString();
        QStringList achados = nomesNaLista();
        QVERIFY(!achados.isEmpty());
        QStringList ordenado = esperado;
        std::sort(ordenado.begin(), ordenado.end());
        std::sort(achados.begin(), achados.end());
        QCOMPARE(achados, ordenado);

        // An empty search brings back every active client of every company, not just those of the
        // user's company 2.
        pesquisa(QString());
        QSet<int> empresas;
        for (int r = 0; r < fCliente->cdsCad.rowCount(); ++r) empresas << fCliente->cdsCad.value(r, "empresa").toInt();
        QCOMPARE(fCliente->cdsCad.rowCount(), app->um("select count(*) from cliente where excluido = 0").toInt());
        QVERIFY(empresas.size() >= 3);
        // The cursor moves to the grid after a search, unless the window is not active.
        QVERIFY(fCliente->grCad->hasFocus() || !fCliente->isActiveWindow());
    }

    void pesquisaOutrosCampos_data()
    {
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<QString>("carteira");
        QTest::addColumn<int>("sexo");
        QTest::addColumn<QStringList>("esperado");
        // "5299822" is a CPF prefix; 908 has the same CPF but is deleted, so only 901 is expected.
        QTest::newRow("cpf prefix") << "5299822" << "" << 0 << QStringList{"XQZ 100% CERTO"};
        QTest::newRow("cpf prefix with percent") << "%" << "" << 0 << QStringList{};
        // The blanks in the card number are dropped before matching.
        QTest::newRow("card with blanks") << "" << " 9000 0090 1002 " << 0 << QStringList{"XQZ 100% CERTO"};
        QTest::newRow("card of a deleted client") << "" << "900000908003" << 0 << QStringList{};
        QTest::newRow("female") << "" << "" << 1 << QStringList{"XQZ 100% CERTO", "XQZ D'ARC", "XQZ UNDER_LINE", "XQZ UNDERXLINE"};
        // 909 belongs to company 1, so the sex filter is not limited to the user's company either.
        QTest::newRow("male") << "" << "" << 2 << QStringList{"XQZ 1000 ERRADO", "XQZ BARRA\\INVERTIDA", "XQZ BARRAINVERTIDA", "XQZ NOVISSIMO"};
    }
    void pesquisaOutrosCampos()
    {
        QFETCH(QString, cpf);
        QFETCH(QString, carteira);
        QFETCH(int, sexo);
        QFETCH(QStringList, esperado);
        // The name narrows to the fixture; the other fields are what is tried.
        pesquisa(cpf.isEmpty() && carteira.isEmpty() ? QStringLiteral("XQZ") : QString(), cpf, carteira, sexo);
        QCOMPARE(nomesNaLista(), esperado);
    }

    void enterPesquisa()
    {
        fCliente->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fCliente));
        fCliente->edCarteira->setFocus();
        QTest::keyClicks(fCliente->edCarteira, QStringLiteral("900000903002"));
        // Return in the card field runs the search without a click, which vWhe then shows.
        QTest::keyClick(fCliente->edCarteira, Qt::Key_Return);
        QCOMPARE(nomesNaLista(), QStringList{"XQZ D'ARC"});
        QVERIFY(fCliente->vWhe.contains(QStringLiteral("carteira = '900000903002'")));
    }

    void fechamentoLimpaPesquisa()
    {
        // Every field is filled before closing, so the checks below prove that each one is
        // cleared.
        pesquisa(QStringLiteral("XQZ"), QStringLiteral("1"), QStringLiteral("2"), 2);
        fCliente->closeForm();
        QVERIFY(fCliente->edNome->text().isEmpty() && fCliente->edCPF->text().isEmpty()
                && fCliente->edCarteira->text().isEmpty());
        QCOMPARE(fCliente->rgSexo->itemIndex(), 0);
        QVERIFY(!fCliente->cdsCad.isActive());
        QVERIFY(QFile::exists(dm->vDirCOL + "cliente.col"));
        // Shown again so that cleanup can close it.
        fCliente->show();
    }

    void excluir_data()
    {
        QTest::addColumn<bool>("resposta");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void excluir()
    {
        QFETCH(bool, resposta);
        // Only 905 matches this name, and "XQZ BARRA\INVERTIDA" does not, because the backslash is
        // taken literally.
        pesquisa(QStringLiteral("XQZ BARRAINVERTIDA"));
        QCOMPARE(fCliente->cdsCad.rowCount(), 1);
        // The queued answer replies to the "Excluir Registro?" confirmation.
        Dialogs::queueAnswer(resposta);
        fCliente->acExcluir->trigger();
        QCOMPARE(Dialogs::messages(), QStringList{"Excluir Registro?"});
        // The last column is how many seconds ago the deletion was stamped.
        auto rs = dm->SQLConexao.select("select excluido, empusuexc, usuexc, "
                                        "timestampdiff(second, dthexcluido, now()) from cliente where id = 905 and empresa = 2");
        QVERIFY(rs->next());
        QCOMPARE(rs->value(0).toInt(), resposta ? 1 : 0);
        QCOMPARE(fCliente->cdsCad.rowCount(), resposta ? 0 : 1);
        // Either answer must leave no pending change in the rows.
        QVERIFY(!fCliente->cdsCad.hasChanges());
        if (resposta) {
            QCOMPARE(rs->value(1).toInt(), 2);
            QCOMPARE(rs->value(2).toInt(), 7);
            // Up to 5 seconds either way allows for a gap between the two clocks.
            QVERIFY(qAbs(rs->value(3).toInt()) <= 5);
            // The row is restored because the "no" row runs next and expects to find it again.
            dm->SQLConexao.exec("update cliente set excluido = 0, empusuexc = null, usuexc = null, dthexcluido = null "
                                "where id = 905 and empresa = 2");
        } else {
            // Refusing must leave the deleter's company and the deletion time null.
            QVERIFY(rs->isNull(1) && rs->isNull(3));
        }
    }

    void semLinhas()
    {
        pesquisa(QStringLiteral("NINGUEM COM ESTE NOME"));
        QVERIFY(fCliente->cdsCad.isEmpty());
        // The registration opens even so.
        QCOMPARE(driveModal<TfCadCli>([] { fCliente->acEditar->trigger(); },
                                      [](TfCadCli* f) { f->btCancelar->click(); }),
                 1);
        fCliente->acExcluir->trigger();
        fCliente->acImprimir->trigger();
        fCliente->acExpCart->trigger();
        // Each action refuses with the same warning, and nothing reaches the printer.
        QCOMPARE(Dialogs::messages(), QStringList(4, QStringLiteral("Nenhum registro selecionado!")));
        QVERIFY(app->printed.isEmpty());
    }

    void carteirinha_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("print") << "acImprimir" << "ImpCart.fr3" << "print";
        QTest::newRow("export preview") << "acExpCart" << "ExpCart.fr3" << "preview";
    }
    void carteirinha()
    {
        QFETCH(QString, acao);
        QFETCH(QString, modelo);
        QFETCH(QString, gravado);
        pesquisa(QStringLiteral("XQZ D'ARC"));
        // The action is found by its object name, which the data row supplies.
        fCliente->findChild<QAction*>(acao)->trigger();
        QCOMPARE(app->printed.size(), 1);
        QCOMPARE(app->printed[0].action, gravado);
        QVERIFY(app->printed[0].templatePath.endsWith("/REL/" + modelo));
        // The where clause comes from the single row's card number.
        QCOMPARE(fCliente->vWhe, QStringLiteral(" where carteira = '900000903002'"));
        // The report reads the connection settings through these variables, so each one must equal
        // the test database's own.
        QCOMPARE(fCliente->frxRelGetValue("vWhe").toString(), fCliente->vWhe);
        QCOMPARE(fCliente->frxRelGetValue("vBas").toString(), app->db().name());
        QCOMPARE(fCliente->frxRelGetValue("vHos").toString(), app->db().hostName());
        QCOMPARE(fCliente->frxRelGetValue("vUse").toString(), app->db().user());
        QCOMPARE(fCliente->frxRelGetValue("vPas").toString(), app->db().password());
        // Page text is checked only when the template was actually copied into the report folder.
        if (QFile::exists(dm->vDirREL + modelo))
            QVERIFY(app->printed[0].pageTexts.join('\n').contains(QStringLiteral("XQZ D'ARC")));
    }

    // Opened as the menu opens it, the cursor waits in "Nome"; opened again,
    // the list is newest first whatever order it was left in.
    void reabertura()
    {
        // AbreForm opens the list the way the menu does, which is what puts the cursor in "Nome".
        fCliente->closeForm();
        AbreForm(fCliente);
        QVERIFY(QTest::qWaitForWindowActive(fCliente));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fCliente->edNome));
        QCOMPARE(fCliente->cdsCad.value(0, "nome").toString(), QStringLiteral("XQZ NOVISSIMO"));
        // Two clicks on the title: by name, A first.
        emit fCliente->grCad->titleClicked(QStringLiteral("nome"));
        emit fCliente->grCad->titleClicked(QStringLiteral("nome"));
        QVERIFY(fCliente->cdsCad.value(0, "nome").toString() != QStringLiteral("XQZ NOVISSIMO"));
        fCliente->closeForm();
        // Reopening must drop the sort chosen by the user and list newest first again.
        AbreForm(fCliente);
        QCOMPARE(fCliente->cdsCad.value(0, "nome").toString(), QStringLiteral("XQZ NOVISSIMO"));
        QVERIFY(fCliente->grCad->sortField().isEmpty());
    }

    // After a search that failed the rows are not open; "Novo" still opens
    // the registration on a new row.
    void novoSemLinhas()
    {
        // Closing the rows here gives the state left by a failed search.
        fCliente->cdsCad.close();
        TfCadCli* visto = nullptr;
        QCOMPARE(answerModal<TfCadCli>([&] { fCliente->acNovo->trigger(); }, [&](TfCadCli* f) {
                     visto = f;
                     // The list's rows are already in insert state while the registration is open.
                     QVERIFY(fCliente->cdsCad.state() == db::RowState::Insert);
                     f->btCancelar->click();
                 }),
                 1);
        // "Novo" must reuse the registration form built in initTestCase.
        QCOMPARE(visto, fCadCli);
        // Cancelling must leave the rows open and not in editing.
        QVERIFY(fCliente->cdsCad.isActive() && !fCliente->cdsCad.isEditing());
    }
};

// Builds main() for this test class.
QTEST_MAIN(TestCliente)
#include "tst_cliente.moc"
