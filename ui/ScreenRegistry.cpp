/*
 * Keeps every registered screen in one list that RegistraTela appends to and TelasRegistradas and
 * AbreTelaModal read.
 */
#include "ui/ScreenRegistry.h"

namespace {

QList<TelaRegistrada>& registro()
{
    // Built on first use, so registrations made during other files' static initialization find it
    // ready.
    static QList<TelaRegistrada> telas;
    return telas;
}

} // namespace

bool RegistraTela(const QString& nome, const QString& acao, std::function<void()> cria,
                  std::function<void()> abre, std::function<int()> abreModal)
{
    registro().append({nome, acao, std::move(cria), std::move(abre), std::move(abreModal)});
    return true;
}

QList<TelaRegistrada> TelasRegistradas() { return registro(); }

int AbreTelaModal(const QString& nome)
{
    // The first screen of that name with a modal opener wins; one without it is passed over.
    for (const TelaRegistrada& t : registro())
        if (t.nome == nome && t.abreModal) return t.abreModal();
    return -1;
}
