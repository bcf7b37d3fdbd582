/*
 * Shared fixture for the replication suites, which compare a branch database with a central one.
 * Inicio is the starting data both databases load. tabelas lists the application's base tables,
 * and diferencas uses that list to compare every table row by row, reporting the first differing
 * row. reinicia empties the central side, clears the replayer's mark and skip tables, and reloads
 * Inicio. ajustes builds the replay settings every test run uses.
 */
#include "Replicacao.h"

#include "support/Sql.h"

namespace replicacao {

// reinicia splits this text at each semicolon followed by a line break, so every statement must
// end that way and no value may contain that pair.
const char* const Inicio = R"SQL(
insert into empresa (id, nome) values (1, 'MATRIZ');
insert into login (id, empresa, nome, login) values (5, 1, 'ANA', 'ana'), (6, 1, 'RUI', 'rui');
insert into cliente (id, empresa, nome, carteira, sexo, dthcadastro) values (7, 1, 'MARIA DA SILVA', '555000007001', 'F', '2024-01-02 10:00:00');
insert into parceiro (id, nome, telefone) values (10, 'LABORATORIO CENTRAL', '3333-0000');
insert into pendereco (id, parceiro, empresa, logradouro, numero, bairro, cidade, uf) values (100, 10, 1, 'RUA A', '10', 'CENTRO', 'RECIFE', 'PE');
insert into servico (id, empresa, procedimento, descricao) values (20, 1, 'HEMO', 'HEMOGRAMA'), (21, 1, 'GLI', 'GLICEMIA');
insert into pservico (id, parceiro, servico, medico, valor, comissao, status) values (1, 10, 20, 0, 80, 20, 1), (2, 10, 21, 0, 40, 10, 1);
insert into agenda (id, parceiro, medico, dthinicial, endereco, status) values (1000, 10, 0, '2031-06-02 08:00:00', 100, 1), (1001, 10, 0, '2031-06-02 08:30:00', 100, 1), (1002, 10, 0, '2031-06-02 09:00:00', 100, 1), (1003, 10, 0, '2031-06-02 09:30:00', 100, 1), (1004, 10, 0, '2031-06-02 10:00:00', 100, 1), (1005, 10, 0, '2031-06-02 10:30:00', 100, 1);
insert into planopag (id, empresa, nome) values (1, 1, 'DINHEIRO'), (2, 1, 'CARTAO 2X'), (3, 1, 'BOLETO 3X');
insert into pplanopag (id, plano, empresa, intervalo) values (10, 2, 1, 60), (11, 2, 1, 30), (12, 3, 1, 30), (13, 3, 1, 60), (14, 3, 1, 90);
insert into pedido (id, empresa, emppedido, cliente, empcliente, agenda, parceiro, servico, endereco, status) values (35, 1, 1, 7, 1, 1000, 10, 20, 100, 0);
insert into climed (id, empresa, cliente, empcliente) values (8, 1, 7, 1);
insert into medicamento (id, empresa, nome, unmed, lote, validade, custo, valor, estoque) values (1, 1, 'DIPIRONA SÓDICA 500 MG', 'COMPRIMIDO', 'L2360B', '2030-01-31', 0.12, 0.50, 400), (3, 1, 'PARACETAMOL 750 MG', 'COMPRIMIDO', 'L2492C', '2028-12-31', 0.18, 0.60, 350);
insert into orcamento (id, empresa, carteira, observacao, usuario, dthcad) values (1, 1, '555000007001', 'ANTIGO', 5, '2020-01-01 08:00:00');
insert into iorcamento (id, empresa, orcamento, servico) values (1, 1, 1, 20);
)SQL";

QStringList tabelas(db::Connection& conn)
{
    // order by 1 lists the tables by name, so both sides are walked and reported in the same
    // order.
    return linhas(conn, QStringLiteral("select table_name from information_schema.tables where table_schema = database() "
                                       "and table_type = 'BASE TABLE' and table_name not in ('logsync', 'logsync_turno', 'schema_upgrade', 'syncmarca', 'syncsalto') "
                                       "order by 1"));
}

QStringList diferencas(db::Connection& filial, db::Connection& central)
{
    QStringList out;
    for (const QString& t : tabelas(filial)) {
        // The column count comes from the branch and is used for both sides; with n = 3 the query
        // becomes "order by 1,2,3", which fixes the row order completely, so equal tables give
        // equal lists.
        const int n = um(filial, QStringLiteral("select count(*) from information_schema.columns where table_schema = "
                                                "database() and table_name = '%1'").arg(t)).toInt();
        QStringList ordem;
        for (int i = 1; i <= n; ++i) ordem << QString::number(i);
        const QString sql = QStringLiteral("select * from `%1` order by %2").arg(t, ordem.join(QLatin1Char(',')));
        const QStringList a = linhas(filial, sql), b = linhas(central, sql);
        // Finds the first differing row. If the branch has three rows and the central the first
        // two of them, i ends at 2 and the report reads "filial <third row> / central (nada)".
        if (a == b) continue;
        int i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        out << QStringLiteral("%1: filial %2 / central %3").arg(t, a.value(i, QStringLiteral("(nada)")),
                                                                 b.value(i, QStringLiteral("(nada)")));
    }
    return out;
}

void reinicia(db::Connection& central)
{
    // This session variable stays off for the rest of this connection, so tables can be emptied in
    // name order and Inicio reloaded without regard to parent and child rows.
    central.exec(QStringLiteral("set foreign_key_checks = 0"));
    for (const QString& t : tabelas(central)) central.exec(QStringLiteral("delete from `%1`").arg(t));
    // tabelas leaves these two tables out, so they are emptied here; the other excluded tables
    // keep their rows.
    central.exec(QStringLiteral("delete from syncmarca"));
    central.exec(QStringLiteral("delete from syncsalto"));
    // The piece after the last ";\n" is only a line break; trimmed, it is empty and skipped.
    for (QString s : QString::fromUtf8(Inicio).split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        s = s.trimmed();
        if (!s.isEmpty()) central.exec(s);
    }
}

// With wait off, a run that finds another copy working on FILIAL01 returns Busy at once, as
// duasCopias expects; the operator name is what syncsalto records when a row is skipped.
replay::Settings ajustes(int lote)
{
    replay::Settings s;
    s.branch = QStringLiteral("FILIAL01");
    s.batch = lote;
    s.wait = false;
    s.retries = 0;
    s.operatorName = QStringLiteral("TESTE");
    return s;
}

} // namespace replicacao
