/*
 * Creates the procedure search's caption, field and button owned by parent and returns them
 * unplaced and unconnected; the field is upper-cased with maxLength 0, and the caption is a buddy
 * label of the field.
 */
#include "screens/vouchers/BuscaProcedimento.h"

#include "ui/BoundEditors.h"
#include "ui/FieldHelpers.h"

#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

BuscaProcedimento MontaBuscaProcedimento(QWidget* parent)
{
    auto* campo = new QLineEdit(parent);
    campo->setObjectName(QStringLiteral("edBusPro"));
    campo->setAccessibleName(QStringLiteral("Busca Procedimento"));
    ui::EditOptions maiusculas;
    maiusculas.charCase = ui::CharCase::Upper;
    maiusculas.maxLength = 0;
    ui::setupLineEdit(campo, maiusculas);
    auto* botao = new QPushButton(QIcon(QStringLiteral(":/imagens/pesquisar.png")), QStringLiteral("Procurar"), parent);
    botao->setObjectName(QStringLiteral("btBusPro"));
    return {ui::buddyLabel(QStringLiteral("Busca Procedimento"), campo, parent), campo, botao};
}
