/*
 * Writes one client and one address inside db::redoUnit and returns the client's id. Both ids come
 * from ProximoId and the card number from GeraCarteira, all inside the lambda, so each time
 * redoUnit calls it the numbers are read anew.
 */
#include "support/CadastroEmCarga.h"

#include "core/uFuncoes.h"
#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/Query.h"

int salvaClienteComoCadastro(db::Connection& c, const QString& name)
{
    db::Query q(c);
    return db::redoUnit(c, [&] {
        const int id = ProximoId(QStringLiteral("cliente"), QStringLiteral("id"), q, QStringLiteral("empresa = '1'"));
        const QString carteira = GeraCarteira(1, q, 15, id, 0);
        c.exec(QStringLiteral("INSERT INTO cliente (id, empresa, nome, sexo, senha, carteira, tipo, telefone, dthcadastro) "
                              "VALUES (%1, '1', %2, 'M', %3, %4, '0', '(71) 9999-0000', current_timestamp)")
                   .arg(Q(id), Q(name), Q(HashMD5(QStringLiteral("5B7E2A9D0C4F61E3A8D27B5C90E4F1A6"))), Q(carteira)));
        // The address takes its own next id, and its cliente column holds the id just given to the
        // client.
        const int n = ProximoId(QStringLiteral("cendereco"), QStringLiteral("id"), q, QStringLiteral("empresa = '1'"));
        c.exec(QStringLiteral("INSERT INTO cendereco (id, empresa, cliente, logradouro, numero, cidade, uf) "
                              "VALUES (%1, '1', %2, 'RUA DA CORRIDA', '1', 'SALVADOR', 'BA')")
                   .arg(Q(n), Q(id)));
        return id;
    });
}
