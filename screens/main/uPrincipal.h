#pragma once
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <functional>

class QAction;
class QLabel;
class QStatusBar;
class QTimer;

// The main window: the menu of the work screens, a background picture and the
// status bar (version, logged-in user). Closing it ends the program. It also
// owns the update timer armed by the login and the report designer key (F12).
class FundoPrincipal;

class TfPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfPrincipal(QWidget* parent = nullptr);
    ~TfPrincipal() override;

    // The menu actions, one per work screen, in menu order. An action stays
    // disabled until a screen is wired to it.
    QAction* acCliente;
    QAction* acFicha;
    QAction* acCliMed;
    QAction* acCliCir;
    QAction* acFichas;
    QAction* acPedidos;
    QAction* acCaiDia;
    QAction* acOrcamento;
    QAction* acLisPar;
    QAction* acMedicamentos;
    QAction* acFormularios;
    QList<QAction*> acMenu() const;
    QAction* action(const QString& name) const;

    // The menu stays disabled until a login succeeds.
    void liberaMenu();

    // Reads the background picture (kept out of the way of the login window's
    // first showing; the background is plain until then).
    void CarregaFundo();

    // Makes the action open a screen (typically [] { AbreForm(fCliente); }) and enables it.
    void wire(QAction* action, std::function<void()> open);
    void wire(const QString& actionName, std::function<void()> open);

    QStatusBar* JvStatusBar1;
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;

    // Company number compared by the update check (set at login).
    int vEmpServidor = 0;

    // One-shot update timer (1500 ms), armed by the login.
    QTimer* tmAtualiza;
    void tmAtualizaTimer();
    // What the update timer runs; the update-check unit installs it once.
    static void setUpdateCheck(std::function<void(TfPrincipal&)> check);

    // F12: the report designer, modal, on the templates of vDirREL.
    void AbreDesigner();

    // The marker-file rule; runs on every showing and once more after login.
    void FormShow();
    // Asks the exit question; false keeps the window.
    void FormCloseQuery(bool& canClose);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addMenuAction(const char* name, const QString& caption);
    QList<QAction*> m_actions;
    QLabel* m_panels[2];
    FundoPrincipal* m_fundo;
};

extern TfPrincipal* fPrincipal;
