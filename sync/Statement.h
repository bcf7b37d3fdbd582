#pragma once
#include <QString>

// What the replayer does with the text of one journal row.
namespace replay {

// The statement a journal row holds: its text without the line break the
// journal writes after it.
QString statementOf(const QString& journalText);

// True for a statement that only reads (select, show, describe, explain),
// after any leading blanks, comments and opening parentheses. The journal
// stores some of those on purpose (a search for a name containing UPDATE, a
// locking read such as "select ... for update"); they changed nothing where
// they ran, so the replayer passes over them without sending them.
bool isReadOnly(const QString& statement);

} // namespace replay
