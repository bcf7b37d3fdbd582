// The reprint list driven offscreen: the opening list (the quick statement
// against the grouping it replaces), the search, cancelled rows in red, the
// status refusals and the printouts of each voucher.
#include "support/Sql.h"
#include "support/TestApp.h"

#include "ui/Dialogs.h"
#include "core/dCon.h"
#include "report/ReportEngine.h"
#include "screens/vouchers/ListasSql.h"
#include "screens/vouchers/uFichas.h"
#include "ui/BoundEditors.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Vouchers 1-40 one a day (40 the newest), companies 1 and 3 (partners 1 and
// 71 are company 3's), every third with a second item stored before the
// first, statuses: multiples of 7 cancelled, of 11 attended, of 13 paid.
// Voucher 99, the newest of all, has no item.
const char* const Cenario = R"SQL(
insert into empresa (id, nome) values (1, 'MATRIZ RECIFE'), (3, 'FILIAL JABOATAO');
insert into login (id, empresa, nome, login) values (5, 1, 'ANA SOUZA', 'ana'), (9, 3, 'JULIANA COSTA', 'ju');
insert into cliente (id, empresa, nome, cpf, carteira, sexo) values
  (1, 1, 'MARIA DA SILVA SANTOS', '11122233344', '100000001001', 'F'),
  (2, 1, 'JOSE CARLOS DA SILVA', '11199988877', '100000002001', 'M'),
  (3, 1, 'ANA MARIA SOUZA', '22233344455', '100000003001', 'F'),
  (1, 3, 'PEDRO SANTOS LIMA', '33344455566', '300000001003', 'M');
insert into parceiro (id, nome, telefone) values (1, 'LABORATORIO BOA SAUDE', '3333-0001'),
  (10, 'CLINICA CENTRAL', '3333-0010'), (71, 'CLINICA DE INTERNAMENTO', '3333-0071'), (80, 'DR PAULO CIRURGIAO', '9999-0080');
insert into pmedico (id, parceiro, nome) values (50, 10, 'DR JOAO'), (51, 10, 'DRA LUCIA'), (52, 71, 'DR PLANTAO');
insert into pendereco (id, parceiro, empresa, logradouro, numero, bairro, cidade, uf, cep, complemento) values
  (100, 10, 1, 'RUA DO SOL', '10', 'CENTRO', 'RECIFE', 'PE', '50000000', 'SALA 2'),
  (101, 1, 3, 'AV BRASIL', '200', 'PIEDADE', 'JABOATAO', 'PE', '54000000', ''),
  (102, 71, 3, 'RUA DA PAZ', '5', 'CANDEIAS', 'JABOATAO', 'PE', '54000001', 'ANEXO');
insert into servico (id, empresa, procedimento, descricao) values (20, 1, 'CONS', 'CONSULTA'), (21, 1, 'HEMO', 'HEMOGRAMA'),
  (22, 1, 'RX', 'RAIO X'), (1154, 1, 'INT', 'INTERNAMENTO');
insert into agenda (id, parceiro, medico, medico2, dthinicial, endereco, status)
  select seq, case when seq % 5 = 0 then 1 when seq % 5 = 1 then 71 else 10 end,
         case when seq % 5 = 2 then 50 when seq % 5 = 3 then 51 else 0 end, 0,
         timestamp '2030-03-01 08:00:00' + interval seq hour,
         case when seq % 5 = 0 then 101 when seq % 5 = 1 then 102 else 100 end, 1
  from seq_1_to_200;
-- 40 vouchers, one a day; client by id, company 3 for partners 1 and 71
insert into atendimento (id, empresa, empatendimento, cliente, empcliente, parceiro, valor, comissao, total, observacao,
                         status, codbarras, dthcadastro, usucad)
  select seq, if(seq % 5 in (0, 1), 3, 1), if(seq % 5 in (0, 1), 3, 1), if(seq % 5 in (0, 1), 1, 1 + seq % 3),
         if(seq % 5 in (0, 1), 3, 1), case when seq % 5 = 0 then 1 when seq % 5 = 1 then 71 else 10 end,
         80, 20, 100, concat('OBS ', seq), case when seq % 7 = 0 then 3 when seq % 11 = 0 then 1 when seq % 13 = 0 then 2 else 0 end,
         concat(seq, if(seq % 5 in (0, 1), '003', '001')), timestamp '2030-01-01 09:00:00' + interval seq day,
         if(seq % 5 in (0, 1), 9, 5)
  from seq_1_to_40;
-- items: the voucher's slot seq; every third voucher has a second item (stored first) on slot seq + 100;
-- physicians: slot medico; some items name a second physician or another partner as physician
insert into iatendimento (id, atendimento, empresa, empatendimento, agenda, parceiro, medico, medico2, servico, valor, comissao, total)
  select 2, a.id, a.empresa, a.empatendimento, a.id + 100, a.parceiro, 0, 0, 22, 30, 5, 35 from atendimento a where a.id % 3 = 0;
insert into iatendimento (id, atendimento, empresa, empatendimento, agenda, parceiro, medico, medico2, servico, valor, comissao, total)
  select 1, a.id, a.empresa, a.empatendimento, a.id, a.parceiro,
         case when a.id % 5 = 2 then 50 when a.id % 5 = 3 then 51 when a.id % 5 = 1 and a.id % 2 = 0 then 80 else 0 end,
         if(a.id % 5 = 4 and a.id % 2 = 0, 51, 0), if(a.id % 2 = 0, 20, 21), 80, 20, 100 from atendimento a;
-- a voucher with no item (never listed) and the newest of all
insert into atendimento (id, empresa, empatendimento, cliente, empcliente, parceiro, status, codbarras, dthcadastro, usucad)
  values (99, 1, 1, 1, 1, 10, 0, '99001', '2031-01-01 00:00:00', 5);
)SQL";

} // namespace

// Drives the single TfFichas form against the Cenario rows. The form is created once, so its
// search criteria, current row and the user's company carry over between tests, and each test sets
// what it relies on.
class TestFichas : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Points at the app's connection module, set in initTestCase. Tests change vEmpUser on it, and
    // init sets it back to company 1.
    TdmCon* dm = nullptr;

    // The leading scope operator is needed because this member hides the free function of the same
    // name. It runs the SQL on the test connection and returns the rows as strings for whole-list
    // comparison.
    QStringList linhas(const QString& sql) { return ::linhas(dm->SQLConexao, sql); }
    // Reads codbarras from each row of the form's data set in row order, so comparisons check
    // order as well as membership. codbarras is the voucher id followed by the company's three
    // digits: voucher 12 of company 1 is "12001".
    QStringList codigos() const
    {
        QStringList out;
        for (int r = 0; r < fFichas->cdsCad.rowCount(); ++r)
            out << fFichas->cdsCad.value(r, QStringLiteral("codbarras")).toString();
        return out;
    }
    // Sets all four criteria on every call, so criteria typed by an earlier test never narrow this
    // search. sexo is an item index: the data rows use 0 for no filter, 1 for the female client
    // and 2 for the males.
    void pesquisa(const QString& nome, const QString& cpf = {}, const QString& carteira = {}, int sexo = 0)
    {
        fFichas->edNome->setText(nome);
        fFichas->edCPF->setText(cpf);
        fFichas->edCarteira->setText(carteira);
        fFichas->rgSexo->setItemIndex(sexo);
        fFichas->btPesquisar->click();
    }
    // An empty search lists every voucher that has an item, so locate can reach any of vouchers 1
    // to 40 whatever the previous search was. The matching row then becomes current for the
    // actions.
    void seleciona(const QString& codbarras)
    {
        pesquisa({});
        QVERIFY(fFichas->cdsCad.locate(QStringLiteral("codbarras"), codbarras));
    }

private slots:
    // Loads the Cenario rows, logs in as user 5 of company 1 and copies every report template, so
    // the print tests find the voucher, the receipts and the label. Showing the form opens its
    // first list.
    void initTestCase()
    {
        app = std::make_unique<TestApp>(QStringLiteral("vouchers_fichas"),
                                        TestApp::Options()
                                            .sql(QString::fromUtf8(Cenario))
                                            .user(5, 1, QStringLiteral("ANA SOUZA"))
                                            .copyReports({"*"}));
        dm = &app->dm();
        fFichas = new TfFichas;
        fFichas->show();
    }
    // Deletes the form before the app is reset, while the connection the form reads is still open.
    void cleanupTestCase()
    {
        delete fFichas;
        app.reset();
    }
    // Clears recorded dialogs and printouts so each test checks only its own. It also restores
    // company 1, because imprime switches the user to company 3.
    void init()
    {
        Dialogs::clearRecorded();
        app->printed.clear();
        dm->vEmpUser = 1;
    }

    // The quick opening gives the rows, values and order of the grouping.
    void abertura_igualAoAgrupamento()
    {
        // The list has thirty rows, one per voucher, although every third voucher has two items.
        // Voucher 99 is the newest but has no item, so it is left out.
        const QStringList agrupada = linhas(ListasSql::fichasAberturaAgrupada());
        QCOMPARE(agrupada.size(), 30);
        QCOMPARE(linhas(ListasSql::fichasAbertura()), agrupada);
    }

    // Hiding and showing the form reopens the list, which must give the thirty codes the query
    // test checked, newest first.
    void abertura_trintaMaisNovos()
    {
        fFichas->hide();
        fFichas->show();
        QStringList esperado;
        // Ids run from 40 down to 11. Those with id % 5 equal to 0 or 1 belong to company 3, so 40
        // gives "40003" and 38 gives "38001".
        for (int id = 40; id > 10; --id) esperado << QString::number(id) + (id % 5 <= 1 ? "003" : "001");
        QCOMPARE(codigos(), esperado);
    }

    void pesquisa_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<QString>("carteira");
        QTest::addColumn<int>("sexo");
        QTest::addColumn<QStringList>("vouchers");     // ids, newest first
        // Builds the expected ids from the newest down. This matches the list's order because each
        // voucher is registered one day after the previous one.
        auto ids = [](int de, int ate, auto filtro) {
            QStringList l;
            for (int id = ate; id >= de; --id)
                if (filtro(id)) l << QString::number(id);
            return l;
        };
        QTest::newRow("sem critério: todos") << "" << "" << "" << 0 << ids(1, 40, [](int) { return true; });
        // client 1 of company 1 (MARIA DA SILVA SANTOS) holds ids 3k+3 of company 1
        const auto maria = [](int id) { return id % 5 > 1 && 1 + id % 3 == 1; };
        QTest::newRow("duas palavras em ordem") << "MARIA SANTOS" << "" << "" << 0 << ids(1, 40, maria);
        // The name words must appear in the same order as in the stored name, so reversed words
        // match no one.
        QTest::newRow("palavras fora de ordem") << "SANTOS MARIA" << "" << "" << 0 << QStringList();
        // Prefix 111 matches clients 1 and 2 of company 1. Company 3's client 1 has a CPF starting
        // 333, so company-3 vouchers drop out.
        QTest::newRow("prefixo do CPF") << "" << "111" << "" << 0 << ids(1, 40, [](int id) {
            return id % 5 > 1 && 1 + id % 3 <= 2;
        });
        // Blanks in the typed wallet number are ignored, leaving 100000003001, which is client 3
        // of company 1, that is id % 3 == 2.
        QTest::newRow("carteira com brancos") << "" << "" << " 1000 0000 3001 " << 0
                                              << ids(1, 40, [](int id) { return id % 5 > 1 && 1 + id % 3 == 3; });
        // The male clients are company 3's client 1, who holds every company-3 voucher, and client
        // 2 of company 1 (id % 3 == 1).
        QTest::newRow("masculino") << "" << "" << "" << 2 << ids(1, 40, [](int id) {
            return id % 5 <= 1 || 1 + id % 3 == 2;
        });
        // SILVA matches both Maria and Jose; index 1 keeps only the female client, Maria.
        QTest::newRow("nome e sexo") << "SILVA" << "" << "" << 1 << ids(1, 40, maria);
    }
    void pesquisa()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cpf);
        QFETCH(QString, carteira);
        QFETCH(int, sexo);
        QFETCH(QStringList, vouchers);
        pesquisa(nome, cpf, carteira, sexo);
        QStringList ids;
        // Drops the three-digit company suffix, so "12001" becomes "12".
        for (const QString& c : codigos()) ids << c.left(c.size() - 3);
        QCOMPARE(ids, vouchers);     // a voucher with two items once
    }

    // Every column of a cancelled row must carry red as its foreground. Cancelled rows have status
    // 3, which is vouchers 7, 14, 21, 28 and 35. No column of any other row may be red.
    void canceladoEmVermelho()
    {
        pesquisa({});
        QAbstractItemModel* m = fFichas->grCad->model();
        for (int r = 0; r < fFichas->cdsCad.rowCount(); ++r) {
            const bool cancelado = fFichas->cdsCad.value(r, QStringLiteral("status")).toInt() == 3;
            for (int c = 0; c < m->columnCount(); ++c) {
                const QVariant cor = m->data(m->index(r, c), Qt::ForegroundRole);
                QCOMPARE(cor.isValid() && cor.value<QColor>() == QColor(Qt::red), cancelado);
            }
        }
    }

    // Only open vouchers are printed; the preview words the paid case apart.
    void recusas_data()
    {
        QTest::addColumn<QString>("codbarras");
        QTest::addColumn<bool>("visualizar");
        QTest::addColumn<QString>("mensagem");
        // Voucher 22 is a multiple of 11, so its status is 1, attended. The refusal reads the same
        // for print and preview.
        QTest::newRow("atendido") << "22001" << false << "Não é possível imprimir Voucher com atendimento já realizado!";
        QTest::newRow("atendido, visualizar") << "22001" << true
                                              << "Não é possível imprimir Voucher com atendimento já realizado!";
        // Voucher 39 is a multiple of 13, so its status is 2, paid. Only the preview wording
        // leaves out "com atendimento".
        QTest::newRow("pago") << "39001" << false << "Não é possível imprimir Voucher com atendimento já pago!";
        QTest::newRow("pago, visualizar") << "39001" << true << "Não é possível imprimir Voucher já pago!";
        // Voucher 14 is a multiple of 7, so its status is 3, cancelled.
        QTest::newRow("cancelado") << "14001" << false << "Não é possível imprimir Voucher cancelado!";
        QTest::newRow("cancelado, visualizar") << "14001" << true << "Não é possível imprimir Voucher cancelado!";
        // No client is named NINGUEM, so the list is empty and neither action has a current
        // voucher.
        QTest::newRow("lista vazia") << "" << false << "Nenhum registro selecionado!";
    }
    void recusas()
    {
        QFETCH(QString, codbarras);
        QFETCH(bool, visualizar);
        QFETCH(QString, mensagem);
        if (codbarras.isEmpty()) pesquisa(QStringLiteral("NINGUEM"));
        else seleciona(codbarras);
        if (visualizar) fFichas->acVisualizar->trigger();
        else fFichas->acImprimir->trigger();
        QCOMPARE(Dialogs::messages(), QStringList{mensagem});
        // A refused action must leave no record in the print recorder.
        QVERIFY(app->printed.isEmpty());
    }

    // The printouts: the voucher, and at company 3 the receipts and label of
    // partners 1 and 71; the label names each one while it prints.
    void imprime_data()
    {
        QTest::addColumn<int>("empresa");
        QTest::addColumn<QString>("codbarras");
        QTest::addColumn<bool>("visualizar");
        QTest::addColumn<QStringList>("impressos");     // template:label
        // Voucher 12 is partner 10 at company 1, so only the voucher prints.
        QTest::newRow("empresa 1") << 1 << "12001" << false << QStringList{"FichaATE.fr3:Voucher"};
        // The user's company alone adds nothing, because partner 10 has no receipt or label.
        QTest::newRow("empresa 3, parceiro 10") << 3 << "12001" << false << QStringList{"FichaATE.fr3:Voucher"};
        // Voucher 10 is partner 1, the laboratory, at company 3. The receipt and label follow the
        // voucher.
        QTest::newRow("empresa 3, laboratório") << 3 << "10003" << false
                                                << QStringList{"FichaATE.fr3:Voucher", "ReciboLab.fr3:Recibo",
                                                               "EtiquetaLab.fr3:Etiqueta"};
        // Voucher 16 is partner 71, the clinic, at company 3. It gets its receipt but no label.
        QTest::newRow("empresa 3, clínica") << 3 << "16003" << false
                                            << QStringList{"FichaATE.fr3:Voucher", "ReciboCliMed.fr3:Recibo"};
        // With the user at company 1, the same laboratory voucher prints only itself, so the
        // extras depend on the user's company.
        QTest::newRow("empresa 1, laboratório") << 1 << "10003" << false << QStringList{"FichaATE.fr3:Voucher"};
        // Previewing runs the same three templates, but the label stays hidden throughout, so each
        // entry has nothing after the colon.
        QTest::newRow("visualizar, empresa 3, laboratório")
            << 3 << "10003" << true << QStringList{"FichaATE.fr3:", "ReciboLab.fr3:", "EtiquetaLab.fr3:"};
    }
    void imprime()
    {
        QFETCH(int, empresa);
        QFETCH(QString, codbarras);
        QFETCH(bool, visualizar);
        QFETCH(QStringList, impressos);
        dm->vEmpUser = empresa;
        seleciona(codbarras);
        // Read before printing, so each printed page can be checked for the selected client's
        // name.
        const QString cliente = fFichas->cdsCad.asString(QStringLiteral("nomecliente"));
        QStringList obtidos;
        // Records each template's file name together with the label's text as shown at that
        // moment. This is how the test sees the label name each printout while it runs.
        ReportEngine::setRecorder([&](const ReportEngine::Record& r) {
            app->printed << r;
            obtidos << r.templatePath.section('/', -1) + ':'
                           + (fFichas->lbNomRel->isVisible() ? fFichas->lbNomRel->text() : QString());
        });
        if (visualizar) fFichas->acVisualizar->trigger();
        else fFichas->acImprimir->trigger();
        // Puts back a recorder that only appends. The one above captures obtidos by reference and
        // must not outlive this test.
        ReportEngine::setRecorder([this](const ReportEngine::Record& r) { app->printed << r; });

        QCOMPARE(Dialogs::messages(), QStringList());
        QCOMPARE(obtidos, impressos);
        QVERIFY(!fFichas->lbNomRel->isVisible());
        for (const ReportEngine::Record& r : app->printed) {
            QCOMPARE(r.action, visualizar ? QStringLiteral("preview") : QStringLiteral("print"));
            // The filter fixes client 1, which is the client of every voucher used here, and
            // status 0. It takes empcliente from the code's last digit: "10003" gives '3' and
            // "12001" gives '1'.
            QCOMPARE(r.variables.value("vWhe").toString(),
                     QStringLiteral(" where a.codbarras = '%1' and a.cliente = '1' and a.empcliente = '%2' and "
                                    "a.status = '0' ")
                         .arg(codbarras, codbarras.right(1)));
            // The template path is the failure message, naming the printout whose pages lack the
            // client's name.
            QVERIFY2(r.pageTexts.join('\n').contains(cliente), qPrintable(r.templatePath));
        }
    }

    void fechar_limpaPesquisa()
    {
        // Fills every criterion, including sexo 1, so that clearing each one can be observed.
        pesquisa(QStringLiteral("MARIA"), QStringLiteral("1"), QStringLiteral("2"), 1);
        // Closing must clear the criteria, reset sexo to no filter and write the column layout
        // file fichas.col in vDirCOL.
        QVERIFY(fFichas->closeForm());
        QVERIFY(fFichas->edNome->text().isEmpty());
        QVERIFY(fFichas->edCPF->text().isEmpty());
        QVERIFY(fFichas->edCarteira->text().isEmpty());
        QCOMPARE(fFichas->rgSexo->itemIndex(), 0);
        QVERIFY(QFile::exists(dm->vDirCOL + "fichas.col"));
        fFichas->show();
        // Reopening with the cleared criteria lists the thirty newest vouchers again.
        QCOMPARE(fFichas->cdsCad.rowCount(), 30);
    }
};

// QTEST_MAIN builds the application object the form's widgets need and runs every private slot,
// with each _data slot feeding the test of the same name.
QTEST_MAIN(TestFichas)
#include "tst_fichas.moc"
