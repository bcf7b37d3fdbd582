// The registration window driven offscreen from the client list, as the
// counter uses it: typing, addresses, the CEP lookup against a local HTTP
// server, the CPF check, saving (one transaction, retried on a key clash),
// cancelling and closing.
#include "support/FakeHttpServer.h"
#include "support/ModalDriver.h"
#include "support/Spoken.h"
#include "support/OtherWorkstation.h"
#include "support/Sql.h"
#include "support/FaultProxy.h"
#include "support/TestApp.h"

#include "core/dCon.h"
#include "core/IniFile.h"
#include "core/Journal.h"
#include "core/uFuncoes.h"
#include "db/Connection.h"
#include "report/ReportEngine.h"
#include "screens/clients/uCadCli.h"
#include "screens/clients/uCliente.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QtTest>

namespace {

// Another workstation storing, just before this one's first insert of a client
// (or of an address of `cliente`), a row with the number about to be used.
std::unique_ptr<OtherWorkstation> outraEstacao(db::Connection& vigiada, db::Connection& outra, int cliente = 0)
{
    // With a client number, the intruder waits for this workstation's first address insert and
    // stores an address of that client under the next cendereco id of company 1. Without one, it
    // waits for the first client insert and stores a client under the next client id.
    if (cliente)
        return std::make_unique<OtherWorkstation>(vigiada, outra, "INSERT INTO cendereco", [cliente](db::Connection& c) {
            // proximoId runs on the other connection at the moment of intrusion, so it yields the
            // very number the watched workstation is about to use.
            c.exec(QStringLiteral("insert into cendereco (id, empresa, cliente, logradouro, numero, cidade, uf) "
                                  "values (%1, 1, %2, 'OUTRA ESTACAO', '1', 'RECIFE', 'PE')")
                       .arg(proximoId(c, "cendereco", 1))
                       .arg(cliente));
        });
    return std::make_unique<OtherWorkstation>(vigiada, outra, "INSERT INTO cliente", [](db::Connection& c) {
        // The card number embeds the id, which keeps each intruder row's card distinct.
        c.exec(QStringLiteral("insert into cliente (id, empresa, nome, sexo, senha, carteira, tipo) values "
                              "(%1, 1, 'OUTRA ESTACAO', 'M', 'x', 'OUTRA%1', 0)")
                   .arg(proximoId(c, "cliente", 1)));
    });
}

} // namespace

class TestCadCli : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Captured before noCadastro closes a window that is still open, so the closing question is
    // never among them.
    QStringList mensagens;      // messages seen while the window was open

    // Returns the next free id of a table in company 1, read on the main connection before a save
    // to predict the numbers it will use.
    int proximo(const char* tabela) { return proximoId(app->dm().SQLConexao, tabela, 1); }

    static void digita(QWidget* w, const QString& text)
    {
        // Focus comes first so that leaving the previous field runs its exit checks, as when a
        // user moves between fields.
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Selecting everything makes typing replace the old content; with no text, Delete
            // clears it instead. Widgets that are not line edits only receive focus.
            e->selectAll();
            if (!text.isEmpty()) QTest::keyClicks(e, text);
            else QTest::keyClick(e, Qt::Key_Delete);
        }
    }

    // Opens the registration window from the list (Novo, or Editar on the
    // client found by the name) and runs `acoes` while it is shown.
    void noCadastro(const QString& editar, const std::function<void(TfCadCli*)>& acoes)
    {
        // Cleared so that a case failing before the capture does not report the previous case's
        // messages.
        mensagens.clear();
        if (!editar.isEmpty()) {
            // Filters the list by name. Exactly one row must match, so that Editar opens that
            // client.
            fCliente->edNome->setText(editar);
            fCliente->btPesquisar->click();
            QCOMPARE(fCliente->cdsCad.rowCount(), 1);
        }
        const int vistos = driveModal<TfCadCli>(
            [&] { (editar.isEmpty() ? fCliente->acNovo : fCliente->acEditar)->trigger(); },
            [&](TfCadCli* f) {
                // The window shown must be the single fCadCli created in initTestCase, which every
                // case reuses.
                QCOMPARE(f, fCadCli);
                acoes(f);
                mensagens = Dialogs::messages();
                if (f->isVisible()) {     // leave nothing behind for the next case
                    // Answers the close question with yes, so the typed row is discarded.
                    Dialogs::queueAnswer(true);
                    f->closeForm();
                }
            });
        // The window must have been shown once and be hidden again, with the list's row out of
        // insert or edit mode, before the next case starts.
        QCOMPARE(vistos, 1);
        QVERIFY(!fCadCli->isVisible());
        QVERIFY(!fCliente->cdsCad.isEditing());
    }

    void preencheCliente(TfCadCli* f, const QString& nome)
    {
        // Typed in lower case to show that the window upper-cases the name. The date is typed as
        // bare digits, day first: 02031990 is shown as 02/03/1990 and stored as 1990-03-02.
        digita(f->DBEdit1, nome.toLower());
        digita(f->DBEdit4, QStringLiteral("(71) 99999-0000"));
        digita(f->JvDBDateEdit1, QStringLiteral("02031990"));
    }

    void novoEndereco(TfCadCli* f, const QString& logradouro, const QString& numero)
    {
        // Only street, number and city are typed, yet novoCliente expects the state to read BA.
        f->btNItem->click();
        digita(f->DBEdit13, logradouro);
        digita(f->DBEdit14, numero);
        digita(f->DBEdit5, QStringLiteral("salvador"));
        // Confirms the address into the grid. If a checked field were missing, the address would
        // stay in edit mode.
        f->btSItem->click();
    }

private slots:
    void initTestCase()
    {
        app = std::make_unique<TestApp>(QStringLiteral("clients_cadcli"),
                                        TestApp::Options().demo().user(3, 1, QStringLiteral("ANA")).copyReports({"ImpCart.fr3"}));
        // Both windows are stored in the shared fCliente and fCadCli, which noCadastro compares
        // against. The list stays shown for every case.
        fCliente = new TfCliente;
        fCadCli = new TfCadCli;
        fCliente->show();
    }
    void cleanupTestCase()
    {
        // The windows are deleted before the TestApp they were built on.
        delete fCadCli;
        delete fCliente;
        fCliente = nullptr;
        app.reset();
    }
    void init()
    {
        Dialogs::clearRecorded();
        // Reports printed by a previous case are forgotten.
        app->printed.clear();
    }

    // The calendar of an empty birth date opens at the server's date, not the
    // workstation's.
    void calendarioNaDataDoServidor()
    {
        // Fixes the clock of this MySQL session so the server's now() returns that day. The
        // expected date can then only come from the server.
        app->dm().SQLConexao.exec("set timestamp = unix_timestamp('2019-02-14 10:00:00')");
        QDate inicial;
        // Opens the window directly on a freshly inserted list row rather than through noCadastro,
        // so the calendar popup can be handled while the window is shown. Cancelar then ends the
        // insert.
        fCliente->cdsCad.insert();
        fCadCli->vLista = fCliente;
        fCadCli->show();
        QVERIFY(fCadCli->JvDBDateEdit1->isBlank());
        answerModal<QDialog>([&] { fCadCli->JvDBDateEdit1->showCalendar(); }, [&](QDialog* d) {
            if (auto* cal = d->findChild<QCalendarWidget*>()) inicial = cal->selectedDate();
        });
        fCadCli->btCancelar->click();
        QVERIFY(!fCliente->cdsCad.isEditing());
        // The clock is restored before the comparison, so a failed check cannot leave it fixed for
        // later cases.
        app->dm().SQLConexao.exec("set timestamp = default");
        QCOMPARE(inicial, QDate(2019, 2, 14));
    }

    void novoCliente()
    {
        // The ids are read before the save, so the stored rows can be found by number afterwards.
        const int id = proximo("cliente");
        const int n = proximo("cendereco");
        const int clientes = app->um("select count(*) from cliente").toInt();
        noCadastro({}, [&](TfCadCli* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Cliente"));
            QCOMPARE(f->DBRadioGroup1->value().toString(), QStringLiteral("M"));
            QVERIFY(f->cdsEnde.isEmpty());
            preencheCliente(f, QStringLiteral("joana de teste"));
            QCOMPARE(f->DBEdit1->text(), QStringLiteral("JOANA DE TESTE"));
            // Picks the second sex option; the stored row must read F, where the default was M.
            f->DBRadioGroup1->buttons()[1]->click();
            novoEndereco(f, QStringLiteral("rua primeira"), QStringLiteral("1"));
            novoEndereco(f, QStringLiteral("rua segunda"), QStringLiteral("2"));
            // Temporary ids below every loaded one, newest on top.
            QCOMPARE(f->cdsEnde.value(0, "id").toInt(), -2);
            QCOMPARE(f->cdsEnde.value(1, "id").toInt(), -1);
            QCOMPARE(f->cdsEnde.value(0, "uf").toString(), QStringLiteral("BA"));
            // Yes to the card question, so the card is printed.
            Dialogs::queueAnswer(true);
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        QCOMPARE(mensagens, QStringList{"Imprimir Carteirinha?"});
        QCOMPARE(app->um("select count(*) from cliente").toInt(), clientes + 1);
        auto rs = app->dm().SQLConexao.select(QStringLiteral(
            "select nome, sexo, tipo, senha, carteira, timestampdiff(second, dthcadastro, now()), telefone, dtnasc "
            "from cliente where id = %1 and empresa = 1").arg(id));
        QVERIFY(rs->next());
        QCOMPARE(rs->value(0).toString(), QStringLiteral("JOANA DE TESTE"));
        QCOMPARE(rs->value(1).toString(), QStringLiteral("F"));
        QCOMPARE(rs->value(2).toInt(), 0);
        // The new password equals the one stored for client 1 and HashMD5 of the constant given
        // here.
        QCOMPARE(rs->value(3).toString(), app->um("select senha from cliente where id = 1 and empresa = 1").toString());
        QCOMPARE(rs->value(3).toString(), HashMD5(QStringLiteral("5B7E2A9D0C4F61E3A8D27B5C90E4F1A6")));
        const QString carteira = rs->value(4).toString();
        QCOMPARE(carteira.size(), 15);
        // The card number has 15 characters and ends in the client id followed by 001; with id 12
        // the end is 12001.
        QVERIFY(carteira.endsWith(QString::number(id) + "001"));
        // dthcadastro must be within five seconds of the server's now().
        QVERIFY(qAbs(rs->value(5).toInt()) <= 5);
        QCOMPARE(rs->value(7).toDate(), QDate(1990, 3, 2));
        // Addresses: consecutive ids of the company's sequence, newest first.
        auto en = app->dm().SQLConexao.select(QStringLiteral(
            "select id, cliente, logradouro, tipo, uf from cendereco where empresa = 1 and cliente = %1 order by id").arg(id));
        QVERIFY(en->next());
        // n goes to RUA SEGUNDA, the newest address at the top of the grid, so addresses are
        // written from the top of the grid down.
        QCOMPARE(en->value(0).toInt(), n);
        QCOMPARE(en->value(2).toString(), QStringLiteral("RUA SEGUNDA"));
        QCOMPARE(en->value(3).toInt(), 0);
        QCOMPARE(en->value(4).toString(), QStringLiteral("BA"));
        QVERIFY(en->next());
        QCOMPARE(en->value(0).toInt(), n + 1);
        QCOMPARE(en->value(2).toString(), QStringLiteral("RUA PRIMEIRA"));
        QVERIFY(!en->next());
        // The card is printed from the list's current row: the new client.
        QCOMPARE(app->printed.size(), 1);
        QVERIFY(app->printed[0].templatePath.endsWith("ImpCart.fr3"));
        // The list is filtered to the new card number, which makes the new client its current row
        // for printing.
        QCOMPARE(fCliente->vWhe, " where carteira = '" + carteira + "'");
        QCOMPARE(fCliente->cdsCad.asString("nome"), QStringLiteral("JOANA DE TESTE"));
    }

    void editarClienteExistente()
    {
        // Key, card number, password and registration time must survive an edit unchanged; the
        // same five columns are compared after saving.
        const QString antes = QStringLiteral("select id, empresa, carteira, senha, dthcadastro from cliente where id = 3 and empresa = 1");
        auto a = app->dm().SQLConexao.select(antes);
        QVERIFY(a->next());
        // Adds a second stored address, 900, newer than the client's other one, so it lands on top
        // of the grid and is the row deleted below.
        app->dm().SQLConexao.exec("insert into cendereco (id, empresa, cliente, logradouro, numero, cidade, uf) "
                            "values (900, 1, 3, 'RUA VELHA', '1', 'RECIFE', 'PE')");
        noCadastro(QStringLiteral("VANESSA ANDRADE SILVA"), [&](TfCadCli* f) {
            QCOMPARE(f->DBText1->text(), a->value(2).toString());
            // The card label's accessible name carries the caption as well as the number.
            QCOMPARE(spokenName(f->DBText1), QStringLiteral("Carteirinha: ") + a->value(2).toString());
            QCOMPARE(f->cdsEnde.rowCount(), 2);        // the stored addresses, newest first
            QCOMPARE(f->cdsEnde.value(0, "id").toInt(), 900);
            Dialogs::queueAnswer(true);
            // Yes to the delete question, so the current row, address 900, goes.
            f->btDItem->click();
            digita(f->DBEdit4, QStringLiteral("(71) 3333-4444"));
            f->JvDBGrid1->setFocus();
            // With focus on the grid, Editar opens the remaining address so its number can be
            // changed.
            f->btEItem->click();
            digita(f->DBEdit14, QStringLiteral("99A"));
            f->btSItem->click();
            f->btSalvar->click();
        });
        // Leaving the CEP of the edited address asks about the lookup; no card question.
        QCOMPARE(mensagens, (QStringList{"Excluir Endereço?", "Deseja procurar endereço nos Correios?"}));
        QCOMPARE(app->um("select count(*) from cendereco where empresa = 1 and cliente = 3").toInt(), 1);
        // Editing a client asks nothing about the card, so nothing is printed.
        QVERIFY(app->printed.isEmpty());
        auto d = app->dm().SQLConexao.select(antes);
        QVERIFY(d->next());
        for (int i = 0; i < 5; ++i) QCOMPARE(d->value(i), a->value(i));
        QCOMPARE(app->um("select telefone from cliente where id = 3 and empresa = 1").toString(), QStringLiteral("(71) 3333-4444"));
        QCOMPARE(app->um("select numero from cendereco where empresa = 1 and cliente = 3").toString(), QStringLiteral("99A"));
    }

    void validacaoCliente_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("telefone");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // A name of blanks counts as missing. foco names the field that must get focus after the
        // refusal.
        QTest::newRow("no name") << "   " << "1" << "01011990" << "Informe o Nome!" << "DBEdit1";
        QTest::newRow("no phone") << "A" << "" << "01011990" << "Informe o Telefone!" << "DBEdit4";
        QTest::newRow("no birth date") << "A" << "1" << "" << "Informe a Data de Nascimento!" << "JvDBDateEdit1";
    }
    void validacaoCliente()
    {
        QFETCH(QString, nome);
        QFETCH(QString, telefone);
        QFETCH(QString, data);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        const int clientes = app->um("select count(*) from cliente").toInt();
        noCadastro({}, [&](TfCadCli* f) {
            digita(f->DBEdit1, nome);
            digita(f->DBEdit4, telefone);
            digita(f->JvDBDateEdit1, data);
            f->btSalvar->click();
            // A refused save keeps the window open and writes nothing.
            QVERIFY(f->isVisible());
            QCOMPARE(f->focusWidget()->objectName(), foco);
        });
        QCOMPARE(mensagens, QStringList{mensagem});
        QCOMPARE(app->um("select count(*) from cliente").toInt(), clientes);
    }

    void enderecos_data()
    {
        QTest::addColumn<QString>("logradouro");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("cidade");
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("no street") << "" << "1" << "X" << "BA" << "Informe o Logradouro!";
        QTest::newRow("no number") << "R" << " " << "X" << "BA" << "Informe o Número!";
        QTest::newRow("no city") << "R" << "1" << "" << "BA" << "Informe a Cidade!";
        QTest::newRow("no state") << "R" << "1" << "X" << "" << "Informe a UF!";
        QTest::newRow("complete") << "R" << "1" << "X" << "SP" << "";
    }
    void enderecos()
    {
        QFETCH(QString, logradouro);
        QFETCH(QString, numero);
        QFETCH(QString, cidade);
        QFETCH(QString, uf);
        QFETCH(QString, mensagem);
        noCadastro({}, [&](TfCadCli* f) {
            auto habilitados = [f] {
                return QList<bool>{f->btNItem->isEnabled(), f->btEItem->isEnabled(), f->btDItem->isEnabled(),
                                   f->btSItem->isEnabled(), f->btCItem->isEnabled()};
            };
            // While browsing, Novo, Editar and Excluir are enabled and Salvar and Cancelar are
            // off; while editing it is the reverse.
            const QList<bool> navegando{true, true, true, false, false}, editando{false, false, false, true, true};
            QCOMPARE(habilitados(), navegando);
            // Excluir on an empty grid only tells the user that no row is selected.
            f->btDItem->click();                              // nothing to delete yet
            f->btNItem->click();
            QCOMPARE(habilitados(), editando);
            // A new address starts at the CEP field.
            QCOMPARE(f->focusWidget(), f->DBEdit12);
            digita(f->DBEdit13, logradouro);
            digita(f->DBEdit14, numero);
            digita(f->DBEdit5, cidade);
            // The state is set on the row directly rather than typed.
            f->cdsEnde.setValue("uf", uf);
            f->btSItem->click();
            // A refused address stays in edit mode, while an accepted one returns to browsing.
            QCOMPARE(habilitados(), mensagem.isEmpty() ? navegando : editando);
            if (!mensagem.isEmpty()) {
                // Cancelar drops the refused address and leaves the grid empty.
                f->btCItem->click();
                QVERIFY(f->cdsEnde.isEmpty());
                return;
            }
            QCOMPARE(f->cdsEnde.rowCount(), 1);
            // No keeps the row; the second Excluir, answered with yes, removes it.
            Dialogs::queueAnswer(false);
            f->btDItem->click();
            QCOMPARE(f->cdsEnde.rowCount(), 1);
            Dialogs::queueAnswer(true);
            f->btDItem->click();
            QVERIFY(f->cdsEnde.isEmpty());
        });
        QStringList esperado{"Nenhum registro selecionado!"};
        if (!mensagem.isEmpty()) esperado << mensagem;
        else esperado << "Excluir Endereço?" << "Excluir Endereço?";
        esperado << "Deseja cancelar a operação e fechar a tela?";
        // mensagens is captured before noCadastro asks the closing question, so the last expected
        // entry is left out of the comparison.
        QCOMPARE(mensagens.mid(0, esperado.size() - 1), esperado.mid(0, esperado.size() - 1));
    }

    // Leaving the CPF field: check digits first, then other clients holding it.
    void cpf_data()
    {
        QTest::addColumn<QString>("editar");     // empty: a new client
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<QStringList>("esperado");
        const QString dup = QStringLiteral("CPF/CNPJ já cadastrado! ");
        // A client's own CPF does not clash with itself.
        QTest::newRow("own cpf") << "FERNANDA VASCONCELOS PONTES" << "17434045493" << QStringList{};
        QTest::newRow("another client's") << "FERNANDA VASCONCELOS PONTES" << "37390635487" << QStringList{dup};
        QTest::newRow("new client, taken") << "" << "17434045493" << QStringList{dup};
        // A deleted client of company 3 still holds its CPF, so the check spans companies and
        // deleted rows.
        QTest::newRow("deleted client of another company") << "" << "52998224725" << QStringList{dup};
        QTest::newRow("free") << "" << "11144477735" << QStringList{};
        // An empty CPF is neither checked nor reported.
        QTest::newRow("empty") << "FERNANDA VASCONCELOS PONTES" << "" << QStringList{};
        // Changing the last digit makes the check digits fail before any lookup.
        QTest::newRow("check digits") << "" << "11144477736" << QStringList{"CPF Inválido!"};
        QTest::newRow("incomplete") << "" << "1114447" << QStringList{"CPF Inválido!"};
        QTest::newRow("eleven equal digits") << "" << "11111111111" << QStringList{"CPF Inválido!"};
    }
    void cpf()
    {
        QFETCH(QString, editar);
        QFETCH(QString, cpf);
        QFETCH(QStringList, esperado);
        // replace into keeps the row unique when several cases insert it again.
        app->dm().SQLConexao.exec("replace into cliente (id, empresa, nome, cpf, sexo, senha, carteira, tipo, excluido) values "
                            "(950, 3, 'APAGADO', '52998224725', 'M', 'x', '950950', 0, 1)");
        noCadastro(editar, [&](TfCadCli* f) {
            digita(f->DBEdit2, cpf);
            // The mask is stripped, so the row holds only the digits typed.
            QCOMPARE(f->cdsCli()->asString("cpf"), cpf);        // digits only
            f->DBEdit3->setFocus();                              // leaving the field
            // Gives the focus-out handling time to run and raise its message.
            QTest::qWait(20);
            QCOMPARE(Dialogs::messages(), esperado);
            // After any message, focus returns to the CPF field; otherwise it stays where it was
            // moved.
            QCOMPARE(f->focusWidget(), esperado.isEmpty() ? static_cast<QWidget*>(f->DBEdit3) : f->DBEdit2);
            f->btCancelar->click();
        });
    }

    void cep_data()
    {
        QTest::addColumn<int>("status");                 // -1: no server at all
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("procurar");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QStringList>("campos");         // logradouro, complemento, bairro, cidade, uf
        // A found address in JSON. The lower-case "ba" and the accented words check that every
        // field is upper-cased with its accents kept.
        const QByteArray achado = R"({"cep":"40020-000","logradouro":"Rua Chile","complemento":"até 30",)"
                                  R"("bairro":"Centro Histórico","localidade":"Salvador","uf":"ba"})";
        QTest::newRow("found") << 200 << achado << true << ""
                               << QStringList{"RUA CHILE", "ATÉ 30", "CENTRO HISTÓRICO", "SALVADOR", "BA"};
        // tipo_logradouro is put before logradouro, giving AVENIDA SETE. The missing complemento
        // reads as empty.
        QTest::newRow("with street type") << 200
            << QByteArray(R"({"tipo_logradouro":"Avenida","logradouro":"Sete","bairro":"b","localidade":"c","uf":"SE"})")
            << true << "" << QStringList{"AVENIDA SETE", "", "B", "C", "SE"};
        // Not found and no server both keep the typed street and fill nothing else, while the
        // state keeps BA.
        QTest::newRow("not found") << 200 << QByteArray(R"({"erro": true})") << true << "Nenhum Endereço encontrado"
                                   << QStringList{"TYPED", "", "", "", "BA"};
        QTest::newRow("no server") << -1 << QByteArray() << true << "Sem conexão com a internet!"
                                   << QStringList{"TYPED", "", "", "", "BA"};
        // Answering no leaves the address as typed, even though the server would answer.
        QTest::newRow("answered no") << 200 << achado << false << "" << QStringList{"TYPED", "", "", "", "BA"};
    }
    void cep()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, procurar);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, campos);
        FakeHttpServer srv;
        srv.status = status;
        srv.body = body;
        // The URL written to the ini file keeps a %1 placeholder in both branches.
        QString url = srv.url(QStringLiteral("ws/%1/json/"));
        if (status < 0) {           // nobody listening on the port
            QTcpServer livre;
            // Port 0 lets the system pick a free port. livre is destroyed at the end of this
            // block, so nothing listens on that port when the lookup runs.
            livre.listen(QHostAddress::LocalHost, 0);
            url = QStringLiteral("http://127.0.0.1:%1/%2").arg(livre.serverPort()).arg("%1");
        }
        // The URL is written under section CEP, key URL, of the application's ini file.
        IniFile(app->dm().vArqIni).WriteString("CEP", "URL", url);
        noCadastro({}, [&](TfCadCli* f) {
            // Outside an address edit nothing is asked.
            f->DBEdit12->setFocus();
            // Focus leaves the CEP field while no address is being edited.
            f->DBEdit13->setFocus();
            QVERIFY(Dialogs::messages().isEmpty());
            f->btNItem->click();
            digita(f->DBEdit13, QStringLiteral("typed"));
            // The CEP goes in as bare digits, and moving focus to the number field then raises the
            // question.
            digita(f->DBEdit12, QStringLiteral("40020000"));
            Dialogs::queueAnswer(procurar);
            f->DBEdit14->setFocus();
            QStringList esperado{"Deseja procurar endereço nos Correios?"};
            if (!mensagem.isEmpty()) esperado << mensagem;
            QCOMPARE(Dialogs::messages(), esperado);
            const QStringList lidos{f->cdsEnde.asString("logradouro"), f->cdsEnde.asString("complemento"),
                                    f->cdsEnde.asString("bairro"), f->cdsEnde.asString("cidade"),
                                    f->cdsEnde.asString("uf")};
            QCOMPARE(lidos, campos);
            // The street editor shows the same value the row holds.
            QCOMPARE(f->DBEdit13->text(), campos[0]);
            QCOMPARE(f->cdsEnde.asString("cep"), QStringLiteral("40020000"));
            // The CEP is stored as digits and shown with the mask.
            QCOMPARE(f->DBEdit12->text(), QStringLiteral("40020-000"));
            f->btCancelar->click();
        });
    }

    void escNaoMantemDigitado()
    {
        noCadastro({}, [&](TfCadCli* f) {
            preencheCliente(f, QStringLiteral("pedro esc"));
            digita(f->DBEdit2, QStringLiteral("11144477735"));
            digita(f->DBEdit6, QStringLiteral("123456"));
            digita(f->DBEdit7, QStringLiteral("maria mae"));
            digita(f->DBEdit3, QStringLiteral("pedro@exemplo.com"));
            novoEndereco(f, QStringLiteral("rua esc"), QStringLiteral("5"));
            Dialogs::clearRecorded();
            // No to the cancel question, so every field must keep what was typed, in its displayed
            // form.
            Dialogs::queueAnswer(false);
            QTest::keyClick(f->DBEdit3, Qt::Key_Escape);
            QCOMPARE(Dialogs::messages(), QStringList{"Deseja cancelar a operação e fechar a tela?"});
            QVERIFY(f->isVisible());
            QCOMPARE(f->DBEdit1->text(), QStringLiteral("PEDRO ESC"));
            // The CPF is shown with its mask, the email in the case it was typed, and the other
            // names upper-cased.
            QCOMPARE(f->DBEdit2->text(), QStringLiteral("111.444.777-35"));
            QCOMPARE(f->DBEdit4->text(), QStringLiteral("(71) 99999-0000"));
            QCOMPARE(f->JvDBDateEdit1->text(), QStringLiteral("02/03/1990"));
            QCOMPARE(f->DBEdit6->text(), QStringLiteral("123456"));
            QCOMPARE(f->DBEdit7->text(), QStringLiteral("MARIA MAE"));
            QCOMPARE(f->DBEdit3->text(), QStringLiteral("pedro@exemplo.com"));
            QCOMPARE(f->cdsEnde.rowCount(), 1);
            // The client row is still being inserted.
            QCOMPARE(f->cdsCli()->state(), db::RowState::Insert);
            QCOMPARE(f->cdsCli()->asString("filiacaomaterna"), QStringLiteral("MARIA MAE"));
            // Yes drops the new row.
            Dialogs::queueAnswer(true);
            QTest::keyClick(f->DBEdit3, Qt::Key_Escape);
            QVERIFY(!f->isVisible());
        });
        // After yes, nothing reached the table or the list.
        QCOMPARE(app->um("select count(*) from cliente where nome = 'PEDRO ESC'").toInt(), 0);
        for (int r = 0; r < fCliente->cdsCad.rowCount(); ++r)
            QVERIFY(fCliente->cdsCad.value(r, "nome").toString() != QLatin1String("PEDRO ESC"));
    }

    void enterAvanca()
    {
        noCadastro({}, [&](TfCadCli* f) {
            f->DBEdit1->setFocus();
            // Enter moves to the next field, as Tab would.
            QTest::keyClick(f->DBEdit1, Qt::Key_Return);
            QCOMPARE(f->focusWidget(), f->DBEdit2);
            QTest::keyClick(f->DBEdit2, Qt::Key_Return);
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->JvDBDateEdit1));
            f->btCancelar->click();
        });
    }

    // The addresses cannot be written: neither is the client, and the window
    // keeps everything typed so that saving can be tried again.
    void falhaNosEnderecosDesfazTudo()
    {
        const int clientes = app->um("select count(*) from cliente").toInt();
        const int id = proximo("cliente");
        noCadastro({}, [&](TfCadCli* f) {
            preencheCliente(f, QStringLiteral("rita transacao"));
            novoEndereco(f, QStringLiteral("rua falha"), QStringLiteral("7"));
            // Renaming the address table makes the address write fail after the client row was
            // sent.
            app->dm().SQLConexao.exec("rename table cendereco to cendereco_fora");
            f->btSalvar->click();
            // Renamed back before any check, so a failed assertion cannot leave later cases
            // without the table.
            app->dm().SQLConexao.exec("rename table cendereco_fora to cendereco");
            QCOMPARE(Dialogs::recorded().size() > 0, true);
            // The last box shown is the error box.
            QCOMPARE(Dialogs::recorded().last().kind, QStringLiteral("error"));
            QVERIFY(f->isVisible());
            QCOMPARE(app->um("select count(*) from cliente").toInt(), clientes);
            QCOMPARE(f->cdsCli()->state(), db::RowState::Insert);
            // The id stays null and the address keeps its temporary -1, so the retry takes the
            // numbers again and gets the same ones, since nothing was stored.
            QVERIFY(f->cdsCli()->isNull("id"));
            QCOMPARE(f->DBEdit1->text(), QStringLiteral("RITA TRANSACAO"));
            QCOMPARE(f->JvDBDateEdit1->text(), QStringLiteral("02/03/1990"));
            QCOMPARE(f->cdsEnde.rowCount(), 1);
            QCOMPARE(f->cdsEnde.value(0, "id").toInt(), -1);
            QCOMPARE(f->DBEdit13->text(), QStringLiteral("RUA FALHA"));
            // Saving again now works, with the same numbers.
            Dialogs::queueAnswer(false);
            // No to the card question on the successful retry.
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        QCOMPARE(app->um("select count(*) from cliente").toInt(), clientes + 1);
        QCOMPARE(app->um(QStringLiteral("select nome from cliente where empresa = 1 and id = %1").arg(id)).toString(),
                 QStringLiteral("RITA TRANSACAO"));
        QCOMPARE(app->um(QStringLiteral("select logradouro from cendereco where empresa = 1 and cliente = %1").arg(id)).toString(),
                 QStringLiteral("RUA FALHA"));
    }

    // The network cut before or after each command of "Salvar" (a new client
    // with an address, through the journaled main connection): the client, its
    // address and their journal rows are stored together or not at all; the
    // window closes only when they were stored and shows the error box
    // otherwise; the next save on the same connection works.
    void salvarComCorteEmCadaComando()
    {
        db::Connection& con = app->dm().SQLConexao;
        FaultProxy proxy(app->db());
        Journal diario;
        // The main connection is reopened through the fault proxy with the journal hook attached,
        // so the proxy can cut each command of the save.
        con.close();
        proxy.configure(con);
        con.open();
        con.setHook(&diario);
        int n = 0;
        // Each run saves a new client whose name carries its own run number. cliente and cendereco
        // are named as the tables the save writes.
        const FaultReport r = cutAtEveryCommand(app->db(), proxy, {
            QStringLiteral("client save"), {QStringLiteral("cliente"), QStringLiteral("cendereco")},
            [&](db::Connection&) {
                bool fechou = false;
                QStringList erros;
                noCadastro({}, [&](TfCadCli* f) {
                    preencheCliente(f, QStringLiteral("corte %1").arg(++n));
                    novoEndereco(f, QStringLiteral("rua do corte"), QString::number(n));
                    Dialogs::clearRecorded();
                    Dialogs::queueAnswer(false);
                    f->btSalvar->click();
                    fechou = !f->isVisible();
                    for (const auto& m : Dialogs::recorded())
                        if (m.kind == QLatin1String("error")) erros << m.text;
                });
                // An error box is turned into a DbError, the failure expected when a cut loses the
                // save.
                if (!erros.isEmpty()) throw db::DbError(0, erros.join('\n'));
                // A window left open without any error box is reported as a failure.
                if (!fechou) throw std::runtime_error("the window stayed open without an error");
            },
            {}});
        // The hook and the proxy are removed before the checks, putting the connection back on its
        // direct configuration for later cases.
        con.setHook(nullptr);
        con.close();
        app->db().configure(con);
        con.open();
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.ok(), qPrintable(r.summary()));
        // Both outcomes must occur: some cuts left the save stored and some lost it.
        QVERIFY(r.landed > 0);
        QVERIFY(r.notLanded > 0);
    }

    void idTomadoPorOutraEstacao()
    {
        // The other workstation uses its own connection.
        auto outra = app->db().connect();
        outra->open();
        const int id = proximo("cliente");
        auto estacao = outraEstacao(app->dm().SQLConexao, *outra);
        noCadastro({}, [&](TfCadCli* f) {
            preencheCliente(f, QStringLiteral("caio concorrente"));
            novoEndereco(f, QStringLiteral("rua corrida"), QStringLiteral("8"));
            Dialogs::queueAnswer(false);
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        QCOMPARE(estacao->writes(), 1);
        estacao.reset();
        // Only the card question appears, because the retry raises no error box.
        QCOMPARE(mensagens, QStringList{"Imprimir Carteirinha?"});
        // The intruder's client holds id. The client saved here got id + 1, its card ends in id +
        // 1 followed by 001, and it has its one address.
        QCOMPARE(app->um(QStringLiteral("select nome from cliente where empresa = 1 and id = %1").arg(id)).toString(),
                 QStringLiteral("OUTRA ESTACAO"));
        const QString carteira = app->um(QStringLiteral("select carteira from cliente where empresa = 1 and id = %1")
                                        .arg(id + 1)).toString();
        QVERIFY(carteira.endsWith(QString::number(id + 1) + "001"));
        QCOMPARE(app->um(QStringLiteral("select count(*) from cendereco where empresa = 1 and cliente = %1").arg(id + 1)).toInt(), 1);
    }

    // The address number is taken after the client was written in the same
    // transaction: the retry writes the client, the removed address and the
    // new one again.
    void numeroDeEnderecoTomado_data()
    {
        QTest::addColumn<QString>("editar");     // empty: a new client
        QTest::addColumn<QStringList>("perguntas");
        QTest::newRow("new client") << "" << QStringList{"Imprimir Carteirinha?"};
        QTest::newRow("existing client") << "JULIANA MOURA ACIOLI" << QStringList{"Excluir Endereço?"};
    }
    void numeroDeEnderecoTomado()
    {
        QFETCH(QString, editar);
        QFETCH(QStringList, perguntas);
        auto outra = app->db().connect();
        outra->open();
        // The existing case edits client 5.
        const int idCli = editar.isEmpty() ? proximo("cliente") : 5;
        const int guardado = proximo("cendereco");
        // For the existing client, a stored address is added under guardado, so the window shows
        // it on top and deletes it below; n is read only after that insert.
        if (!editar.isEmpty())
            app->dm().SQLConexao.exec(QStringLiteral("insert into cendereco (id, empresa, cliente, logradouro, numero, cidade, uf) "
                                               "values (%1, 1, 5, 'RUA ANTIGA', '1', 'RECIFE', 'PE')").arg(guardado));
        const int n = proximo("cendereco");
        // The intruder stores an address of the same client under n during the first address
        // insert.
        auto estacao = outraEstacao(app->dm().SQLConexao, *outra, idCli);
        noCadastro(editar, [&](TfCadCli* f) {
            if (editar.isEmpty()) {
                preencheCliente(f, QStringLiteral("bia corrida"));
            } else {
                QCOMPARE(f->cdsEnde.value(0, "id").toInt(), guardado);
                Dialogs::queueAnswer(true);
                f->btDItem->click();
                digita(f->DBEdit4, QStringLiteral("(71) 5555-6666"));
            }
            novoEndereco(f, QStringLiteral("rua disputada"), QStringLiteral("9"));
            // No to the card question, if it is asked.
            Dialogs::queueAnswer(false);
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        QCOMPARE(estacao->writes(), 1);
        estacao.reset();
        QCOMPARE(mensagens, perguntas);
        const QString cli = QStringLiteral("from cliente where empresa = 1 and id = %1").arg(idCli);
        if (editar.isEmpty()) QCOMPARE(app->um("select nome " + cli).toString(), QStringLiteral("BIA CORRIDA"));
        else QCOMPARE(app->um("select telefone " + cli).toString(), QStringLiteral("(71) 5555-6666"));
        if (!editar.isEmpty())     // the removed address
            QCOMPARE(app->um(QStringLiteral("select count(*) from cendereco where empresa = 1 and id = %1").arg(guardado)).toInt(), 0);
        // Addresses from n up: with n = 10, the intruder's row is 10 and the address typed here is
        // 11.
        QCOMPARE(app->um(QStringLiteral("select group_concat(id, ':', logradouro order by id) from cendereco "
                                   "where empresa = 1 and cliente = %1 and id >= %2").arg(idCli).arg(n)).toString(),
                 QStringLiteral("%1:OUTRA ESTACAO,%2:RUA DISPUTADA").arg(n).arg(n + 1));
    }
};

QTEST_MAIN(TestCadCli)
#include "tst_cadcli.moc"
