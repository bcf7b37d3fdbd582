#pragma once
#include "screens/clients/uCliente.h"

// The client search dialog: the client list with "C&onfirmar". Made fresh for
// each showing (AbreFormModal<TfBusCli>()); the picked card number is handed
// back in dmCon->vCartCli, empty when nothing was picked.
//
// "Novo" and "Editar" are hidden: the registration window works on the client
// list's rows, not on this dialog's, and the dialog is for picking a client.
class TfBusCli : public TfCliente {
    Q_OBJECT
public:
    explicit TfBusCli(QWidget* parent = nullptr);

    void btConfirmarClick() override;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void grCadDblClick() override;
    void grCadKeyPress(const QString& key) override;
};
