#pragma once
#include "screens/base/uPadCad.h"
#include "screens/clients/PesquisaCliente.h"

#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;
class ReportEngine;
namespace ui { class RadioGroup; }

// The client list: finds clients of every company, opens the registration
// window (fCadCli) on its current row, marks clients as deleted and prints or
// previews the membership card. fCadCli edits this screen's cdsCad.
class TfCliente : public TfPadCad, public PesquisaCliente {
    Q_OBJECT
public:
    explicit TfCliente(QWidget* parent = nullptr);
    ~TfCliente() override;

    // Search panel: the client boxes, and
    QPushButton* btConfirmar;          // shown by the search dialog only

    // "Carteirinha" (category "Exportar"), first entry of the grid menu's "Exportar".
    QAction* acExpCart;

    // Report component of the card printouts (slots 0 and 2).
    ReportEngine* frxRel;

    static constexpr const char* ArquivoLayout = "cliente.col";
    // The clients a search shows at once; the rest follow once painted.
    static constexpr int PrimeiraTela = 50;

    virtual void btPesquisarClick();
    // Public: the registration window prints the card of a client it created.
    void acImprimirExecute() override;
    virtual void acExpCartExecute();
    QVariant frxRelGetValue(const QString& name) const;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

    void acNovoExecute() override;
    void acEditarExecute() override;
    void acExcluirExecute() override;
    virtual void cdsCadNewRecord();
    virtual void grCadDblClick();
    // Keys typed in the grid; Enter arrives as "\r".
    virtual void grCadKeyPress(const QString& key);
    virtual void btConfirmarClick() {}

    // Shows the registration window modally on cdsCad's current row.
    void abreCadastro();
    void imprimeCarteira(int slot, bool preview);
};

extern TfCliente* fCliente;
