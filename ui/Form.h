#pragma once
#include <QDialog>

class QCloseEvent;
class QKeyEvent;
class QShowEvent;

// Base of every screen. A screen can be shown non-modally (AbreForm) or modally
// (AbreFormModal); it keeps its state between showings unless it was made for
// one showing only. The handlers carry the names the screens use:
//   FormShow        each time the window is shown
//   FormCloseQuery  before closing; set canClose = false to keep it open
//   FormClose       after the closing was accepted
//   FormKeyDown     keys reach the window before its controls (KeyPreview);
//                   the base closes the window on Esc.
// A DbError or other exception escaping a handler is shown in the error box.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    // Closes the window through FormCloseQuery, as Esc or the close command do.
    bool closeForm();

protected:
    virtual void FormShow() {}
    virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
    virtual void FormClose() {}
    // Return true when the key was handled.
    virtual bool FormKeyDown(QKeyEvent* event);
    // Enter (without Ctrl or Alt) on a line edit, combo box or radio button
    // moves on to the next field, as Tab does. True when it did.
    bool enterMovesOn(QKeyEvent* event);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;      // Esc and the close command go through closeEvent
    void done(int r) override;

private:
    bool m_closing = false;
};

// Focuses w now, and again once the focus change going on is over: a field a
// refusal sends the clerk back to keeps the focus it was leaving.
void focusAgain(QWidget* w);

// Runs f; a DbError or std::exception thrown inside is shown in the error box.
// Returns false when something was thrown.
bool guarded(const std::function<void()>& f);
