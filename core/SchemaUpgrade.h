#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <climits>
#include <functional>
#include <optional>
#include <stdexcept>

namespace db {
class Connection;
}

// Brings a branch's existing database up to the tables, keys and indexes this
// program needs, in place and while the stations keep working.
//
// The steps are the files db/upgrades/NNNN-name.sql, built into the program:
// statements ending with ";" at a line's end, "--" comment lines, and lines
// beginning with "@" that name what to do with the rows that would break the
// next statement's new key (see Fixes below). Every statement must be safe to
// run again (IF NOT EXISTS), because a step cut half-way is run again from its
// start. ALTER TABLE statements are sent with ALGORITHM=INPLACE, LOCK=NONE
// (stations keep reading and writing the table while it is rebuilt) and again
// without when the server has no online form for them.
//
// The table schema_upgrade records the steps that ran. The program checks at
// login that every step it knows is recorded; a database that has more (made
// by a newer version) is accepted.
namespace SchemaUpgrade {

struct Step {
    int number = 0;
    QString name;     // the file name without ".sql": "0002-chaves-unicas"
    QString text;
};

// The steps built into this program, by number.
const QList<Step>& steps();

// The command an administrator runs at a branch to apply the steps.
QString command();

// The steps of steps() that the database has not recorded (all of them when it
// has no record table).
QList<int> missingSteps(db::Connection& conn);

// What the clerk is told at login when steps are missing; nothing when none is.
std::optional<QString> loginRefusal(db::Connection& conn);

// One row changed, or found and left alone, to let a new key in.
struct Change {
    QString table, column;
    QString empresa;                 // the row's company, empty where the table has none
    QString oldValue, newValue;      // newValue empty: not changed
    QString note;
};

struct Options {
    int lockWaitSeconds = 0;         // wait for another upgrade this long (0: refuse at once)
    int lastStep = INT_MAX;          // stop after this step
    std::function<void(const QString&)> progress;   // one line per step and per command
};

struct Result {
    QList<int> applied;              // steps run now
    QList<Change> changes;           // rows renumbered, or duplicates left alone
};

// The upgrade cannot go on: another one runs, or a table the central system
// keeps holds one key twice. Nothing more is done; what ran is kept.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Applies the missing steps in order. Writes made to rows go through the
// journal, like every write of the program. Throws Refused, or db::DbError when
// a statement fails (the steps recorded so far stay; running again goes on).
// result receives what was done so far even when it throws.
void run(db::Connection& conn, const Options& options, Result& result);

// The report of the changes: a header and one tab-separated line per change.
QString reportText(const QList<Change>& changes);

// The text of the statement run for one ALTER TABLE statement of a step, in its
// online form.
QString onlineForm(const QString& statement);

// A step's commands: statements and the directives before them.
struct Command {
    QStringList directives;          // "@renumber agenda id - dthinicial", ...
    QString sql;
};
QList<Command> parse(const QString& stepText);

} // namespace SchemaUpgrade
