#pragma once
#include "db/Connection.h"

namespace db {

// Begins a transaction on construction, commits on commit(), rolls back when
// destroyed uncommitted (an exception went through, or commit() was never
// reached). Nesting is flattened: a guard made while the connection is already
// inside a transaction joins it and leaves commit or rollback to the outermost
// guard, so a routine that guards its own writes can be called from inside a
// larger unit of work.
class Transaction {
public:
    explicit Transaction(Connection& conn) : m_conn(conn), m_owner(!conn.inTransaction())
    {
        if (m_owner) m_conn.begin();
    }
    ~Transaction()
    {
        if (m_owner && !m_done) m_conn.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit()
    {
        if (m_owner && !m_done) m_conn.commit();
        m_done = true;
    }
    bool owner() const { return m_owner; }

private:
    Connection& m_conn;
    bool m_owner;
    bool m_done = false;
};

} // namespace db
