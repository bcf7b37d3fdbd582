#pragma once
#include <QDialog>
#include <QMap>
#include <QVector>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QTableWidget;
class QTimer;
class QVBoxLayout;
class ReportEngine;
namespace db { class Connection; }

// The template designer: the template's source on the left, on the right the
// pages rendered against the database as the text changes, and a small table
// of the variables the template names, whose values can be typed in.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(db::Connection* conn, const QString& dirRel, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    static QString newTemplateText();

    void newTemplate();
    bool openFile(const QString& path);
    bool save();                       // Save As when the template has no file yet
    bool saveAs();
    bool saveTo(const QString& path);
    void refresh();                    // renders the preview now

    QString fileName() const { return m_file; }
    QString source() const;
    void setSource(const QString& text);
    bool isModified() const;
    void setVariable(const QString& name, const QString& value);
    QString statusText() const;
    int previewPageCount() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void updateTitle();
    void syncVariables();
    bool confirmDiscard();

    db::Connection* m_conn;
    QString m_dirRel;
    QString m_file;
    ReportEngine* m_engine;
    QPlainTextEdit* m_editor = nullptr;
    QTableWidget* m_vars = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_pagesHost = nullptr;
    QVBoxLayout* m_pagesLayout = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_timer = nullptr;
    QMap<QString, QString> m_values;
    bool m_syncing = false;
};
