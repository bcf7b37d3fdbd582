#pragma once
// Driving the clinic's record windows offscreen, and a statement hook for
// their saves.
#include "db/Connection.h"
#include "db/DbError.h"
#include "screens/base/uPadCad.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <utility>

namespace cadastros {

// Types into a line edit as the clerk does: over what it holds.
inline void digita(QWidget* w, const QString& text)
{
    w->setFocus();
    auto* e = qobject_cast<QLineEdit*>(w);
    e->selectAll();
    QTest::keyClicks(e, text);
}

// In the record window d (of type Cadastro), brought to the front: runs
// acoes, then closes the window (answering yes) if it is still open.
template <class Cadastro>
void emCadastro(QDialog* d, const std::function<void(Cadastro*)>& acoes)
{
    auto* f = qobject_cast<Cadastro*>(d);
    QVERIFY(f);
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    acoes(f);
    if (f->isVisible()) {
        Dialogs::queueAnswer(true);
        f->closeForm();
    }
}

// Runs acoes in the record window that the list's Novo (or Editar on its
// current row) opens; afterwards the list holds no row being edited.
template <class Cadastro>
void noCadastro(TfPadCad* lista, bool novo, const std::function<void(Cadastro*)>& acoes)
{
    bool visto = false;
    Dialogs::setModalHook([&](QDialog* d) {
        visto = true;
        emCadastro<Cadastro>(d, acoes);
    });
    (novo ? lista->acNovo : lista->acEditar)->trigger();
    Dialogs::setModalHook({});
    QVERIFY(visto);
    QVERIFY(!lista->cdsCad.isEditing());
}

// Counts the statements of the connection; makes the n-th one fail as a lost
// connection (0: none), or runs an action before the first statement starting
// with a text.
class Gancho : public db::StatementHook {
public:
    int enviados = 0;
    int falhaEm = 0;
    QString inicio;
    std::function<void()> antes;
    void around(db::Connection&, const QString& sql, const std::function<void()>& send) override
    {
        ++enviados;
        if (enviados == falhaEm) throw db::DbError(2013, QStringLiteral("Lost connection to server during query"), sql);
        if (antes && sql.startsWith(inicio, Qt::CaseInsensitive)) std::exchange(antes, {})();
        send();
    }
};

} // namespace cadastros
