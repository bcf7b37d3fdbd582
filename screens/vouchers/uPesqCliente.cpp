/*
 * Shared setup of the client-searched lists: the search boxes call btPesquisarClick, create and
 * edit are hidden, and Enter or a double click runs grCadAcao through guarded. Showing opens the
 * list before loading the grid layout from vDirCOL, and closing clears the search and saves the
 * layout.
 */
#include "screens/vouchers/uPesqCliente.h"

#include "core/dCon.h"

#include <QLineEdit>

TfPesqCliente::TfPesqCliente(const QString& arquivoLayout, QWidget* parent)
    : TfPadCad(parent), m_layout(arquivoLayout)
{
    montaPesquisa(*this, [this] { btPesquisarClick(); });

    // Nothing here is created or edited: the list is read-only.
    acNovo->setVisible(false);
    acEditar->setVisible(false);

    connect(grCad, &ui::DbGrid::rowDoubleClicked, this, [this] { guarded([this] { grCadAcao(); }); });
    connect(grCad, &ui::DbGrid::enterPressed, this, [this] { guarded([this] { grCadAcao(); }); });
}

void TfPesqCliente::FormShow()
{
    AbreLista();
    if (dmCon) grCad->loadLayout(dmCon->vDirCOL + m_layout);
    edNome->setFocus();
}

void TfPesqCliente::FormCloseQuery(bool& canClose)
{
    (void)canClose;
    limpaPesquisa();
    if (dmCon) grCad->saveLayout(dmCon->vDirCOL + m_layout);
}
