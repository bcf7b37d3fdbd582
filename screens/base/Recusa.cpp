/*
 * Shows the message, then moves focus to foco when it is not null.
 */
#include "screens/base/Recusa.h"

#include "ui/Dialogs.h"

#include <QWidget>

namespace Tela {

void MostraRecusa(const QString& mensagem, QWidget* foco)
{
    Dialogs::info(mensagem);
    if (foco) foco->setFocus();
}

} // namespace Tela
