#pragma once
// Driving the clinic's record windows offscreen.
#include "support/ModalDriver.h"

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
    const int vistos = driveModal<Cadastro>([&] { (novo ? lista->acNovo : lista->acEditar)->trigger(); },
                                            [&](Cadastro* f) { emCadastro<Cadastro>(f, acoes); });
    QCOMPARE(vistos, 1);
    QVERIFY(!lista->cdsCad.isEditing());
}

} // namespace cadastros
