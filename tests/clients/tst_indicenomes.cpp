// The name search index (the words of the clients' names and their
// three-letter pieces) is kept by the server on every write to cliente: the
// client save unit on a journaled connection, a rename or deletion sent by
// another system, and the journal replayed statement by statement into a copy.
// After each, the index holds exactly the words of the names stored, and the
// build routine for existing clients gives the same index.
#include "support/Sql.h"
#include "support/TestDb.h"

#include "core/Journal.h"
#include "db/Connection.h"
#include "screens/clients/CadastroCliente.h"
#include "screens/clients/ClienteSql.h"

#include <QFile>
#include <QtTest>

using CadastroCliente::Linha;
using CadastroCliente::Pedido;

namespace {

Linha novo(const QString& nome)
{
    Linha l;
    l.valores = {{"id", QVariant()}, {"empresa", QVariant()}, {"nome", nome}, {"cpf", QVariant()},
                 {"dtnasc", QDate(1990, 5, 17)}, {"sexo", "F"}, {"senha", QVariant()}, {"telefone", "(71) 1"},
                 {"carteira", QVariant()}, {"tipo", 0}, {"dthcadastro", QVariant()}, {"excluido", 0}};
    return l;
}

CadastroCliente::Salvo salva(db::Connection& c, const Pedido& p)
{
    const auto r = CadastroCliente::Salva(c, p);
    if (const auto* recusa = std::get_if<CadastroCliente::Recusa>(&r)) qFatal("refused: %s", qPrintable(recusa->mensagem));
    return std::get<CadastroCliente::Salvo>(r);
}

// A stored client renamed through the save unit, as the registration window does.
void renomeia(db::Connection& c, int id, int empresa, const QString& de, const QString& para)
{
    Pedido p;
    p.empresa = empresa;
    p.cliente = novo(de);
    p.cliente.valores[0].value = id;
    p.cliente.valores[1].value = empresa;
    p.cliente.lidos = p.cliente.valores;
    p.cliente.valores[2].value = para;
    salva(c, p);
}

// The words stored for the clients, as "WORD:id:company" sorted.
QStringList palavras(db::Connection& c)
{
    return linhas(c, QStringLiteral("select concat(palavra, ':', id, ':', empresa) from cliente_palavra "
                                    "order by binary palavra, id, empresa"));
}

// The index holds exactly the words of the names stored, and every piece of
// every word stored is listed.
void confereIndice(db::Connection& c)
{
    QCOMPARE(um(c, "select count(*) from (select palavra, id, empresa from cliente_palavra except "
                   "select palavra, id, empresa from cliente_palavras) x").toInt(), 0);
    QCOMPARE(um(c, "select count(*) from (select palavra, id, empresa from cliente_palavras except "
                   "select palavra, id, empresa from cliente_palavra) x").toInt(), 0);
    QCOMPARE(um(c, "select count(*) from palavra_trigramas v where not exists (select 1 from palavra_trigrama t "
                   "where t.trigrama = v.trigrama and t.palavra = v.palavra)").toInt(), 0);
}

// The clients a name search finds, through the index, as "id:company" by id.
QStringList achados(db::Connection& c, const QString& nome)
{
    return linhas(c, QStringLiteral("select concat(id, ':', empresa) from (")
                         + ClienteSql::pesquisa(ClienteSql::condicaoPesquisa(nome, {}, {}, 0), nome)
                         + QStringLiteral(") r order by id, empresa"));
}

} // namespace

class TestIndiceNomes : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb, copia;
    std::unique_ptr<db::Connection> conn, conCopia;
    Journal journal;

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("indice_nomes"));
        copia = std::make_unique<TestDb>(QStringLiteral("indice_nomes_copia"));
        conn = tdb->connect();
        conCopia = copia->connect();
        conn->setHook(&journal);
    }

    // The counter's writes: new clients (short words, repeated blanks, a word
    // twice, accents), a rename, a change that leaves the name, a client
    // deleted by another system. Each search word finds its clients, and the
    // journal replayed into an empty copy leaves the same index there.
    void gravacoesEReplay()
    {
        Pedido p;
        p.empresa = 1;
        p.cliente = novo(QStringLiteral("RUBENS DA  SILVA"));
        const int rubens = salva(*conn, p).id;
        p.cliente = novo(QStringLiteral("ANA ANA ANAIS DE SÁ JOSÉ"));
        const int ana = salva(*conn, p).id;
        p.cliente = novo(QStringLiteral("BRUNO RUBENSON"));
        const int bruno = salva(*conn, p).id;
        confereIndice(*conn);
        QCOMPARE(achados(*conn, QStringLiteral("RUBENS")),
                 (QStringList{QStringLiteral("%1:1").arg(rubens), QStringLiteral("%1:1").arg(bruno)}));
        QCOMPARE(achados(*conn, QStringLiteral("jose")), QStringList{QStringLiteral("%1:1").arg(ana)});

        renomeia(*conn, rubens, 1, QStringLiteral("RUBENS DA  SILVA"), QStringLiteral("RUBEM DE SOUZA"));
        conn->exec(QStringLiteral("update cliente set telefone = '(71) 2' where id = %1").arg(ana));
        confereIndice(*conn);
        QCOMPARE(achados(*conn, QStringLiteral("RUBENS")), QStringList{QStringLiteral("%1:1").arg(bruno)});
        QCOMPARE(achados(*conn, QStringLiteral("SOUZA")), QStringList{QStringLiteral("%1:1").arg(rubens)});
        QVERIFY(achados(*conn, QStringLiteral("SILVA")).isEmpty());

        conn->exec(QStringLiteral("delete from cliente where id = %1").arg(bruno));
        confereIndice(*conn);
        QVERIFY(achados(*conn, QStringLiteral("RUBENS")).isEmpty());
        QVERIFY(!palavras(*conn).isEmpty());

        // The journal holds the statements on cliente only; replayed in order
        // into a copy made from the same tables, the copy's index comes out the same.
        QCOMPARE(um(*conn, "select count(*) from logsync where `sql` like '%palavra%'").toInt(), 0);
        for (const QString& sql : linhas(*conn, QStringLiteral("select `sql` from logsync where origem = -1 order by id")))
            conCopia->exec(sql);
        confereIndice(*conCopia);
        QCOMPARE(palavras(*conCopia), palavras(*conn));
        QCOMPARE(achados(*conCopia, QStringLiteral("SOUZA")), QStringList{QStringLiteral("%1:1").arg(rubens)});
    }

    // The build routine for clients stored before the index existed gives the
    // index the triggers keep.
    void construcaoParaExistentes()
    {
        conn->setHook(nullptr);
        conn->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (90, 2, 'CARLOS  ÉDSON  PÃO'), "
                                  "(91, 2, 'XI'), (92, 3, 'MARIA D''ARC 100% SILVA')"));
        const QStringList antes = palavras(*conn);
        conn->exec(QStringLiteral("delete from cliente_palavra"));
        conn->exec(QStringLiteral("delete from palavra_trigrama"));
        QFile f(TestDb::sourcePath(QStringLiteral("db/indice-nomes.sql")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        tdb->runSql(QString::fromUtf8(f.readAll()));
        QCOMPARE(palavras(*conn), antes);
        confereIndice(*conn);
        QCOMPARE(achados(*conn, QStringLiteral("D'ARC 100%")), QStringList{QStringLiteral("92:3")});
        QCOMPARE(achados(*conn, QStringLiteral("EDSON")), QStringList{QStringLiteral("90:2")});
        conn->setHook(&journal);
    }
};

QTEST_GUILESS_MAIN(TestIndiceNomes)
#include "tst_indicenomes.moc"
