#pragma once
#include "ui/BoundEditors.h"
#include "ui/Form.h"
#include "screens/clinic/Formularios.h"

#include <QList>
#include <QPointer>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TfPadCad;
namespace db { class RowSet; }
namespace ui { class DateEdit; class FieldBinding; struct EditOptions; }

// What the hospitalization sheet's and the prescription's record windows
// share: they edit the current row of the list that opened them; a closing
// that would abandon work asks first; Enter moves on to the next field; the
// name can be filled in from the client registry; the stamps are shown
// read-only at the bottom.
class TfCadFormulario : public Form {
    Q_OBJECT
public:
    explicit TfCadFormulario(QWidget* parent = nullptr);
    ~TfCadFormulario() override;

    // The list whose current row this window edits.
    QPointer<TfPadCad> vLista;
    db::RowSet* cdsCad() const;

    QString vSql;
    // True while closing would abandon work.
    bool vClose = false;

    QToolButton* SpeedButton1;     // "Preencher com cadastro do Paciente"
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    void btCancelarClick();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    bool FormKeyDown(QKeyEvent* event) override;

    // Binds the window's editors to the list's row (again when the list changed).
    virtual void ligaCampos(db::RowSet* rows) = 0;
    // Drops the header row's pending insert or edit.
    virtual void cancela();
    // The client search dialog; the card number picked, empty when none.
    QString escolheCliente();
    Formularios::Carimbo carimbo() const;

    // Helpers for building and binding the form.
    QLineEdit* campo(const char* objectName, int largura = 0);
    QLabel* rotulo(const QString& text, QWidget* buddy, bool primeiro = false);
    void liga(ui::FieldBinding* b) { m_ligacoes << b; }
    void ligaTexto(QLineEdit* edit, db::RowSet* rows, const char* field);
    // A grid of captions over their fields.
    static QGridLayout* grade(QWidget* parent = nullptr);
    // The name box with the registry button (SpeedButton1) at its right.
    QHBoxLayout* linhaNome(QLineEdit* nome);
    // The window's column, top to bottom, and its last row: Salvar and Cancelar at the right.
    QVBoxLayout* corpo();
    QHBoxLayout* linhaBotoes();
    // The saving's first check: a date that does not parse takes the focus (false).
    static bool datasValidas(std::initializer_list<ui::DateEdit*> datas);
    // The four stamp labels, in a row under the form (a window may have none).
    QGridLayout* criaCarimbos();
    void ligaCarimbos(db::RowSet* rows);
    void religa();

private:
    ui::BindingSet m_ligacoes;
    QLabel* m_carimbos[4] = {};   // none in a window without stamps
};

// A memo whose letters turn upper case as they are typed, and whose whole
// text is turned upper case when it is left (the clinical history).
void MemoMaiusculas(QPlainTextEdit* memo, std::function<void()> aoSair);
