/*
 * Builds a list screen on TfPadCad, with the new and edit actions hidden, that shows ParceiroSql
 * rows in grCad. FormShow keeps the company's base statement in vSql and opens it unfiltered. Each
 * search rebuilds vWhe from edBusca and reopens cdsCad with vSql, vWhe and the order. Closing
 * clears the search, saves the grid's column layout to the file it was loaded from, and closes the
 * data.
 */
#include "screens/partners/uLisPar.h"

#include "core/dCon.h"
#include "screens/partners/ParceiroSql.h"
#include "ui/BoundEditors.h"
#include "ui/ScreenRegistry.h"

#include <QHeaderView>
#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfLisPar* fLisPar = nullptr;
// Storing the result in a static makes the registration run during static initialisation.
static const bool registrado = RegistraTela("fLisPar", fLisPar, "acLisPar");

TfLisPar::TfLisPar(QWidget* parent) : TfPadCad(parent)
{
    setObjectName(QStringLiteral("fLisPar"));
    setWindowTitle(QStringLiteral("Lista de Parceiros"));
    resize(1260, 640);

    acNovo->setVisible(false);
    acEditar->setVisible(false);

    grCad->setColumns(ParceiroSql::colunas());
    // The last column takes the rest of the width: long specialities show whole.
    grCad->horizontalHeader()->setStretchLastSection(true);

    edBusca = new QLineEdit(Panel1);
    edBusca->setObjectName(QStringLiteral("edBusca"));
    edBusca->setMinimumWidth(420);
    edBusca->setMaximumWidth(600);
    edBusca->setClearButtonEnabled(true);
    ui::EditOptions up;
    // Typed text is forced to upper case before it reaches the search.
    up.charCase = ui::CharCase::Upper;
    ui::setupLineEdit(edBusca, up);
    auto* lb = new QLabel(QStringLiteral("Nome, Especialidade ou Exame"), Panel1);
    lb->setBuddy(edBusca);
    loPesquisa->addWidget(lb, 0, 0);
    loPesquisa->addWidget(edBusca, 1, 0);
    // Enter in the search field and the button run the same search.
    connect(edBusca, &QLineEdit::returnPressed, this, [this] { guarded([this] { btPesquisarClick(); }); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { guarded([this] { btPesquisarClick(); }); });
}

TfLisPar::~TfLisPar()
{
    if (fLisPar == this) fLisPar = nullptr;
}

void TfLisPar::FormShow()
{
    // The company is read again from dmCon on every showing.
    vSql = ParceiroSql::base(dmCon->vEmpUser);
    cdsCad.close();
    cdsCad.open(vSql + ParceiroSql::ordem());
    // The layout file is the same one FormCloseQuery saves to.
    grCad->loadLayout(dmCon->vDirCOL + QLatin1String(ArquivoLayout));
    edBusca->setFocus();
}

void TfLisPar::btPesquisarClick()
{
    vWhe = ParceiroSql::condicao(edBusca->text());
    cdsCad.close();
    cdsCad.open(vSql + vWhe + ParceiroSql::ordem());
    grCad->setFocus();
}

void TfLisPar::FormCloseQuery(bool& canClose)
{
    (void)canClose;
    // Clearing the text keeps the next showing consistent with the unfiltered list that FormShow
    // opens.
    edBusca->clear();
    grCad->saveLayout(dmCon->vDirCOL + QLatin1String(ArquivoLayout));
    cdsCad.close();
}
