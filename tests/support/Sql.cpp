/*
 * Small readers for tests, each built on the connection's scalar or select: one value, all rows as
 * text, a row count and a company's next id.
 */
#include "support/Sql.h"

QVariant um(db::Connection& conn, const QString& sql) { return conn.scalar(sql); }

QStringList linhas(db::Connection& conn, const QString& sql)
{
    QStringList out;
    auto rs = conn.select(sql);
    while (rs->next()) {
        QStringList cols;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cols << (rs->data(i) ? QString::fromUtf8(rs->data(i), int(rs->size(i))) : QStringLiteral("NULL"));
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

int conta(db::Connection& conn, const QString& tabela, const QString& condicao)
{
    QString sql = QStringLiteral("select count(*) from ") + tabela;
    if (!condicao.isEmpty()) sql += QStringLiteral(" where ") + condicao;
    return conn.scalar(sql).toInt();
}

int proximoId(db::Connection& conn, const QString& tabela, int empresa)
{
    // The table name and company number are pasted into the text, not bound.
    return conn.scalar(QStringLiteral("select coalesce(max(id), 0) + 1 from %1 where empresa = %2")
                           .arg(tabela)
                           .arg(empresa))
        .toInt();
}
