#pragma once
#include "ui/BoundEditors.h"
#include "ui/Form.h"

#include <QPointer>
#include <QString>

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TfPadCad;
namespace db { class RowSet; }
namespace ui { class DbGrid; class FieldBinding; class RadioGroup; }

// Base of the record windows (the client, the pharmacy hand-out, the clinic
// case, sheet and prescription): the window edits the current row of the list
// screen that opened it, already put in insert or edit state by the list. Its
// editors are bound to that row, again whenever another list opened it. While
// the work is open, closing asks "Deseja cancelar a operação e fechar a tela?"
// and drops it; Cancelar drops it without asking. Enter moves on to the next
// field; Salvar and Cancelar sit at the bottom right.
//
// A record with items under it (addresses, medicines, procedures, prescription
// lines) keeps them in a row set of its own, with the row of item buttons
// (montaBotoesItem) whose handlers a window may replace, and the grid of items whose
// column layout is read when shown and written when closed (defineGrade).
class TfCadPadrao : public Form {
    Q_OBJECT
public:
    explicit TfCadPadrao(QWidget* parent = nullptr);
    ~TfCadPadrao() override;

    // The list whose current row this window edits.
    QPointer<TfPadCad> vLista;
    db::RowSet* cdsCad() const;

    // True while closing would abandon work.
    bool vClose = false;

    QPushButton* btSalvar;
    QPushButton* btCancelar;
    // The item buttons, named bt<N|S|E|C|D><sufixo> (none without items).
    QPushButton* btNItem = nullptr;
    QPushButton* btSItem = nullptr;
    QPushButton* btEItem = nullptr;
    QPushButton* btCItem = nullptr;
    QPushButton* btDItem = nullptr;

    virtual void btSalvarClick() = 0;
    void btCancelarClick();
    // Novo: a new item, the cursor on its first field. Salvar stores it,
    // Editar edits the current one (cursor on the first field), Cancelar drops
    // what was typed, Excluir asks and removes the current one.
    virtual void btNItemClick();
    virtual void btSItemClick();
    virtual void btEItemClick();
    virtual void btCItemClick();
    virtual void btDItemClick();

protected:
    // The list: vLista, or the one a window falls back to.
    virtual TfPadCad* listaAtual() const;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent* event) override;

    // Binds the window's editors to the list's row (again when the list changed).
    virtual void ligaCampos(db::RowSet* rows) = 0;
    void liga(ui::FieldBinding* b) { m_ligacoes << b; }
    void religa();
    // Drops the row's pending insert or edit (and what a window keeps beside it).
    virtual void cancela();

    // The item buttons in a row added to destino, acting on itens; primeiro is
    // the item's first field. enterPressiona false: Enter on a focused button
    // is left to the window's keys.
    void montaBotoesItem(QWidget* aba, QBoxLayout* destino, const char* sufixo, db::RowSet& itens, QWidget* primeiro,
                         const QString& perguntaExclusao, bool enterPressiona = true);
    // The items' grid and its layout file in Columns/.
    void defineGrade(ui::DbGrid* grade, const QString& arquivoLayout);
    // While an item is being typed only its Salvar and Cancelar are enabled.
    void pControla();
    db::RowSet* itens() const { return m_itens; }

    // Building the form.
    QLineEdit* campo(const char* objectName, int largura = 0);
    QLabel* rotulo(const QString& text, QWidget* buddy, bool primeiro = false);
    // The person's sex, "Masculino" (M) and "Feminino" (F) side by side, as DBRadioGroup1.
    static ui::RadioGroup* grupoSexo(QWidget* parent);
    static QGridLayout* grade(QWidget* parent = nullptr);
    // The window's column, top to bottom, and its last row: Salvar and Cancelar at the right.
    QVBoxLayout* corpo();
    QHBoxLayout* linhaBotoes();

private:
    ui::BindingSet m_ligacoes;
    db::RowSet* m_itens = nullptr;
    QWidget* m_primeiroItem = nullptr;
    QString m_perguntaExclusao;
    ui::DbGrid* m_grade = nullptr;
    QString m_layout;
};
