#pragma once
#include <QDialog>
#include <QVector>

class ReportEngine;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QToolButton;

// A flat text-only tool button with an accessible name, as the report windows use.
QToolButton* ReportToolButton(QWidget* parent, const QString& text, const QString& name);

// The report preview: the prepared pages one under the other, zoom, print,
// export to PDF and to pictures (PNG or JPEG, one per page).
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(ReportEngine* engine, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);      // 1.0 = actual size
    void fitWidth();
    // Shows the pages again (after the engine prepared the report anew).
    void reload();

    // The toolbar's commands, callable from tests.
    bool exportPdf();
    bool exportImages();
    bool print();
    QString statusText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    ReportEngine* m_engine;
    double m_zoom = 1.0;
    bool m_fitWidth = true;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_pagesHost = nullptr;
    QVBoxLayout* m_pagesLayout = nullptr;
    QVector<QLabel*> m_pageLabels;
    QLabel* m_zoomLabel = nullptr;
    QLabel* m_status = nullptr;
};
