// Saving a client with its addresses without the window: the refusals, the
// rows written (new and stored clients, addresses added, changed and removed),
// nothing left behind when a statement fails, and numbers taken meanwhile by
// another workstation.
#include "support/OtherWorkstation.h"
#include "support/Sql.h"
#include "support/TestDb.h"

#include "core/Journal.h"
#include "core/uFuncoes.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "screens/clients/CadastroCliente.h"

#include <QtTest>

using CadastroCliente::Campo;
using CadastroCliente::Linha;
using CadastroCliente::Pedido;

namespace {

// Builds a client row in the column order the tests index into: valores[0] is id, [1] empresa, [7]
// telefone. Id, company, card number, password and registration time start null; novoCliente shows
// Salva filling them for a new client.
Linha cliente(const QString& nome, const QString& telefone, const QVariant& dtnasc)
{
    Linha l;
    l.valores = {{"id", QVariant()}, {"empresa", QVariant()}, {"nome", nome}, {"cpf", QVariant()},
                 {"dtnasc", dtnasc}, {"sexo", "F"}, {"senha", QVariant()}, {"telefone", telefone},
                 {"carteira", QVariant()}, {"tipo", 0}, {"dthcadastro", QVariant()}, {"excluido", 0}};
    return l;
}

// Builds an address row in which index 1 is empresa, 2 cliente and 4 logradouro. Ids 0 and -1 both
// mark rows not yet stored: novoCliente gives them consecutive numbers in list order.
Linha endereco(const QString& logradouro, int id = 0)
{
    Linha l;
    l.valores = {{"id", id}, {"empresa", 0}, {"cliente", 0}, {"tipo", 0}, {"logradouro", logradouro},
                 {"numero", "1"}, {"cidade", "SALVADOR"}, {"uf", "BA"}};
    return l;
}

// Unwraps a successful save. A refusal calls qFatal, which ends the whole test process with the
// refusal message, so callers expecting success need no branching.
const CadastroCliente::Salvo& salvo(const std::variant<CadastroCliente::Recusa, CadastroCliente::Salvo>& r)
{
    if (const auto* recusa = std::get_if<CadastroCliente::Recusa>(&r)) qFatal("refused: %s", qPrintable(recusa->mensagem));
    return std::get<CadastroCliente::Salvo>(r);
}

} // namespace

class TestCadastroCliente : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    // One connection is shared by every test. init empties the two tables before each test, so ids
    // start from a known state.
    std::unique_ptr<db::Connection> conn;

    // Returns the client's addresses in company 1 as id:street pairs in id order, for example
    // "5:RUA UM,6:RUA DOIS" in novoCliente.
    QString enderecos(int cli) { return um(*conn, QStringLiteral("select group_concat(id, ':', logradouro order by id) "
                                                                 "from cendereco where empresa = 1 and cliente = %1").arg(cli)).toString(); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("cadastro_cliente"));
        conn = tdb->connect();
    }
    // logsync is not emptied here; novoClienteNoDiario clears and seeds it itself.
    void init()
    {
        conn->exec(QStringLiteral("delete from cliente"));
        conn->exec(QStringLiteral("delete from cendereco"));
    }

    void verifica_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("telefone");
        QTest::addColumn<QVariant>("dtnasc");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("foco");
        const QVariant nasc = QDate(1990, 5, 17);
        // A name made only of blanks counts as missing.
        QTest::newRow("no name") << "  " << "(71) 1" << nasc << "Informe o Nome!" << int(Campo::Nome);
        QTest::newRow("no telephone") << "ANA" << "" << nasc << "Informe o Telefone!" << int(Campo::Telefone);
        QTest::newRow("no birth date") << "ANA" << "(71) 1" << QVariant() << "Informe a Data de Nascimento!"
                                       << int(Campo::Nascimento);
        // With all three fields missing the name is reported, so the checks run in the order name,
        // telephone, birth date.
        QTest::newRow("name first") << "" << "" << QVariant() << "Informe o Nome!" << int(Campo::Nome);
        // An accepted row makes Verifica yield nothing, which verifica maps to an empty message
        // and Campo::Nenhum.
        QTest::newRow("complete") << "ANA" << "(71) 1" << nasc << "" << int(Campo::Nenhum);
    }
    void verifica()
    {
        QFETCH(QString, nome);
        QFETCH(QString, telefone);
        QFETCH(QVariant, dtnasc);
        QFETCH(QString, mensagem);
        QFETCH(int, foco);
        Pedido p;
        p.cliente = cliente(nome, telefone, dtnasc);
        const auto r = CadastroCliente::Verifica(p);
        QCOMPARE(r ? r->mensagem : QString(), mensagem);
        QCOMPARE(r ? int(r->foco) : int(Campo::Nenhum), foco);
        if (!mensagem.isEmpty()) {      // refused before anything is written
            // Salva applies the same refusal by itself before any insert, so the client table
            // stays empty.
            QVERIFY(std::holds_alternative<CadastroCliente::Recusa>(CadastroCliente::Salva(*conn, p)));
            QCOMPARE(conta(*conn, "cliente"), 0);
        }
    }

    // An address before it joins the grid: street, number, city and state, in
    // that order; blanks alone count as nothing typed.
    void verificaEndereco_data()
    {
        QTest::addColumn<QStringList>("vazios");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("foco");
        QTest::newRow("no street") << QStringList{"logradouro"} << "Informe o Logradouro!" << int(Campo::Logradouro);
        QTest::newRow("no number") << QStringList{"numero"} << "Informe o Número!" << int(Campo::Numero);
        QTest::newRow("no city") << QStringList{"cidade"} << "Informe a Cidade!" << int(Campo::Cidade);
        QTest::newRow("no state") << QStringList{"uf"} << "Informe a UF!" << int(Campo::Uf);
        // With every field blank the street is reported, giving the order street, number, city,
        // state.
        QTest::newRow("street first") << QStringList{"uf", "cidade", "numero", "logradouro"} << "Informe o Logradouro!"
                                      << int(Campo::Logradouro);
        // complemento is not among the checked fields, so blanking it leaves the address accepted.
        QTest::newRow("complete") << QStringList{"complemento"} << "" << int(Campo::Nenhum);
    }
    void verificaEndereco()
    {
        QFETCH(QStringList, vazios);
        QFETCH(QString, mensagem);
        QFETCH(int, foco);
        Linha e = endereco(QStringLiteral("RUA UM"));
        // Each named column gets two spaces rather than an empty string, so the check must treat
        // blanks as nothing typed.
        for (db::Column& c : e.valores)
            if (vazios.contains(c.name)) c.value = QStringLiteral("  ");
        const auto r = CadastroCliente::VerificaEndereco(e);
        QCOMPARE(r ? r->mensagem : QString(), mensagem);
        QCOMPARE(r ? int(r->foco) : int(Campo::Nenhum), foco);
    }

    // A new client: the next id of the company, a card number, the initial
    // password and the server's time; its addresses numbered in grid order.
    void novoCliente()
    {
        // Client 7 of company 1 and client 30 of company 2 exist. The next id is taken per
        // company, 7 + 1 = 8, and the higher 30 of the other company is ignored. Address 4 belongs
        // to another client, yet the new addresses continue at 5 and 6, so address numbers follow
        // the company rather than the client.
        conn->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (7, 1, 'OUTRO'), (30, 2, 'OUTRA EMPRESA')"));
        conn->exec(QStringLiteral("insert into cendereco (id, empresa, cliente, logradouro) values (4, 1, 7, 'RUA A')"));
        Pedido p;
        p.empresa = 1;
        // The apostrophe checks that the name reaches the table intact.
        p.cliente = cliente(QStringLiteral("ANA D'AVILA"), QStringLiteral("(71) 1"), QDate(1990, 5, 17));
        p.enderecos = {endereco(QStringLiteral("RUA UM")), endereco(QStringLiteral("RUA DOIS"), -1)};
        const auto s = salvo(CadastroCliente::Salva(*conn, p));
        QVERIFY(s.novo);
        QCOMPARE(s.id, 8);
        QCOMPARE(s.empresa, 1);
        QCOMPARE(s.idsEnderecos, (QList<int>{5, 6}));
        // With id 8 the card number ends in 8 followed by 001.
        QVERIFY(s.carteira.endsWith(QStringLiteral("8001")));
        // The last field is 1 when dthcadastro was set. The password is compared with HashMD5 of
        // the constant the test supplies.
        QCOMPARE(um(*conn, "select concat_ws('|', nome, carteira, senha, dtnasc, dthcadastro is not null) "
                           "from cliente where empresa = 1 and id = 8").toString(),
                 QStringLiteral("ANA D'AVILA|%1|%2|1990-05-17|1").arg(s.carteira, HashMD5("5B7E2A9D0C4F61E3A8D27B5C90E4F1A6")));
        QCOMPARE(enderecos(8), QStringLiteral("5:RUA UM,6:RUA DOIS"));
    }

    // Through a journaled connection the new client and each of its addresses
    // leave one journal row, in the order written, with consecutive ids after
    // the last one.
    void novoClienteNoDiario()
    {
        conn->exec(QStringLiteral("delete from logsync"));
        // Seeded with id 41, so the rows written by this save must continue at 42, 43 and 44.
        conn->exec(QStringLiteral("insert into logsync (id, origem, `sql`) values (41, -1, 'anterior')"));
        Journal diario;
        conn->setHook(&diario);
        Pedido p;
        p.empresa = 1;
        p.cliente = cliente(QStringLiteral("ANA"), QStringLiteral("(71) 1"), QDate(1990, 5, 17));
        p.enderecos = {endereco(QStringLiteral("RUA UM")), endereco(QStringLiteral("RUA DOIS"), -1)};
        const bool salvou = std::holds_alternative<CadastroCliente::Salvo>(CadastroCliente::Salva(*conn, p));
        // The hook is removed before QVERIFY, which can return early, so a failed save never
        // leaves the shared connection journaled for later tests.
        conn->setHook(nullptr);
        QVERIFY(salvou);
        // Each journal row is labelled by the table its SQL names. cendereco is tested first
        // because an address insert also names the cliente column and would otherwise be labelled
        // cliente.
        QCOMPARE(linhas(*conn, QStringLiteral("select id, case when `sql` like '%cendereco%' then 'cendereco' "
                                              "when `sql` like '%cliente%' then 'cliente' else `sql` end "
                                              "from logsync where origem = -1 and id > 41 order by id")),
                 (QStringList{"42|cliente", "43|cendereco", "44|cendereco"}));
    }

    // A stored client: only what changed is written; removed addresses go,
    // changed ones are updated, new ones take the next numbers.
    void clienteGuardado()
    {
        // Stores client 3 with two addresses. The request below removes address 1, changes address
        // 2 and adds a new one.
        conn->exec(QStringLiteral("insert into cliente (id, empresa, nome, telefone, dtnasc, carteira) "
                                  "values (3, 1, 'BIA', '(71) 2', '1980-01-02', 'C3')"));
        conn->exec(QStringLiteral("insert into cendereco (id, empresa, cliente, logradouro, numero, cidade, uf) values "
                                  "(1, 1, 3, 'RUA VELHA', '1', 'SALVADOR', 'BA'), (2, 1, 3, 'RUA FICA', '1', 'SALVADOR', 'BA')"));
        Pedido p;
        p.empresa = 2;                        // the user's company does not move a stored client
        p.cliente = cliente(QStringLiteral("BIA"), QStringLiteral("(71) 2"), QDate(1980, 1, 2));
        p.cliente.valores[0].value = 3;
        p.cliente.valores[1].value = 1;
        // lidos holds the row as read, and only columns that differ from it count as changed, so
        // after the next line telefone is the only change.
        p.cliente.lidos = p.cliente.valores;
        p.cliente.valores[7].value = QStringLiteral("(71) 9999");     // telefone
        Linha fica = endereco(QStringLiteral("RUA FICA MUDADA"), 2);
        // The address is keyed by company 1, client 3 and id 2. Its lidos keeps the old street, so
        // only logradouro counts as changed.
        fica.valores[1].value = 1;
        fica.valores[2].value = 3;
        fica.lidos = fica.valores;
        fica.lidos[4].value = QStringLiteral("RUA FICA");
        p.enderecos = {fica, endereco(QStringLiteral("RUA NOVA"), -1)};
        // Only the key columns are given to remove address 1.
        p.excluidos = {{{"id", 1}, {"empresa", 1}, {"cliente", 3}}};
        // Another workstation changes the name meanwhile: not overwritten.
        conn->exec(QStringLiteral("update cliente set nome = 'BIA SOUZA' where id = 3"));

        // The name in the request equals its lidos value, so the other workstation's new name
        // survives. The telephone is updated and the card number C3 is kept.
        const auto s = salvo(CadastroCliente::Salva(*conn, p));
        QVERIFY(!s.novo);
        // Address 2 keeps its number, and the new address takes 3, one past the highest stored.
        QCOMPARE(s.idsEnderecos, (QList<int>{2, 3}));
        QCOMPARE(um(*conn, "select concat_ws('|', nome, telefone, carteira) from cliente where id = 3").toString(),
                 QStringLiteral("BIA SOUZA|(71) 9999|C3"));
        QCOMPARE(enderecos(3), QStringLiteral("2:RUA FICA MUDADA,3:RUA NOVA"));
        QCOMPARE(conta(*conn, "cliente"), 1);
    }

    // A failing statement leaves nothing written, and the error reaches the caller.
    void nadaPelaMetade()
    {
        Pedido p;
        p.empresa = 1;
        p.cliente = cliente(QStringLiteral("CAIO"), QStringLiteral("(71) 3"), QDate(2000, 1, 1));
        Linha ruim = endereco(QStringLiteral("RUA"));
        // The unknown column makes the second address's insert fail after the client and the first
        // address were already sent.
        ruim.valores << db::Column{"coluna_que_nao_existe", 1};
        p.enderecos = {endereco(QStringLiteral("RUA BOA")), ruim};
        QVERIFY_THROWS_EXCEPTION(db::DbError, CadastroCliente::Salva(*conn, p));
        // The error escaped Salva, yet no transaction remains open on the connection and both
        // tables are empty.
        QVERIFY(!conn->inTransaction());
        QCOMPARE(conta(*conn, "cliente"), 0);
        QCOMPARE(conta(*conn, "cendereco"), 0);
    }

    // Another workstation takes the client id or the address number just
    // before it is written: the whole unit is done again with fresh numbers.
    void numeroTomado_data()
    {
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QString>("intruso");
        QTest::addColumn<int>("cliente");
        QTest::addColumn<QString>("enderecos");
        // With empty tables this save would use client id 1. The intruder takes it first, so the
        // client is written as 2 and its address as 1.
        QTest::newRow("client id") << "INSERT INTO cliente"
                                   << "insert into cliente (id, empresa, nome, carteira) values (1, 1, 'OUTRA ESTACAO', 'X1')"
                                   << 2 << "1:RUA CORRIDA";
        // Here the intruder takes address 1 after client 1 was sent. The unit is redone, the
        // client still gets id 1, and its address becomes 2.
        QTest::newRow("address number") << "INSERT INTO cendereco"
                                        << "insert into cendereco (id, empresa, cliente, logradouro) values (1, 1, 1, 'OUTRA')"
                                        << 1 << "1:OUTRA,2:RUA CORRIDA";
    }
    void numeroTomado()
    {
        QFETCH(QString, gatilho);
        QFETCH(QString, intruso);
        QFETCH(int, cliente);
        QFETCH(QString, enderecos);
        Pedido p;
        p.empresa = 1;
        // The leading :: reaches the helper, because the fetched int named cliente hides it here.
        p.cliente = ::cliente(QStringLiteral("DANI"), QStringLiteral("(71) 4"), QDate(2001, 2, 3));
        p.enderecos = {endereco(QStringLiteral("RUA CORRIDA"))};
        // A second connection to the same database plays the other workstation. Its statement runs
        // when a statement matching gatilho is about to be sent on conn.
        auto outra = tdb->connect();
        OtherWorkstation estacao(*conn, *outra, gatilho, intruso);
        const auto s = salvo(CadastroCliente::Salva(*conn, p));
        // The intrusion happens exactly once, so the retry goes through undisturbed.
        QCOMPARE(estacao.writes(), 1);
        QCOMPARE(s.id, cliente);
        QCOMPARE(um(*conn, QStringLiteral("select nome from cliente where empresa = 1 and id = %1").arg(cliente)).toString(),
                 QStringLiteral("DANI"));
        // this-> is needed because the fetched QString named enderecos hides the member function.
        QCOMPARE(this->enderecos(cliente), enderecos);
    }
};

// Needs no widgets: Verifica, VerificaEndereco and Salva work on plain rows and a connection.
QTEST_GUILESS_MAIN(TestCadastroCliente)
#include "tst_cadastrocliente.moc"
