#pragma once
#include "ui/Form.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The configuration window: the five database profiles of the configuration
// file and the option to remember the last user name. Opened modally from the
// login window (F2); "Testar" tries the active page's profile on the main
// connection, "Salvar" writes every profile.
class TfLogCon : public Form {
    Q_OBJECT
public:
    explicit TfLogCon(QWidget* parent = nullptr);
    ~TfLogCon() override;

    // The fields of one page (profile). ODBC is shown only: never loaded or saved.
    struct Pagina {
        QLineEdit* edNome;
        QLineEdit* edBase;
        QLineEdit* edHost;
        QLineEdit* edUsuario;
        QLineEdit* edSenha;
        QLineEdit* edODBC;
    };
    static constexpr int NumPaginas = 5;
    Pagina paginas[NumPaginas];

    QTabWidget* JvPageControl1;
    QPushButton* btTestar;
    QPushButton* BitBtn1;
    QCheckBox* cbSavUsuario;

    // The configuration file section of a profile: "BANCO", "BANCO2" ... "BANCO5".
    static QString secao(int pagina);

    void btTestarClick();
    void BitBtn1Click();

protected:
    void FormShow() override;
};

extern TfLogCon* fLogCon;
