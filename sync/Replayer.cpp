/*
 * Applies a branch's journal (logsync rows with origem = -1) to the central database in id order,
 * and keeps the branch's progress in its syncmarca row. run claims that row for this copy, reads
 * the mark, then calls applyBatch until the journal runs dry or a stop comes. Each batch's
 * statements and the mark's advance commit in one central transaction. Transient errors roll back
 * and retry after a growing pause, while a Halt ends the run with its outcome. A full batch starts
 * reading the next one on another thread, and skip uses the same claim to move the mark past one
 * row, logged in syncsalto.
 */
#include "sync/Replayer.h"

#include "db/Literals.h"
#include "db/Transaction.h"
#include "sync/Progress.h"
#include "sync/Statement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>
#include <QVector>

#include <algorithm>

namespace replay {

QString serverText(const db::DbError& e)
{
    // A nonzero code is shown in parentheses before the message, so code 42 gives "(42) " followed
    // by the message; code 0 gives the message alone.
    return e.code() ? QStringLiteral("(%1) %2").arg(e.code()).arg(e.message()) : e.message();
}

namespace {

// Worth trying again: the connection went away, or the server undid the
// transaction for a conflict or a lock wait. Anything else is a refusal.
bool transient(const db::DbError& e)
{
    return e.isConnectionLost() || e.isDeadlock() || e.code() == 1205 || e.code() == 1047 || e.code() == 1180
        || e.code() == 1181;
}

// Thrown inside a batch to leave it with an outcome other than a transient error.
struct Halt {
    Outcome outcome;
    QString message;
    int stoppedAt = 0;
};

// The central server as host:port, computed by the server. It is stored in servidor when claiming,
// because a session id only means something on the server that issued it.
const QString kServer = QStringLiteral("concat(@@hostname, ':', @@port)");

// Bytes of statements sent in one exchange at most (well below the server's packet limit).
constexpr qsizetype kExchangeBytes = 512 * 1024;

} // namespace

Replayer::Replayer(db::Connection& branch, db::Connection& central, const Settings& settings)
    : m_branch(branch), m_central(central), m_settings(settings)
{
    // Host, process id and a random number below 100000 name this copy; dono holds this name, and
    // every ownership check compares against it.
    m_me = QStringLiteral("%1 pid %2 #%3")
               .arg(QSysInfo::machineHostName())
               .arg(QCoreApplication::applicationPid())
               .arg(QRandomGenerator::global()->generate() % 100000);
}

void Replayer::createTables(db::Connection& central)
{
    central.exec(QStringLiteral(
        "create table if not exists `syncmarca` ("
        " `filial` VARCHAR(60) NOT NULL,"
        " `ultimo` INT NOT NULL DEFAULT 0,"
        " `aplicadas` BIGINT NOT NULL DEFAULT 0,"
        " `dono` VARCHAR(120) NOT NULL DEFAULT '',"
        " `servidor` VARCHAR(120) NOT NULL DEFAULT '',"
        " `sessao` BIGINT NOT NULL DEFAULT 0,"
        " `vivo` DATETIME NULL,"
        " `parado` INT NULL,"
        " `erro` TEXT NULL,"
        " PRIMARY KEY (`filial`)"
        ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci"));
    central.exec(QStringLiteral(
        "create table if not exists `syncsalto` ("
        " `filial` VARCHAR(60) NOT NULL,"
        " `id` INT NOT NULL,"
        " `sql` LONGTEXT NOT NULL,"
        " `erro` TEXT NOT NULL,"
        " `operador` VARCHAR(60) NOT NULL DEFAULT '',"
        " `dth` DATETIME NULL,"
        " PRIMARY KEY (`filial`, `id`)"
        ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci"));
}

void Replayer::notice(const QString& text)
{
    if (onNotice) onNotice(text);
}

bool Replayer::pause(int ms)
{
    // Sleeps in 50 ms steps so that a stop is seen within one step; pause(2000) makes at most 40
    // sleeps.
    for (int waited = 0; waited < ms && !m_stop; waited += 50) QThread::msleep(50);
    return !m_stop;
}

int Replayer::markNow()
{
    return m_central.scalar(QStringLiteral("select ultimo from syncmarca where filial = ") + Q(m_settings.branch))
        .toInt();
}

// Makes this copy the one at work on the branch, or says who is.
bool Replayer::claim(QString* message)
{
    const QString filial = Q(m_settings.branch);
    bool told = false;
    while (!m_stop) {
        // This runs before the transaction so that the row surely exists when it is locked, and it
        // does nothing for a branch that is already there.
        m_central.exec(QStringLiteral("insert ignore into syncmarca (filial) values (") + filial + QChar(')'));
        db::Transaction t(m_central);
        // Locks the branch's row until commit, so two copies claiming at once are decided one
        // after the other.
        auto rs = m_central.select(QStringLiteral("select dono, servidor = ") + kServer
                                   + QStringLiteral(", sessao, coalesce(timestampdiff(second, vivo, now()), 0) "
                                                    "from syncmarca where filial = ")
                                   + filial + QStringLiteral(" for update"));
        rs->next();
        const QString dono = rs->value(0).toString();
        const bool sameServer = rs->value(1).toInt() == 1;
        const qint64 sessao = rs->value(2).toLongLong();
        const qint64 silent = rs->value(3).toLongLong();
        // The row is free when nobody owns it, this copy already does, or the owner has not
        // updated vivo for more than staleSeconds. Otherwise the recorded session is looked up
        // only on the server that recorded it, and a count of zero means the owner's connection is
        // gone.
        bool free = dono.isEmpty() || dono == m_me || silent > m_settings.staleSeconds;
        // A copy killed or cut off leaves its name behind; its session on this
        // server tells whether it is still there.
        if (!free && sameServer && sessao > 0)
            free = m_central.scalar(QStringLiteral("select count(*) from information_schema.processlist where id = ")
                                    + QString::number(sessao)).toInt() == 0;
        if (free) {
            m_central.exec(QStringLiteral("update syncmarca set dono = ") + Q(m_me) + QStringLiteral(", servidor = ")
                           + kServer + QStringLiteral(", sessao = connection_id(), vivo = now() where filial = ")
                           + filial);
            t.commit();
            return true;
        }
        const QString busy = QStringLiteral("Outra cópia do replicador (%1) já está aplicando o diário da filial %2.")
                                 .arg(dono, m_settings.branch);
        if (!m_settings.wait) {
            *message = busy + QStringLiteral(" Esta cópia não aplicou nada.");
            return false;
        }
        // The busy notice is given only once per claim, however long the wait lasts.
        if (!told) notice(busy + QStringLiteral(" Aguardando que ela termine..."));
        told = true;
        // Committing releases the row lock before the pause, so the owner can keep updating vivo
        // meanwhile.
        t.commit();
        pause(2000);
    }
    *message = QStringLiteral("Interrompido antes de começar: nada foi aplicado.");
    return false;
}

void Replayer::release()
{
    try {
        // The owner is cleared only while it is still this copy, so a copy that lost the branch
        // does not free the new owner's claim.
        m_central.exec(QStringLiteral("update syncmarca set dono = '', sessao = 0 where filial = ")
                       + Q(m_settings.branch) + QStringLiteral(" and dono = ") + Q(m_me));
    } catch (const db::DbError&) {
        // Gone with the connection: the next copy finds the session ended.
    }
}

void Replayer::recordStop(int id, const QString& error)
{
    // parado and erro stay until a batch is applied, which sets both back to null.
    m_central.exec(QStringLiteral("update syncmarca set parado = ") + Q(id) + QStringLiteral(", erro = ") + Q(error)
                   + QStringLiteral(" where filial = ") + Q(m_settings.branch));
}

void Replayer::showProgress(qint64 done, bool force)
{
    // Nothing is shown while m_total is 0, which means a backlog of one batch or less. Unless
    // forced, lines come at most every 500 ms.
    if (!onProgress || m_total <= 0) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!force && m_shownMs >= 0 && now - m_shownMs < 500) return;
    m_shownMs = now;
    m_total = std::max(m_total, done);
    onProgress(progressLine(done, m_total, (now - m_startMs) / 1000.0));
}

Replayer::~Replayer()
{
    // The read-ahead task calls readRows on this object, so it must finish before the object goes.
    if (m_next.valid()) m_next.wait();
}

QVector<Replayer::Row> Replayer::readRows(int after, int below)
{
    QVector<Row> rows;
    // below is exclusive and 0 means no limit; at least one row is asked for even when batch is
    // below 1.
    const QString limit = below > 0 ? QStringLiteral(" and id < ") + QString::number(below) : QString();
    auto rs = m_branch.select(QStringLiteral("select id, `sql` from logsync where origem = -1 and id > ")
                              + QString::number(after) + limit + QStringLiteral(" order by id limit ")
                              + QString::number(std::max(1, m_settings.batch)));
    rows.reserve(int(rs->rowCount()));
    while (rs->next()) rows.append(Row{rs->value(0).toInt(), rs->value(1).toString()});
    return rows;
}

// The rows after the mark (below the refused row, if any): the ones read ahead
// when they are the right ones, otherwise read now. The branch connection is
// used by one thread at a time: whatever was read ahead is waited for first.
QVector<Replayer::Row> Replayer::takeRows()
{
    if (m_next.valid()) {
        const int after = m_nextAfter;
        QVector<Row> ahead;
        try {
            // A failed read-ahead is rethrown only when its rows were to be used; otherwise the
            // error is dropped and the rows are read again below.
            ahead = m_next.get();
        } catch (const db::DbError&) {
            if (after == m_mark && m_limit == 0) throw;
            ahead.clear();
        }
        if (after == m_mark && m_limit == 0) return ahead;
    }
    return readRows(m_mark, m_limit);
}

Replayer::Step Replayer::applyBatch(Report& r)
{
    const QString filial = Q(m_settings.branch);
    // Read before the central transaction begins, so that it stays short
    // whatever the branch's link.
    if (m_limit > 0 && m_mark + 1 >= m_limit) m_limit = 0;
    QVector<Row> rows = takeRows();
    // Ids run without a gap (each is the previous one + 1, in commit order); a
    // missing row is never passed silently. The first row ever applied may be
    // any (a journal cleaned up before the replayer was started).
    int expected = m_mark + 1;
    // With mark 10 and rows 11, 12 and 14, the loop stops at 14 (it expects 13), and the batch
    // keeps 11 and 12. The next batch starts at 14 and halts on the missing row 13. With mark 0,
    // the first row sets expected.
    for (int i = 0; i < rows.size(); ++i, ++expected) {
        if (rows[i].id == expected || (m_mark == 0 && i == 0)) {
            expected = rows[i].id;
            continue;
        }
        if (i == 0) {
            const QString why = QStringLiteral("linha ausente do diário (a seguinte é a %1)").arg(rows[0].id);
            recordStop(m_mark + 1, why);
            throw Halt{Outcome::Refused,
                       QStringLiteral("Replicação parada na filial %1: falta a linha %2 do diário (a seguinte é a %3).\n"
                                      "Nada depois dela foi aplicado. Se ela não existe mais de propósito, rode com "
                                      "--pular %2.")
                           .arg(m_settings.branch).arg(m_mark + 1).arg(rows[0].id),
                       m_mark + 1};
        }
        rows.resize(i);
        break;
    }

    db::Transaction t(m_central);
    {
        // Under the row lock the owner and mark are read again: another copy's ownership halts
        // this one, and a mark moved meanwhile, for instance by a skip, restarts from there.
        auto rs = m_central.select(QStringLiteral("select ultimo, dono from syncmarca where filial = ") + filial
                                   + QStringLiteral(" for update"));
        rs->next();
        if (rs->value(1).toString() != m_me)
            throw Halt{Outcome::Busy,
                       QStringLiteral("Outra cópia do replicador (%1) assumiu a filial %2; esta cópia parou.")
                           .arg(rs->value(1).toString(), m_settings.branch)};
        const int mark = rs->value(0).toInt();
        if (mark != m_mark) {
            m_mark = mark;
            return Step::Again;
        }
    }
    if (rows.isEmpty()) {
        // Nothing new: the mark row says this copy is still at work.
        m_central.exec(QStringLiteral("update syncmarca set vivo = now(), sessao = connection_id() where filial = ")
                       + filial);
        t.commit();
        return Step::Empty;
    }

    // The statements to send, with the batch row each comes from; reads are passed over.
    qint64 reads = 0;
    QStringList sends;
    QVector<int> from;
    for (int i = 0; i < rows.size(); ++i) {
        const QString statement = statementOf(rows[i].text);
        // Read-only statements are counted in reads but never sent, and their rows still move the
        // mark.
        if (isReadOnly(statement)) {
            ++reads;
            continue;
        }
        sends << statement;
        from << i;
    }
    // Several statements to a server exchange (when the connection allows it).
    qint64 applied = 0;
    for (int first = 0; first < sends.size();) {
        int end = first;
        qsizetype bytes = 0;
        // A group holds at most perExchange statements and stops before its characters would reach
        // kExchangeBytes, yet it always holds one. With perExchange 50 and statements of 20 000
        // characters, 26 fit (520 000 characters), because a 27th would pass 524 288.
        while (end < sends.size() && end - first < m_settings.perExchange
               && (end == first || bytes + sends[end].size() < kExchangeBytes))
            bytes += sends[end++].size();
        std::optional<db::DbError> refused;
        // ran counts the statements that ran before the refused one, so first + ran indexes the
        // refused statement in sends.
        const int ran = m_central.execMany(sends.mid(first, end - first), &refused);
        applied += ran;
        if (refused) {
            // A transient refusal is rethrown, and run then rolls back the batch and tries again.
            if (transient(*refused)) throw *refused;
            // Take rows 101 to 200 with row 150 refused: the limit becomes 150, and rows 101 to
            // 149 are applied on the next pass. Then the limit clears and row 150 is tried alone;
            // if it is refused again as the first row, the run halts.
            const int i = from[first + ran];
            if (i > 0) {
                // The rows before it are applied on their own first (the
                // guard rolls this batch back).
                m_limit = rows[i].id;
                return Step::Again;
            }
            // Nothing of this batch stays; the mark row says where and why it stopped.
            m_central.rollback();
            recordStop(rows[i].id, serverText(*refused));
            throw Halt{Outcome::Refused,
                       QStringLiteral("Replicação parada na filial %1: o banco central recusou a linha %2 do "
                                      "diário.\nErro do servidor: %3\nComando: %4\nNada depois desta linha foi "
                                      "aplicado. Corrija a causa no banco central e rode de novo, ou, para pular "
                                      "esta linha de propósito, rode com --pular %2.")
                           .arg(m_settings.branch).arg(rows[i].id).arg(serverText(*refused), sends[first + ran]),
                       rows[i].id};
        }
        first = end;
    }
    // The last row read, read-only or not, becomes the mark, so trailing reads are not read again.
    const int last = rows.last().id;
    m_central.exec(QStringLiteral("update syncmarca set ultimo = ") + QString::number(last)
                   + QStringLiteral(", aplicadas = aplicadas + ") + QString::number(applied)
                   + QStringLiteral(", vivo = now(), sessao = connection_id(), parado = null, erro = null "
                                    "where filial = ")
                   + filial);
    t.commit();
    m_mark = last;
    r.applied += applied;
    r.reads += reads;
    // A full batch: more is likely waiting; it is read while this one's
    // successor is applied.
    if (rows.size() >= m_settings.batch && m_limit == 0) {
        // Reading ahead happens only when no limit is pending, since rows below a limit are read
        // again anyway.
        m_nextAfter = m_mark;
        m_next = std::async(std::launch::async, [this, after = m_mark] { return readRows(after, 0); });
    }
    m_done += rows.size();
    showProgress(m_done);
    return Step::Applied;
}

Report Replayer::run()
{
    Report r;
    int attempts = 0;
    bool claimed = false;
    bool toldLost = false;
    while (!m_stop) {
        try {
            // The claim is made once. After a transient error, the loop goes straight back to
            // applyBatch, whose ownership check finds any copy that took over meanwhile.
            if (!claimed) {
                if (!claim(&r.message)) {
                    r.outcome = m_stop ? Outcome::Done : Outcome::Busy;
                    break;
                }
                claimed = true;
                m_mark = markNow();
                // The backlog is counted only on the first successful claim, and one batch or less
                // sets m_total to 0, which keeps progress hidden.
                if (m_startMs == 0) {
                    // A backlog of more than one batch shows its progress.
                    m_total = m_branch.scalar(QStringLiteral("select count(*) from logsync where origem = -1 and id > ")
                                              + QString::number(m_mark)).toLongLong();
                    if (m_total <= m_settings.batch) m_total = 0;
                    m_startMs = QDateTime::currentMSecsSinceEpoch();
                }
            }
            const Step step = applyBatch(r);
            attempts = 0;
            toldLost = false;
            if (step == Step::Empty) {
                showProgress(m_done, true);
                // After the forced line, m_total 0 hides progress for the rest of the run,
                // including new rows found with follow.
                m_total = 0;
                if (!m_settings.follow) break;
                pause(m_settings.pollSeconds * 1000);
            }
        } catch (const Halt& h) {
            r.outcome = h.outcome;
            r.message = h.message;
            r.stoppedAt = h.stoppedAt;
            break;
        } catch (const db::DbError& e) {
            if (m_central.inTransaction()) m_central.rollback();
            // A negative retries allows unlimited attempts, and attempts restarts at 0 after each
            // successful batch.
            if (!transient(e) || (m_settings.retries >= 0 && ++attempts > m_settings.retries)) {
                r.outcome = Outcome::Failed;
                r.message = QStringLiteral("A replicação da filial %1 parou: %2\nO que foi aplicado está marcado; "
                                           "rode de novo para continuar de onde parou.")
                                .arg(m_settings.branch, serverText(e));
                break;
            }
            if (!toldLost)
                notice(QStringLiteral("Falha de conexão na filial %1: %2. Tentando de novo...")
                           .arg(m_settings.branch, serverText(e)));
            toldLost = true;
            // The pause doubles from 200 ms on the first retry (400, 800, 1 600, 3 200 ms) and
            // stays at 5 000 ms from the sixth retry on.
            pause(std::min(100 << std::min(attempts, 6), 5000));
        }
    }
    if (claimed) release();
    r.lastId = m_mark;
    return r;
}

// Only the row right after the mark can be skipped; this is checked against markNow and again
// under the row lock. An empty result means the row was skipped, and any other text says why not.
QString Replayer::skip(int id)
{
    QString message;
    if (!claim(&message)) return message;
    const QString filial = Q(m_settings.branch);
    m_mark = markNow();
    if (id != m_mark + 1) {
        release();
        return QStringLiteral("A linha %1 não é a próxima do diário da filial %2 (a próxima é a %3): nada foi pulado.")
            .arg(id).arg(m_settings.branch).arg(m_mark + 1);
    }
    const QVariant text = m_branch.scalar(QStringLiteral("select `sql` from logsync where origem = -1 and id = ")
                                          + QString::number(id));
    {
        db::Transaction t(m_central);
        auto rs = m_central.select(QStringLiteral("select ultimo, coalesce(erro, '') from syncmarca where filial = ")
                                   + filial + QStringLiteral(" for update"));
        rs->next();
        if (rs->value(0).toInt() != id - 1) {
            release();
            return QStringLiteral("O diário da filial %1 avançou enquanto a linha %2 era pulada: nada foi pulado.")
                .arg(m_settings.branch).arg(id);
        }
        // The stop reason held in the mark row goes into syncsalto with the statement and the
        // operator, and the operator is cut to the 60 characters its column takes.
        const QString erro = rs->value(1).toString();
        m_central.exec(QStringLiteral("insert into syncsalto (filial, id, `sql`, erro, operador, dth) values (")
                       + filial + QStringLiteral(", ") + Q(id) + QStringLiteral(", ") + Q(statementOf(text.toString()))
                       + QStringLiteral(", ") + Q(erro) + QStringLiteral(", ") + Q(m_settings.operatorName.left(60))
                       + QStringLiteral(", now())"));
        // The mark moves to the skipped id and the stop is cleared in the same commit as the
        // syncsalto entry.
        m_central.exec(QStringLiteral("update syncmarca set ultimo = ") + Q(id)
                       + QStringLiteral(", parado = null, erro = null where filial = ") + filial);
        t.commit();
    }
    m_mark = id;
    release();
    return {};
}

} // namespace replay
