// The message boxes as the user gets them (not scripted): when they close,
// the window that was active is active again, with the cursor where it was
// put, even after a box opened over another one. Without that, a display
// with no window manager is left with no active window and the keyboard
// reaches nothing.
#include "ui/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void janelaAtivaDepoisDasCaixas_data()
    {
        QTest::addColumn<int>("caixas");
        QTest::newRow("uma") << 1;
        QTest::newRow("uma sobre a outra") << 2;
    }
    void janelaAtivaDepoisDasCaixas()
    {
        QFETCH(int, caixas);
        Dialogs::setScripted(false);
        QWidget janela;
        janela.setWindowTitle(QStringLiteral("Voucher"));
        auto* campo = new QLineEdit(&janela);
        auto* outro = new QPushButton(QStringLiteral("Salvar"), &janela);
        auto* v = new QVBoxLayout(&janela);
        v->addWidget(campo);
        v->addWidget(outro);
        janela.show();
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        outro->setFocus();

        // Each box is answered as soon as it is the one on top; the second
        // opens from inside the first one's loop and is answered first.
        QStringList vistas;
        bool segundaAberta = caixas == 1;
        QTimer abre;
        abre.setSingleShot(true);
        connect(&abre, &QTimer::timeout, [&] {
            segundaAberta = true;
            Dialogs::info(QStringLiteral("Cliente não localizado!"));
        });
        QTimer responde;
        responde.setInterval(0);
        connect(&responde, &QTimer::timeout, [&] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa || !segundaAberta) return;
            vistas << caixa->text();
            caixa->accept();
        });
        responde.start();
        if (caixas == 2) abre.start(0);
        Dialogs::info(QStringLiteral("Cliente não localizado!"));
        campo->setFocus();
        responde.stop();

        QCOMPARE(vistas, QStringList(caixas, QStringLiteral("Cliente não localizado!")));
        QTRY_COMPARE(QApplication::activeWindow(), &janela);
        QCOMPARE(QApplication::focusWidget(), campo);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
