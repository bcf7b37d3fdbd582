/*
 * A pick-a-client dialog built on the client list. It is registered as "fBusCli" so that a fresh
 * modal form is made each time it opens. Confirming, double-clicking the grid or pressing a key in
 * it copies the current row's card number into dmCon->vCartCli and closes the dialog.
 */
#include "screens/clients/uBusCli.h"

#include "core/dCon.h"
#include "ui/ScreenRegistry.h"

#include <QAction>
#include <QPushButton>

// Other folders open it by name (AbreTelaModal("fBusCli")), a fresh one each time.
static const bool registrado =
    RegistraTela(QStringLiteral("fBusCli"), QString(), {}, {}, [] { return AbreFormModal<TfBusCli>(); });

TfBusCli::TfBusCli(QWidget* parent) : TfCliente(parent)
{
    setObjectName(QStringLiteral("fBusCli"));
    setWindowTitle(QStringLiteral("Cliente"));
    btConfirmar->setVisible(true);
    acNovo->setVisible(false);
    acEditar->setVisible(false);
}

void TfBusCli::FormShow()
{
    grCad->setEnabled(true);
    TfCliente::FormShow();
    // The previous pick is cleared after the list shows, so closing without confirming leaves the
    // value empty.
    dmCon->vCartCli.clear();
}

void TfBusCli::FormCloseQuery(bool& canClose)
{
    TfCliente::FormCloseQuery(canClose);
    // The grid is disabled only after the base close check has run.
    grCad->setEnabled(false);
}

void TfBusCli::btConfirmarClick()
{
    // A closed or empty list leaves vCartCli as it was cleared on show.
    if (cdsCad.isActive() && !cdsCad.isEmpty()) dmCon->vCartCli = cdsCad.asString(QStringLiteral("carteira"));
    closeForm();
}

void TfBusCli::grCadDblClick()
{
    btConfirmarClick();
}

void TfBusCli::grCadKeyPress(const QString& key)
{
    (void)key;
    btConfirmarClick();
}
