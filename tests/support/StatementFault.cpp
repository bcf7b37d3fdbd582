/*
 * Acts as a connection's statement hook, counting every statement and throwing a DbError in place
 * of the one chosen by failAt or failBefore. Once thrown, the target is cleared. The constructor
 * installs the hook and the destructor restores the previous one.
 */
#include "support/StatementFault.h"

#include "db/DbError.h"

StatementFault::StatementFault(db::Connection& watched) : m_watched(watched), m_previous(watched.hook())
{
    m_watched.setHook(this);
}

StatementFault::~StatementFault() { m_watched.setHook(m_previous); }

void StatementFault::failAt(int n, int code, const QString& message)
{
    // The count runs from now: with 5 statements already seen, failAt(3) sets the target to 8, the
    // third one sent next. Each setter clears the other's target.
    m_failAt = m_statements + n;
    m_start.clear();
    m_code = code;
    m_message = message;
}

void StatementFault::failBefore(const QString& start, int code, const QString& message)
{
    m_failAt = 0;
    m_start = start;
    m_code = code;
    m_message = message;
}

void StatementFault::around(db::Connection& conn, const QString& sql, const std::function<void()>& send)
{
    ++m_statements;
    const bool falha = (m_failAt > 0 && m_statements == m_failAt)
                       || (!m_start.isEmpty() && sql.startsWith(m_start, Qt::CaseInsensitive));
    if (falha) {
        m_failAt = 0;
        m_start.clear();
        throw db::DbError(m_code, m_message, sql);
    }
    if (m_previous) m_previous->around(conn, sql, send);
    else send();
}
