/*
 * Runs a Query's statement through its connection. open keeps a result and steps onto its first
 * row, next advances until eof, field reads the current row by name, and exec runs the statement
 * without keeping any result.
 */
#include "db/Query.h"

namespace db {

void Query::open()
{
    close();
    m_rs = m_conn->select(m_sql);
    m_eof = !m_rs->next();
}

void Query::next()
{
    if (m_rs && !m_eof) m_eof = !m_rs->next();
}

QVariant Query::field(const QString& name) const
{
    if (!m_rs) throw DbError(0, QStringLiteral("Consulta fechada: campo %1").arg(name));
    int i = m_rs->indexOf(name);
    if (i < 0) throw DbError(0, QStringLiteral("Campo '%1' não encontrado").arg(name));
    if (m_eof) return QVariant(m_rs->fields()[i].metaType());
    return m_rs->value(i);
}

quint64 Query::exec()
{
    close();
    return m_conn->exec(m_sql);
}

} // namespace db
