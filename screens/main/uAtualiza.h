#pragma once
#include "ui/Form.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <functional>

class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;

// Progress line of the download: "R / T KB  -  S KB/s  -  hh:mm:ss", sizes in
// KB with '.' grouping, speed with two decimals after ','.
QString TextoProgresso(qint64 recebidos, qint64 total, double kbPorSegundo, qint64 segundosRestantes);

// The update window: downloads the company's installer (once) into the parent
// directory of the program's directory, then shows the release notes and the
// button that starts the installer and ends the application.
class TfAtualiza : public Form {
    Q_OBJECT
public:
    explicit TfAtualiza(QWidget* parent = nullptr);
    ~TfAtualiza() override;

    QLabel* lbSituacao;
    QLabel* lConnectionInfo;
    QProgressBar* JvProgressBar1;
    QTextBrowser* WebBrowser1;
    QPushButton* BitBtn1;
    QTimer* Timer1;

    // Company whose row of `atualiza` is used (the main window's vEmpServidor).
    int vEmpServidor = 3;

    // The installer's place: the parent of the program's directory.
    QString CaminhoInstalador() const;
    bool Baixando() const { return m_reply != nullptr; }

    void Timer1Timer();
    void BitBtn1Click();
    // Stops a running download; nothing is left under the installer's name.
    void PararDownload();

    // How the application ends after starting the installer (tests replace it).
    static void setEncerraAplicacao(std::function<void()> f);

protected:
    void FormShow() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ExibeAtualizacao();          // the show logic, also run after a download
    void WBLoadHTML(const QString& html);
    void HookStatusConectando();
    void HookMonitor(qint64 recebidos, qint64 total);
    void DownloadTerminou();
    void Layout();
    void DescartaParcial();

    QString m_arquivo, m_link;
    bool m_notasNoTopo = false;
    QNetworkAccessManager* m_nam;
    QPointer<QNetworkReply> m_reply;
    QFile m_parcial;
    QElapsedTimer m_relogio;
    bool m_parado = false;
    bool m_falhaGravacao = false;
};

extern TfAtualiza* fAtualiza;
