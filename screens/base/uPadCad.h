#pragma once
#include "db/RowSet.h"
#include "ui/DbGrid.h"
#include "ui/Export.h"
#include "ui/Form.h"

#include <QAction>
#include <QGridLayout>
#include <QPushButton>
#include <QString>

class QFrame;
class QIcon;
class QMenu;
class QToolBar;
class QVBoxLayout;

// Base of the list screens: tool bar of record actions, a search panel, and a
// read-only grid over the row set cdsCad, whose changes are applied to one table
// (cdsCad.setTable) by key.
//
// A derived screen sets its statement and fields, its grid columns
// (grCad->setColumns), adds its search fields to loPesquisa, wires btPesquisar,
// makes the actions it offers visible and overrides the handlers it replaces
// (an override may call the base handler first).
class TfPadCad : public Form {
    Q_OBJECT
public:
    explicit TfPadCad(QWidget* parent = nullptr);
    ~TfPadCad() override;

    // Tool bar tbCadastro (captions under the pictures)
    QToolBar* tbCadastro;
    QAction* acNovo;
    QAction* acEditar;
    QAction* acSalvar;        // hidden in the base
    QAction* acCancelar;      // hidden in the base
    QAction* acExcluir;       // hidden in the base
    QAction* sepImprimir;     // the hidden separator before acImprimir
    QAction* acImprimir;      // hidden in the base
    QAction* sepFechar;
    QAction* acFechar;

    // Exports (grid menu pmGrid > "Exportar"). A derived screen may put its own
    // entries first: mnExportar->insertAction(acExpCsv, action).
    QAction* acExportar;      // the "Exportar" entry of pmGrid
    QAction* acExpCsv;
    QAction* acExpXML;
    QAction* acExpExcel;
    QAction* acExpWord;
    QAction* acExpHTML;
    QMenu* pmGrid;
    QMenu* mnExportar;

    // Search panel, 120 px: the derived screen's fields go into loPesquisa;
    // btPesquisar sits at the bottom right.
    QFrame* Panel1;
    QGridLayout* loPesquisa;
    QPushButton* btPesquisar;

    ui::DbGrid* grCad;
    db::RowSet cdsCad;

    QString vSql;
    QString vWhe;
    // Direction of the current title sort.
    bool Ascending = false;

    // What the record window opened from this list asks of it, so that the
    // record needs only this base: the printout of the current row, the rows
    // read again, and closing once the record window has returned.
    void ImprimeAtual() { acImprimirExecute(); }
    virtual void Recarrega() {}
    virtual void FechaAoVoltar() {}

    // Every action with its category ("Cadastro" or "Exportar") as the property "category".
    static constexpr const char* CategoryProperty = "category";

protected:
    virtual void acNovoExecute();
    virtual void acEditarExecute();
    virtual void acSalvarExecute();
    virtual void acCancelarExecute();
    virtual void acExcluirExecute();
    virtual void acImprimirExecute() {}
    virtual void acFecharExecute();
    virtual void acExpCsvExecute();
    virtual void acExpXMLExecute();
    virtual void acExpExcelExecute();
    virtual void acExpWordExecute();
    virtual void acExpHTMLExecute();
    virtual void dsCadStateChange();
    virtual void grCadTitleClick(const QString& field);

    void FormClose() override;

    // Exports the grid as shown; false when cancelled or failed.
    bool exportGrid(ui::ExportFormat format);

    QVBoxLayout* mainLayout;

private:
    QAction* makeAction(const QString& text, const QString& category, const QIcon& icon,
                        void (TfPadCad::*handler)());
};
