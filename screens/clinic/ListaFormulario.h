#pragma once
#include "screens/base/uPadCad.h"

#include <QList>
#include <QString>
#include <QVariant>

class QLineEdit;
class ReportEngine;

// What the hospitalization-sheet list and the prescription list share: four
// upper-case search fields, the opening with the 50 newest forms of every
// company, the search, Novo and Editar opening the record window on the
// current row, printing the current form, and the grid layout kept in a file.
// A derived list gives its statement texts, its fields and columns, and shows
// its record window.
class TfListaFormulario : public TfPadCad {
    Q_OBJECT
public:
    struct Config {
        QString sqlLista;                 // becomes vSql
        QString arquivoLayout;            // in vDirCOL
        int slotRelatorio = 0;            // in vNomRel
        QString nomeRelatorio;
        QList<QPair<QString, QString>> pesquisa;   // object name, caption
    };
    TfListaFormulario(const Config& config, QWidget* parent = nullptr);
    ~TfListaFormulario() override;

    // The search fields, in the order of the configuration.
    QList<QLineEdit*> camposPesquisa;
    ReportEngine* frxRel;

    void btPesquisarClick();
    void acImprimirExecute() override;
    QVariant frxRelGetValue(const QString& name) const;

protected:
    // The opening statement and the search statement of this list.
    virtual QString sqlAbertura() const = 0;
    virtual QString sqlPesquisa() const = 0;
    // Shows the record window modally on the current row.
    virtual void abreCadastro() = 0;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    void acNovoExecute() override;
    void acEditarExecute() override;

    // After the record window closed: a row it left half-edited is dropped.
    void depoisDoCadastro();

private:
    Config m_config;
};
