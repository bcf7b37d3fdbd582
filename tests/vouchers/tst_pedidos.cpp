// The order list driven offscreen: it opens empty, a search lists the open
// orders addressed to the user's company newest first, and Enter on a row
// hands the order to the voucher entry, also while a voucher is being entered.
#include "support/TestApp.h"

#include "ui/Dialogs.h"
#include "core/dCon.h"
#include "screens/vouchers/uFicha.h"
#include "screens/vouchers/uPedidos.h"
#include "ui/AbreForm.h"
#include "ui/BoundEditors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Orders 1-4 for company 1 (3 finalized), 5 for company 2; 4 is the newest.
const char* const Cenario = R"SQL(
insert into empresa (id, nome) values (1, 'MATRIZ'), (2, 'FILIAL');
insert into cliente (id, empresa, nome, cpf, carteira, sexo) values
  (1, 1, 'MARIA DA SILVA SANTOS', '11122233344', '100000001001', 'F'),
  (2, 1, 'JOSE CARLOS DA SILVA', '22233344455', '100000002001', 'M');
insert into parceiro (id, nome, telefone) values (10, 'CLINICA CENTRAL', '3333-0010');
insert into pendereco (id, parceiro, empresa, logradouro, numero, bairro, cidade, uf, complemento) values
  (100, 10, 1, 'RUA DO SOL', '10', 'CENTRO', 'RECIFE', 'PE', 'SALA 2');
insert into servico (id, empresa, procedimento, descricao) values (20, 1, 'CONS', 'CONSULTA');
insert into agenda (id, parceiro, medico, dthinicial, endereco, status) values (1, 10, 0, '2031-05-04 09:30:00', 100, 1);
insert into pedido (id, empresa, emppedido, cliente, empcliente, agenda, parceiro, servico, endereco, dthinicial, observacao,
                    dthcadastro, status) values
  (1, 1, 1, 1, 1, 1, 10, 20, 100, '2031-05-04 09:30:00', 'PELO APLICATIVO', '2030-01-01 08:00:00', 0),
  (2, 1, 1, 2, 1, 1, 10, 20, 100, '2031-05-04 09:30:00', '', '2030-01-02 08:00:00', 0),
  (3, 1, 1, 1, 1, 1, 10, 20, 100, '2031-05-04 09:30:00', '', '2030-01-03 08:00:00', 1),
  (4, 1, 1, 1, 1, 1, 10, 20, 100, '2031-05-04 09:30:00', '', '2030-01-04 08:00:00', 0),
  (5, 1, 2, 1, 1, 1, 10, 20, 100, '2031-05-04 09:30:00', '', '2030-01-05 08:00:00', 0);
)SQL";

} // namespace

// Qt Test runs the private slots in declaration order, and one TfPedidos window is shared by all
// of them. init and cleanup reset the recorded dialogs, the handed-over order and the window
// around each case.
class TestPedidos : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;
    // Points into the TestApp's connection module, so it is valid only while app holds it.
    TdmCon* dm = nullptr;

    // Gives the ids of the listed rows, top to bottom, so a search's result and its order can be
    // compared with a data row in one QCOMPARE.
    QStringList pedidos() const
    {
        QStringList out;
        for (int r = 0; r < fPedidos->cdsCad.rowCount(); ++r)
            out << fPedidos->cdsCad.value(r, QStringLiteral("id")).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        app = std::make_unique<TestApp>(QStringLiteral("vouchers_pedidos"),
                                        TestApp::Options().sql(QString::fromUtf8(Cenario)).user(5, 1, "ANA"));
        dm = &app->dm();
        // The window is created after the TestApp and deleted before the TestApp is reset, so it
        // never outlives the database the app set up.
        fPedidos = new TfPedidos;
    }
    void cleanupTestCase()
    {
        delete fFicha;
        delete fPedidos;
        app.reset();
    }
    void init()
    {
        Dialogs::clearRecorded();
        // Clears the order handed over by an earlier case, so abrePedido_listaVazia can check that
        // an empty list leaves it at 0.
        dm->vIDPedido = 0;
        fPedidos->show();
    }
    void cleanup()
    {
        // Discards a voucher left on screen by pedidoComVoucherEmAndamento, so the next case does
        // not start with a voucher in progress.
        if (fFicha && fFicha->isVisible()) fFicha->Descarta();
        // closeForm also empties the search and the list (see fechar_limpaPesquisa), so each case
        // starts from the empty list that abreVazia expects.
        fPedidos->closeForm();
    }

    void abreVazia()
    {
        QVERIFY(fPedidos->cdsCad.isActive());
        QCOMPARE(fPedidos->cdsCad.rowCount(), 0);
    }

    void pesquisa_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("carteira");
        QTest::addColumn<int>("sexo");
        QTest::addColumn<QStringList>("ids");
        // With no criteria, company 1's open orders come newest dthcadastro first: 4, 2, 1. Order
        // 3 is dropped by its status 1 and order 5 by its company 2.
        QTest::newRow("sem critério: abertos da empresa") << "" << "" << 0 << QStringList{"4", "2", "1"};
        // "MARIA SANTOS" must match "MARIA DA SILVA SANTOS", where the two words are not adjacent.
        // Orders 4 and 1 are hers; order 3 is not open.
        QTest::newRow("nome") << "MARIA SANTOS" << "" << 0 << QStringList{"4", "1"};
        // The spaced number must still find client 2's card 100000002001, so only order 2 remains.
        QTest::newRow("carteira com brancos") << "" << "1000 0000 2001" << 0 << QStringList{"2"};
        // Index 2 leaves only the order of client 2, the client with sexo M; index 0 sets no
        // criterion.
        QTest::newRow("sexo") << "" << "" << 2 << QStringList{"2"};
    }
    void pesquisa()
    {
        QFETCH(QString, nome);
        QFETCH(QString, carteira);
        QFETCH(int, sexo);
        QFETCH(QStringList, ids);
        fPedidos->edNome->setText(nome);
        fPedidos->edCarteira->setText(carteira);
        fPedidos->rgSexo->setItemIndex(sexo);
        QTest::keyClick(fPedidos->edNome, Qt::Key_Return);
        QCOMPARE(pedidos(), ids);
        // The address is checked only when order 4 heads the list. Address 100 then reads as
        // street, number, district, city-UF, and Ref. followed by the complement.
        if (!ids.isEmpty() && ids.first() == "4")
            QCOMPARE(fPedidos->cdsCad.asString("nendereco"), QStringLiteral("RUA DO SOL, Nº 10, CENTRO, RECIFE-PE Ref.: SALA 2"));
    }

    void abrePedido_listaVazia()
    {
        // No search has been made, so the list is empty and Enter only shows the message.
        QTest::keyClick(fPedidos->grCad, Qt::Key_Return);
        QCOMPARE(Dialogs::messages(), QStringList{"Não há nenhum pedido selecionado."});
        QCOMPARE(dm->vIDPedido, 0);
    }

    // An order opened while a voucher is being entered: the clerk is asked.
    // "Não" keeps the voucher as it was, with the order it came from if any;
    // "Sim" discards it and starts the chosen order's voucher. A voucher never
    // ends up carrying an order it was not made from.
    void pedidoComVoucherEmAndamento_data()
    {
        QTest::addColumn<int>("emAndamento");   // the order of the voucher on screen; 0: opened from the menu
        QTest::addColumn<bool>("descarta");
        QTest::addColumn<int>("depois");        // the order of the voucher on screen afterwards
        QTest::newRow("from an order, kept") << 1 << false << 1;
        QTest::newRow("from an order, discarded") << 1 << true << 2;
        QTest::newRow("from the menu, kept") << 0 << false << 0;
        QTest::newRow("from the menu, discarded") << 0 << true << 2;
    }
    void pedidoComVoucherEmAndamento()
    {
        QFETCH(int, emAndamento);
        QFETCH(bool, descarta);
        QFETCH(int, depois);
        fPedidos->btPesquisar->click();
        // The voucher in progress either comes from order 1 through AbrePedido, or is opened from
        // the menu with client 1's card and so carries no order.
        if (emAndamento) {
            QVERIFY(fPedidos->cdsCad.locate(QStringLiteral("id"), emAndamento));
            fPedidos->AbrePedido();
        } else {
            AbreForm(fFicha);
            fFicha->InformaCliente(QStringLiteral("100000001001"));
        }
        QCoreApplication::processEvents();
        QVERIFY(fFicha && fFicha->isVisible());
        const Ficha::Voucher antes = fFicha->Voucher();
        QCOMPARE(antes.pedido, emAndamento);

        // Clears the first opening's messages, so value(0) below is the question asked by the
        // second opening.
        Dialogs::clearRecorded();
        QVERIFY(fPedidos->cdsCad.locate(QStringLiteral("id"), 2));
        // The queued answer is what the question returns: true discards the voucher in progress,
        // false keeps it.
        Dialogs::queueAnswer(descarta);
        fPedidos->AbrePedido();
        QCoreApplication::processEvents();

        // The question is asked in all four rows, including when the voucher on screen came from
        // an order.
        QCOMPARE(Dialogs::messages().value(0), TfPedidos::MsgDescartaVoucher);
        QVERIFY(fFicha->isVisible());
        const Ficha::Voucher v = fFicha->Voucher();
        QCOMPARE(v.pedido, depois);
        // The label is shown only while the voucher carries an order. Its text joins 1 and the
        // order id, so order 2 gives "Pedido 1.2".
        QCOMPARE(fFicha->lbPedido->isVisible(), depois != 0);
        if (depois) QCOMPARE(fFicha->lbPedido->text(), QStringLiteral("Pedido 1.%1").arg(depois));
        if (!descarta) {
            // When the voucher is kept, the question is the only message, and the card and item
            // count are unchanged.
            QCOMPARE(Dialogs::messages().size(), 1);
            QCOMPARE(v.carteira, antes.carteira);
            QCOMPARE(v.itens.size(), antes.itens.size());
        } else {
            QCOMPARE(v.carteira, QStringLiteral("100000002001"));     // order 2's client
        }
    }

    void fechar_limpaPesquisa()
    {
        fPedidos->edNome->setText(QStringLiteral("MARIA"));
        fPedidos->rgSexo->setItemIndex(1);
        fPedidos->btPesquisar->click();
        // After a successful close, the search fields are empty, the sex choice is back at 0, and
        // pedidos.col exists in vDirCOL.
        QVERIFY(fPedidos->closeForm());
        QVERIFY(fPedidos->edNome->text().isEmpty());
        QCOMPARE(fPedidos->rgSexo->itemIndex(), 0);
        QVERIFY(QFile::exists(dm->vDirCOL + "pedidos.col"));
        fPedidos->show();
        // Shown again, the window lists nothing until a new search is made.
        QCOMPARE(fPedidos->cdsCad.rowCount(), 0);
    }
};

QTEST_MAIN(TestPedidos)
#include "tst_pedidos.moc"
