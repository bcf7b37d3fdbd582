#pragma once
#include "screens/base/uCadPadrao.h"
#include "screens/clinic/Formularios.h"

#include <QString>
#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
namespace db { class RowSet; }
namespace ui { class DateEdit; }

// What the clinic's record windows (the case, the hospitalization sheet, the
// prescription) add to the record window: the name or card can be filled in
// from the client registry (SpeedButton1); the stamps are shown read-only at
// the bottom.
class TfCadFormulario : public TfCadPadrao {
    Q_OBJECT
public:
    explicit TfCadFormulario(QWidget* parent = nullptr);
    ~TfCadFormulario() override;

    QString vSql;

    QToolButton* SpeedButton1;     // "Preencher com cadastro do Paciente"

protected:
    // The client search dialog; the card number picked, empty when none.
    QString escolheCliente();
    Formularios::Carimbo carimbo() const;

    void ligaTexto(QLineEdit* edit, db::RowSet* rows, const char* field);
    // The name box with the registry button (SpeedButton1) at its right.
    QHBoxLayout* linhaNome(QLineEdit* nome);
    // The saving's first check: a date that does not parse takes the focus (false).
    static bool datasValidas(std::initializer_list<ui::DateEdit*> datas);
    // The four stamp labels, in a row under the form (a window may have none),
    // bound to the row by ligaCarimbos.
    QGridLayout* criaCarimbos();
    void ligaCarimbos(db::RowSet* rows);

private:
    QLabel* m_carimbos[4] = {};   // none in a window without stamps
};

// A memo whose letters turn upper case as they are typed, and whose whole
// text is turned upper case when it is left (the clinical history).
void MemoMaiusculas(QPlainTextEdit* memo, std::function<void()> aoSair);
