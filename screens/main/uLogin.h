#pragma once
#include "ui/Backdrop.h"
#include "ui/Form.h"

#include <QPixmap>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The login window: borderless and maximised over the main window. It connects
// both connections with profile 1 of the configuration file, checks the user's
// login name or e-mail and password, fills the user fields of dmCon and reveals
// the main window. F2 opens the configuration window; Esc, "Sair" and the close
// command ask whether to leave the program.
class TfLogin : public Form {
    Q_OBJECT
public:
    explicit TfLogin(QWidget* parent = nullptr);
    ~TfLogin() override;

    QLabel* Label1;
    QLabel* lbVersao;
    QFrame* Panel1;
    QLabel* Image2;
    QLabel* Label3;
    QLineEdit* edUsuario;
    QLabel* Label4;
    QLineEdit* edSenha;
    QPushButton* btEntrar;
    QPushButton* btSair;
    QToolButton* Image3;

    void btEntrarClick();
    void btSairClick();
    void Image3Click();

    // The address that the picture at the panel's foot opens.
    static QString EnderecoSite();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormResize();
    void Entrar();
    Backdrop m_fundo{QStringLiteral(":/imagens/fundo-login.jpg"), Qt::IgnoreAspectRatio};
};

extern TfLogin* fLogin;
