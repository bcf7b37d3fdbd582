#include "screens/vouchers/uPesqCliente.h"

#include "core/dCon.h"
#include "ui/BoundEditors.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TfPesqCliente::TfPesqCliente(const QString& arquivoLayout, QWidget* parent)
    : TfPadCad(parent), m_layout(arquivoLayout)
{
    edNome = new QLineEdit(Panel1);
    edNome->setObjectName(QStringLiteral("edNome"));
    edCPF = new QLineEdit(Panel1);
    edCPF->setObjectName(QStringLiteral("edCPF"));
    edCarteira = new QLineEdit(Panel1);
    edCarteira->setObjectName(QStringLiteral("edCarteira"));
    ui::EditOptions upper;
    upper.charCase = ui::CharCase::Upper;
    for (QLineEdit* e : {edNome, edCPF, edCarteira}) {
        ui::setupLineEdit(e, upper);
        e->setClearButtonEnabled(true);
        connect(e, &QLineEdit::returnPressed, this, [this] { guarded([this] { btPesquisarClick(); }); });
    }
    edNome->setMaxLength(80);
    edCPF->setMaxLength(20);
    edCarteira->setMaxLength(60);
    edNome->setMinimumWidth(300);
    edCPF->setFixedWidth(130);
    edCarteira->setFixedWidth(160);
    edNome->setPlaceholderText(QStringLiteral("parte do nome"));

    rgSexo = new ui::RadioGroup(QStringLiteral("Sexo"), Panel1);
    rgSexo->setObjectName(QStringLiteral("rgSexo"));
    rgSexo->setItems({QStringLiteral("Ambos"), QStringLiteral("Feminino"), QStringLiteral("Masculino")});
    rgSexo->setColumns(3);
    rgSexo->setItemIndex(0);

    auto rotulo = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, Panel1);
        l->setBuddy(buddy);
        return l;
    };
    loPesquisa->addWidget(rotulo(QStringLiteral("&Nome"), edNome), 0, 0);
    loPesquisa->addWidget(rotulo(QStringLiteral("CP&F"), edCPF), 0, 1);
    loPesquisa->addWidget(rotulo(QStringLiteral("C&arteirinha"), edCarteira), 0, 2);
    loPesquisa->addWidget(edNome, 1, 0);
    loPesquisa->addWidget(edCPF, 1, 1);
    loPesquisa->addWidget(edCarteira, 1, 2);
    loPesquisa->addWidget(rgSexo, 2, 0, 1, 2, Qt::AlignLeft);
    loPesquisa->setVerticalSpacing(4);

    connect(btPesquisar, &QPushButton::clicked, this, [this] { guarded([this] { btPesquisarClick(); }); });
    setTabOrder(edNome, edCPF);
    setTabOrder(edCPF, edCarteira);
    setTabOrder(edCarteira, rgSexo->buttons().value(0));
    setTabOrder(rgSexo->buttons().value(0), btPesquisar);
    setTabOrder(btPesquisar, grCad);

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
    edNome->clear();
    edCPF->clear();
    edCarteira->clear();
    rgSexo->setItemIndex(0);
    if (dmCon) grCad->saveLayout(dmCon->vDirCOL + m_layout);
}
