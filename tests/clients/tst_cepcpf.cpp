/*
 * Checks the CPF validator against a table of numbers, and the CEP lookup against a local fake
 * HTTP server whose status and body each row sets. BuscaCep gets the code, a URL pattern in which
 * "%1" is replaced by the code's digits, and a timeout. The test then compares the outcome it
 * reports and the path the server saw. Two more cases cover a port with nothing listening and a
 * code too short to look up.
 */
#include "screens/clients/CepLookup.h"
#include "screens/clients/Cpf.h"

#include "support/FakeHttpServer.h"

#include <QTcpServer>
#include <QtTest>

namespace {
// The lookup address on the server: "%1" stands for the CEP's digits.
QString pattern(const FakeHttpServer& srv) { return srv.url(QStringLiteral("ws/%1/json/")); }
} // namespace

class TestCepCpf : public QObject {
    Q_OBJECT
private slots:
    // Dots, dashes and a slash are expected to be ignored; blanks, letters, a wrong length and
    // repeated digits are expected to fail.
    void cpf_data()
    {
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<bool>("valid");
        // An empty CPF is expected to pass, so a field left blank is not rejected.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("digits") << "52998224725" << true;
        QTest::newRow("punctuated") << "529.982.247-25" << true;
        QTest::newRow("slash ignored") << "529982247/25" << true;
        QTest::newRow("second check digit zero") << "11144477735" << true;
        QTest::newRow("wrong first digit") << "52998224715" << false;
        QTest::newRow("wrong second digit") << "52998224726" << false;
        QTest::newRow("all equal") << "11111111111" << false;
        // The mask does not rescue a number of repeated digits once the punctuation is set aside.
        QTest::newRow("all zeros masked") << "000.000.000-00" << false;
        QTest::newRow("short") << "5299822472" << false;
        QTest::newRow("letters") << "5299822472A" << false;
        // Blanks are not skipped the way dots are, and only nine digits are left here anyway.
        QTest::newRow("blanks") << "529 982 247" << false;
    }
    void cpf()
    {
        QFETCH(QString, cpf);
        QFETCH(bool, valid);
        QCOMPARE(ValidaCPF(cpf), valid);
    }

    // Each row maps one server answer to an outcome: an "erro" flag or a 400 means not found,
    // while a 500, a body that is not JSON or no answer at all means no connection.
    void lookup_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("situacao");
        QTest::addColumn<QString>("cidade");
        QTest::newRow("found") << 200
            << QByteArray(R"({"cep":"40020-000","logradouro":"Rua Chile","complemento":"até 30","bairro":"Centro","localidade":"Salvador","uf":"BA"})")
            << int(ResultadoCep::Encontrado) << QStringLiteral("Salvador");
        QTest::newRow("not found") << 200 << QByteArray(R"({"erro": true})") << int(ResultadoCep::NaoEncontrado) << QString();
        // The "erro" flag counts whether it arrives as a JSON boolean or as the text "true".
        QTest::newRow("not found as text") << 200 << QByteArray(R"({"erro": "true"})") << int(ResultadoCep::NaoEncontrado) << QString();
        QTest::newRow("bad request") << 400 << QByteArray("Bad Request") << int(ResultadoCep::NaoEncontrado) << QString();
        QTest::newRow("server error") << 500 << QByteArray("oops") << int(ResultadoCep::SemConexao) << QString();
        QTest::newRow("garbage") << 200 << QByteArray("<html>") << int(ResultadoCep::SemConexao) << QString();
        // Status 0 with an empty body is the "dropped" row; it must end in SemConexao rather than
        // a hang.
        QTest::newRow("dropped") << 0 << QByteArray() << int(ResultadoCep::SemConexao) << QString();
    }
    void lookup()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, situacao);
        QFETCH(QString, cidade);
        FakeHttpServer srv;
        srv.status = status;
        srv.body = body;
        // The hyphenated code is passed in; the path check below shows that only its eight digits
        // reach the URL.
        ResultadoCep r = BuscaCep(QStringLiteral("40020-000"), pattern(srv), 3000);
        QCOMPARE(int(r.situacao), situacao);
        QCOMPARE(srv.lastPath, QByteArray("/ws/40020000/json/"));
        // Only a found code carries an address, and "até 30" checks that the accented text
        // survives decoding.
        if (situacao == ResultadoCep::Encontrado) {
            QCOMPARE(r.enderecos.size(), 1);
            QCOMPARE(r.enderecos[0].cidade, cidade);
            QCOMPARE(r.enderecos[0].complemento, QStringLiteral("até 30"));
        }
    }

    void noServerIsNoConnection()
    {
        // Listening on port 0 gets a free port from the system; closing it at once leaves a port
        // where nothing answers.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        quint16 port = probe.serverPort();
        probe.close();
        ResultadoCep r = BuscaCep(QStringLiteral("40020000"),
                                  QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg("%1"), 2000);
        QCOMPARE(r.situacao, ResultadoCep::SemConexao);
    }

    void incompleteCodeIsNotFoundWithoutAsking()
    {
        // A four-digit code is expected to come back as not found; the URL only points at port 1
        // on localhost, and the test sets up no server there.
        QCOMPARE(BuscaCep(QStringLiteral("4002"), QStringLiteral("http://127.0.0.1:1/%1")).situacao,
                 ResultadoCep::NaoEncontrado);
    }
};

// Builds main() for the test class, which Qt Test needs to run the slots.
QTEST_MAIN(TestCepCpf)
#include "tst_cepcpf.moc"
