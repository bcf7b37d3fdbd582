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
    // Asked when an order is opened while a voucher is being entered.
    static const QString MsgDescartaVoucher;

    void btPesquisarClick() override;
    // Opens the current order in the voucher entry; a voucher already being
    // entered is discarded first when the clerk agrees, else nothing happens.
    virtual void AbrePedido();

protected:
    void AbreLista() override;
    void grCadAcao() override;
};

extern TfPedidos* fPedidos;
