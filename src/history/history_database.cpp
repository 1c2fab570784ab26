// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/history_database.h"

#include "core/log_categories.h"
#include "core/private_files.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>

namespace {

// Stores print requests, and time gaps with their reasons, in one SQLite file over a connection
// named for this object. open() comes first: a writer checks, creates or upgrades the file and
// moves aside one it cannot use, while a reader accepts just the current schema. Before that, the
// calls that read or write rows give back nothing, zero or false. A print is inserted, then
// updated by its id as it is sent, answered and followed. markAtStart() sorts what an earlier run
// left unfinished, and prune() deletes old entries. Times are UTC text of one shape, so SQL
// compares them as strings.
QString isoText(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// A null QString binds as SQL NULL; the columns hold text, empty or not.
QString text(const QString& value)
{
    return value.isNull() ? QString(QLatin1String("")) : value;
}
// An empty text gives an invalid QDateTime, the same state by which insert() recognises a job time
// that was not set.
QDateTime fromIso(const QString& text)
{
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
}

// QSqlDatabase connections are named, per process.
QString newConnectionName()
{
    // Two objects sharing a name would share, and on destruction remove, one connection. The
    // counter gives print-history-0, then print-history-1; only uniqueness matters, so relaxed
    // ordering is enough.
    static QAtomicInteger<quint64> next;
    return QStringLiteral("print-history-%1").arg(next.fetchAndAddRelaxed(1));
}

// The table in its newest shape, for a new file. On an older file IF NOT EXISTS leaves the table
// as it is, and SchemaSteps adds what it lacks. A new column therefore belongs both here and in a
// step, with SchemaVersion raised.
const char* const Schema = R"(CREATE TABLE IF NOT EXISTS prints (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    arrived_at TEXT NOT NULL,
    source TEXT NOT NULL,
    game TEXT NOT NULL,
    game_name TEXT NOT NULL,
    printer_name TEXT NOT NULL,
    printer_url TEXT NOT NULL,
    cups_job_id INTEGER NOT NULL DEFAULT 0,
    outcome TEXT NOT NULL DEFAULT 'pending',
    outcome_text TEXT NOT NULL DEFAULT '',
    job_state TEXT NOT NULL DEFAULT '',
    job_state_at TEXT NOT NULL DEFAULT '',
    remark TEXT NOT NULL DEFAULT '',
    sender_id TEXT NOT NULL DEFAULT '',
    sender_name TEXT NOT NULL DEFAULT '',
    route TEXT NOT NULL DEFAULT '',
    late INTEGER NOT NULL DEFAULT 0,
    offered INTEGER NOT NULL DEFAULT 0))";

// Run as an upgrade step and again by openFile(), so it has to tolerate a table that already
// exists.
const char* const GapsSchema = R"(CREATE TABLE IF NOT EXISTS gaps (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    from_at TEXT NOT NULL,
    to_at TEXT NOT NULL,
    reason TEXT NOT NULL DEFAULT ''))";

// What each version added to the one before, in order: version 2 the remark
// and the sender, version 3 the route that chose the printer, version 4
// whether a card came late, and the gaps, version 5 whether a start offered
// the entry. Old entries read as having none
// of them.
struct SchemaStep
{
    int version;
    const char* sql;
};
// upgradeFrom() runs these from top to bottom, so a new step goes at the end with the highest
// version. A step that files have already passed is not run on them again; changing it would reach
// older files only.
const SchemaStep SchemaSteps[] = {
    {2, "ALTER TABLE prints ADD COLUMN remark TEXT NOT NULL DEFAULT ''"},
    {2, "ALTER TABLE prints ADD COLUMN sender_id TEXT NOT NULL DEFAULT ''"},
    {2, "ALTER TABLE prints ADD COLUMN sender_name TEXT NOT NULL DEFAULT ''"},
    {3, "ALTER TABLE prints ADD COLUMN route TEXT NOT NULL DEFAULT ''"},
    {4, "ALTER TABLE prints ADD COLUMN late INTEGER NOT NULL DEFAULT 0"},
    {4, GapsSchema},
    {5, "ALTER TABLE prints ADD COLUMN offered INTEGER NOT NULL DEFAULT 0"},
};

// The order is a contract with recordFrom(), which reads by position: id is 0 and late is 16.
// `offered` is left out because only the SQL in markAtStart() uses it.
const char* const Columns =
    "id, arrived_at, source, game, game_name, printer_name, printer_url, "
    "cups_job_id, outcome, outcome_text, job_state, job_state_at, remark, sender_id, sender_name, route, late";

// The query must stand on a row selected with Columns.
PrintRecord recordFrom(const QSqlQuery& q)
{
    PrintRecord r;
    r.id = q.value(0).toLongLong();
    r.arrivedAt = fromIso(q.value(1).toString());
    r.source = PrintRecord::sourceNamed(q.value(2).toString()).value_or(PrintRecord::Source::Whisper);
    r.game = q.value(3).toString();
    r.gameName = q.value(4).toString();
    r.printerName = q.value(5).toString();
    r.printerUrl = q.value(6).toString();
    r.cupsJobId = q.value(7).toInt();
    // An outcome text that outcomeNamed() does not know reads as Pending here, while the SQL
    // filters compare the stored text itself. Such a row is thus shown as pending but not matched
    // by outcome = 'pending'.
    r.outcome = PrintRecord::outcomeNamed(q.value(8).toString()).value_or(PrintRecord::Outcome::Pending);
    r.outcomeText = q.value(9).toString();
    r.jobState = q.value(10).toString();
    r.jobStateAt = fromIso(q.value(11).toString());
    r.remark = q.value(12).toString();
    r.senderId = q.value(13).toString();
    r.senderName = q.value(14).toString();
    r.route = q.value(15).toString();
    r.late = q.value(16).toBool();
    return r;
}

} // namespace

HistoryDatabase::HistoryDatabase(QString path)
    : m_path(std::move(path))
    , m_connection(newConnectionName())
{ }

HistoryDatabase::~HistoryDatabase()
{
    if (QSqlDatabase::contains(m_connection)) {
        // `false` asks for the handle without opening the connection. The temporary handle is gone
        // by the end of this statement, which removeDatabase() needs: Qt warns about a connection
        // still in use when a handle is alive.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool HistoryDatabase::open(Role role)
{
    // A second call returns at once and does not look at its role.
    if (m_open)
        return true;
    // Asked before the file is touched: without the driver every open would fail, and a good
    // history would be taken for a damaged one and moved aside.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        m_error = QStringLiteral("Qt's SQLite driver is not installed");
        return false;
    }
    if (role == Role::Reader)
        return openForReading();
    if (openFile())
        return true;
    // The file is there but is not a history this program can read: keep
    // it for whoever wants to look, and start again.
    const QString why = m_error;
    // With no file there is nothing to move, for instance when the folder could not be made, and
    // the error from the first try stands. After a move, openFile() gets one more try and its
    // result is final.
    if (!QFile::exists(m_path) || !moveAside(why))
        return false;
    return openFile();
}

bool HistoryDatabase::openFile()
{
    m_open = false;
    // Player names and printer addresses: the user's alone, whichever way
    // in opens the history first. SQLite gives its -wal and -shm files the
    // main file's mode.
    if (!makePrivateFolder(QFileInfo(m_path).absolutePath(), &m_error) || !makePrivateFile(m_path, &m_error))
        return false;
    // SQLite follows links; the main file was opened without (above), and
    // its journal files are looked at before SQLite writes them.
    for (const char* journal : {"-wal", "-shm"})
        if (folderFacts(m_path + QLatin1String(journal)).isLink) {
            m_error = QStringLiteral("%1%2 is a symbolic link").arg(m_path, QLatin1String(journal));
            return false;
        }
    // The second try after moveAside() finds the connection already registered and reuses it;
    // adding the same name again would replace it with a warning.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? QSqlDatabase::database(m_connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // A writer that holds the lock briefly must not fail a read outright.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
        m_error = db.lastError().text();
        return false;
    }
    // The first statement that reads the file tells a damaged one. Each
    // query ends before the next: an unfinished one holds a transaction
    // open, and the journal mode cannot change inside one.
    {
        QSqlQuery q(db);
        // A sound file answers with the single row "ok"; a damaged one gives a description of the
        // damage instead, which becomes the error text. That text is read before finish() drops
        // the row.
        if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()
            || q.value(0).toString() != QLatin1String("ok")) {
            m_error = q.lastError().isValid() ? q.lastError().text()
                                              : QStringLiteral("integrity check: ") + q.value(0).toString();
            q.finish();
            db.close();
            return false;
        }
    }
    int version = -1;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
            version = q.value(0).toInt();
    }
    if (version < 0 || version > SchemaVersion) {
        m_error = QStringLiteral("schema version %1 is not one this station knows").arg(version);
        db.close();
        return false;
    }
    // The chain stops at the first failure, and its order matters. Version 0 gets the whole table
    // from Schema and skips the upgrade; version 3 keeps its table and goes through
    // upgradeFrom(3). The index and the version number come last, so a file whose tables could not
    // be completed is not stamped as current here.
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        || !exec(QString::fromLatin1(Schema)) || (version >= 1 && version < SchemaVersion && !upgradeFrom(version))
        || !exec(QString::fromLatin1(GapsSchema))
        || !exec(QStringLiteral("CREATE INDEX IF NOT EXISTS prints_arrived ON prints(arrived_at)"))
        || !exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion))) {
        db.close();
        return false;
    }
    m_open = true;
    return true;
}

// Does none of the writer's work: no integrity check, no tables, no upgrade, no moving aside. A
// writer has to have brought the file to the current schema before a reader can open it.
bool HistoryDatabase::openForReading()
{
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? QSqlDatabase::database(m_connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
        m_error = db.lastError().text();
        return false;
    }
    int version = -1;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
            version = q.value(0).toInt();
    }
    // Stricter than the writer, which also takes older versions: the queries here name columns
    // that an older file lacks, and a reader does not add them.
    if (version != SchemaVersion) {
        m_error = QStringLiteral("schema version %1 is not one this station knows").arg(version);
        db.close();
        return false;
    }
    m_open = true;
    return true;
}

bool HistoryDatabase::upgradeFrom(int version)
{
    // One transaction: a file left half upgraded would read as neither version.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    for (const SchemaStep& step : SchemaSteps)
        if (step.version > version && !exec(QString::fromLatin1(step.sql))) {
            db.rollback();
            return false;
        }
    // SQLite keeps user_version in the file under the same transaction, so the new columns and the
    // new number arrive together or not at all.
    if (!exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion)) || !db.commit()) {
        db.rollback();
        return false;
    }
    qCInfo(lcHistory).noquote() << QStringLiteral("%1 upgraded to schema version %2").arg(m_path).arg(SchemaVersion);
    return true;
}

bool HistoryDatabase::moveAside(const QString& why)
{
    // Closed before the rename, so that SQLite no longer works on the file under its old name.
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
    const QString aside =
        m_path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(m_path, aside)) {
        m_error = QStringLiteral("%1 is damaged (%2) and could not be moved aside").arg(m_path, why);
        qCWarning(lcHistory).noquote() << m_error;
        return false;
    }
    // The journal files belong to the old file: a new database must not
    // pick them up.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString part = m_path + QLatin1String(suffix);
        if (QFile::exists(part))
            QFile::rename(part, aside + QLatin1String(suffix));
    }
    m_movedAside = aside;
    qCWarning(lcHistory).noquote()
        << QStringLiteral("%1 could not be read (%2); moved it to %3 and started a new one").arg(m_path, why, aside);
    return true;
}

bool HistoryDatabase::exec(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(sql))
        return true;
    m_error = q.lastError().text();
    return false;
}

// Binds by position: `values` must follow the order of the question marks in `sql`. True means the
// statement ran, not that a row matched; an UPDATE for an unknown id succeeds too.
bool HistoryDatabase::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(sql);
    for (const QVariant& value : values)
        q.addBindValue(value);
    if (q.exec())
        return true;
    m_error = q.lastError().text();
    return false;
}

// Returns the new row's id, or 0 on failure; SQLite numbers these rows from 1, so 0 cannot be
// mistaken for an entry. `r.id` is ignored, and `offered` takes its default of 0.
qint64 HistoryDatabase::insert(const PrintRecord& r)
{
    if (!m_open)
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT INTO prints (arrived_at, source, game, game_name, printer_name, printer_url, "
                             "cups_job_id, outcome, outcome_text, job_state, job_state_at, remark, sender_id, "
                             "sender_name, route, late) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // prune() and the follow-up windows compare this column, so an entry without a valid time
    // takes the present one.
    q.addBindValue(isoText(r.arrivedAt.isValid() ? r.arrivedAt : QDateTime::currentDateTimeUtc()));
    q.addBindValue(PrintRecord::sourceName(r.source));
    q.addBindValue(text(r.game));
    q.addBindValue(text(r.gameName));
    q.addBindValue(text(r.printerName));
    q.addBindValue(text(r.printerUrl));
    q.addBindValue(r.cupsJobId);
    q.addBindValue(PrintRecord::outcomeName(r.outcome));
    q.addBindValue(text(r.outcomeText));
    q.addBindValue(text(r.jobState));
    q.addBindValue(r.jobStateAt.isValid() ? isoText(r.jobStateAt) : QString(QLatin1String("")));
    q.addBindValue(text(r.remark));
    q.addBindValue(text(r.senderId));
    q.addBindValue(text(r.senderName));
    q.addBindValue(text(r.route));
    q.addBindValue(r.late ? 1 : 0);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return 0;
    }
    return q.lastInsertId().toLongLong();
}

bool HistoryDatabase::recordAnswer(qint64 id, int cupsJobId, PrintRecord::Outcome outcome, const QString& answer,
                                   const QString& remark)
{
    return m_open
        && exec(QStringLiteral(
                    "UPDATE prints SET cups_job_id = ?, outcome = ?, outcome_text = ?, remark = ? WHERE id = ?"),
                {cupsJobId, PrintRecord::outcomeName(outcome), text(answer), text(remark), id});
}

// Puts the outcome back to pending, also for a held request that is now sent. If no answer is
// recorded before the next start, markAtStart() then finds it and marks it interrupted.
bool HistoryDatabase::recordSent(qint64 id, const QString& printerName, const QString& printerUrl, const QString& route)
{
    return m_open
        && exec(QStringLiteral(
                    "UPDATE prints SET printer_name = ?, printer_url = ?, route = ?, outcome = 'pending' WHERE id = ?"),
                {text(printerName), text(printerUrl), text(route), id});
}

bool HistoryDatabase::recordJobState(qint64 id, const QString& state, const QDateTime& at)
{
    return m_open
        && exec(QStringLiteral("UPDATE prints SET job_state = ?, job_state_at = ? WHERE id = ?"),
                {text(state), isoText(at), id});
}

QList<PrintRecord> HistoryDatabase::list(int limit) const
{
    QList<PrintRecord> records;
    if (!m_open)
        return records;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM prints ORDER BY id DESC LIMIT ?").arg(QLatin1String(Columns)));
    // SQLite reads a negative LIMIT as no limit, so list(0) returns the whole history, newest
    // first.
    q.addBindValue(limit > 0 ? limit : -1);
    if (!q.exec())
        return records;
    while (q.next())
        records << recordFrom(q);
    return records;
}

std::optional<PrintRecord> HistoryDatabase::find(qint64 id) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1 FROM prints WHERE id = ?").arg(QLatin1String(Columns)));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return recordFrom(q);
}

// Pending and held prints stay whatever their age, and so does anything that arrived today. Of the
// rest, those older than KeepDays go, and so do those beyond the newest KeepEntries, except that
// interrupted and unconfirmed ones leave by age alone. Gaps go by age or by number.
bool HistoryDatabase::prune(const QDateTime& now)
{
    // Midnight is the local one, turned into UTC to match the stored text: two hours ahead of UTC,
    // today begins at 22:00 of the day before.
    const QDateTime today = QDateTime(now.toLocalTime().date(), QTime(0, 0)).toUTC();
    const QString old = isoText(now.addDays(-KeepDays));
    // The subquery finds the newest id that is over the limit. With ids 1 to 5 and a limit of 3,
    // OFFSET 3 lands on id 2, so 1 and 2 are over. With no more rows than the limit it yields
    // NULL, the comparison is not true, and nothing is deleted for number.
    return m_open
        && exec(QStringLiteral("DELETE FROM prints WHERE outcome NOT IN ('pending', 'held') AND arrived_at < ? AND "
                               "(arrived_at < ? OR (outcome NOT IN ('interrupted', 'unconfirmed') AND id <= "
                               "(SELECT id FROM prints ORDER BY id DESC LIMIT 1 OFFSET ?)))"),
                {isoText(today), old, KeepEntries})
        && exec(QStringLiteral("DELETE FROM gaps WHERE to_at < ? OR id <= "
                               "(SELECT id FROM gaps ORDER BY id DESC LIMIT 1 OFFSET ?)"),
                {old, KeepEntries});
}

bool HistoryDatabase::remove(qint64 id)
{
    return m_open && exec(QStringLiteral("DELETE FROM prints WHERE id = ?"), {id});
}

qint64 HistoryDatabase::insertGap(const HistoryGap& gap)
{
    if (!m_open)
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT INTO gaps (from_at, to_at, reason) VALUES (?, ?, ?)"));
    q.addBindValue(isoText(gap.from));
    q.addBindValue(isoText(gap.to));
    q.addBindValue(text(gap.reason));
    if (!q.exec()) {
        m_error = q.lastError().text();
        return 0;
    }
    return q.lastInsertId().toLongLong();
}

// Selects by the end of a gap, so one that began before `since` and reached into it is included.
QList<HistoryGap> HistoryDatabase::gaps(const QDateTime& since) const
{
    QList<HistoryGap> found;
    if (!m_open)
        return found;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // ISO texts in UTC with milliseconds sort as the times they name.
    q.prepare(QStringLiteral("SELECT id, from_at, to_at, reason FROM gaps WHERE to_at >= ? ORDER BY from_at DESC, id DESC"));
    q.addBindValue(since.isValid() ? isoText(since) : QString(QLatin1String("")));
    if (!q.exec())
        return found;
    while (q.next())
        found << HistoryGap{q.value(0).toLongLong(), fromIso(q.value(1).toString()), fromIso(q.value(2).toString()),
                            q.value(3).toString()};
    return found;
}

// MAX over an empty table is NULL, which COALESCE turns into 0. It is the highest id still in the
// table, so removing the newest entry lowers it.
qint64 HistoryDatabase::lastId() const
{
    if (!m_open)
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    return q.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM prints")) && q.next() ? q.value(0).toLongLong() : 0;
}

// Lists entries with no CUPS job id, oldest first. Pending and held ones come whatever their age,
// interrupted ones only from the last FollowAgainHours.
QList<PrintRecord> HistoryDatabase::unanswered(const QDateTime& now) const
{
    QList<PrintRecord> found;
    if (!m_open)
        return found;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // Interrupted entries without a job id are asked about again: a start
    // that could not ask CUPS, or an older station that never named its
    // jobs after their entries, may have marked a card CUPS had taken.
    q.prepare(QStringLiteral("SELECT %1 FROM prints WHERE cups_job_id = 0 AND (outcome IN ('pending', 'held') "
                             "OR (outcome = 'interrupted' AND arrived_at >= ?)) ORDER BY id")
                  .arg(QLatin1String(Columns)));
    q.addBindValue(isoText(now.addSecs(-qint64(FollowAgainHours) * 3600)));
    if (!q.exec())
        return found;
    while (q.next())
        found << recordFrom(q);
    return found;
}

// Closes an entry from unanswered() whose job turned up after all. Outcome, job id and job state
// change in one statement, so no reader sees a job id beside the old outcome. With its job id set,
// the entry leaves unanswered() and can be followed by markAtStart().
bool HistoryDatabase::recordFound(qint64 id, int cupsJobId, const QString& jobState, const QDateTime& at)
{
    return m_open
        && exec(QStringLiteral("UPDATE prints SET cups_job_id = ?, outcome = ?, outcome_text = ?, job_state = ?, "
                               "job_state_at = ? WHERE id = ?"),
                {cupsJobId, PrintRecord::outcomeName(PrintRecord::Outcome::Printed), PrintRecord::foundText(),
                 text(jobState), isoText(at), id});
}

// Sorts unfinished entries into the lists of a StartMarking and marks them as dealt with. `upTo`
// limits the listing and marking to ids from before: with 40, a print inserted as 41 by the
// present run stays pending. Zero or less means no limit. On failure it rolls back and returns
// none, so nothing is marked without being reported.
std::optional<HistoryDatabase::StartMarking> HistoryDatabase::markAtStart(const QDateTime& now, qint64 upTo)
{
    if (!m_open)
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // Read and marked in one transaction: what is listed is exactly what
    // was marked.
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return std::nullopt;
    }
    StartMarking found;
    // Takes the error text before the rollback, while the failed query still holds it.
    const auto fail = [&](const QSqlQuery& q) {
        m_error = q.lastError().text();
        db.rollback();
        return std::nullopt;
    };
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The two updates below repeat these conditions and this id limit. They have to change
        // together, or entries would be marked without being listed, or listed and left unmarked.
        q.prepare(QStringLiteral("SELECT %1 FROM prints WHERE id <= ? AND (outcome IN ('pending', 'held') "
                                 "OR (outcome = 'unconfirmed' AND offered = 0)) ORDER BY id")
                      .arg(QLatin1String(Columns)));
        q.addBindValue(upTo > 0 ? upTo : std::numeric_limits<qint64>::max());
        if (!q.exec())
            return fail(q);
        while (q.next()) {
            PrintRecord r = recordFrom(q);
            if (r.outcome == PrintRecord::Outcome::Held) {
                found.notApproved << r;
            } else if (r.outcome == PrintRecord::Outcome::Unconfirmed) {
                found.unconfirmed << r;
            } else {
                // The row was read before the UPDATE below, so the copy is given the same outcome
                // and text that the table is about to get.
                r.outcome = PrintRecord::Outcome::Interrupted;
                r.outcomeText = PrintRecord::interruptedText();
                found.interrupted << r;
            }
        }
    }
    {
        QSqlQuery q(db);
        // A held request still waits for a person's yes: a start that found
        // it sent nobody's answer, so it stays held.
        q.prepare(QStringLiteral("UPDATE prints SET outcome = ?, outcome_text = ? WHERE outcome = 'pending' "
                                 "AND id <= ?"));
        q.addBindValue(PrintRecord::outcomeName(PrintRecord::Outcome::Interrupted));
        q.addBindValue(PrintRecord::interruptedText());
        q.addBindValue(upTo > 0 ? upTo : std::numeric_limits<qint64>::max());
        if (!q.exec())
            return fail(q);
    }
    {
        QSqlQuery q(db);
        // Lets an unconfirmed entry be offered by one start only: the outcome stays, but with the
        // flag set the SELECT above passes it by next time.
        q.prepare(QStringLiteral("UPDATE prints SET offered = 1 WHERE outcome = 'unconfirmed' AND offered = 0 "
                                 "AND id <= ?"));
        q.addBindValue(upTo > 0 ? upTo : std::numeric_limits<qint64>::max());
        if (!q.exec())
            return fail(q);
    }
    {
        // "stopped" is no end: a stopped job prints once its printer runs again.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Collects jobs CUPS has taken whose last known state is not an end, so that they can be
        // watched again. The age limit keeps out old jobs whose end was never recorded.
        q.prepare(QStringLiteral("SELECT %1 FROM prints WHERE outcome IN ('printed', 'queued') AND cups_job_id > 0 "
                                 "AND job_state NOT IN ('completed', 'canceled', 'aborted', 'unknown') "
                                 "AND arrived_at >= ? ORDER BY id")
                      .arg(QLatin1String(Columns)));
        q.addBindValue(isoText(now.addSecs(-qint64(FollowAgainHours) * 3600)));
        if (!q.exec())
            return fail(q);
        while (q.next())
            found.followAgain << recordFrom(q);
    }
    // The lists are handed out only once the marks are committed; otherwise the next start would
    // list the same entries again.
    if (!db.commit()) {
        m_error = db.lastError().text();
        db.rollback();
        return std::nullopt;
    }
    return found;
}
