/*
 * Fetches and starts the installer that the atualiza table publishes for a company.
 * ExibeAtualizacao reads the row and picks one of four states: no installer, installer already on
 * disk (release notes and install button), no link, or download. The one-shot Timer1 starts the
 * transfer, readyRead streams it into a ".part" file, and DownloadTerminou judges it, renames it
 * and reruns ExibeAtualizacao. m_reply marks a running download, and m_parado and m_falhaGravacao
 * carry why it ended. BitBtn1Click hands the file to the system and ends the application.
 */
#include "screens/main/uAtualiza.h"

#include "core/dCon.h"
#include "db/Literals.h"
#include "db/Query.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <climits>

TfAtualiza* fAtualiza = nullptr;

namespace {

// This is a function-local static, so the hook exists before any window does. It stays empty until
// setEncerraAplicacao sets it, and BitBtn1Click then falls back to qApp->quit().
std::function<void()>& encerraAplicacao()
{
    static std::function<void()> f;
    return f;
}

const QLocale& ptBR()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

} // namespace

QString TextoProgresso(qint64 recebidos, qint64 total, double kbPorSegundo, qint64 segundosRestantes)
{
    // Sizes are rounded to whole KB with the locale's grouping, while speed has no grouping.
    // Example: 2,500,000 of 5,000,000 bytes at 244.14 KB/s with 10 s left gives "2.441 / 4.883 KB
    // -  244,14 KB/s  -  00:00:10".
    QLocale semGrupo = ptBR();
    semGrupo.setNumberOptions(QLocale::OmitGroupSeparator);
    // Negative remaining time shows as 00:00:00. Hours do not wrap, so 90061 s gives 25:01:01.
    const qint64 s = std::max<qint64>(segundosRestantes, 0);
    const QString h = QString::asprintf("%.2lld:%.2lld:%.2lld", s / 3600, s / 60 % 60, s % 60);
    // An unknown total (negative) shows as 0 KB.
    return ptBR().toString(qRound64(double(recebidos) / 1024)) + QStringLiteral(" / ")
        + ptBR().toString(qRound64(double(std::max<qint64>(total, 0)) / 1024)) + QStringLiteral(" KB  -  ")
        + semGrupo.toString(kbPorSegundo, 'f', 2) + QStringLiteral(" KB/s  -  ") + h;
}

TfAtualiza::TfAtualiza(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("fAtualiza"));
    setWindowTitle(QStringLiteral("Atualização do Sistema"));
    resize(560, 420);

    lbSituacao = new QLabel(QStringLiteral("Baixando atualizações..."), this);
    lbSituacao->setObjectName(QStringLiteral("lbSituacao"));
    QFont bold = lbSituacao->font();
    bold.setBold(true);
    lbSituacao->setFont(bold);
    lConnectionInfo = new QLabel(QStringLiteral("Status"), this);
    lConnectionInfo->setObjectName(QStringLiteral("lConnectionInfo"));
    JvProgressBar1 = new QProgressBar(this);
    JvProgressBar1->setObjectName(QStringLiteral("JvProgressBar1"));
    JvProgressBar1->setTextVisible(false);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // Links of the release notes open in the user's browser.
    WebBrowser1->setOpenLinks(false);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { Dialogs::openUrl(url); });
    BitBtn1 = new QPushButton(QStringLiteral("Instalar Atualizações"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The 1.5 s single shot separates ExibeAtualizacao showing the progress rows from Timer1Timer
    // starting the transfer.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1500);
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });

    m_nam = new QNetworkAccessManager(this);
    Layout();
}

TfAtualiza::~TfAtualiza()
{
    // The reply is detached from this window before the abort, so its finished signal cannot reach
    // DownloadTerminou while the window is being destroyed. The partial file is then removed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    DescartaParcial();
    if (fAtualiza == this) fAtualiza = nullptr;
}

void TfAtualiza::setEncerraAplicacao(std::function<void()> f) { encerraAplicacao() = std::move(f); }

QString TfAtualiza::CaminhoInstalador() const
{
    // Beside the program's directory, whatever the working directory is; only
    // the file name of `arquivo` counts, so the row cannot point elsewhere.
    const QString dirExe = dmCon ? dmCon->vDirEXE : QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // cleanPath folds the "../". For example, vDirEXE "/opt/app/bin/" with arquivo "setup.exe"
    // gives "/opt/app/setup.exe".
    return QDir::cleanPath(dirExe + QStringLiteral("../") + m_arquivo);
}

void TfAtualiza::FormShow() { ExibeAtualizacao(); }

void TfAtualiza::ExibeAtualizacao()
{
    // Everything is hidden and the notes go back below the progress rows first, so a rerun after a
    // download starts from a blank screen.
    JvProgressBar1->hide();
    lbSituacao->hide();
    lConnectionInfo->hide();
    BitBtn1->hide();
    WebBrowser1->hide();
    m_notasNoTopo = false;
    Layout();

    db::Query q(dmCon->SQLConexao);
    q.open(QStringLiteral("select * from atualiza where empresa = ") + db::Q(vEmpServidor));
    const bool temLinha = !q.eof();
    // Only the file name is kept: a stored "x/y/setup.exe" becomes "setup.exe" under
    // CaminhoInstalador.
    m_arquivo = temLinha ? QFileInfo(q.field(QStringLiteral("arquivo")).toString().trimmed()).fileName() : QString();
    m_link = temLinha ? q.field(QStringLiteral("link")).toString().trimmed() : QString();
    const QString novidades = temLinha ? q.field(QStringLiteral("novidades")).toString() : QString();
    q.close();

    // Without a published installer there is nothing to fetch or start.
    if (m_arquivo.isEmpty()) {
        lbSituacao->setText(QStringLiteral("Nenhuma atualização disponível para esta empresa."));
        lbSituacao->show();
        return;
    }
    // An installer already on disk wins over downloading, so each file name is fetched once and an
    // existing file with that name is reused.
    if (QFileInfo(CaminhoInstalador()).isFile()) {
        WBLoadHTML(novidades);
        BitBtn1->show();
        m_notasNoTopo = true;
        Layout();
        WebBrowser1->show();
        return;
    }
    if (m_link.isEmpty()) {
        lbSituacao->setText(QStringLiteral("Endereço de download da atualização não informado."));
        lbSituacao->show();
        return;
    }
    // A transfer in progress keeps the display it already has.
    if (Baixando()) return;
    lbSituacao->setText(QStringLiteral("Baixando atualizações..."));
    JvProgressBar1->setValue(0);
    JvProgressBar1->show();
    lbSituacao->show();
    lConnectionInfo->show();
    Timer1->start();
}

void TfAtualiza::WBLoadHTML(const QString& html)
{
    WebBrowser1->clear();
    WebBrowser1->setHtml(html);
}

void TfAtualiza::Timer1Timer()
{
    // Events are processed before Baixando is checked, so a second trigger while a reply exists
    // does nothing.
    Timer1->stop();
    QCoreApplication::processEvents();
    if (Baixando() || m_link.isEmpty() || m_arquivo.isEmpty()) return;

    // The transfer goes to "<installer>.part", renamed only once complete, so a
    // broken download never looks like an installer.
    const QString destino = CaminhoInstalador();
    QDir().mkpath(QFileInfo(destino).absolutePath());
    m_parcial.setFileName(destino + QStringLiteral(".part"));
    if (!m_parcial.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Dialogs::error(QStringLiteral("Não foi possível gravar a atualização em ") + m_parcial.fileName()
                       + QStringLiteral(": ") + m_parcial.errorString());
        return;
    }
    m_parado = false;
    m_falhaGravacao = false;
    HookStatusConectando();
    QNetworkRequest req{QUrl(m_link)};
    // Redirects are followed, except those from HTTPS to HTTP.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_nam->get(req);
    // The 64 KB buffer bounds how much the reply holds before readyRead writes it out.
    m_reply->setReadBufferSize(65536);
    m_relogio.start();
    // Each chunk is written as it arrives. A short write sets m_falhaGravacao and aborts, which
    // still ends in DownloadTerminou through finished.
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        if (!m_reply) return;
        const QByteArray data = m_reply->readAll();
        if (m_parcial.isOpen() && m_parcial.write(data) != data.size()) {
            m_falhaGravacao = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 r, qint64 t) { HookMonitor(r, t); });
    connect(m_reply, &QNetworkReply::finished, this, [this] { guarded([this] { DownloadTerminou(); }); });
    QCoreApplication::processEvents();
}

void TfAtualiza::HookStatusConectando() { JvProgressBar1->setValue(0); }

void TfAtualiza::HookMonitor(qint64 recebidos, qint64 total)
{
    // The bar counts bytes while they fit its range, kilobytes beyond.
    const qint64 escala = total > INT_MAX ? 1024 : 1;
    // An unknown total (0 or -1) leaves the maximum as it was. For 3,000,000,000 bytes the maximum
    // becomes 2,929,687.
    if (total > 0) JvProgressBar1->setMaximum(int(total / escala));
    JvProgressBar1->setValue(int(std::min(recebidos, std::max<qint64>(total, recebidos)) / escala));
    // Elapsed time is at least 1 ms, so the division has a non-zero divisor. The remaining time
    // rounds to nearest: 1,000,000 bytes left at 400,000 B/s gives 3 s (2.5 + 0.5).
    const double segundos = std::max<qint64>(m_relogio.elapsed(), 1) / 1000.0;
    const double bytesPorSegundo = recebidos / segundos;
    const qint64 restantes = (total > recebidos && bytesPorSegundo > 0)
        ? qint64((total - recebidos) / bytesPorSegundo + 0.5) : 0;
    lConnectionInfo->setText(TextoProgresso(recebidos, total, bytesPorSegundo / 1024, restantes));
}

void TfAtualiza::DownloadTerminou()
{
    // m_reply is cleared first, so Baixando turns false and a second call returns at once.
    // deleteLater keeps the reply usable until this function ends.
    QNetworkReply* reply = m_reply;
    if (!reply) return;
    m_reply = nullptr;
    reply->deleteLater();

    bool gravou = !m_falhaGravacao;
    // Bytes still buffered in the reply are written before the size is measured.
    if (m_parcial.isOpen() && reply->isOpen()) {
        const QByteArray resto = reply->readAll();
        gravou = gravou && m_parcial.write(resto) == resto.size() && m_parcial.flush();
    }
    const qint64 recebido = m_parcial.isOpen() ? m_parcial.size() : 0;
    const QVariant tamanho = reply->header(QNetworkRequest::ContentLengthHeader);

    // A user stop discards the file quietly, before any error is looked at; otherwise the aborted
    // reply would be reported as a network error.
    if (m_parado) {
        DescartaParcial();
        JvProgressBar1->setValue(0);
        lConnectionInfo->setText(QStringLiteral("Download Encerrado..."));
        return;
    }
    QString falha;
    if (!gravou)
        falha = QStringLiteral("Não foi possível gravar a atualização em ") + m_parcial.fileName()
            + QStringLiteral(": ") + m_parcial.errorString();
    else if (reply->error() != QNetworkReply::NoError)
        // The network library's text as the detail of a Portuguese sentence.
        falha = QStringLiteral("Não foi possível baixar a atualização.\n\nDetalhe: ") + reply->errorString();
    else if (tamanho.isValid() && tamanho.toLongLong() != recebido)
        falha = QStringLiteral("A conexão foi encerrada antes do fim do download.");
    if (!falha.isEmpty()) {
        DescartaParcial();
        JvProgressBar1->setValue(0);
        lConnectionInfo->setText(QStringLiteral("Download Encerrado..."));
        Dialogs::error(falha);
        return;
    }

    m_parcial.close();
    const QString destino = CaminhoInstalador();
    // Any file already under the installer's name is removed first, because QFile::rename does not
    // overwrite.
    QFile::remove(destino);
    if (!QFile::rename(m_parcial.fileName(), destino)) {
        DescartaParcial();
        Dialogs::error(QStringLiteral("Não foi possível gravar a atualização em ") + destino);
        return;
    }
    lbSituacao->setText(QStringLiteral("Download Concluído."));
    // The rerun now finds the installer on disk and switches to the notes and the install button.
    ExibeAtualizacao();
}

void TfAtualiza::PararDownload()
{
    Timer1->stop();
    if (!m_reply) return;
    m_parado = true;
    m_reply->abort();    // finishes the reply: DownloadTerminou reports the stop
    // If abort already delivered finished, DownloadTerminou has cleared m_reply and is not run
    // again; otherwise it runs here, with m_parado set.
    if (m_reply) DownloadTerminou();
}

void TfAtualiza::DescartaParcial()
{
    if (m_parcial.isOpen()) m_parcial.close();
    // The file is removed by its last set name, whether or not it was still open.
    if (!m_parcial.fileName().isEmpty()) QFile::remove(m_parcial.fileName());
}

void TfAtualiza::BitBtn1Click()
{
    const QString caminho = CaminhoInstalador();
    if (caminho.endsWith(QLatin1String(".deb"), Qt::CaseInsensitive)) {
        // A Debian package goes to the system's package installer: the graphical
        // one where the station has it. Without it the clerk is told what the
        // station's administrator runs, and the application goes on as it is.
        const QString instalador = QStandardPaths::findExecutable(QStringLiteral("gdebi-gtk"));
        if (instalador.isEmpty()) {
            // A path with spaces is put in single quotes, so the command shown can be pasted as it
            // is.
            const QString arg = caminho.contains(QLatin1Char(' ')) ? QLatin1Char('\'') + caminho + QLatin1Char('\'') : caminho;
            Dialogs::info(QStringLiteral("Para instalar a atualização, peça ao administrador desta estação que execute:\n\n"
                                         "sudo apt install ") + arg);
            return;
        }
        if (!Dialogs::startProgram(instalador, {caminho})) {
            Dialogs::error(QStringLiteral("Não foi possível iniciar o instalador ") + caminho);
            return;
        }
    } else if (!Dialogs::openUrl(QUrl::fromLocalFile(caminho))) {
        Dialogs::error(QStringLiteral("Não foi possível iniciar o instalador ") + caminho);
        return;
    }
    // This is reached only after the installer was handed over, and the application ends through
    // the hook or by quitting.
    if (encerraAplicacao()) encerraAplicacao()();
    else qApp->quit();
}

void TfAtualiza::FormClose() { PararDownload(); }

void TfAtualiza::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    Layout();
}

void TfAtualiza::Layout()
{
    const int w = width(), h = height();
    lbSituacao->setGeometry(8, 8, w - 16, 20);
    lConnectionInfo->setGeometry(8, 32, w - 16, 20);
    JvProgressBar1->setGeometry(8, 56, w - 16, 20);
    // When the notes are shown alone they take the top; otherwise they start at 84, below three 20
    // px rows. Their height is at least 40, with 50 px left for the button.
    const int top = m_notasNoTopo ? 8 : 84;
    WebBrowser1->setGeometry(8, top, w - 16, std::max(40, h - top - 50));
    BitBtn1->setGeometry(w - 8 - 180, h - 40, 180, 32);
}
