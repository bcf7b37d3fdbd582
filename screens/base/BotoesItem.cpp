/*
 * Builds and drives the row of item buttons under a record window's item grid. monta creates the
 * five buttons through botao and puts them in a row. habilita switches them between typing and
 * browsing, and exclui carries out Excluir against the items' row set.
 */
#include "screens/base/BotoesItem.h"

#include "db/RowSet.h"
#include "ui/Dialogs.h"
#include "ui/StandardIcon.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

namespace BotoesItem {

QPushButton* botao(const char* nome, const QString& texto, QStyle::StandardPixmap icone, QWidget* parent)
{
    auto* b = new QPushButton(StandardIcon(icone), texto, parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setMinimumWidth(88);
    return b;
}

std::tuple<QPushButton*, QPushButton*, QPushButton*, QPushButton*, QPushButton*>
monta(QWidget* aba, QBoxLayout* destino, const char* sufixo, bool enterPressiona)
{
    // Each name is "bt", then the action's letter, then the suffix. For example, the suffix "Item"
    // gives btNItem and btDItem.
    const auto nome = [sufixo](char letra) { return QByteArray("bt") + letra + sufixo; };
    QPushButton* novo = botao(nome('N'), QStringLiteral("Novo"), QStyle::SP_FileIcon, aba);
    QPushButton* salvar = botao(nome('S'), QStringLiteral("Salvar"), QStyle::SP_DialogSaveButton, aba);
    QPushButton* editar = botao(nome('E'), QStringLiteral("Editar"), QStyle::SP_FileDialogDetailedView, aba);
    // This replaces the standard picture that botao set.
    editar->setIcon(QIcon(QStringLiteral(":/imagens/editar.png")));   // the same pencil as the list screens
    QPushButton* cancelar = botao(nome('C'), QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton, aba);
    QPushButton* excluir = botao(nome('D'), QStringLiteral("Excluir"), QStyle::SP_TrashIcon, aba);

    auto* hb = new QHBoxLayout;
    hb->setSpacing(6);
    for (QPushButton* b : {novo, salvar, editar, cancelar, excluir}) {
        // With autoDefault off, a focused button does not take Enter, so the window's own key
        // handling gets it.
        if (!enterPressiona) b->setAutoDefault(false);
        hb->addWidget(b);
    }
    // The trailing stretch keeps the buttons packed at the left.
    hb->addStretch(1);
    destino->addLayout(hb);
    return {novo, salvar, editar, cancelar, excluir};
}

void habilita(bool editando, QPushButton* novo, QPushButton* salvar, QPushButton* editar,
              QPushButton* cancelar, QPushButton* excluir)
{
    novo->setEnabled(!editando);
    editar->setEnabled(!editando);
    excluir->setEnabled(!editando);
    salvar->setEnabled(editando);
    cancelar->setEnabled(editando);
}

void exclui(db::RowSet& itens, const QString& pergunta)
{
    if (!itens.isActive() || itens.isEmpty()) {
        Dialogs::info(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    if (!Dialogs::confirm(pergunta)) return;
    // A pending insert or edit is dropped first, so the removal acts on a row that is at rest.
    if (itens.isEditing()) itens.cancel();
    itens.remove();
}

} // namespace BotoesItem
