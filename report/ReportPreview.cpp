/*
 * Shows a prepared ReportEngine's pages as a modal, scrollable list of page images, with buttons
 * to zoom, print and export to PDF or images through the engine. Each page is a QLabel holding a
 * pixmap from renderPage. reload rebuilds the labels from the engine's page count, and render
 * repaints all of them at m_zoom. The zoom is either fixed by setZoom or follows the viewport
 * width while m_fitWidth is set; in that case, resizes refit it through a single-shot timer.
 */
#include "report/ReportPreview.h"

#include "report/ReportEngine.h"
#include "ui/Dialogs.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

QToolButton* ReportToolButton(QWidget* parent, const QString& text, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(name);
    // The accessible name drops the mnemonic marker, so "&Imprimir" is read as "Imprimir".
    b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

ReportPreview::ReportPreview(ReportEngine* engine, QWidget* parent)
    : QDialog(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("fVisualizar"));
    QString title = engine->reportName();
    if (title.isEmpty()) title = QFileInfo(engine->templatePath()).completeBaseName();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Visualização") : QStringLiteral("Visualização - %1").arg(title));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // As large as it fits on the screen, up to 900 x 760, leaving room for the
    // window frame and the task bar.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a screen, a 1024 x 768 area is assumed. For example, an available 1366 x 728 area
    // gives min(900, 1326) x min(760, 648) = 900 x 648.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(qMin(900, avail.width() - 40), qMin(760, avail.height() - 80));

    // Fitting the page to the width waits for the layout: the viewport only
    // has its final size once the window is shown or resized.
    auto* ajuste = new QTimer(this);
    // resizeEvent finds this timer again by its object name. The zero interval fires after pending
    // layout work, and restarting a single-shot timer merges a burst of resizes into one refit.
    ajuste->setObjectName(QStringLiteral("tmAjuste"));
    ajuste->setSingleShot(true);
    ajuste->setInterval(0);
    connect(ajuste, &QTimer::timeout, this, [this] { if (m_fitWidth) fitWidth(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 4, 6, 4);
    auto* btPrint = ReportToolButton(bar, QStringLiteral("&Imprimir"), QStringLiteral("btImprimir"));
    auto* btPdf = ReportToolButton(bar, QStringLiteral("Exportar &PDF"), QStringLiteral("btExportarPdf"));
    auto* btImg = ReportToolButton(bar, QStringLiteral("Exportar I&magem"), QStringLiteral("btExportarImagem"));
    auto* btOut = ReportToolButton(bar, QStringLiteral("−"), QStringLiteral("btZoomMenos"));
    btOut->setAccessibleName(QStringLiteral("Diminuir zoom"));
    btOut->setToolTip(QStringLiteral("Diminuir zoom"));
    m_zoomLabel = new QLabel(bar);
    m_zoomLabel->setMinimumWidth(48);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    auto* btIn = ReportToolButton(bar, QStringLiteral("+"), QStringLiteral("btZoomMais"));
    btIn->setAccessibleName(QStringLiteral("Aumentar zoom"));
    btIn->setToolTip(QStringLiteral("Aumentar zoom"));
    auto* btWidth = ReportToolButton(bar, QStringLiteral("&Largura"), QStringLiteral("btLargura"));
    auto* btFull = ReportToolButton(bar, QStringLiteral("100%"), QStringLiteral("btTamanhoReal"));
    auto* btClose = ReportToolButton(bar, QStringLiteral("&Fechar"), QStringLiteral("btFechar"));
    barLayout->addWidget(btPrint);
    barLayout->addWidget(btPdf);
    barLayout->addWidget(btImg);
    barLayout->addSpacing(16);
    barLayout->addWidget(btOut);
    barLayout->addWidget(m_zoomLabel);
    barLayout->addWidget(btIn);
    barLayout->addWidget(btWidth);
    barLayout->addWidget(btFull);
    barLayout->addStretch(1);
    barLayout->addWidget(btClose);
    layout->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Created without a parent; setWidget below reparents it into the scroll area.
    m_pagesHost = new QWidget;
    m_pagesHost->setStyleSheet(QStringLiteral("background:#7d848c;"));
    m_pagesLayout = new QVBoxLayout(m_pagesHost);
    m_pagesLayout->setContentsMargins(16, 16, 16, 16);
    m_pagesLayout->setSpacing(16);
    m_pagesLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_pagesHost);
    layout->addWidget(m_scroll, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    m_status->setContentsMargins(8, 3, 8, 3);
    layout->addWidget(m_status);

    connect(btPrint, &QToolButton::clicked, this, [this] { print(); });
    connect(btPdf, &QToolButton::clicked, this, [this] { exportPdf(); });
    connect(btImg, &QToolButton::clicked, this, [this] { exportImages(); });
    connect(btIn, &QToolButton::clicked, this, [this] { setZoom(m_zoom * 1.25); });
    connect(btOut, &QToolButton::clicked, this, [this] { setZoom(m_zoom / 1.25); });
    connect(btWidth, &QToolButton::clicked, this, [this] { fitWidth(); });
    connect(btFull, &QToolButton::clicked, this, [this] { setZoom(1.0); });
    connect(btClose, &QToolButton::clicked, this, &QDialog::accept);

    // Builds the page labels, then either fits the width or renders at the current zoom, depending
    // on m_fitWidth.
    reload();
}

void ReportPreview::reload()
{
    // Deleting a label also removes it from m_pagesLayout, so the layout keeps only the new
    // labels.
    for (QLabel* l : m_pageLabels) delete l;
    m_pageLabels.clear();
    for (int i = 0; i < m_engine->pageCount(); ++i) {
        auto* l = new QLabel(m_pagesHost);
        l->setAccessibleName(QStringLiteral("Página %1").arg(i + 1));
        l->setStyleSheet(QStringLiteral("background:white; border:1px solid #4a4f55;"));
        m_pagesLayout->addWidget(l, 0, Qt::AlignHCenter);
        m_pageLabels << l;
    }
    if (m_pageLabels.isEmpty()) m_status->setText(QStringLiteral("Relatório vazio."));
    else m_status->setText(QStringLiteral("%1 página(s)").arg(m_pageLabels.size()));
    if (m_fitWidth) fitWidth();
    else render();
}

void ReportPreview::setZoom(double zoom)
{
    m_fitWidth = false;
    // Kept between 10% and 800%. The buttons step by a factor of 1.25: 100%, then 125%, then about
    // 156%.
    m_zoom = qBound(0.1, zoom, 8.0);
    render();
}

void ReportPreview::fitWidth()
{
    m_fitWidth = true;
    // The page width in screen pixels at 100%; for example, 210 mm at 96 dpi is about 793.7 px.
    const double pageWidthPx = m_engine->pageSizeMm().width() / 25.4 * logicalDpiX();
    // Room kept for the vertical scroll bar, which a page taller than the
    // window brings: otherwise its arrival adds a horizontal one.
    const int barra = m_scroll->verticalScrollBar()->isVisible()
        ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    // Subtracts the scroll bar room, the 16 px page margin on each side and 4 px more. For
    // example, a 900 px viewport with the bar already showing gives 864 / 793.7, a zoom of about
    // 1.09. A viewport of 50 px or less falls back to 100%, and the fit never goes past 400%.
    const double avail = m_scroll->viewport()->width() - barra - 2 * 16 - 4;
    m_zoom = qBound(0.1, avail > 50 ? avail / pageWidthPx : 1.0, 4.0);
    render();
}

void ReportPreview::render()
{
    m_zoomLabel->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
    // Pages are rendered at the zoomed dpi times the device pixel ratio and tagged with that
    // ratio, so they stay sharp on dense screens while keeping the zoomed logical size.
    const double ratio = devicePixelRatioF();
    const double dpi = logicalDpiX() * m_zoom;
    for (int i = 0; i < m_pageLabels.size(); ++i) {
        QImage img = m_engine->renderPage(i, dpi * ratio);
        img.setDevicePixelRatio(ratio);
        m_pageLabels[i]->setPixmap(QPixmap::fromImage(img));
        // Two pixels larger than the image, for the 1 px border on each side.
        m_pageLabels[i]->setFixedSize(QSize(qRound(img.width() / ratio) + 2, qRound(img.height() / ratio) + 2));
    }
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // With a fixed zoom, a resize changes nothing.
    if (!m_fitWidth) return;
    if (auto* ajuste = findChild<QTimer*>(QStringLiteral("tmAjuste"), Qt::FindDirectChildrenOnly)) ajuste->start();
}

QString ReportPreview::statusText() const { return m_status->text(); }

bool ReportPreview::print()
{
    const bool ok = m_engine->Print();
    // The status changes only on success; a cancelled dialog leaves it as it was.
    if (ok) m_status->setText(QStringLiteral("Enviado para a impressora."));
    return ok;
}

bool ReportPreview::exportPdf()
{
    QString proposed = QFileInfo(m_engine->templatePath()).completeBaseName();
    if (proposed.isEmpty()) proposed = QStringLiteral("relatorio");
    const QString path = Dialogs::saveFile(QStringLiteral("Exportar PDF"), QStringLiteral("Arquivo PDF (*.pdf)"),
                                           QStringLiteral("pdf"), proposed + QStringLiteral(".pdf"));
    if (path.isEmpty()) return false;
    if (!m_engine->ExportPdf(path)) {
        Dialogs::error(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(path));
        return false;
    }
    m_status->setText(QStringLiteral("Exportado em: %1").arg(path));
    return true;
}

bool ReportPreview::exportImages()
{
    QString proposed = QFileInfo(m_engine->templatePath()).completeBaseName();
    if (proposed.isEmpty()) proposed = QStringLiteral("relatorio");
    const QString path = Dialogs::saveFile(QStringLiteral("Exportar Imagem"),
                                           QStringLiteral("Imagem PNG (*.png);;Imagem JPEG (*.jpg)"),
                                           QStringLiteral("png"), proposed + QStringLiteral(".png"));
    if (path.isEmpty()) return false;
    // A name without an image suffix gets ".png". ExportPng treats such a path as a directory, so
    // the suffix keeps it a file name.
    QString target = path;
    const QString lower = target.toLower();
    if (!lower.endsWith(QLatin1String(".png")) && !lower.endsWith(QLatin1String(".jpg"))
        && !lower.endsWith(QLatin1String(".jpeg")))
        target += QStringLiteral(".png");
    if (!m_engine->ExportPng(target)) {
        Dialogs::error(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(target));
        return false;
    }
    // Lists every file written, one per page.
    m_status->setText(QStringLiteral("Exportado em: %1").arg(m_engine->lastExportedFiles().join(QStringLiteral(", "))));
    return true;
}
