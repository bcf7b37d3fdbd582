#pragma once
#include "db/Connection.h"

// The client registration's save as the registration window writes it (client
// with its card number and one address, one transaction, redone whole when
// another workstation took a number first), without the window, so that many
// stations can run it at once. Stores a client named name.
int salvaClienteComoCadastro(db::Connection& conn, const QString& name);
