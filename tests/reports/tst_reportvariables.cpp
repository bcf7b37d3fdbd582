// The variables every screen answers the same way for its templates.
#include "db/Connection.h"
#include "report/ReportVariables.h"

#include <QtTest>

class TestReportVariables : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a variable name with the value expected back; an invalid QVariant means the
    // name is not one of the common variables, as with vEmpUser or the empty name.
    void comum_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QVariant>("valor");
        QTest::newRow("vWhe") << "vWhe" << QVariant(" where carteira = '1'");
        QTest::newRow("vBas") << "vBas" << QVariant("banco");
        QTest::newRow("vHos") << "vHos" << QVariant("10.0.0.2:3307");
        QTest::newRow("vUse") << "vUse" << QVariant("caixa");
        QTest::newRow("vPas") << "vPas" << QVariant("s3nha");
        // Names match regardless of case, so VBAS still answers with the Database parameter.
        QTest::newRow("case ignored") << "VBAS" << QVariant("banco");
        QTest::newRow("other name") << "vEmpUser" << QVariant();
        QTest::newRow("empty name") << "" << QVariant();
    }
    void comum()
    {
        QFETCH(QString, nome);
        QFETCH(QVariant, valor);
        // The four parameters set here are what vBas, vHos, vUse and vPas must echo back, and the
        // where text passed below is what vWhe returns.
        db::Connection c;
        c.setParam(QStringLiteral("Database"), QStringLiteral("banco"));
        c.setParam(QStringLiteral("HostName"), QStringLiteral("10.0.0.2:3307"));
        c.setParam(QStringLiteral("User_Name"), QStringLiteral("caixa"));
        c.setParam(QStringLiteral("Password"), QStringLiteral("s3nha"));
        const QVariant v = report::VariavelComum(nome, c, QStringLiteral(" where carteira = '1'"));
        // Validity is compared first, so an unknown name must yield an invalid value; the strings
        // are compared only when a value is expected.
        QCOMPARE(v.isValid(), valor.isValid());
        if (valor.isValid()) QCOMPARE(v.toString(), valor.toString());
    }
};

QTEST_GUILESS_MAIN(TestReportVariables)
#include "tst_reportvariables.moc"
