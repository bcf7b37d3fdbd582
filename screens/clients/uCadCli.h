#pragma once
#include "db/RowSet.h"
#include "screens/clients/CadastroCliente.h"
#include "screens/base/uCadPadrao.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;
namespace ui {
class DateEdit;
class DbGrid;
class FieldBinding;
class RadioGroup;
}

// The client registration window. It edits the current row of the client
// list's row set (vLista, the list that opened it) and keeps the client's
// addresses in its own row set, cdsEnde, under the address buttons
// (btNEnde ... btDEnde). Saving hands both to CadastroCliente, which checks
// them and writes them in one transaction; the window then takes the numbers
// given back.
class TfCadCli : public TfCadPadrao {
    Q_OBJECT
public:
    explicit TfCadCli(QWidget* parent = nullptr);
    ~TfCadCli() override;

    db::RowSet* cdsCli() const { return cdsCad(); }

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
    ui::DbGrid* JvDBGrid1;

    static constexpr const char* ArquivoLayout = "ccliente.col";
    static const QStringList& UFs();

    // Handlers
    void btNItemClick() override;  // a new address, on top
    void btSalvarClick() override;
    void DBEdit12Exit();           // postal-code lookup
    void DBEdit2Exit();            // CPF check

protected:
    void FormShow() override;
    void FormClose() override;
    void ligaCampos(db::RowSet* rows) override;
    void cancela() override;

private:
    void cdsEndeNewRecord();
    bool cdsEndeBeforePost();
    void abreEnderecos();
    void recusa(const CadastroCliente::Recusa& r);
};

extern TfCadCli* fCadCli;
