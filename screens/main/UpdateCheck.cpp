/*
 * Decides whether the running version is behind the one published for a company and, if so, opens
 * the update window. VersaoPublicada reads the row from atualiza and VersaoDifere compares it as
 * plain text. tmAtualizaTimer is handed to the main window during static initialisation and runs
 * the check when the main window's timer fires.
 */
#include "screens/main/UpdateCheck.h"

#include "core/dCon.h"
#include "db/Literals.h"
#include "db/Query.h"
#include "screens/main/uAtualiza.h"
#include "screens/main/uPrincipal.h"
#include "ui/AbreForm.h"

#include <QTimer>

QString VersaoPublicada(db::Connection& conn, int empresa)
{
    db::Query q(conn);
    q.open(QStringLiteral("select versao from atualiza where empresa = ") + db::Q(empresa));
    const QString v = q.eof() ? QString() : q.field(QStringLiteral("versao")).toString();
    q.close();
    return v;
}

bool VersaoDifere(db::Connection& conn, int empresa, const QString& versao)
{
    return VersaoPublicada(conn, empresa) != versao;
}

void tmAtualizaTimer(QWidget* principal, int vEmpServidor)
{
    // The timer is stopped before anything else, so every firing checks once, even when it returns
    // early.
    if (auto* p = qobject_cast<TfPrincipal*>(principal); p && p->tmAtualiza) p->tmAtualiza->stop();
    if (!dmCon) return;
    if (!VersaoDifere(dmCon->SQLConexao, vEmpServidor, dmCon->vVersao)) return;
    // The window is created once and then reused; its destructor clears fAtualiza.
    if (!fAtualiza) fAtualiza = new TfAtualiza(FormParent());
    fAtualiza->vEmpServidor = vEmpServidor;
    AbreForm(fAtualiza);
}

namespace {
// The main window runs this check when its update timer fires.
const bool registered = [] {
    TfPrincipal::setUpdateCheck([](TfPrincipal& p) { tmAtualizaTimer(&p, p.vEmpServidor); });
    return true;
}();
} // namespace
