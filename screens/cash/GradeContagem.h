#pragma once
#include "screens/cash/Contagem.h"

#include <QFrame>
#include <QList>

class QGridLayout;
class QLabel;
namespace ui { class CalcEdit; }

// The count grid of the closing page: one row per plan to count with its
// expected amount, a money field for what was counted (blank until typed) and
// the difference, red when short and blue when over, then the totals and a
// line that says when the total difference asks for a remark.
class GradeContagem : public QFrame {
    Q_OBJECT
public:
    explicit GradeContagem(QWidget* parent = nullptr);

    // New rows, their counts blank; a count typed before for a plan that is
    // still there is kept when keepTyped is true.
    void setLinhas(const QList<Contagem::Linha>& linhas, bool keepTyped = false);
    void setTolerancia(db::Currency tolerancia);

    // The lines with what is typed (blank: not counted; text that is not an
    // amount counts as not typed: check valida() first).
    QList<Contagem::Linha> linhas() const;
    // Warns about the first count that is not an amount and leaves the cursor
    // on it; true when every count is blank or an amount.
    bool valida();

    int rowCount() const { return m_campos.size(); }
    ui::CalcEdit* contado(int linha) const { return m_campos.value(linha); }
    QLabel* diferenca(int linha) const { return m_diferencas.value(linha); }
    QLabel* lbDiferencaTotal;
    QLabel* lbAviso;             // the total difference is beyond the tolerance

    // The colour a difference is shown in: short red, over blue, none default.
    static QColor Cor(db::Currency diferenca);
    // "+R$ 2,00", "-R$ 50,50", "R$ 0,00".
    static QString Texto(db::Currency diferenca);

signals:
    void mudou();

private:
    void atualiza();
    QLabel* celula(const QString& texto, Qt::Alignment a, bool negrito = false);

    QGridLayout* m_grade;
    QList<Contagem::Linha> m_linhas;
    QList<QWidget*> m_itens;             // the widgets of the rows, removed on setLinhas
    QList<ui::CalcEdit*> m_campos;
    QList<QLabel*> m_diferencas;
    QLabel* m_totalEsperado = nullptr;
    QLabel* m_totalContado = nullptr;
    db::Currency m_tolerancia = Contagem::ToleranciaPadrao;
};
