#pragma once
#include "screens/vouchers/uPesqCliente.h"

// The order list: open orders addressed to the user's company, searched by
// client; Enter or a double click opens the voucher entry pre-filled from the
// order. The list opens empty and is not refreshed when a voucher finalizes an
// order (it stays until the next search). Never writes.
class TfPedidos : public TfPesqCliente {
    Q_OBJECT
public:
    explicit TfPedidos(QWidget* parent = nullptr);
    ~TfPedidos() override;

    static constexpr const char* ArquivoLayout = "pedidos.col";

    void btPesquisarClick() override;
    // Opens the current order in the voucher entry.
    virtual void AbrePedido();

protected:
    void AbreLista() override;
    void grCadAcao() override;
};

extern TfPedidos* fPedidos;
