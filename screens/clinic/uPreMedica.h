#pragma once
#include "screens/clinic/ListaFormulario.h"

// The medical prescriptions: the 50 newest of every company, searched by
// name, category, record number and bed; Novo and Editar open the record
// window fCadPreMedica on the current row; Imprimir previews PreMed.fr3.
class TfPreMedica : public TfListaFormulario {
    Q_OBJECT
public:
    explicit TfPreMedica(QWidget* parent = nullptr);
    ~TfPreMedica() override;

    QLineEdit* edNome;
    QLineEdit* edCategoria;
    QLineEdit* edLeito;
    QLineEdit* edProntuario;

    static constexpr const char* ArquivoLayout = "premedica.col";

protected:
    QString sqlAbertura() const override;
    QString sqlPesquisa() const override;
    void abreCadastro() override;
};

extern TfPreMedica* fPreMedica;
