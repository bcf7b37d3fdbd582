/*
 * Sits in a connection's statement hook, running a write on a second connection just before a
 * matching statement is sent. It passes every statement on to the hook it displaced, or sends it
 * directly. The constructor installs it and the destructor restores the previous hook.
 */
#include "support/OtherWorkstation.h"

OtherWorkstation::OtherWorkstation(db::Connection& watched, db::Connection& own, QString trigger, Write write,
                                   int times)
    : m_watched(watched), m_own(own), m_previous(watched.hook()), m_trigger(std::move(trigger)),
      m_write(std::move(write)), m_left(times)
{
    m_watched.setHook(this);
}

OtherWorkstation::OtherWorkstation(db::Connection& watched, db::Connection& own, QString trigger,
                                   const QString& sql, int times)
    : OtherWorkstation(watched, own, std::move(trigger), [sql](db::Connection& c) { c.exec(sql); }, times)
{
}

OtherWorkstation::~OtherWorkstation() { m_watched.setHook(m_previous); }

void OtherWorkstation::around(db::Connection& conn, const QString& sql, const std::function<void()>& send)
{
    // Each match uses up one of the times, and the write finishes before send, so it reaches the
    // server ahead of the triggering statement.
    if (m_left > 0 && sql.startsWith(m_trigger, Qt::CaseInsensitive)) {
        --m_left;
        ++m_writes;
        m_write(m_own);
    }
    if (m_previous) m_previous->around(conn, sql, send);
    else send();
}
