/*
 * Builds the client search panel of a list screen: three upper-case boxes for name, CPF and card,
 * and a three-choice sex group, placed in the screen's Panel1 and laid out in its loPesquisa grid.
 * Enter in any box and the screen's search button all call the same wrapped pesquisa callback.
 * limpaPesquisa puts the boxes and the sex choice back to their starting state.
 */
#include "screens/clients/PesquisaCliente.h"

#include "screens/base/uPadCad.h"
#include "ui/BoundEditors.h"
#include "ui/FieldHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

QLineEdit* caixa(const char* nome, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nome));
    return e;
}
}

void PesquisaCliente::montaPesquisa(TfPadCad& tela, const std::function<void()>& pesquisa)
{
    QWidget* painel = tela.Panel1;
    PesquisaCliente& p = *this;
    p.edNome = caixa("edNome", painel);
    p.edCPF = caixa("edCPF", painel);
    p.edCarteira = caixa("edCarteira", painel);
    // One wrapper is shared by the three boxes and the button, so every trigger runs the search
    // the same way.
    const auto pesquisaGuardada = [pesquisa] { guarded(pesquisa); };
    ui::EditOptions upper;
    upper.charCase = ui::CharCase::Upper;
    for (QLineEdit* e : {p.edNome, p.edCPF, p.edCarteira}) {
        ui::setupLineEdit(e, upper);
        e->setClearButtonEnabled(true);
        // Passing tela as the context means Qt drops the connection when the screen is destroyed.
        QObject::connect(e, &QLineEdit::returnPressed, &tela, pesquisaGuardada);
    }
    // The maximum lengths match the client columns' declared sizes: nome 80, cpf 20, carteira 60.
    p.edNome->setMaxLength(80);
    p.edCPF->setMaxLength(20);
    p.edCarteira->setMaxLength(60);
    p.edNome->setMinimumWidth(300);
    p.edCPF->setFixedWidth(130);
    p.edCarteira->setFixedWidth(160);
    p.edNome->setPlaceholderText(QStringLiteral("parte do nome"));

    p.rgSexo = new ui::RadioGroup(QStringLiteral("Sexo"), painel);
    p.rgSexo->setObjectName(QStringLiteral("rgSexo"));
    p.rgSexo->setItems({QStringLiteral("Ambos"), QStringLiteral("Feminino"), QStringLiteral("Masculino")});
    p.rgSexo->setColumns(3);
    p.rgSexo->setItemIndex(0);

    QGridLayout* lo = tela.loPesquisa;
    lo->addWidget(ui::buddyLabel(QStringLiteral("&Nome"), p.edNome, painel), 0, 0);
    lo->addWidget(ui::buddyLabel(QStringLiteral("CP&F"), p.edCPF, painel), 0, 1);
    lo->addWidget(ui::buddyLabel(QStringLiteral("C&arteirinha"), p.edCarteira, painel), 0, 2);
    lo->addWidget(p.edNome, 1, 0);
    lo->addWidget(p.edCPF, 1, 1);
    lo->addWidget(p.edCarteira, 1, 2);
    lo->addWidget(p.rgSexo, 2, 0, 1, 2, Qt::AlignLeft);
    lo->setVerticalSpacing(4);

    QObject::connect(tela.btPesquisar, &QPushButton::clicked, &tela, pesquisaGuardada);
    // The first radio button stands for the group in the tab chain; with no buttons, value(0)
    // gives a null widget.
    QWidget* sexo = p.rgSexo->buttons().value(0);
    QWidget::setTabOrder(p.edNome, p.edCPF);
    QWidget::setTabOrder(p.edCPF, p.edCarteira);
    QWidget::setTabOrder(p.edCarteira, sexo);
    QWidget::setTabOrder(sexo, tela.btPesquisar);
    QWidget::setTabOrder(tela.btPesquisar, tela.grCad);
}

void PesquisaCliente::limpaPesquisa() const
{
    edNome->clear();
    edCPF->clear();
    edCarteira->clear();
    // Index 0 is "Ambos", which adds no sex filter to the search.
    rgSexo->setItemIndex(0);
}
