#pragma once
#include "screens/base/uPadCad.h"
#include "screens/clients/PesquisaCliente.h"

// Base of the voucher and order lists: a read-only list searched by client
// (name, CPF, card, sex) whose current row is acted on with Enter or a double
// click. The derived screen sets its statements and columns and says what the
// search and the main action do.
class TfPesqCliente : public TfPadCad, public PesquisaCliente {
    Q_OBJECT
public:
    // arquivoLayout: the grid's layout file in vDirCOL.
    TfPesqCliente(const QString& arquivoLayout, QWidget* parent = nullptr);

    virtual void btPesquisarClick() = 0;

protected:
    // Loads the layout, then the derived screen's opening (AbreLista) and
    // focuses the name box.
    void FormShow() override;
    virtual void AbreLista() = 0;
    // Clears the boxes, "Ambos" again, saves the layout and closes the list.
    void FormCloseQuery(bool& canClose) override;
    // Enter or double click on a row.
    virtual void grCadAcao() = 0;

private:
    QString m_layout;
};
