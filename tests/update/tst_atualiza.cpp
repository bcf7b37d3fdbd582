/*
 * Drives the update window end to end. Each test publishes a version row for company 3 in the
 * atualiza table and calls tmAtualizaTimer, which decides whether the window opens. The test then
 * checks the window's labels, progress bar, button and timer against a fake HTTP server that
 * serves a 3 MiB installer in timed pieces. Dialogs are recorded rather than shown, and the
 * end-application hook only counts its calls, so the install and failure paths can be checked
 * without the process ending. init resets the server, the recordings and any installer or .part
 * file before each test, and cleanup deletes the window so the next test gets a new one.
 */
#include "core/dCon.h"
#include "db/Literals.h"
#include "screens/main/uAtualiza.h"
#include "screens/main/UpdateCheck.h"
#include "ui/Dialogs.h"

#include "support/FakeHttpServer.h"
#include "support/TestApp.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestAtualiza : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void textoProgresso_data();
    void textoProgresso();
    void versao_data();
    void versao();
    void semLinhaNaoBaixa();
    void instaladorPresente();
    void download();
    void falhaNoDownload_data();
    void falhaNoDownload();
    void fecharDuranteDownload();
    void instalar();
    void instalarPacote_data();
    void instalarPacote();

private:
    void publica(const QString& versao, const QString& arquivo, const QString& link);
    // Where the window is expected to find or save the installer: setup.exe in the test app's
    // directory, used both to plant a file and to check what a download left.
    QString instalador() const { return m_app->dir() + QStringLiteral("/setup.exe"); }

    std::unique_ptr<TestApp> m_app;
    // Borrowed from m_app, so it is valid only while m_app lives.
    TdmCon* m_dm = nullptr;
    FakeHttpServer m_http;
    QByteArray m_setup;         // what the server offers as the installer
    // Times the end-application hook ran in the current test; init sets it back to zero.
    int m_encerrou = 0;
};

void TestAtualiza::initTestCase()
{
    m_app = std::make_unique<TestApp>(QStringLiteral("atualiza"), TestApp::Options().exeIn(QStringLiteral("app")));
    m_dm = &m_app->dm();
    QVERIFY(QDir(m_dm->vDirEXE).exists());
    // Replaces ending the process with a counter, so the install tests can see that the
    // application would have ended and still keep running.
    TfAtualiza::setEncerraAplicacao([this] { ++m_encerrou; });
    // The installer goes in 64 KB pieces a few milliseconds apart.
    for (int i = 0; i < 3 * 1024 * 1024; ++i) m_setup += char(i * 7 % 251);
    m_http.contentType = "application/octet-stream";
    // 3 MiB is 3,145,728 bytes, so 65,536-byte pieces make 48 of them; the pauses between pieces
    // give the progress bar intermediate values.
    m_http.pieceSize = 65536;
}

void TestAtualiza::cleanupTestCase()
{
    // Deleted before m_app is reset, so the window never outlives the app it was built in.
    delete fAtualiza;
    m_app.reset();
}

void TestAtualiza::init()
{
    // Every test starts from the same state: no recorded dialogs, a server answering 200 with the
    // full installer at 3 ms per piece, and no requests counted.
    Dialogs::clearRecorded();
    m_http.status = 200;
    m_http.body = m_setup;
    m_http.dropHalfway = false;
    m_http.pauseMs = 3;
    m_http.requests = 0;
    m_encerrou = 0;
    // Removing both the installer and its .part file makes each test choose between download and
    // install from scratch; instaladorPresente and instalar plant their own file afterwards.
    QFile::remove(instalador());
    QFile::remove(instalador() + QStringLiteral(".part"));
}

void TestAtualiza::cleanup()
{
    delete fAtualiza;
    // The check requires that deleting the window also resets the global fAtualiza to null.
    QVERIFY(!fAtualiza);
}

void TestAtualiza::publica(const QString& versao, const QString& arquivo, const QString& link)
{
    // The table is emptied each time, so only the rows inserted here are visible to the window.
    m_dm->SQLConexao.exec(QStringLiteral("delete from atualiza"));
    // Another company's row never counts.
    m_dm->SQLConexao.exec(QStringLiteral("insert into atualiza values (1, '1.0.3.1', 'outro.exe', '', '')"));
    if (versao.isNull()) return;
    m_dm->SQLConexao.exec(QStringLiteral("insert into atualiza (empresa, versao, arquivo, link, novidades) values (3, ")
                          + db::Q(versao) + QStringLiteral(", ") + db::Q(arquivo) + QStringLiteral(", ")
                          + db::Q(link) + QStringLiteral(", '<html><body><h1>Novidades</h1><p>Correções</p></body></html>')"));
}

void TestAtualiza::textoProgresso_data()
{
    QTest::addColumn<qint64>("recebidos");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("kbps");
    QTest::addColumn<qint64>("segundos");
    QTest::addColumn<QString>("texto");
    // Bytes become KB by dividing by 1024 (1,048,576 gives 1.024; 20,971,520 gives 20.480), with
    // '.' grouping thousands; the rate keeps two decimals after a comma, and 55 seconds shows as
    // 00:00:55.
    QTest::newRow("exemplo") << qint64(1048576) << qint64(20971520) << 350.25 << qint64(55)
                             << "1.024 / 20.480 KB  -  350,25 KB/s  -  00:00:55";
    QTest::newRow("inicio") << qint64(0) << qint64(0) << 0.0 << qint64(0) << "0 / 0 KB  -  0,00 KB/s  -  00:00:00";
    // KB are rounded, not cut: 1,234,567,890 / 1024 is 1,205,632.7, shown as 1.205.633; the rate
    // gets no grouping (1234,50), and 3725 s is 1 h 2 min 5 s.
    QTest::newRow("grande") << qint64(1234567890) << qint64(2000000000) << 1234.5 << qint64(3725)
                            << "1.205.633 / 1.953.125 KB  -  1234,50 KB/s  -  01:02:05";
    // An unknown total of -1 shows as 0 KB; 512 bytes is half a KB and rounds up to 1, and 0.125
    // KB/s rounds to 0,13.
    QTest::newRow("total desconhecido") << qint64(512) << qint64(-1) << 0.125 << qint64(0)
                                        << "1 / 0 KB  -  0,13 KB/s  -  00:00:00";
}

void TestAtualiza::textoProgresso()
{
    QFETCH(qint64, recebidos);
    QFETCH(qint64, total);
    QFETCH(double, kbps);
    QFETCH(qint64, segundos);
    QFETCH(QString, texto);
    QCOMPARE(TextoProgresso(recebidos, total, kbps, segundos), texto);
}

void TestAtualiza::versao_data()
{
    QTest::addColumn<QString>("publicada");   // null: no row for the company
    QTest::addColumn<bool>("abre");
    QTest::newRow("igual") << "1.0.3.1" << false;
    // The comparison is on the exact text, so a trailing space already counts as a different
    // version.
    QTest::newRow("espaco no fim") << "1.0.3.1 " << true;
    // Any difference opens the window, an older published version as much as a newer one.
    QTest::newRow("anterior") << "1.0.3.0" << true;
    QTest::newRow("posterior") << "1.0.4.0" << true;
    // No row for company 3 also opens the window, which then says there is nothing to download
    // (see semLinhaNaoBaixa).
    QTest::newRow("sem linha") << QString() << true;
}

void TestAtualiza::versao()
{
    QFETCH(QString, publicada);
    QFETCH(bool, abre);
    publica(publicada, QStringLiteral("setup.exe"), m_http.url(QStringLiteral("setup.exe")));
    // The check and the timer handler must agree: the window is visible exactly when VersaoDifere
    // reports a difference.
    QCOMPARE(VersaoDifere(m_dm->SQLConexao, 3, QStringLiteral("1.0.3.1")), abre);

    tmAtualizaTimer(nullptr, 3);
    QCOMPARE(fAtualiza != nullptr && fAtualiza->isVisible(), abre);
    if (fAtualiza) {
        QCOMPARE(fAtualiza->windowTitle(), QStringLiteral("Atualização do Sistema"));
        // closeForm leaves fAtualiza set; cleanup deletes the window.
        fAtualiza->closeForm();
    }
    QVERIFY(Dialogs::messages().isEmpty());
}

// A company without a row: the window says so; nothing is fetched from an empty address.
void TestAtualiza::semLinhaNaoBaixa()
{
    publica(QString(), QString(), QString());
    tmAtualizaTimer(nullptr, 3);
    QVERIFY(fAtualiza && fAtualiza->isVisible());
    QVERIFY(fAtualiza->lbSituacao->isVisible());
    QCOMPARE(fAtualiza->lbSituacao->text(), QStringLiteral("Nenhuma atualização disponível para esta empresa."));
    QVERIFY(!fAtualiza->JvProgressBar1->isVisible());
    QVERIFY(!fAtualiza->BitBtn1->isVisible());
    QVERIFY(!fAtualiza->Timer1->isActive());
    QVERIFY(Dialogs::messages().isEmpty());
}

void TestAtualiza::instaladorPresente()
{
    QFile f(instalador());
    // A two-byte file is enough. A present file makes the window offer installation without any
    // request to the server, which is checked after a 100 ms wait.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("MZ");
    f.close();
    publica(QStringLiteral("2.0"), QStringLiteral("setup.exe"), m_http.url(QStringLiteral("setup.exe")));
    tmAtualizaTimer(nullptr, 3);
    QVERIFY(fAtualiza && fAtualiza->isVisible());
    QVERIFY(fAtualiza->BitBtn1->isVisible());
    QCOMPARE(fAtualiza->BitBtn1->text(), QStringLiteral("Instalar Atualizações"));
    QVERIFY(fAtualiza->WebBrowser1->isVisible());
    QCOMPARE(fAtualiza->WebBrowser1->y(), 8);
    QVERIFY(fAtualiza->WebBrowser1->toPlainText().contains(QStringLiteral("Correções")));
    QVERIFY(!fAtualiza->JvProgressBar1->isVisible());
    QVERIFY(!fAtualiza->lConnectionInfo->isVisible());
    QVERIFY(!fAtualiza->Timer1->isActive());
    QTest::qWait(100);
    QCOMPARE(m_http.requests, 0);
}

void TestAtualiza::download()
{
    // 10 ms between 48 pieces keeps the transfer near half a second, long enough to see partial
    // progress values.
    m_http.pauseMs = 10;
    publica(QStringLiteral("2.0"), QStringLiteral("setup.exe"), m_http.url(QStringLiteral("setup.exe")));
    tmAtualizaTimer(nullptr, 3);
    QVERIFY(fAtualiza && fAtualiza->isVisible());
    TfAtualiza* w = fAtualiza;
    QVERIFY(w->JvProgressBar1->isVisible());
    QVERIFY(w->lbSituacao->isVisible());
    QCOMPARE(w->lbSituacao->text(), QStringLiteral("Baixando atualizações..."));
    QCOMPARE(w->lConnectionInfo->text(), QStringLiteral("Status"));
    QVERIFY(!w->BitBtn1->isVisible());
    QVERIFY(w->Timer1->isActive());

    QList<int> valores;
    // Values are recorded only from this point on; the wait below runs the event loop that
    // delivers them.
    connect(w->JvProgressBar1, &QProgressBar::valueChanged, this, [&](int v) { valores << v; });
    QTRY_COMPARE_WITH_TIMEOUT(w->lbSituacao->text(), QStringLiteral("Download Concluído."), 30000);

    // Values strictly between 0 and the body size are partial updates; two or more show that
    // progress is reported during the transfer, not only at its end.
    const auto parciais = std::count_if(valores.begin(), valores.end(),
                                        [&](int v) { return v > 0 && v < m_http.body.size(); });
    QVERIFY2(parciais >= 2, qPrintable(QString::number(parciais)));
    QVERIFY(std::is_sorted(valores.begin(), valores.end()));
    QCOMPARE(valores.last(), int(m_http.body.size()));
    QCOMPARE(w->JvProgressBar1->maximum(), int(m_http.body.size()));
    // 3,145,728 bytes is 3.072 KB on both sides and nothing remains, so the time left is 00:00:00;
    // the rate varies, so only its format is matched.
    QVERIFY2(QRegularExpression(QStringLiteral("^3\\.072 / 3\\.072 KB  -  \\d+,\\d\\d KB/s  -  00:00:00$"))
                 .match(w->lConnectionInfo->text()).hasMatch(),
             qPrintable(w->lConnectionInfo->text()));
    QFile f(instalador());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == m_http.body);
    QVERIFY(!QFile::exists(instalador() + QStringLiteral(".part")));
    // Ready: the notes and the button, the progress gone.
    QVERIFY(w->BitBtn1->isVisible());
    QVERIFY(w->WebBrowser1->isVisible());
    QVERIFY(!w->JvProgressBar1->isVisible());
    QVERIFY(Dialogs::messages().isEmpty());
    // One request only: the finished download is not fetched again.
    QCOMPARE(m_http.requests, 1);
}

void TestAtualiza::falhaNoDownload_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<bool>("cai");
    // An empty body keeps init's 3 MiB installer, which the server cuts off partway; the 404 row
    // swaps in a short error page that must not be saved as setup.exe.
    QTest::newRow("conexao cai no meio") << 200 << QByteArray() << true;
    QTest::newRow("404") << 404 << QByteArray("not found") << false;
}

// A failed transfer is reported and leaves nothing that looks like an installer.
void TestAtualiza::falhaNoDownload()
{
    QFETCH(int, status);
    QFETCH(QByteArray, corpo);
    QFETCH(bool, cai);
    m_http.status = status;
    if (!corpo.isEmpty()) m_http.body = corpo;
    m_http.dropHalfway = cai;
    publica(QStringLiteral("2.0"), QStringLiteral("setup.exe"), m_http.url(QStringLiteral("setup.exe")));
    tmAtualizaTimer(nullptr, 3);
    QVERIFY(fAtualiza);
    QTRY_VERIFY_WITH_TIMEOUT(!Dialogs::messages().isEmpty(), 30000);
    QCOMPARE(Dialogs::recorded().last().kind, QStringLiteral("error"));
    const QString dito = Dialogs::messages().last();    // Portuguese first, whatever the network library says
    QVERIFY2(dito.startsWith(QStringLiteral("Não foi possível baixar")) || dito.startsWith(QStringLiteral("A conexão")),
             qPrintable(dito));
    // After the error the window is no longer downloading, its progress is back at 0 and it offers
    // no install button.
    QVERIFY(!fAtualiza->Baixando());
    QVERIFY(!QFile::exists(instalador()));
    QVERIFY(!QFile::exists(instalador() + QStringLiteral(".part")));
    QCOMPARE(fAtualiza->lConnectionInfo->text(), QStringLiteral("Download Encerrado..."));
    QCOMPARE(fAtualiza->JvProgressBar1->value(), 0);
    QVERIFY(!fAtualiza->BitBtn1->isVisible());
}

// Closing the window stops the transfer without an error and without a file.
void TestAtualiza::fecharDuranteDownload()
{
    // At 50 ms per piece the 48 pieces take about 2.4 s, so the window is closed while the
    // transfer is still running.
    m_http.pauseMs = 50;
    publica(QStringLiteral("2.0"), QStringLiteral("setup.exe"), m_http.url(QStringLiteral("setup.exe")));
    tmAtualizaTimer(nullptr, 3);
    QVERIFY(fAtualiza);
    QTRY_VERIFY_WITH_TIMEOUT(fAtualiza->JvProgressBar1->value() > 0, 10000);
    QVERIFY(fAtualiza->Baixando());
    // The window object remains after closeForm, so its state after the stop can still be read.
    QVERIFY(fAtualiza->closeForm());
    QVERIFY(!fAtualiza->Baixando());
    QCOMPARE(fAtualiza->lConnectionInfo->text(), QStringLiteral("Download Encerrado..."));
    QCOMPARE(fAtualiza->JvProgressBar1->value(), 0);
    QVERIFY(!QFile::exists(instalador()));
    QVERIFY(!QFile::exists(instalador() + QStringLiteral(".part")));
    QVERIFY(Dialogs::messages().isEmpty());
}

// The installer started is the very file checked and downloaded, beside the
// program's directory; then the application ends.
void TestAtualiza::instalar()
{
    QFile f(instalador());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // An empty file still counts as present, so no download starts and the button appears at once.
    f.close();
    publica(QStringLiteral("2.0"), QStringLiteral("setup.exe"), m_http.url(QStringLiteral("setup.exe")));
    tmAtualizaTimer(nullptr, 3);
    QVERIFY(fAtualiza && fAtualiza->BitBtn1->isVisible());
    QCOMPARE(m_encerrou, 0);
    QTest::mouseClick(fAtualiza->BitBtn1, Qt::LeftButton);
    const auto rec = Dialogs::recorded();
    // The click records exactly one action, opening the installer as a local file URL, and the end
    // hook then runs once.
    QCOMPARE(rec.size(), 1);
    QCOMPARE(rec[0].kind, QStringLiteral("openUrl"));
    QCOMPARE(QUrl(rec[0].text).toLocalFile(), QFileInfo(instalador()).absoluteFilePath());
    QCOMPARE(m_encerrou, 1);
}

// A Debian package goes to the graphical package installer when the station has
// one, and the application ends; without one the clerk is told the command and
// the application goes on.
void TestAtualiza::instalarPacote_data()
{
    QTest::addColumn<bool>("comInstalador");
    QTest::newRow("com instalador gráfico") << true;
    QTest::newRow("sem instalador gráfico") << false;
}

void TestAtualiza::instalarPacote()
{
    QFETCH(bool, comInstalador);
    const QString pacote = QStringLiteral("clinica_2.0_amd64.deb");
    // The package is written in the same directory as setup.exe, under the published arquivo name.
    QFile f(QFileInfo(instalador()).absolutePath() + QLatin1Char('/') + pacote);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // bin becomes the whole PATH and holds a gdebi-gtk script only in the first row, so the second
    // row has no graphical installer to find.
    QTemporaryDir bin;
    if (comInstalador) {
        QFile gdebi(bin.filePath(QStringLiteral("gdebi-gtk")));
        QVERIFY(gdebi.open(QIODevice::WriteOnly));
        gdebi.write("#!/bin/sh\n");
        gdebi.close();
        gdebi.setPermissions(gdebi.permissions() | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    // Volta restores PATH when the test returns, also when a QVERIFY returns early. It is declared
    // after bin, so PATH is restored before the temporary directory is removed.
    struct Volta { QByteArray p; ~Volta() { qputenv("PATH", p); } } volta{path};

    publica(QStringLiteral("2.0"), pacote, m_http.url(pacote));
    tmAtualizaTimer(nullptr, 3);
    QVERIFY(fAtualiza && fAtualiza->BitBtn1->isVisible());
    QTest::mouseClick(fAtualiza->BitBtn1, Qt::LeftButton);
    const auto rec = Dialogs::recorded();
    QCOMPARE(rec.size(), 1);
    const QString arquivo = QFileInfo(f.fileName()).absoluteFilePath();
    if (comInstalador) {
        QCOMPARE(rec[0].kind, QStringLiteral("startProgram"));
        // The command is the full path found on PATH, a space, then the absolute package path.
        QCOMPARE(rec[0].text, bin.filePath(QStringLiteral("gdebi-gtk")) + QLatin1Char(' ') + arquivo);
        QCOMPARE(m_encerrou, 1);
    } else {
        QCOMPARE(rec[0].kind, QStringLiteral("info"));
        // Without the graphical installer only an info message is recorded, ending in the apt
        // command for the package, and the application is not ended.
        QVERIFY2(rec[0].text.endsWith(QStringLiteral("sudo apt install ") + arquivo), qPrintable(rec[0].text));
        QCOMPARE(m_encerrou, 0);
    }
}

// QTEST_MAIN builds a full application object, which the widgets under test need.
QTEST_MAIN(TestAtualiza)
#include "tst_atualiza.moc"
