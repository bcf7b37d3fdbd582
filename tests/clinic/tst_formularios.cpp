// The statement pieces and the client copy of the hospitalization sheet and
// the prescription, without a database.
#include "screens/clinic/Formularios.h"
#include "screens/clinic/Internamento.h"
#include "screens/clinic/PrescricaoMedica.h"
#include "db/Literals.h"

#include <QtTest>

// Checks the database-free helpers of the hospitalization sheet, the prescription and Formularios:
// search conditions, list and line statements, the id for a new prescription line, and the sheet
// fields copied from a client row. Every check compares exact text or values, down to spacing.
class TestFormularios : public QObject {
    Q_OBJECT
private slots:
    void pesquisa_data()
    {
        // The fields are given in the sheet's order. Each non-blank one adds a LIKE on its column,
        // and the conditions are joined with "and".
        QTest::addColumn<QStringList>("campos");     // nome, categoria, rgcpf, prontuario
        QTest::addColumn<QString>("condicao");
        // Blank and space-only fields add nothing, so the condition is empty.
        QTest::newRow("nenhum") << QStringList{"", "  ", "", ""} << QString();
        QTest::newRow("nome") << QStringList{"ANA", "", "", ""} << " where  nome LIKE '%ANA%'";
        QTest::newRow("dois") << QStringList{"", "SUS", "", "77"}
                              << " where  categoria LIKE '%SUS%' and  prontuario LIKE '%77%'";
        // Text that is not blank is kept as typed, spaces included.
        QTest::newRow("texto como digitado") << QStringList{" ANA ", "", "", ""} << " where  nome LIKE '% ANA %'";
        QTest::newRow("aspas") << QStringList{"D'AVILA", "", "", ""} << " where  nome LIKE '%D''AVILA%'";
        // The expected text goes through db::Q, so the backslash is escaped as that helper escapes
        // it.
        QTest::newRow("barra invertida") << QStringList{"", "", "1\\", ""} << " where  rgcpf LIKE " + db::Q("%1\\%");
    }
    void pesquisa()
    {
        QFETCH(QStringList, campos);
        QFETCH(QString, condicao);
        QCOMPARE(Internamento::CondicaoPesquisa(campos[0], campos[1], campos[2], campos[3]), condicao);
        // The condition is placed between the list statement and the ordering, newest first.
        QCOMPARE(Internamento::SqlPesquisa(Internamento::SqlLista, condicao),
                 "SELECT * FROM finternamento\n" + condicao + " order by id desc");
    }

    // The prescription reads its fields in its own order: name, category, record number, bed.
    void pesquisaPrescricao()
    {
        // The empty category is skipped, leaving name, record number and bed.
        QCOMPARE(PrescricaoMedica::CondicaoPesquisa("ANA", "", "12", "3"),
                 QStringLiteral(" where  nome LIKE '%ANA%' and  prontuario LIKE '%12%' and  leito LIKE '%3%'"));
        QCOMPARE(PrescricaoMedica::SqlAbertura(PrescricaoMedica::SqlLista),
                 QStringLiteral("select * from pmedica\n order by id desc limit 50"));
    }

    void impressao()
    {
        QCOMPARE(Formularios::CondicaoImpressao(12, 3), QStringLiteral(" where id = '12' and empresa = '3'"));
    }

    void linhasDaPrescricao()
    {
        QCOMPARE(PrescricaoMedica::SqlLinhasDa(PrescricaoMedica::SqlLinhas, 7),
                 QStringLiteral("select * from itpmedica\n where pmedica = '7' order by id desc"));
        // A prescription not saved yet has no lines.
        QCOMPARE(PrescricaoMedica::SqlLinhasDa(PrescricaoMedica::SqlLinhas, QVariant()),
                 QStringLiteral("select * from itpmedica\n where pmedica = '' order by id desc"));
        // The quote is doubled, and no space separates the quoted card from group by.
        QCOMPARE(PrescricaoMedica::SqlNomeCliente("1234'5"),
                 QStringLiteral("SELECT nome FROM cliente where carteira = '1234''5'group by carteira"));
    }

    void novoIdLinha_data()
    {
        QTest::addColumn<QVariant>("menor");
        QTest::addColumn<int>("id");
        // The argument is the smallest line id present. Unsaved lines have negative ids, so with
        // no negative id the answer is -1, and otherwise it is one below, e.g. -3 gives -4.
        QTest::newRow("sem linhas") << QVariant() << -1;
        QTest::newRow("so linhas gravadas") << QVariant(4) << -1;
        QTest::newRow("linha 1") << QVariant(1) << -1;
        QTest::newRow("uma nova") << QVariant(-1) << -2;
        QTest::newRow("tres novas") << QVariant(-3) << -4;
    }
    void novoIdLinha()
    {
        QFETCH(QVariant, menor);
        QFETCH(int, id);
        QCOMPARE(PrescricaoMedica::NovoIdLinha(menor), id);
    }

    void dadosDoCliente_data()
    {
        QTest::addColumn<QVariantList>("cliente");   // logradouro, numero, cidade, uf
        QTest::addColumn<QVariant>("endereco");
        QTest::addColumn<QVariant>("cidade");
        // endereco joins street and number with ", ", and cidade joins city and state with " - ".
        QTest::newRow("completo") << QVariantList{"RUA X", "25", "Y", "Z"} << QVariant("RUA X, 25") << QVariant("Y - Z");
        // A missing number still leaves the ", " after the street.
        QTest::newRow("sem numero") << QVariantList{"RUA X", QVariant(), "Y", "BA"} << QVariant("RUA X, ")
                                    << QVariant("Y - BA");
        // A client without an address row leaves the sheet's address alone.
        QTest::newRow("sem endereco") << QVariantList{QVariant(), QVariant(), QVariant(), QVariant()} << QVariant()
                                      << QVariant();
    }
    void dadosDoCliente()
    {
        QFETCH(QVariantList, cliente);
        QFETCH(QVariant, endereco);
        QFETCH(QVariant, cidade);
        const QHash<QString, QVariant> c{{"nome", "JOANA"},        {"cpf", "12345678909"},
                                         {"dtnasc", QDate(1990, 3, 2)}, {"sexo", "F"},
                                         {"telefone", "7133"},     {"logradouro", cliente[0]},
                                         {"numero", cliente[1]},   {"bairro", QVariant()},
                                         {"cidade", cliente[2]},   {"uf", cliente[3]},
                                         {"cep", QVariant()}};
        // cpf is copied into rgcpf. bairro and cep are not copied at all, and an all-null address
        // leaves both address fields null.
        const auto f = Internamento::DadosDoCliente(c);
        QCOMPARE(f.value("nome").toString(), QStringLiteral("JOANA"));
        QCOMPARE(f.value("rgcpf").toString(), QStringLiteral("12345678909"));
        QCOMPARE(f.value("dtnasc").toDate(), QDate(1990, 3, 2));
        QCOMPARE(f.value("sexo").toString(), QStringLiteral("F"));
        QCOMPARE(f.value("telefone").toString(), QStringLiteral("7133"));
        QCOMPARE(f.value("endereco"), endereco);
        QCOMPARE(f.value("cidade"), cidade);
        QVERIFY(!f.contains("bairro"));
        QVERIFY(!f.contains("cep"));
    }
};

QTEST_GUILESS_MAIN(TestFormularios)
#include "tst_formularios.moc"
