// Hospitalization sheets: the save on a real server (numbering across
// companies, the stamps, a number taken by another station, a write that
// fails, the connection cut at each command), then the list and the record
// window driven offscreen.
#include "support/FaultProxy.h"
#include "support/OtherWorkstation.h"
#include "support/Spoken.h"
#include "support/StatementFault.h"
#include "support/TestApp.h"
#include "clinic/Cadastros.h"

#include "ui/Dialogs.h"
#include "core/dCon.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "screens/clients/uBusCli.h"
#include "screens/clinic/Internamento.h"
#include "screens/clinic/uCadInternamento.h"
#include "screens/clinic/uFicInternamento.h"
#include "ui/BoundEditors.h"
#include "ui/DbGrid.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Two users in different companies (1 and 3), so that the creation and alteration stamps can
// differ. Client 2 has no address and no CPF, birth date or phone.
const char* kFixture = R"(
INSERT INTO login (id, empresa, nome, login, email, senha) VALUES
  (1, 1, 'Ana Souza', 'ana', 'a@x', 'x'), (2, 3, 'Juliana Costa', 'ju', 'j@x', 'x');
INSERT INTO cliente (id, empresa, nome, cpf, dtnasc, sexo, senha, telefone, carteira, tipo) VALUES
  (1, 1, 'JOANA PIRES', '12345678909', '1990-03-02', 'F', 'x', '(71) 3333-4444', '100000001001', 0),
  (2, 1, 'SEM ENDERECO', NULL, NULL, 'M', 'x', NULL, '100000002001', 0);
INSERT INTO cendereco (id, empresa, cliente, tipo, cep, logradouro, numero, bairro, cidade, uf) VALUES
  (1, 1, 1, 0, '40000000', 'RUA X', '25', 'CENTRO', 'Y', 'Z');
)";

} // namespace

using namespace cadastros;

// lista creates the global fFicInternamento, which the window tests after it use; slots run in
// declaration order, so those tests depend on it and on sheet 56 created by novaFicha.
class TestInternamento : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // A second connection to the same database, used to write rows as if from a different station.
    std::unique_ptr<db::Connection> outra;     // another workstation
    db::Connection* conn = nullptr;

    QVariant um(const QString& sql) { return conn->scalar(sql); }
    // The time comes from the server clock, like the stamps the window writes.
    Formularios::Carimbo carimbo(int empresa, int usuario)
    {
        return {empresa, usuario, app->dm().DataHoraServidor()};
    }
    // A row set of sheets as the list holds it.
    void abre(db::RowSet& rs)
    {
        // The user list lets the row set show the names (nusucad, nusualt) for the user ids in the
        // stamps.
        Internamento::DeclaraCampos(rs, &app->dm().sdsUsuarios);
        rs.open(Internamento::SqlAbertura(Internamento::SqlLista));
    }
    void noCadastro(bool novo, const std::function<void(TfCadInternamento*)>& acoes)
    {
        // Works on the global list, so it is valid only after lista has created it.
        cadastros::noCadastro(fFicInternamento, novo, acoes);
    }

private slots:
    void initTestCase()
    {
        app = std::make_unique<TestApp>(QStringLiteral("clinic_internamento"),
                                        TestApp::Options()
                                                .sql(QString::fromLatin1(kFixture))
                                                .user(1, 1, QStringLiteral("Ana Souza"))
                                                .copyReports({"FicInter.fr3", "logo.png"}));
        conn = &app->dm().SQLConexao;
        outra = app->db().connect();
        // Opened once for the whole run, because every row set declared by abre looks names up in
        // it.
        app->dm().sdsUsuarios.open();
    }
    void cleanupTestCase()
    {
        delete fFicInternamento;
        outra.reset();
        app.reset();
    }
    void init()
    {
        // Removes any statement hook a previous test left on the shared connection.
        conn->setHook(nullptr);
        Dialogs::clearRecorded();
        app->printed.clear();
    }

    // ---------------------------------------------------------------- saving

    // Numbers run over the whole table; an existing sheet only takes the alteration stamp.
    void numeracaoECarimbos()
    {
        // An empty table, so numbering starts at 1.
        conn->exec(QStringLiteral("delete from finternamento"));
        db::RowSet rs(conn);
        abre(rs);
        rs.insert();
        rs.setValue("nome", "PRIMEIRA");
        // Grava reports true for each new sheet and false for the edit.
        QVERIFY(Internamento::Grava(*conn, rs, carimbo(1, 1)));
        rs.insert();
        rs.setValue("nome", "DA EMPRESA 3");
        QVERIFY(Internamento::Grava(*conn, rs, carimbo(3, 2)));
        // Company 3's sheet takes number 2, after company 1's 1, so numbering is not per company;
        // neither new sheet has an alteration company.
        QCOMPARE(um("select group_concat(concat_ws('|', id, empresa, empcad, usucad, coalesce(empalt, '-'))"
                    " order by id) from finternamento").toString(),
                 QStringLiteral("1|1|1|1|-,2|3|3|2|-"));
        // The creation time is the server's time, within 5 seconds.
        QVERIFY(um("select abs(timestampdiff(second, dthcad, now())) < 5 from finternamento where id = 2").toBool());

        // Kept so that the check after the edit can show the creation time untouched.
        const QVariant criada = um("select dthcad from finternamento where id = 1");
        QVERIFY(rs.locate("id", 1));
        rs.edit();
        rs.setValue("categoria", "SUS");
        QVERIFY(!Internamento::Grava(*conn, rs, carimbo(3, 2)));
        // The edit leaves the owning company and the creation stamp as they were, and only the
        // alteration stamp takes company 3 and user 2.
        QCOMPARE(um("select concat_ws('|', id, empresa, categoria, empcad, usucad, empalt, usualt)"
                    " from finternamento where id = 1").toString(),
                 QStringLiteral("1|1|SUS|1|1|3|2"));
        QCOMPARE(um("select dthcad from finternamento where id = 1"), criada);
        QVERIFY(!um("select dthalt from finternamento where id = 1").isNull());
        QCOMPARE(um("select count(*) from finternamento").toInt(), 2);
        // The names shown come from the user list.
        QCOMPARE(rs.asString("nusucad"), QStringLiteral("Ana Souza"));
        // User 2 in the alteration stamp resolves to the second fixture user.
        QCOMPARE(rs.asString("nusualt"), QStringLiteral("Juliana Costa"));
    }

    // Another station, of this company or another one, stores the number
    // about to be used: the sheet takes the next one (numbers run over all
    // companies, so no two sheets share one).
    void numeroTomado_data()
    {
        QTest::addColumn<int>("empresa");
        QTest::newRow("same company") << 1;
        QTest::newRow("another company") << 3;
    }
    void numeroTomado()
    {
        QFETCH(int, empresa);
        conn->exec(QStringLiteral("delete from finternamento"));
        // Sheet 1 already exists, so the next number to be used is 2.
        conn->exec("insert into finternamento (id, empresa, nome, empcad, usucad) values (1, 1, 'A', 1, 1)");
        db::RowSet rs(conn);
        abre(rs);
        rs.insert();
        rs.setValue("nome", "MINHA");
        {
            // While the save's insert is under way, the other station stores number 2 first; the
            // braces end this interception before the table is checked.
            OtherWorkstation other(*conn, *outra, QStringLiteral("INSERT INTO finternamento"),
                                   QStringLiteral("insert into finternamento (id, empresa, nome, empcad, usucad) "
                                                  "values (2, %1, 'OUTRA', %1, 1)").arg(empresa));
            QVERIFY(Internamento::Grava(*conn, rs, carimbo(1, 1)));
            // The other station's row was written exactly once.
            QCOMPARE(other.writes(), 1);
        }
        // The save stepped past the taken number and stored its own sheet as 3.
        QCOMPARE(um("select group_concat(concat(id, nome) order by id) from finternamento").toString(),
                 QStringLiteral("1A,2OUTRA,3MINHA"));
        QCOMPARE(rs.asInt("id"), 3);
        // After the retry, the row set holds the number used and has no pending changes.
        QVERIFY(!rs.hasChanges());
    }

    // A write the server refuses: nothing stored, the row as typed and still
    // being inserted, and saving again works.
    void falhaAoGravar()
    {
        conn->exec(QStringLiteral("delete from finternamento"));
        StatementFault falha(*conn);
        // Every insert into finternamento is refused before it reaches the server.
        falha.failBefore(QStringLiteral("INSERT INTO finternamento"));
        db::RowSet rs(conn);
        abre(rs);
        rs.insert();
        rs.setValue("nome", "MARIA");
        rs.setValue("histclinica", "FEBRE");
        QVERIFY_THROWS_EXCEPTION(db::DbError, Internamento::Grava(*conn, rs, carimbo(1, 1)));
        QCOMPARE(um("select count(*) from finternamento").toInt(), 0);
        // The row stays in insert mode with no number, so the same row can be saved again as it
        // is.
        QCOMPARE(rs.state(), db::RowState::Insert);
        QVERIFY(rs.isNull("id"));
        QCOMPARE(rs.asString("nome"), QStringLiteral("MARIA"));
        QCOMPARE(rs.asString("histclinica"), QStringLiteral("FEBRE"));
        // The retry succeeds, since only the first insert was refused, and takes number 1 because
        // nothing was stored before.
        QVERIFY(Internamento::Grava(*conn, rs, carimbo(1, 1)));
        QCOMPARE(um("select concat(id, nome, histclinica) from finternamento").toString(), QStringLiteral("1MARIAFEBRE"));
        QCOMPARE(um("select count(*) from finternamento").toInt(), 1);
    }

    // A new sheet and an edited one: the row with its journal rows, or
    // nothing, wherever the connection breaks; saving again works.
    void corteEmCadaComando_data()
    {
        QTest::addColumn<bool>("nova");
        QTest::newRow("new sheet") << true;
        QTest::newRow("edited sheet") << false;
    }
    void corteEmCadaComando()
    {
        QFETCH(bool, nova);
        db::RowSet* usuarios = &app->dm().sdsUsuarios;
        const Formularios::Carimbo c = carimbo(1, 1);
        // The proxy sits between the station connection and the server, and cuts the connection at
        // a chosen command.
        FaultProxy proxy(app->db());
        const FaultReport r = cutAtEveryCommand(app->db(), proxy, {
            nova ? QStringLiteral("new sheet save") : QStringLiteral("edited sheet save"),
            {QStringLiteral("finternamento")},
            [&](db::Connection& estacao) {
                // Each run builds its own row set on the station connection; the user list is
                // shared with the main connection.
                db::RowSet rs(&estacao);
                Internamento::DeclaraCampos(rs, usuarios);
                rs.open(Internamento::SqlAbertura(Internamento::SqlLista));
                if (nova) {
                    rs.insert();
                    rs.setValue("nome", "NOVA");
                } else {
                    // Sheet 1 exists because the reset lambda recreates it before every run.
                    QVERIFY(rs.locate("id", 1));
                    rs.edit();
                    rs.setValue("categoria", "SUS");
                }
                Internamento::Grava(estacao, rs, c);
            },
            [](db::Connection& direta) {
                // Resets the table through a direct connection before each cut, with only sheet 1
                // present.
                direta.exec(QStringLiteral("delete from finternamento"));
                direta.exec("insert into finternamento (id, empresa, nome, empcad, usucad) values (1, 1, 'A', 1, 1)");
            }});
        // The summary is printed even when the test passes.
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.ok(), qPrintable(r.summary()));
        // Both counts have to be above zero, so the cuts must produce both outcomes.
        QVERIFY(r.landed > 0);
        QVERIFY(r.notLanded > 0);
    }

    // ---------------------------------------------------------------- the windows

    void lista()
    {
        conn->exec(QStringLiteral("delete from finternamento"));
        // Odd numbers belong to company 1 and even numbers to company 3; only 7 and 8 contain
        // MARIA, and only 8 has category SUS.
        for (int i = 1; i <= 55; ++i)
            conn->exec(QStringLiteral("insert into finternamento (id, empresa, nome, categoria, prontuario, empcad, usucad)"
                                      " values (%1, %2, '%3', '%4', '%5', 1, 1)")
                               .arg(i).arg(i % 2 ? 1 : 3)
                               .arg(i == 7 ? "MARIA DA SILVA" : i == 8 ? "ANA MARIA" : "PACIENTE")
                               .arg(i == 8 ? "SUS" : "PARTICULAR").arg(1000 + i));
        fFicInternamento = new TfFicInternamento;
        fFicInternamento->show();
        fFicInternamento->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fFicInternamento));
        QCOMPARE(fFicInternamento->windowTitle(), QStringLiteral("Ficha de Internamento"));
        QVERIFY(fFicInternamento->acImprimir->isVisible());
        // The list opens with 50 of the 55 sheets and sheet 55 as the current row.
        QCOMPARE(fFicInternamento->cdsCad.rowCount(), 50);
        QCOMPARE(fFicInternamento->cdsCad.asInt("id"), 55);
        // Focus starts in the name search field.
        QCOMPARE(QApplication::focusWidget(), fFicInternamento->edNome);

        // Anywhere in the name; two criteria both match; no company condition.
        digita(fFicInternamento->edNome, "maria");
        // "maria" matches sheets 7 and 8, which belong to different companies, and the focus moves
        // to the grid.
        fFicInternamento->btPesquisar->click();
        QCOMPARE(fFicInternamento->cdsCad.rowCount(), 2);
        QCOMPARE(fFicInternamento->grCad, QApplication::focusWidget());
        digita(fFicInternamento->edCategoria, "sus");
        // Return in the category field runs the search as well; with both criteria set, only sheet
        // 8 remains.
        QTest::keyClick(fFicInternamento->edCategoria, Qt::Key_Return);
        QCOMPARE(fFicInternamento->cdsCad.rowCount(), 1);
        QCOMPARE(fFicInternamento->cdsCad.asInt("id"), 8);

        // Printing the sheet of company 3 number 8.
        fFicInternamento->acImprimir->trigger();
        // Printing previews FicInter.fr3 once, filtered to the current sheet's number and company,
        // with the connection's database name and user passed to the report.
        QCOMPARE(app->printed.size(), 1);
        QVERIFY(app->printed[0].templatePath.endsWith("REL/FicInter.fr3"));
        QCOMPARE(app->printed[0].action, QStringLiteral("preview"));
        QCOMPARE(fFicInternamento->vWhe, QStringLiteral(" where id = '8' and empresa = '3'"));
        QCOMPARE(fFicInternamento->frxRelGetValue("vBas").toString(), app->db().name());
        QCOMPARE(fFicInternamento->frxRelGetValue("vUse").toString(), app->db().user());
        QVERIFY(app->printed[0].pageTexts.join(' ').contains("ANA MARIA"));

        // An empty list prints nothing.
        digita(fFicInternamento->edNome, "ninguem");
        // With no rows, both print and Editar show "Nenhum registro selecionado!" and nothing more
        // is printed.
        fFicInternamento->btPesquisar->click();
        fFicInternamento->acImprimir->trigger();
        fFicInternamento->acEditar->trigger();
        QCOMPARE(Dialogs::messages(), (QStringList{"Nenhum registro selecionado!", "Nenhum registro selecionado!"}));
        QCOMPARE(app->printed.size(), 1);

        // Closing keeps the layout and empties the search fields.
        fFicInternamento->closeForm();
        // The grid layout is written to internamento.col in the column directory.
        QVERIFY(QFile::exists(app->dm().vDirCOL + "internamento.col"));
        QVERIFY(fFicInternamento->edNome->text().isEmpty());
        QVERIFY(fFicInternamento->edCategoria->text().isEmpty());
    }

    void novaFicha()
    {
        fFicInternamento->show();
        // True opens the record window for a new sheet.
        noCadastro(true, [&](TfCadInternamento* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Ficha de Internamento"));
            QCOMPARE(QApplication::focusWidget(), f->DBEdit1);
            // Refused without a name.
            f->btSalvar->click();
            QCOMPARE(Dialogs::messages(), QStringList{"Informe o campo Nome para continuar."});
            QCOMPARE(QApplication::focusWidget(), f->DBEdit1);
            QVERIFY(f->isVisible());

            digita(f->DBEdit1, "jose lima");
            // The name turns upper case as it is typed.
            QCOMPARE(f->DBEdit1->text(), QStringLiteral("JOSE LIMA"));
            QTest::keyClick(f->DBEdit1, Qt::Key_Return);       // Enter moves on
            // Return moves the focus to the next control, the client lookup button.
            QCOMPARE(QApplication::focusWidget(), f->SpeedButton1);
            digita(f->DBEdit12, "40000123");
            // The CEP is shown masked; the stored value is 40000123.
            QCOMPARE(f->DBEdit12->text(), QStringLiteral("40000-123"));
            // Stored as day 01, month 02, year 2026, 15:30.
            digita(f->DBEdit3, "010220261530");
            // The clinical history turns upper case as it is typed.
            f->DBMemo1->setFocus();
            QTest::keyClicks(f->DBMemo1, "dor abdominal h");
            // The accented letter goes in as key text, since it has no key code of its own.
            QTest::sendKeyEvent(QTest::Click, f->DBMemo1, Qt::Key_unknown, QStringLiteral("á"), Qt::NoModifier);
            QTest::keyClicks(f->DBMemo1, " 2 dias");
            QCOMPARE(f->DBMemo1->toPlainText(), QStringLiteral("DOR ABDOMINAL HÁ 2 DIAS"));
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        // Number 56 follows the 55 sheets of lista; company and usucad come from the session user
        // 1.
        auto rs = conn->select("select nome, cep, dthadmissao, histclinica, empresa, usucad from finternamento where id = 56");
        QVERIFY(rs->next());
        QCOMPARE(rs->value(0).toString(), QStringLiteral("JOSE LIMA"));
        QCOMPARE(rs->value(1).toString(), QStringLiteral("40000123"));
        QCOMPARE(rs->value(2).toDateTime(), QDateTime(QDate(2026, 2, 1), QTime(15, 30)));
        QCOMPARE(rs->value(3).toString(), QStringLiteral("DOR ABDOMINAL HÁ 2 DIAS"));
        QCOMPARE(rs->value(4).toInt(), 1);
        QCOMPARE(rs->value(5).toInt(), 1);
        // The list shows it with the user's name.
        QCOMPARE(fFicInternamento->cdsCad.asInt("id"), 56);
        // The new sheet becomes the list's current row, with its creation user's name.
        QCOMPARE(fFicInternamento->cdsCad.asString("nusucad"), QStringLiteral("Ana Souza"));
    }

    // The client registry fills the sheet; text pasted into the history is
    // turned upper case when the field is left.
    void preencherDoCliente_data()
    {
        QTest::addColumn<QString>("carteira");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("cidade");
        QTest::addColumn<QString>("cep");
        // Client 1 fills the address, city as "cidade - uf" and CEP; client 2 and an empty choice
        // leave the typed address and an empty city and CEP.
        QTest::newRow("com endereco") << "100000001001" << "RUA X, 25" << "Y - Z" << "40000000";
        QTest::newRow("sem endereco") << "100000002001" << "RUA DIGITADA" << "" << "";
        QTest::newRow("nenhum escolhido") << "" << "RUA DIGITADA" << "" << "";
    }
    void preencherDoCliente()
    {
        QFETCH(QString, carteira);
        QFETCH(QString, endereco);
        QFETCH(QString, cidade);
        QFETCH(QString, cep);
        fFicInternamento->show();
        db::RowSet& ficha = fFicInternamento->cdsCad;
        noCadastro(true, [&](TfCadInternamento* f) {
            digita(f->DBEdit9, "rua digitada");
            digita(f->DBEdit2, "sus");
            // The chosen client's card number goes back through dmCon->vCartCli; an empty one
            // means no client was chosen.
            QCOMPARE(answerModal<TfBusCli>([&] { f->SpeedButton1->click(); },
                                           [&](TfBusCli*) { dmCon->vCartCli = carteira; }),
                     1);
            if (carteira.isEmpty()) QVERIFY(ficha.isNull("nome"));
            else QVERIFY(!ficha.asString("nome").isEmpty());
            QCOMPARE(ficha.asString("endereco"), endereco);
            QCOMPARE(ficha.asString("cidade"), cidade);
            QCOMPARE(ficha.asString("cep"), cep);
            // Category is not among the fields the client fills, so it keeps what was typed.
            QCOMPARE(ficha.asString("categoria"), QStringLiteral("SUS"));    // left as typed
            if (carteira == "100000001001") {
                QCOMPARE(f->DBEdit1->text(), QStringLiteral("JOANA PIRES"));
                QCOMPARE(ficha.asString("rgcpf"), QStringLiteral("12345678909"));
                QCOMPARE(ficha.asString("sexo"), QStringLiteral("F"));
                QCOMPARE(ficha.asDate("dtnasc"), QDate(1990, 3, 2));
                QCOMPARE(ficha.asString("telefone"), QStringLiteral("(71) 3333-4444"));
                QCOMPARE(ficha.asString("bairro"), QStringLiteral("CENTRO"));
            }
            // setPlainText bypasses the typed upper-casing, so the conversion is checked when the
            // focus leaves the field.
            f->DBMemo1->setPlainText("colado em minúsculas");
            f->DBMemo1->setFocus();
            f->DBEdit19->setFocus();
            QCOMPARE(ficha.asString("histclinica"), QStringLiteral("COLADO EM MINÚSCULAS"));
            // Answers Yes to the confirmation that Cancel raises, discarding the new sheet.
            Dialogs::queueAnswer(true);
            f->btCancelar->click();
        });
    }

    // Editing stamps the alteration; Esc asks first and No keeps the window.
    void editarEFechar()
    {
        fFicInternamento->show();
        QVERIFY(fFicInternamento->cdsCad.locate("id", 56));
        // Kept to show that editing leaves the creation time as it was.
        const QVariant criada = um("select dthcad from finternamento where id = 56");
        // Switches the session to user 2 of company 3, so that the alteration stamp differs from
        // the creation stamp.
        app->dm().vIdUser = 2;
        app->dm().vEmpUser = 3;
        noCadastro(false, [&](TfCadInternamento* f) {
            QCOMPARE(f->DBEdit1->text(), QStringLiteral("JOSE LIMA"));
            digita(f->DBEdit8, "casado");
            // With no answer queued, the confirmation after Esc gets No, and the window stays
            // open.
            QTest::keyClick(f, Qt::Key_Escape);
            QCOMPARE(Dialogs::messages(), QStringList{"Deseja cancelar a operação e fechar a tela?"});
            QVERIFY(f->isVisible());
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        // Restores user 1 of company 1 before the checks and for the tests after this one.
        app->dm().vIdUser = 1;
        app->dm().vEmpUser = 1;
        // The owner and the creation stamp keep 1|1|1, and the alteration stamp takes company 3
        // and user 2.
        QCOMPARE(um("select concat_ws('|', estcivil, empresa, empcad, usucad, empalt, usualt) from finternamento where id = 56")
                         .toString(),
                 QStringLiteral("CASADO|1|1|1|3|2"));
        QCOMPARE(um("select dthcad from finternamento where id = 56"), criada);
        QCOMPARE(fFicInternamento->cdsCad.asString("nusualt"), QStringLiteral("Juliana Costa"));

        // Closing with Yes drops what was typed.
        noCadastro(false, [&](TfCadInternamento* f) {
            // The stamps are read with their captions.
            auto* alteracao = f->findChild<QLabel*>(QStringLiteral("lbNUsuAlt"));
            QVERIFY(alteracao);
            // An accessibility helper; the label is announced together with its caption.
            QCOMPARE(spokenName(alteracao), QStringLiteral("Usuário Alteração: Juliana Costa"));
            digita(f->DBEdit8, "viuvo");
            Dialogs::queueAnswer(true);
            QTest::keyClick(f, Qt::Key_Escape);
            QVERIFY(!f->isVisible());
        });
        // Neither the stored sheet nor the list row picked up "VIUVO".
        QCOMPARE(um("select estcivil from finternamento where id = 56").toString(), QStringLiteral("CASADO"));
        QCOMPARE(fFicInternamento->cdsCad.asString("estcivil"), QStringLiteral("CASADO"));
    }

    // A failed write shows the error box and keeps the window open with what was typed.
    void erroNoBanco()
    {
        fFicInternamento->show();
        StatementFault falha(*conn);
        // Fails the insert with server error 1205 and its message.
        falha.failBefore(QStringLiteral("INSERT INTO finternamento"), 1205, QStringLiteral("Lock wait timeout exceeded"));
        const int antes = um("select count(*) from finternamento").toInt();
        noCadastro(true, [&](TfCadInternamento* f) {
            digita(f->DBEdit1, "pedro");
            f->btSalvar->click();
            // After the error box the window stays open and the name is still there.
            QVERIFY(f->isVisible());
            QCOMPARE(Dialogs::recorded().last().kind, QStringLiteral("error"));
            QVERIFY(Dialogs::recorded().last().text.contains("Lock wait timeout exceeded"));
            QCOMPARE(f->DBEdit1->text(), QStringLiteral("PEDRO"));
            // The second save goes through, since the injected failure hits only the first insert.
            f->btSalvar->click();
            QVERIFY(!f->isVisible());
        });
        // Exactly one new sheet, the one saved on the retry.
        QCOMPARE(um("select count(*) from finternamento").toInt(), antes + 1);
        QCOMPARE(um("select nome from finternamento order by id desc limit 1").toString(), QStringLiteral("PEDRO"));
    }
};

QTEST_MAIN(TestInternamento)
#include "tst_internamento.moc"
