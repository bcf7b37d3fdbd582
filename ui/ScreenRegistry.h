#pragma once
#include "ui/AbreForm.h"

#include <QList>
#include <QString>
#include <functional>

// A screen registers itself from its own source file with one line, naming its
// variable and the main-menu action that opens it (or none):
//
//   static const bool registrado = RegistraTela("fCliente", fCliente, "acCliente");
//
// At start-up the action is enabled and opens the screen with AbreForm; if the
// name is in the start-up list the screen is also created then.
struct TelaRegistrada {
    QString nome;                    // "fCliente"
    QString acao;                    // "acCliente", or empty
    std::function<void()> cria;      // creates the screen if it does not exist yet
    std::function<void()> abre;      // AbreForm on the screen's variable
    std::function<int()> abreModal;  // creates it if needed, then AbreFormModal on it
};

bool RegistraTela(const QString& nome, const QString& acao, std::function<void()> cria,
                  std::function<void()> abre, std::function<int()> abreModal = {});
QList<TelaRegistrada> TelasRegistradas();

// Shows a registered screen modally by its name (a screen that lives for the
// whole run, created if it does not exist yet) and returns the showing's result;
// -1 when no screen of that name is registered. Lets a screen open another
// without depending on its class.
int AbreTelaModal(const QString& nome);

template <class T>
bool RegistraTela(const char* nome, T*& var, const char* acao = "")
{
    T** p = &var;
    return RegistraTela(QString::fromUtf8(nome), QString::fromUtf8(acao),
                        [p] { if (!*p) *p = new T(FormParent()); },
                        [p] { AbreForm(*p); },
                        [p] {
                            if (!*p) *p = new T(FormParent());
                            return AbreFormModal(*p);
                        });
}
