// The printed-forms launcher: the pictures follow the pointer over the
// buttons, the buttons open the two lists (once each), Esc closes.
#include "support/TestApp.h"

#include "ui/AbreForm.h"
#include "screens/clinic/PapelFormulario.h"
#include "screens/clinic/uFicInternamento.h"
#include "screens/clinic/uForms.h"
#include "screens/clinic/uPreMedica.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Drives the forms launcher fForms inside a TestApp logged in as user 1. figuras opens it and
// checks the pictures shown on hover and the page proportions. abreListas, which counts on figuras
// having opened it, clicks both buttons and closes with Esc. The launcher and both list windows
// are global pointers that persist between the slots and are deleted in cleanupTestCase.
class TestForms : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> app;

    // Sends a synthetic enter or leave event straight to the button, so hover reactions fire
    // without moving the real pointer.
    static void entra(QWidget* w) { QEvent e(QEvent::Enter); QApplication::sendEvent(w, &e); }
    static void sai(QWidget* w) { QEvent e(QEvent::Leave); QApplication::sendEvent(w, &e); }

private slots:
    void initTestCase()
    {
        app = std::make_unique<TestApp>(QStringLiteral("clinic_forms"), TestApp::Options().user(1, 1));
        app->dm().sdsUsuarios.open();
    }
    void cleanupTestCase()
    {
        // The forms are deleted before the TestApp that hosts them is reset.
        delete fForms;
        delete fFicInternamento;
        delete fPreMedica;
        app.reset();
    }

    void figuras()
    {
        AbreForm(fForms);
        QVERIFY(QTest::qWaitForWindowExposed(fForms));
        QCOMPARE(fForms->windowTitle(), QStringLiteral("Formulários"));
        QCOMPARE(fForms->BitBtn1->text(), QStringLiteral("Ficha de Internamento"));
        QCOMPARE(fForms->BitBtn2->text(), QStringLiteral("Prescrição Médica"));
        // Neither picture shows until the pointer enters a button.
        QVERIFY(!fForms->Image1->isVisible() && !fForms->Image2->isVisible());
        entra(fForms->BitBtn1);
        QVERIFY(fForms->Image1->isVisible() && !fForms->Image2->isVisible());
        sai(fForms->BitBtn1);
        entra(fForms->BitBtn2);
        QVERIFY(!fForms->Image1->isVisible() && fForms->Image2->isVisible());
        sai(fForms->BitBtn2);
        QVERIFY(!fForms->Image2->isVisible());
        // Portrait pages, scaled into the area without distortion.
        const QPixmap p = fForms->Image1->pixmap();
        QVERIFY(!p.isNull());
        QVERIFY(p.height() > p.width());
        // One pixel of slack covers rounding between device pixels and layout size.
        QVERIFY(p.deviceIndependentSize().height() <= fForms->Image1->height() + 1);
        // At width 210, the page is 210 by 297, the A4 proportion.
        const QImage ficha = PapelFormulario::FichaInternamento(210);
        QCOMPARE(ficha.size(), QSize(210, 297));
    }

    void abreListas()
    {
        QVERIFY(!fFicInternamento && !fPreMedica);
        fForms->BitBtn1->click();
        QVERIFY(fFicInternamento && fFicInternamento->isVisible());
        TfFicInternamento* primeira = fFicInternamento;
        fForms->BitBtn2->click();
        QVERIFY(fPreMedica && fPreMedica->isVisible());
        fForms->BitBtn1->click();
        // A second click raises the same window instead of creating another.
        QCOMPARE(fFicInternamento, primeira);
        QVERIFY(fForms->isVisible());      // the launcher stays open
        fFicInternamento->close();
        fPreMedica->close();
        fForms->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fForms));
        QTest::keyClick(fForms, Qt::Key_Escape);
        QVERIFY(!fForms->isVisible());
        // Reopening after Esc shows no picture until the pointer enters a button again.
        AbreForm(fForms);
        QVERIFY(!fForms->Image1->isVisible());
    }
};

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
