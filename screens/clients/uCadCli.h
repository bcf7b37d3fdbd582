#pragma once
#include "db/RowSet.h"
#include "screens/clients/CadastroCliente.h"
#include "ui/BoundEditors.h"
#include "ui/Form.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TfCliente;
namespace ui {
class DateEdit;
class DbGrid;
class FieldBinding;
class RadioGroup;
}

// The client registration window. It edits the current row of the client
// list's row set (already put in insert or edit state by the list) and keeps
// the client's addresses in its own row set, cdsEnde. Saving hands both to
// CadastroCliente, which checks them and writes them in one transaction; the
// window then takes the numbers given back.
class TfCadCli : public Form {
    Q_OBJECT
public:
    explicit TfCadCli(QWidget* parent = nullptr);
    ~TfCadCli() override;

    // The list whose current row this window edits (fCliente unless set).
    QPointer<TfCliente> vLista;
    db::RowSet* cdsCli() const;

    // Client fields
    QLineEdit* DBEdit1;            // nome
    QLineEdit* DBEdit2;            // cpf, 000.000.000-00
    ui::DateEdit* JvDBDateEdit1;   // dtnasc
    ui::RadioGroup* DBRadioGroup1; // sexo
    QLineEdit* DBEdit3;            // email
    QLineEdit* DBEdit4;            // telefone
    QLineEdit* DBEdit6;            // cartaosus
    QLineEdit* DBEdit7;            // filiacaomaterna
    QLabel* DBText1;               // carteira

    // Addresses
    db::RowSet cdsEnde;
    QTabWidget* pgEndereco;
    QLineEdit* DBEdit12;           // cep, 99999-999
    QLineEdit* DBEdit13;           // logradouro
    QLineEdit* DBEdit14;           // numero
    QLineEdit* DBEdit15;           // bairro
    QLineEdit* DBEdit17;           // complemento
    QLineEdit* DBEdit5;            // cidade
    QComboBox* DBComboBox1;        // uf
    QLineEdit* DBEdit23;           // destinatario (hidden)
    QPushButton* btNEnde;
    QPushButton* btSEnde;
    QPushButton* btEEnde;
    QPushButton* btCEnde;
    QPushButton* btDEnde;
    ui::DbGrid* JvDBGrid1;

    QPushButton* btSalvar;
    QPushButton* btCancelar;

    // True while closing would abandon work.
    bool vClose = false;

    static constexpr const char* ArquivoLayout = "ccliente.col";
    static const QStringList& UFs();

    // Handlers
    void btNEndeClick();
    void btSEndeClick();
    void btEEndeClick();
    void btCEndeClick();
    void btDEndeClick();
    void btSalvarClick();
    void btCancelarClick();
    void DBEdit12Exit();           // postal-code lookup
    void DBEdit2Exit();            // CPF check

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void ligaCliente();
    void cdsEndeNewRecord();
    bool cdsEndeBeforePost();
    void dsEndeStateChange();
    void pControla();
    void abreEnderecos();
    void cancela();
    void recusa(const CadastroCliente::Recusa& r);

    ui::BindingSet m_ligacoes;
};

extern TfCadCli* fCadCli;
