// Texts longer than their columns: the units that write what a clerk typed
// refuse them with a Portuguese message naming the field and write nothing; a
// row set refuses them before sending its changes. Sizes count characters as
// the database does, so a text with an emoji still fills its column exactly.
#include "support/TestDb.h"

#include "core/Journal.h"
#include "db/DbError.h"
#include "db/RowSet.h"
#include "db/TextSize.h"
#include "screens/cash/Caixa.h"
#include "screens/pharmacy/Dispensa.h"
#include "screens/quotes/OrcamentoSalvo.h"

#include <QtTest>
#include <functional>

namespace {

const QString kEmoji = QStringLiteral("\U0001F600");

// A unit writing one text that a clerk typed.
using Grava = std::function<void(db::Connection&, const QString&)>;

// n characters ending in an emoji.
QString texto(int n) { return QString(n - 1, QLatin1Char('A')) + kEmoji; }

} // namespace

class TestTextoLongo : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;    // a workstation's, journaled
    std::unique_ptr<db::Connection> olha;    // looks, not journaled
    Journal journal;

    int um(const QString& sql) { return olha->scalar(sql).toInt(); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("base_textolongo"));
        conn = tdb->connect();
        conn->setHook(&journal);
        olha = tdb->connect();
    }

    void contagem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("accents") << QStringLiteral("AÇÃO") << 4;
        QTest::newRow("emoji") << QStringLiteral("A") + kEmoji + QStringLiteral("B") << 3;
        QTest::newRow("lone half of a pair") << QString(QChar(0xD83D)) << 1;
    }
    void contagem()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QCOMPARE(db::characterCount(text), characters);
    }

    // Each unit given a text of exactly its column's size (an emoji in it)
    // stores it whole; one character more is refused, naming the field, and
    // nothing is written, journal included.
    void unidades_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<Grava>("grava");
        QTest::newRow("dispensing: lot") << "smedicamento" << "lote" << 20 << "Lote" << Grava([](db::Connection& c, const QString& t) {
            Dispensa::Lancamento l;
            l.empresa = 1;
            l.usuario = 5;
            l.cliente = l.empcliente = 1;
            Dispensa::Item i;
            i.medicamento = 3;
            i.quantidade = 1;
            i.lote = t;
            l.itens << i;
            Dispensa::Lanca(c, l);
        });
        QTest::newRow("cash opening: description") << "fluxocaixa" << "historico" << 50 << "Descrição"
                                                   << Grava([](db::Connection& c, const QString& t) {
                                                          Caixa::AbreCaixa(c, 1, 5, db::Currency(), t);
                                                      });
        QTest::newRow("saved quote: remarks") << "orcamento" << "observacao" << 120 << "Observações"
                                              << Grava([](db::Connection& c, const QString& t) {
                                                     OrcamentoSalvo::Salva(c, {1, 5, QString(), t, {7}});
                                                 });
        QTest::newRow("saved quote: card") << "orcamento" << "carteira" << 60 << "Cartão"
                                           << Grava([](db::Connection& c, const QString& t) {
                                                  OrcamentoSalvo::Salva(c, {1, 5, t, QString(), {7}});
                                              });
    }
    void unidades()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, coluna);
        QFETCH(int, tamanho);
        QFETCH(QString, campo);
        QFETCH(Grava, grava);
        for (const char* t : {"smedicamento", "caixas", "fluxocaixa", "orcamento", "iorcamento", "logsync"})
            olha->exec(QStringLiteral("delete from ") + QLatin1String(t));

        try {
            grava(*conn, texto(tamanho + 1));
            QFAIL("a text longer than its column was taken");
        } catch (const db::DbError& e) {
            QCOMPARE(e.code(), db::DbError::TextTooLong);
            QCOMPARE(e.userText(), QStringLiteral("O campo %1 aceita no máximo %2 caracteres (foram informados %3).")
                                       .arg(campo).arg(tamanho).arg(tamanho + 1));
        }
        QCOMPARE(um(QStringLiteral("select count(*) from ") + tabela), 0);
        QCOMPARE(um(QStringLiteral("select count(*) from logsync")), 0);

        grava(*conn, texto(tamanho));
        QCOMPARE(olha->scalar(QStringLiteral("select %1 from %2").arg(coluna, tabela)).toString(), texto(tamanho));
    }

    // A row set's pending text longer than its column (the size read with the
    // query) is refused before anything is sent; the change stays pending.
    void conjuntoDeRegistros()
    {
        olha->exec(QStringLiteral("delete from medicamento"));
        db::RowSet rs(conn.get());
        rs.setSql(QStringLiteral("select * from medicamento"));
        rs.open();
        rs.append();
        rs.setValue(QStringLiteral("id"), 1);
        rs.setValue(QStringLiteral("empresa"), 1);
        rs.setValue(QStringLiteral("lote"), texto(21));
        rs.post();
        try {
            rs.applyUpdates(QStringLiteral("medicamento"));
            QFAIL("a text longer than its column was sent");
        } catch (const db::DbError& e) {
            QCOMPARE(e.userText(), QStringLiteral("O campo lote aceita no máximo 20 caracteres (foram informados 21)."));
        }
        QCOMPARE(um(QStringLiteral("select count(*) from medicamento")), 0);
        QCOMPARE(rs.changeCount(), 1);

        rs.edit();
        rs.setValue(QStringLiteral("lote"), texto(20));
        rs.post();
        rs.applyUpdates(QStringLiteral("medicamento"));
        QCOMPARE(olha->scalar(QStringLiteral("select lote from medicamento")).toString(), texto(20));
    }

    void cleanupTestCase()
    {
        conn.reset();
        olha.reset();
        tdb.reset();
    }
};

QTEST_GUILESS_MAIN(TestTextoLongo)
#include "tst_textolongo.moc"
