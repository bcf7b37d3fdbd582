// The application as a station gets it: the Debian package made from this
// build is installed on the machine, the installed program is started under a
// virtual display and logged in by typing, as a clerk does, against a test
// database; then the package is removed (only the station's configuration
// stays) and purged (nothing stays). Needs the administrator (root), as dpkg does.
#include "core/IniFile.h"
#include "core/uFuncoes.h"

#include "support/TestDb.h"
#include "support/UpgradeDb.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kApp = QStringLiteral("/opt/clinica");
const QString kBin = QStringLiteral("/opt/clinica/bin");
const QString kDesktop = QStringLiteral("/usr/share/applications/clinica.desktop");
const QString kIcon = QStringLiteral("/usr/share/icons/hicolor/256x256/apps/clinica.png");

struct Saida {
    int status = -1;
    QString texto;
};

Saida roda(const QString& programa, const QStringList& args, const QString& dir = {}, int ms = 240000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!dir.isEmpty()) p.setWorkingDirectory(dir);
    p.start(programa, args);
    Saida s;
    if (!p.waitForStarted()) {
        s.texto = programa + QStringLiteral(": não iniciou");
        return s;
    }
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        s.texto = QString::fromLocal8Bit(p.readAll()) + QStringLiteral("\n(tempo esgotado)");
        return s;
    }
    s.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.texto = QString::fromLocal8Bit(p.readAll());
    return s;
}

bool instalado()
{
    return roda(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("clinica")})
        .texto.contains(QStringLiteral("installed"));
}

bool grupoExiste() { return roda(QStringLiteral("getent"), {QStringLiteral("group"), QStringLiteral("clinica")}).status == 0; }

} // namespace

class TestPacote : public QObject {
    Q_OBJECT
    QString m_deb;
    bool m_instalou = false;

private slots:
    void initTestCase()
    {
        if (geteuid() != 0) QSKIP("instalar um pacote pede o administrador (root)");
        // The package goes to the machine's own folders: test runs of other
        // build trees on this machine wait for this one to end (the lock goes
        // with the process).
        const int trava = ::open("/tmp/clinica-tst_pacote.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        QVERIFY(trava >= 0 && ::flock(trava, LOCK_EX) == 0);
        for (const char* ferramenta : {"cpack", "dpkg", "dpkg-shlibdeps", "xvfb-run", "xdotool"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(ferramenta)).isEmpty(), ferramenta);
        // A station's own installation is never touched.
        if (instalado()) QSKIP("o pacote clinica já está instalado nesta máquina");
        QVERIFY2(!QFileInfo::exists(kApp) && !QFileInfo::exists(kDesktop) && !grupoExiste(),
                 "restos de uma instalação anterior em /opt/clinica");
    }

    void cleanupTestCase()
    {
        if (m_instalou && instalado()) roda(QStringLiteral("dpkg"), {QStringLiteral("--purge"), QStringLiteral("clinica")});
    }

    // The package made from the build tree the tests run in.
    void gera()
    {
        const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
        const Saida cpack = roda(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB")}, build);
        QVERIFY2(cpack.status == 0, qPrintable(cpack.texto));
        const QFileInfoList debs = QDir(build + QStringLiteral("/package"))
                                       .entryInfoList({QStringLiteral("clinica_*.deb")}, QDir::Files, QDir::Time);
        QVERIFY(!debs.isEmpty());
        m_deb = debs.first().absoluteFilePath();
        qInfo("pacote: %s, %lld KB", qPrintable(debs.first().fileName()), debs.first().size() / 1024);

        const Saida depends = roda(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Depends")});
        qInfo("dependências: %s", qPrintable(depends.texto.trimmed()));
        for (const char* lib : {"libqt6widgets6", "libqt6printsupport6", "libqt6network6", "libmariadb3",
                                "libxlsxwriter", "libzint", "qt6-qpa-plugins"})
            QVERIFY2(depends.texto.contains(QLatin1String(lib)), lib);

        const QString conteudo = roda(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb}).texto;
        for (const QString& f : {QStringLiteral("./opt/clinica/bin/Clinica"), QStringLiteral("./opt/clinica/bin/libclinica.so"),
                                 QStringLiteral("./opt/clinica/bin/libclinica_db.so"), QStringLiteral("./opt/clinica/bin/REL/FichaATE.fr3"),
                                 QStringLiteral("./opt/clinica/bin/clinica-upgrade"),
                                 QStringLiteral("./usr/share/applications/clinica.desktop"), QStringLiteral("./usr/share/icons/hicolor/256x256/apps/clinica.png")})
            QVERIFY2(conteudo.contains(f), qPrintable(f));
        // Nothing of the build or the tests goes in.
        QVERIFY(!conteudo.contains(QStringLiteral("tst_")));
    }

    void instala()
    {
        QVERIFY(!m_deb.isEmpty());
        const Saida dpkg = roda(QStringLiteral("dpkg"), {QStringLiteral("-i"), m_deb});
        m_instalou = true;
        QVERIFY2(dpkg.status == 0, qPrintable(dpkg.texto));
        QVERIFY(QFileInfo(kBin + QStringLiteral("/Clinica")).isExecutable());
        QVERIFY(QFileInfo::exists(kDesktop));
        QVERIFY(QFileInfo::exists(kIcon));
        QVERIFY(grupoExiste());
        // The station's clerks (group clinica) write the configuration, the
        // column layouts and the downloaded updates beside the program.
        for (const QString& lugar : {kBin + QStringLiteral("/Clinica.ini"), kBin + QStringLiteral("/Columns"), kApp}) {
            const QFileInfo fi(lugar);
            QVERIFY2(fi.exists(), qPrintable(lugar));
            QCOMPARE(fi.group(), QStringLiteral("clinica"));
            QVERIFY2(fi.permissions() & QFile::WriteGroup, qPrintable(lugar));
        }
    }

    // Started as the menu entry starts it, with a profile written as the
    // configuration window writes it; typed user and password log in, and the
    // update check that follows a login opens its window.
    void entra()
    {
        QVERIFY(QFileInfo::exists(kBin + QStringLiteral("/Clinica")));
        TestDb db(QStringLiteral("pacote"), true);
        db.runSql(QStringLiteral("update atualiza set versao = '9.9', arquivo = 'clinica_9.9_amd64.deb', "
                                 "link = 'http://127.0.0.1:9/clinica_9.9_amd64.deb' where empresa = 1"));
        {
            IniFile ini(kBin + QStringLiteral("/Clinica.ini"));
            ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("NOME"), QStringLiteral("TESTE"));
            ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("BASE"), db.name());
            ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("HOST"), db.hostName());
            ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("USUARIO"), db.user());
            ini.WriteString(QStringLiteral("BANCO"), QStringLiteral("SENHA"), EmbaralhaSenha(db.password()));
            // Not remembering: the cursor starts on the user name, and a login
            // writes an empty remembered name over this one.
            ini.WriteInteger(QStringLiteral("USUARIO"), QStringLiteral("SALVAR"), 0);
            ini.WriteString(QStringLiteral("USUARIO"), QStringLiteral("USUARIO"), QStringLiteral("ANTERIOR"));
            ini.WriteInteger(QStringLiteral("SERVIDOR"), QStringLiteral("EMPRESA"), 1);
        }
        QString exec;
        {
            QFile desktop(kDesktop);
            QVERIFY(desktop.open(QIODevice::ReadOnly));
            for (const QString& linha : QString::fromUtf8(desktop.readAll()).split(QLatin1Char('\n')))
                if (linha.startsWith(QStringLiteral("Exec="))) exec = linha.mid(5).trimmed();
        }
        QCOMPARE(exec, kBin + QStringLiteral("/Clinica"));

        // No window manager on the virtual display: the script gives the login
        // window the keyboard itself.
        const QString roteiro = QStringLiteral(
            "cd /tmp && QT_QPA_PLATFORM=xcb LANG=C.UTF-8 %1 & app=$!\n"
            // A window closing while xdotool looks at the windows makes it
            // stop with an X error: each look is a process of its own, and
            // the script looks again (for a minute at most).
            "procura() { for _ in $(seq 1 120); do xdotool search --onlyvisible --name \"$1\" 2>/dev/null | head -1 "
            "| grep . && return 0; sleep 0.5; done; return 1; }\n"
            "w=$(procura '^Login$')\n"
            "[ -n \"$w\" ] || { echo 'sem janela de login'; kill $app; exit 1; }\n"
            "xdotool windowfocus --sync $w; sleep 0.5\n"
            "xdotool type --delay 40 demo; xdotool key Tab; xdotool type --delay 40 demo; xdotool key Return\n"
            "if procura 'Atualiza' >/dev/null; then echo ENTROU;\n"
            "else echo 'janelas:'; xdotool search --onlyvisible --name . getwindowname %@;\n"
            "  import -window root /tmp/tst_pacote-falha.png && echo 'tela: /tmp/tst_pacote-falha.png'; fi\n"
            "kill $app; wait $app 2>/dev/null; exit 0\n").arg(exec);
        const Saida s = roda(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
                                                          QStringLiteral("bash"), QStringLiteral("-c"), roteiro}, {}, 180000);
        QVERIFY2(s.texto.contains(QStringLiteral("ENTROU")), qPrintable(s.texto));
        // The login wrote the station's configuration beside the program.
        QCOMPARE(IniFile(kBin + QStringLiteral("/Clinica.ini")).ReadString(QStringLiteral("USUARIO"), QStringLiteral("USUARIO")),
                 QString());
    }

    // The administrator's upgrade, from the installed package, on the database
    // of the profile the station was given: a branch's database as it starts.
    void atualizaBase()
    {
        TestDb db(QStringLiteral("pacote_upgrade"));
        makeStarting(db);
        IniFile(kBin + QStringLiteral("/Clinica.ini")).WriteString(QStringLiteral("BANCO"), QStringLiteral("BASE"), db.name());
        const QString tool = kBin + QStringLiteral("/clinica-upgrade");
        const Saida check = roda(tool, {QStringLiteral("--check")});
        QVERIFY2(check.status == 3, qPrintable(check.texto));
        const QDir logs(QDir::tempPath() + QStringLiteral("/tst_pacote-upgrade"));
        const Saida run = roda(tool, {QStringLiteral("--log-dir"), logs.path()});
        QVERIFY2(run.status == 0 && run.texto.contains(QStringLiteral("atualização concluída")), qPrintable(run.texto));
        QVERIFY2(run.texto.contains(QStringLiteral("relatório de alterações")), qPrintable(run.texto));
        QCOMPARE(roda(tool, {QStringLiteral("--check")}).status, 0);
        QDir(logs).removeRecursively();
    }

    void remove()
    {
        QVERIFY(m_instalou);
        const Saida r = roda(QStringLiteral("dpkg"), {QStringLiteral("-r"), QStringLiteral("clinica")});
        QVERIFY2(r.status == 0, qPrintable(r.texto));
        QVERIFY(!QFileInfo::exists(kBin + QStringLiteral("/Clinica")));
        QVERIFY(!QFileInfo::exists(kBin + QStringLiteral("/REL")));
        QVERIFY(!QFileInfo::exists(kDesktop));
        QVERIFY(!QFileInfo::exists(kIcon));
        // Only the station's configuration stays.
        QStringList resta;
        QDirIterator it(kApp, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) resta << it.next().mid(kApp.size() + 1);
        resta.sort();
        for (const QString& f : resta)
            QVERIFY2(f == QLatin1String("bin") || f == QLatin1String("bin/Clinica.ini") || f.startsWith(QLatin1String("bin/Columns")),
                     qPrintable(f));
        QVERIFY(resta.contains(QStringLiteral("bin/Clinica.ini")));

        const Saida p = roda(QStringLiteral("dpkg"), {QStringLiteral("--purge"), QStringLiteral("clinica")});
        QVERIFY2(p.status == 0, qPrintable(p.texto));
        QVERIFY(!QFileInfo::exists(kApp));
        QVERIFY(!grupoExiste());
    }
};

QTEST_GUILESS_MAIN(TestPacote)
#include "tst_pacote.moc"
