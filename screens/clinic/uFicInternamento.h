#pragma once
#include "screens/clinic/ListaFormulario.h"

// The hospitalization sheets: the 50 newest of every company, searched by
// name, category, RG/CPF and record number; Novo and Editar open the record
// window fCadInternamento on the current row; Imprimir previews FicInter.fr3.
class TfFicInternamento : public TfListaFormulario {
    Q_OBJECT
public:
    explicit TfFicInternamento(QWidget* parent = nullptr);
    ~TfFicInternamento() override;

    QLineEdit* edNome;
    QLineEdit* edCategoria;
    QLineEdit* edRGCPF;
    QLineEdit* edProntuario;

    static constexpr const char* ArquivoLayout = "internamento.col";

protected:
    QString sqlAbertura() const override;
    QString sqlPesquisa() const override;
    void abreCadastro() override;
};

extern TfFicInternamento* fFicInternamento;
