#include "ui/ScreenRegistry.h"

namespace {

QList<TelaRegistrada>& registro()
{
    static QList<TelaRegistrada> telas;
    return telas;
}

} // namespace

bool RegistraTela(const QString& nome, const QString& acao, std::function<void()> cria,
                  std::function<void()> abre)
{
    registro().append({nome, acao, std::move(cria), std::move(abre)});
    return true;
}

QList<TelaRegistrada> TelasRegistradas() { return registro(); }
