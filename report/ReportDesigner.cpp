/*
 * A dialog for editing a report template's text with a live preview beside it. Each edit restarts
 * a 700 ms single-shot timer whose timeout calls refresh(), which rebuilds the variables table
 * from the template, reloads the engine from the source and redraws every page as a label in the
 * scroll area. Values typed into the table are kept in m_values and handed to the engine through
 * OnGetValue. The document's modified flag drives the title and the save prompt in
 * confirmDiscard(), which the New and Open buttons, closing and reject() pass through.
 */
#include "report/ReportDesigner.h"

#include "db/DbError.h"
#include "report/ReportEngine.h"
#include "ui/Dialogs.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include "report/ReportPreview.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>


QString ReportDesigner::newTemplateText()
{
    // The starter text, shown in the preview right away: a header comment with page, margins, font
    // and one dataset query, and a body that uses the dataset's field.
    return QStringLiteral(
        "<!--report\n"
        "page: A4 portrait\n"
        "margins: 10\n"
        "font: Arial, 13px\n"
        "dataset dados:\n"
        "    select current_timestamp as agora\n"
        "-->\n"
        "<h2>Novo relatório</h2>\n"
        "<p>Emitido em [dados.agora|datetime]</p>\n");
}

ReportDesigner::ReportDesigner(db::Connection* conn, const QString& dirRel, QWidget* parent)
    : QDialog(parent), m_conn(conn), m_dirRel(dirRel), m_engine(new ReportEngine(conn, this))
{
    setObjectName(QStringLiteral("frxDesigner1"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // Up to 1280 x 800, within the screen (room left for the frame and the task bar).
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // On an available area of 1366 x 728 this gives 1280 x 648.
    resize(qMin(1280, avail.width() - 40), qMin(800, avail.height() - 80));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 4, 6, 4);
    auto* btNew = ReportToolButton(bar, QStringLiteral("&Novo"), QStringLiteral("btNovo"));
    auto* btOpen = ReportToolButton(bar, QStringLiteral("&Abrir..."), QStringLiteral("btAbrir"));
    auto* btSave = ReportToolButton(bar, QStringLiteral("&Salvar"), QStringLiteral("btSalvar"));
    auto* btSaveAs = ReportToolButton(bar, QStringLiteral("Salvar &como..."), QStringLiteral("btSalvarComo"));
    auto* btRefresh = ReportToolButton(bar, QStringLiteral("A&tualizar"), QStringLiteral("btAtualizar"));
    auto* btPreview = ReportToolButton(bar, QStringLiteral("&Visualizar"), QStringLiteral("btVisualizar"));
    auto* btClose = ReportToolButton(bar, QStringLiteral("&Fechar"), QStringLiteral("btFechar"));
    for (auto* b : {btNew, btOpen, btSave, btSaveAs, btRefresh, btPreview}) barLayout->addWidget(b);
    barLayout->addStretch(1);
    // The stretch pushes the close button to the right end of the bar.
    barLayout->addWidget(btClose);
    layout->addWidget(bar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 0, 4, 4);
    m_editor = new QPlainTextEdit(left);
    m_editor->setObjectName(QStringLiteral("edFonte"));
    m_editor->setAccessibleName(QStringLiteral("Fonte do relatório"));
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setTabStopDistance(4 * m_editor->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    leftLayout->addWidget(m_editor, 1);
    auto* varsLabel = new QLabel(QStringLiteral("Variáveis"), left);
    leftLayout->addWidget(varsLabel);
    m_vars = new QTableWidget(0, 2, left);
    m_vars->setObjectName(QStringLiteral("grVariaveis"));
    m_vars->setHorizontalHeaderLabels({QStringLiteral("Variável"), QStringLiteral("Valor")});
    m_vars->horizontalHeader()->setStretchLastSection(true);
    m_vars->verticalHeader()->hide();
    m_vars->setMaximumHeight(150);
    varsLabel->setBuddy(m_vars);
    leftLayout->addWidget(m_vars);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(right);
    m_scroll->setWidgetResizable(true);
    // The host gets no parent here; setWidget() below gives the scroll area ownership of it.
    m_pagesHost = new QWidget;
    m_pagesHost->setStyleSheet(QStringLiteral("background:#7d848c;"));
    m_pagesLayout = new QVBoxLayout(m_pagesHost);
    m_pagesLayout->setContentsMargins(12, 12, 12, 12);
    m_pagesLayout->setSpacing(12);
    m_pagesLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_pagesHost);
    rightLayout->addWidget(m_scroll);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // The source and the preview start with half of the width each.
    split->setSizes({width() / 2, width() / 2});
    layout->addWidget(split, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    m_status->setContentsMargins(8, 3, 8, 3);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(700);
    // The timer debounces edits: each change restarts it, so refresh() runs once typing pauses for
    // 700 ms.
    connect(m_timer, &QTimer::timeout, this, &ReportDesigner::refresh);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        updateTitle();
        m_timer->start();
    });
    // The title also follows changes of the modified flag, so undoing back to the saved text
    // removes the "*".
    connect(m_editor->document(), &QTextDocument::modificationChanged, this, [this] { updateTitle(); });
    connect(m_vars, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // m_syncing is set while syncVariables() fills the table, so those writes do not echo back
        // into m_values; only the value column counts.
        if (m_syncing || item->column() != 1) return;
        // The variable's name is read from column 0 of the same row.
        m_values[m_vars->item(item->row(), 0)->text()] = item->text();
        m_timer->start();
    });
    connect(btNew, &QToolButton::clicked, this, [this] { if (confirmDiscard()) newTemplate(); });
    connect(btOpen, &QToolButton::clicked, this, [this] {
        if (!confirmDiscard()) return;
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir relatório"), m_dirRel,
                                                          QStringLiteral("Relatórios (*.fr3);;Todos os arquivos (*)"));
        if (!path.isEmpty()) openFile(path);
    });
    connect(btSave, &QToolButton::clicked, this, [this] { save(); });
    connect(btSaveAs, &QToolButton::clicked, this, [this] { saveAs(); });
    connect(btRefresh, &QToolButton::clicked, this, &ReportDesigner::refresh);
    connect(btPreview, &QToolButton::clicked, this, [this] {
        refresh();
        // refresh() runs first so the preview shows the current text; the preview opens only when
        // the engine reports it is prepared.
        if (m_engine->isPrepared()) m_engine->ShowPreview(this);
    });
    // Goes through the overridden reject(), so unsaved changes are offered for saving first.
    connect(btClose, &QToolButton::clicked, this, &ReportDesigner::reject);

    m_engine->OnGetValue = [this](const QString& name) -> QVariant {
        auto it = m_values.constFind(name);
        // An empty value is passed as a null QVariant, the same as a variable never typed, so
        // clearing a cell unsets it.
        return it == m_values.constEnd() || it->isEmpty() ? QVariant() : QVariant(*it);
    };
    newTemplate();
}

ReportDesigner::~ReportDesigner() = default;

QString ReportDesigner::source() const { return m_editor->toPlainText(); }

void ReportDesigner::setSource(const QString& text)
{
    m_editor->setPlainText(text);
    // Marked modified because the text does not come from m_file, so closing will offer to save
    // it.
    m_editor->document()->setModified(true);
    updateTitle();
    refresh();
}

bool ReportDesigner::isModified() const { return m_editor->document()->isModified(); }

QString ReportDesigner::statusText() const { return m_status->text(); }

int ReportDesigner::previewPageCount() const { return m_engine->pageCount(); }

void ReportDesigner::setVariable(const QString& name, const QString& value)
{
    m_values[name] = value;
    syncVariables();
    // syncVariables() shows the new value in the table before refresh() prepares the report with
    // it.
    refresh();
}

void ReportDesigner::newTemplate()
{
    // With no file, the next save asks for a path.
    m_file.clear();
    m_editor->setPlainText(newTemplateText());
    // The starter text counts as unmodified, so closing without edits asks nothing.
    m_editor->document()->setModified(false);
    updateTitle();
    refresh();
}

bool ReportDesigner::openFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Dialogs::error(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(path));
        return false;
    }
    // Stored absolute so the title and refresh()'s base directory do not depend on the working
    // directory.
    m_file = QFileInfo(path).absoluteFilePath();
    // Read as UTF-8, as saveTo() writes it.
    m_editor->setPlainText(QString::fromUtf8(f.readAll()));
    m_editor->document()->setModified(false);
    updateTitle();
    refresh();
    return true;
}

bool ReportDesigner::save()
{
    if (m_file.isEmpty()) return saveAs();
    return saveTo(m_file);
}

bool ReportDesigner::saveAs()
{
    // An unsaved template is proposed as novo.fr3 in the report directory; otherwise the current
    // file.
    const QString proposed = m_file.isEmpty() ? QDir(m_dirRel).filePath(QStringLiteral("novo.fr3")) : m_file;
    QString path = Dialogs::saveFile(QStringLiteral("Salvar relatório"), QStringLiteral("Relatórios (*.fr3)"),
                                     QStringLiteral("fr3"), proposed);
    if (path.isEmpty()) return false;
    // "vendas" becomes "vendas.fr3"; a name with any suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".fr3");
    return saveTo(path);
}

bool ReportDesigner::saveTo(const QString& path)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(source().toUtf8()) < 0 || !f.commit()) {
        Dialogs::error(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(path));
        return false;
    }
    m_file = QFileInfo(path).absoluteFilePath();
    m_editor->document()->setModified(false);
    m_status->setText(QStringLiteral("Salvo em: %1").arg(m_file));
    updateTitle();
    return true;
}

void ReportDesigner::updateTitle()
{
    const QString name = m_file.isEmpty() ? QStringLiteral("(novo)") : QFileInfo(m_file).fileName();
    // For example "Designer de Relatórios - vendas.fr3 *" while there are unsaved changes.
    setWindowTitle(QStringLiteral("Designer de Relatórios - %1%2").arg(name, isModified() ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::syncVariables()
{
    // The variables the template names: [name] without a dataset part.
    static const QRegularExpression re(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)(?:\\|[^\\]\\[\\n]*)?\\]"));
    QStringList names;
    auto it = re.globalMatch(source());
    while (it.hasNext()) {
        const QString n = it.next().captured(1);
        // Each name is listed once, in the order it first appears.
        if (!names.contains(n)) names << n;
    }
    m_syncing = true;
    // The table is rebuilt every time; values of names no longer in the template stay in m_values
    // and come back if the name returns.
    m_vars->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        auto* key = new QTableWidgetItem(names[i]);
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        m_vars->setItem(i, 0, key);
        m_vars->setItem(i, 1, new QTableWidgetItem(m_values.value(names[i])));
    }
    m_syncing = false;
}

void ReportDesigner::refresh()
{
    // Stopping the timer keeps an edit already pending from triggering a second refresh.
    m_timer->stop();
    syncVariables();
    // Relative paths in the template are resolved against the file's folder, or m_dirRel while the
    // template is unsaved.
    m_engine->LoadFromString(source(), m_file.isEmpty() ? m_dirRel : QFileInfo(m_file).absolutePath());
    QLayoutItem* item;
    // Old pages are removed before preparing, so after an error the preview is empty and the
    // status shows the message.
    while ((item = m_pagesLayout->takeAt(0))) {
        delete item->widget();
        delete item;
    }
    try {
        m_engine->PrepareReport();
    } catch (const db::DbError& e) {
        m_status->setText(QStringLiteral("Erro: %1").arg(e.message()));
        return;
    }
    // Pages are drawn at 80% of the screen's logical DPI: 96 gives 76.8.
    const double dpi = logicalDpiX() * 0.8;
    for (int i = 0; i < m_engine->pageCount(); ++i) {
        auto* l = new QLabel(m_pagesHost);
        l->setAccessibleName(QStringLiteral("Página %1").arg(i + 1));
        l->setPixmap(QPixmap::fromImage(m_engine->renderPage(i, dpi)));
        l->setStyleSheet(QStringLiteral("background:white; border:1px solid #4a4f55;"));
        m_pagesLayout->addWidget(l, 0, Qt::AlignHCenter);
    }
    m_status->setText(QStringLiteral("%1 página(s)").arg(m_engine->pageCount()));
}

bool ReportDesigner::confirmDiscard()
{
    if (!isModified()) return true;
    // Yes saves and returns its result, so a cancelled Save As keeps the dialog open; No discards
    // the changes.
    if (Dialogs::confirm(QStringLiteral("Salvar as alterações do relatório?"))) return save();
    return true;
}

void ReportDesigner::closeEvent(QCloseEvent* event)
{
    if (!confirmDiscard()) {
        // Ignoring the event keeps the window open when the save was cancelled or failed.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ReportDesigner::reject()
{
    if (!confirmDiscard()) return;
    // Once the user has answered, the flag is cleared, so any further confirmDiscard() while
    // closing returns true without asking again.
    m_editor->document()->setModified(false);
    QDialog::reject();
}

void OpenReportDesigner(QWidget* parent, db::Connection* conn, const QString& dirRel)
{
    // The dialog lives on the stack and is destroyed when the modal run returns.
    ReportDesigner designer(conn, dirRel, parent);
    Dialogs::execModal(&designer);
}
