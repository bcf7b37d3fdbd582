// The payment arithmetic, exact to the cent: one table of vouchers, each paid
// line by line, with the amount due when the window opens, each line's
// surcharge, the total, the change and what concluding does.
#include "screens/vouchers/Pagamento.h"

#include <QtTest>

using db::Currency;
using namespace Pagamento;

namespace {

Currency M(const char* s)
{
    Currency c;
    if (!Currency::parse(QString::fromLatin1(s), &c)) qFatal("bad amount %s", s);
    return c;
}

// The plans of the table.
Plano plano(int id)
{
    switch (id) {
    case 1: return {1, QStringLiteral("DINHEIRO"), 0, {}};
    case 2: return {2, QStringLiteral("CARTAO"), 4, {}};
    case 3: return {3, QStringLiteral("BOLETO"), 0, M("2.00")};
    case 4: return {4, QStringLiteral("MISTO"), 2.5, M("1.00")};
    case 5: return {5, QStringLiteral("CREDITO"), 1.5, {}};
    case 6: return {6, QStringLiteral("DEBITO"), 2.5, {}};
    case 7: return {7, QStringLiteral("PIX"), 0, {}};
    }
    return {id, QString(), 0, {}};
}

} // namespace

class TestPagamento : public QObject {
    Q_OBJECT
private slots:
    void pagamento_data()
    {
        QTest::addColumn<QString>("itens");        // the items' total
        QTest::addColumn<int>("preselecionado");   // plan of the pending line when the window opens
        QTest::addColumn<QString>("inicial");      // amount due when it opens
        QTest::addColumn<QStringList>("linhas");   // "plan:value typed"
        QTest::addColumn<QStringList>("acrescimos");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("troco");        // "" none
        QTest::addColumn<bool>("aPrazo");          // the cash plan has instalments
        QTest::addColumn<QString>("recusa");       // "" concluded
        QTest::addColumn<QString>("dinheiro");     // the cash line after concluding; "" untouched

        // 4 % of 104.00 on top of 100.00; one line paying it all: the lesser of
        // 4.33 (grossed up on the line) and 4.16 (grossed up on the voucher).
        QTest::newRow("4% preselecionado, linha inteira")
            << "100.00" << 2 << "104.16" << QStringList{"2:104.16"} << QStringList{"4.16"} << "104.16" << ""
            << false << "" << "";
        QTest::newRow("4%, linha de 50") << "100.00" << 2 << "104.16" << QStringList{"2:50"} << QStringList{"2.08"}
                                         << "102.08" << "" << false << "Valor Recebido não pode ser inferior ao valor total!"
                                         << "";
        QTest::newRow("fixo 2,00 por linha")
            << "100.00" << 3 << "102.00" << QStringList{"3:50", "3:54"} << QStringList{"2.00", "2.00"} << "104.00"
            << "" << false << "" << "";
        QTest::newRow("troco do dinheiro") << "80.00" << 1 << "80.00" << QStringList{"1:100"} << QStringList{"0"}
                                           << "80.00" << "20.00" << false << "" << "80.00";
        QTest::newRow("dinheiro menor que o troco")
            << "95.00" << 1 << "95.00" << QStringList{"1:10", "7:100"} << QStringList{"0", "0"} << "95.00" << "15.00"
            << false << "O Valor do plano DINHEIRO não é suficiente para o troco!" << "";
        QTest::newRow("dinheiro igual ao troco")
            << "100.00" << 1 << "100.00" << QStringList{"1:15", "7:100"} << QStringList{"0", "0"} << "100.00" << "15.00"
            << false << "O Valor do plano DINHEIRO não é suficiente para o troco!" << "";
        QTest::newRow("troco sem linha de dinheiro") << "80.00" << 7 << "80.00" << QStringList{"7:100"}
                                                     << QStringList{"0"} << "80.00" << "20.00" << false << "" << "";
        QTest::newRow("troco do primeiro dinheiro")
            << "50.00" << 1 << "50.00" << QStringList{"7:20", "1:40", "1:10"} << QStringList{"0", "0", "0"} << "50.00"
            << "20.00" << false << "" << "20.00";   // the second cash line could not give it
        QTest::newRow("dinheiro a prazo") << "80.00" << 1 << "80.00" << QStringList{"1:100"} << QStringList{"0"}
                                          << "80.00" << "20.00" << true
                                          << "Plano DINHEIRO Está configurado como a prazo, não podendo descontar o troco."
                                          << "";
        QTest::newRow("sem linhas") << "80.00" << 1 << "80.00" << QStringList{} << QStringList{} << "80.00" << ""
                                    << false << "Informe a forma de pagamento!" << "";
        QTest::newRow("percentual e fixo") << "100.00" << 4 << "103.59" << QStringList{"4:60", "1:44.59"}
                                           << QStringList{"2.56", "0"} << "102.56" << "2.03" << false << "" << "42.56";
        // Third decimal 5: 2.33 x 1.5 % = 0.03495 (to four places 0.0350) rounds up to 0.04.
        QTest::newRow("meio centavo sobe no acrescimo")
            << "100.00" << 5 << "101.52" << QStringList{"5:2.30", "1:97.96"} << QStringList{"0.04", "0"} << "100.04"
            << "0.22" << false << "" << "97.74";
        // 1.37 + 2.5 % = 1.40425 -> 1.40; 2.5 % of 1.40 = 0.035 -> 1.405 -> 1.41.
        QTest::newRow("meio centavo sobe no total inicial")
            << "1.37" << 6 << "1.41" << QStringList{} << QStringList{} << "1.37" << "" << false
            << "Informe a forma de pagamento!" << "";
        // A value typed with a third decimal is taken to cents first: 10.005 -> 10.01.
        QTest::newRow("valor digitado com meio centavo")
            << "10.01" << 1 << "10.01" << QStringList{"1:10.005"} << QStringList{"0"} << "10.01" << "" << false << ""
            << "";
    }

    void pagamento()
    {
        QFETCH(QString, itens);
        QFETCH(int, preselecionado);
        QFETCH(QString, inicial);
        QFETCH(QStringList, linhas);
        QFETCH(QStringList, acrescimos);
        QFETCH(QString, total);
        QFETCH(QString, troco);
        QFETCH(bool, aPrazo);
        QFETCH(QString, recusa);
        QFETCH(QString, dinheiro);

        const Currency T = M(itens.toLatin1().constData());
        QCOMPARE(TotalInicial(T, T, plano(preselecionado)).toSql(), M(inicial.toLatin1().constData()).toSql());

        QList<Linha> aceitas;
        for (const QString& l : linhas) {
            const QStringList p = l.split(QLatin1Char(':'));
            aceitas << NovaLinha(plano(p[0].toInt()), M(p[1].toLatin1().constData()), T);
        }
        QStringList obtidos;
        for (const Linha& l : aceitas) obtidos << l.acrescimo.toSql();
        QStringList esperados;
        for (const QString& a : acrescimos) esperados << M(a.toLatin1().constData()).toSql();
        QCOMPARE(obtidos, esperados);

        const Currency t = Total(T, aceitas);
        QCOMPARE(t.toSql(), M(total.toLatin1().constData()).toSql());
        const auto k = Troco(SomaValor(aceitas), t);
        QCOMPARE(k ? k->toSql() : QString(), troco.isEmpty() ? QString() : M(troco.toLatin1().constData()).toSql());

        int perguntas = 0;
        const Conclusao c = Conclui(aceitas, t, [&] { ++perguntas; return aPrazo; });
        QCOMPARE(c.recusa ? c.recusa->mensagem : QString(), recusa);
        // The instalment question is asked only when change comes out of a cash line.
        QVERIFY(perguntas <= 1);
        if (perguntas) QVERIFY(k.has_value());
        if (dinheiro.isEmpty()) {
            QCOMPARE(c.linhaTroco, -1);
        } else {
            QVERIFY(c.linhaTroco >= 0);
            QCOMPARE(aceitas[c.linhaTroco].plano, PlanoDinheiro);
            QCOMPARE(c.valorTroco.toSql(), M(dinheiro.toLatin1().constData()).toSql());
        }
    }
};

QTEST_APPLESS_MAIN(TestPagamento)
#include "tst_pagamento.moc"
