// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/history_database.h"

#include "diagnostic_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Exercises HistoryDatabase against real SQLite files in a temporary folder: storing requests and
// their answers, pruning, marking at start, upgrading older schemas and moving unusable files
// aside. Entries come from this helper, go in through insert, and are then changed by
// recordAnswer, recordJobState or recordSent. Most tests read them back through list or find, and
// several open a second HistoryDatabase on the same path to stand for the next run. Where the
// database's own view is not enough, a plain Qt connection reads or alters the file directly; that
// connection has to be closed and dropped by name afterwards.
PrintRecord request(const QString& gameName, const QDateTime& at = QDateTime::currentDateTimeUtc())
{
    // The id and the outcome are left at their defaults. Tests take the id from insert's return
    // value, and an entry inserted like this counts as pending until an answer is recorded.
    PrintRecord r;
    r.arrivedAt = at;
    r.source = PrintRecord::Source::Whisper;
    // The name goes into the JSON text unescaped, so callers must pass names without quotes or
    // backslashes.
    r.game = QStringLiteral(R"({"name":"%1","board":"3"})").arg(gameName);
    r.gameName = gameName;
    r.printerName = QStringLiteral("Roll A");
    r.printerUrl = QStringLiteral("ipp://localhost/printers/roll-a");
    return r;
}

// A file that cannot be opened reads as empty, so a comparison with non-empty bytes fails instead
// of passing unnoticed.
QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Leaves at `path` the file an older station wrote: its prints table as that
// schema version created it, one entry put in by `insertRow`, and the version
// in user_version, so an upgrade is tested on what was really on disk.
void writeOldHistory(const QString& path, int version, const QString& insertRow)
{
    // The statement is left without its closing bracket so that each later version can append its
    // own columns; the bracket comes last. Version 3, for example, gets the base columns, then
    // remark and the sender, then route.
    QString table = QStringLiteral(
        "CREATE TABLE prints (id INTEGER PRIMARY KEY AUTOINCREMENT, arrived_at TEXT NOT NULL, source TEXT NOT "
        "NULL, game TEXT NOT NULL, game_name TEXT NOT NULL, printer_name TEXT NOT NULL, printer_url TEXT NOT "
        "NULL, cups_job_id INTEGER NOT NULL DEFAULT 0, outcome TEXT NOT NULL DEFAULT 'pending', outcome_text "
        "TEXT NOT NULL DEFAULT '', job_state TEXT NOT NULL DEFAULT '', job_state_at TEXT NOT NULL DEFAULT ''");
    if (version >= 2) {
        table += QStringLiteral(", remark TEXT NOT NULL DEFAULT '', sender_id TEXT NOT NULL DEFAULT '', "
                                "sender_name TEXT NOT NULL DEFAULT ''");
    }
    if (version >= 3)
        table += QStringLiteral(", route TEXT NOT NULL DEFAULT ''");
    table += QLatin1Char(')');
    const QString connection = QStringLiteral("old-schema");
    // SQLite creates a missing file but not a missing folder. A failed ASSERT here only returns
    // from this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop their own test
    // too.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // The database handle and the query live in this block so that both are gone before
        // removeDatabase; Qt complains about a connection that is still in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(table)) << q.lastError().text().toStdString();
        // The row may name only columns that the chosen version has, since it is inserted into the
        // table just created.
        ASSERT_TRUE(q.exec(insertRow)) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version=%1").arg(version)));
        // Releases the statement, so that nothing is still active on the connection when it
        // closes.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// GoogleTest builds a new fixture for each test, so each one gets its own temporary folder and no
// history carries over from one test to the next.
class HistoryDatabaseTest : public ::testing::Test
{
protected:
    // The "data" folder does not exist at first, so open() has to create it. One test puts a plain
    // file in its place to make exactly that fail.
    QString path() const { return dir.filePath(QStringLiteral("data/print-history.sqlite")); }
    QTemporaryDir dir;
};

// What a print request goes through, read back by the next run.
TEST_F(HistoryDatabaseTest, AnEntryKeepsItsAnswerAndJobStateAcrossARestart)
{
    qint64 first = 0, second = 0;
    // The time has a fraction of a second, so the comparison after the restart also shows that the
    // 250 milliseconds survive storage.
    const QDateTime done = QDateTime::fromString(QStringLiteral("2026-12-15T14:32:05.250Z"), Qt::ISODateWithMs);
    {
        // This database ends with the block, before the next one opens the same file; what is read
        // afterwards comes from disk and not from memory.
        HistoryDatabase db(path());
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        first = db.insert(request(QStringLiteral("Semi-final")));
        second = db.insert(request(QStringLiteral("Final")));
        ASSERT_GT(first, 0) << db.error().toStdString();
        ASSERT_GT(second, first);
        // Only the first entry gets a job state as well as an answer, so the two show how the
        // history words an entry with and without one.
        EXPECT_TRUE(db.recordAnswer(first, 41, PrintRecord::Outcome::Printed,
                                    QStringLiteral("Document printed successfully to Roll A!")));
        EXPECT_TRUE(db.recordJobState(first, QStringLiteral("completed"), done));
        EXPECT_TRUE(db.recordAnswer(second, 42, PrintRecord::Outcome::Queued, QStringLiteral("queued: paused")));
    }
    HistoryDatabase next(path());
    ASSERT_TRUE(next.open());
    // A limit of 0 means no limit: both entries come back here, while list(1) further down gives
    // one.
    const QList<PrintRecord> all = next.list(0);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].gameName, "Final"); // newest first
    // With no job state recorded, the word comes from the outcome.
    EXPECT_EQ(all[0].stateWord(), "Queued");
    EXPECT_EQ(all[0].stateColour(), "orange");
    const PrintRecord& r = all[1];
    EXPECT_EQ(r.id, first);
    EXPECT_EQ(r.game, R"({"name":"Semi-final","board":"3"})");
    EXPECT_EQ(r.printerUrl, "ipp://localhost/printers/roll-a");
    EXPECT_EQ(r.cupsJobId, 41);
    EXPECT_EQ(r.outcome, PrintRecord::Outcome::Printed);
    EXPECT_EQ(r.jobState, "completed");
    EXPECT_EQ(r.jobStateAt, done);
    // This takes both the Printed outcome and the "completed" state. With the same outcome and no
    // state yet, the word would be "Sent", as the table in the test of a start shows.
    EXPECT_EQ(r.stateWord(), "Printed");
    EXPECT_EQ(next.list(1).size(), 1);
    ASSERT_TRUE(next.find(second));
    EXPECT_EQ(next.find(second)->cupsJobId, 42);
    // An id that was never given out yields an empty optional, not a blank record.
    EXPECT_FALSE(next.find(second + 100));

    // Written ahead of the main file, so a reader never waits on a writer.
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw-check"));
    {
        // The query ends with this block, before its connection is removed.
        raw.setDatabaseName(path());
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        EXPECT_EQ(q.value(0).toString(), "wal");
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), HistoryDatabase::SchemaVersion);
        raw.close();
    }
    // The handle was declared outside the block, so it is replaced by an empty one; otherwise it
    // would still hold the connection when that is removed.
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("raw-check"));
}

// 30 days or 5,000 entries, whichever keeps less.
TEST_F(HistoryDatabaseTest, KeepsThirtyDaysOrFiveThousandEntriesWhicheverIsLess)
{
    // Taken once and used for both the entries' ages and the prune, so time passing during
    // thousands of inserts cannot move an entry across a limit.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // How the two limits combine: in "both limits" the 50 old entries go by age, then 10 of the
    // 5,010 recent ones go by number, which leaves 5,000. In "a quiet month" age alone takes 10 of
    // 30.
    struct Case
    {
        const char* what;
        int oldEntries; // 31 days old
        int recentEntries;
        int kept;
    } cases[] = {
        {"a quiet month", 10, 20, 20},
        {"a busy week", 0, 5100, 5000},
        {"both limits", 50, 5010, 5000},
        {"nothing old", 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty history in the same folder. The companion files go too, because
        // entries can sit in the write-ahead log and not yet in the main file. In the first case
        // there is nothing to remove, which does no harm.
        QFile::remove(path());
        QFile::remove(path() + "-wal");
        QFile::remove(path() + "-shm");
        HistoryDatabase db(path());
        ASSERT_TRUE(db.open());
        // Printed, and two days old at the most recent: entries that still
        // wait and today's are never pruned.
        const auto printed = [](const QString& name, const QDateTime& at) {
            PrintRecord r = request(name, at);
            // insert stores the outcome it is given, so no separate recordAnswer is needed to make
            // a finished entry.
            r.outcome = PrintRecord::Outcome::Printed;
            return r;
        };
        // The old entries go in first, so insertion order and arrival order agree.
        for (int i = 0; i < c.oldEntries; ++i)
            ASSERT_GT(db.insert(printed(QStringLiteral("old %1").arg(i), now.addDays(-31))), 0);
        // These all share one arrival time, so the check on the first entry below also relies on
        // the later insert being listed first among equals.
        for (int i = 0; i < c.recentEntries; ++i)
            ASSERT_GT(db.insert(printed(QStringLiteral("recent %1").arg(i), now.addDays(-2))), 0);
        ASSERT_TRUE(db.prune(now));
        const QList<PrintRecord> left = db.list(0);
        EXPECT_EQ(left.size(), c.kept);
        // first() and last() must not be called on an empty list; the size check above has already
        // failed in that case.
        if (!left.isEmpty()) {
            EXPECT_EQ(left.first().gameName, QStringLiteral("recent %1").arg(c.recentEntries - 1));
            // The list runs newest first, so a recent entry at its end means that no old one is
            // left.
            EXPECT_TRUE(left.last().gameName.startsWith("recent"));
        }
    }
}

// A flood must not erase what still waits for a person or what the day
// needs: past both limits, the prune takes only finished entries from
// before today, and interrupted or unconfirmed ones only once they are old.
TEST_F(HistoryDatabaseTest, ThePruneKeepsWhatWaitsAndTodaysEntries)
{
    using Outcome = PrintRecord::Outcome;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The day starts at local midnight, expressed in UTC like the stored times. At two hours ahead
    // of UTC, for example, the 15th begins at 22:00 UTC on the 14th.
    const QDateTime today = QDateTime(now.toLocalTime().date(), QTime(0, 0)).toUTC();
    // One entry older than the flood, with whether it should outlive the prune. The pairs that
    // differ only in age, such as interrupted at 2 and at 40 days, show which outcomes age can
    // remove; held is kept at both.
    struct Row
    {
        const char* what;
        Outcome outcome;
        QDateTime at;
        bool kept;
    } rows[] = {
        {"held two days ago", Outcome::Held, now.addDays(-2), true},
        {"held 40 days ago", Outcome::Held, now.addDays(-40), true},
        {"pending two days ago", Outcome::Pending, now.addDays(-2), true},
        {"interrupted two days ago", Outcome::Interrupted, now.addDays(-2), true},
        {"unconfirmed two days ago", Outcome::Unconfirmed, now.addDays(-2), true},
        {"interrupted 40 days ago", Outcome::Interrupted, now.addDays(-40), false},
        {"printed two days ago", Outcome::Printed, now.addDays(-2), false},
        {"refused two days ago", Outcome::Refused, now.addDays(-2), false},
        {"printed today", Outcome::Printed, today.addSecs(1), true},
    };
    HistoryDatabase db(path());
    ASSERT_TRUE(db.open());
    // The pointers refer to elements of the rows array, which outlives this vector.
    std::vector<std::pair<qint64, const Row*>> ids;
    for (const Row& row : rows) {
        PrintRecord r = request(QString::fromLatin1(row.what), row.at);
        r.outcome = row.outcome;
        ids.emplace_back(db.insert(r), &row);
    }
    // The newest 5,000 entries: a flood, each of them past both limits' reach.
    for (int i = 0; i < HistoryDatabase::KeepEntries; ++i) {
        // With these 5,000 newer entries the nine rows lie beyond the number limit. That is why
        // "printed two days ago" is expected to go although it is well within 30 days, and why
        // each row that stays must be protected by its outcome or its day.
        PrintRecord r = request(QStringLiteral("flood %1").arg(i), now.addSecs(-60));
        r.outcome = Outcome::Refused;
        ASSERT_GT(db.insert(r), 0);
    }
    ASSERT_TRUE(db.prune(now));
    // Looked up by id, so each row is judged by itself and a failure names the row.
    for (const auto& [id, row] : ids)
        EXPECT_EQ(db.find(id).has_value(), row->kept) << row->what;
}

// A file that is not this history is kept for whoever wants it, with a
// line saying where, and a new history starts in its place.
TEST_F(HistoryDatabaseTest, ADamagedFileIsMovedAsideAndANewOneStarted)
{
    // Each function returns the bytes the damaged file will hold. Two of them first build a real
    // history at path() and derive the bytes from it, so the folder must exist and be empty before
    // they run.
    const std::vector<std::pair<const char*, std::function<QByteArray()>>> damages = {
        {"random bytes", [] { return QByteArray(4096, '\x5a'); }},
        {"a text file", [] { return QByteArray("station.auth_token=...\n"); }},
        {"a database cut short",
         [this] {
             {
                 // The inner block closes the database before its file is read.
                 HistoryDatabase db(path());
                 EXPECT_TRUE(db.open());
                 // Enough entries to make the file far longer than the part that is kept.
                 for (int i = 0; i < 200; ++i)
                     db.insert(request(QStringLiteral("game %1").arg(i)));
             }
             // SQLite's header takes the first 100 bytes, so this piece still starts like a
             // database but ends before its contents do.
             return contentsOf(path()).left(3000);
         }},
        {"a newer station's schema",
         [this] {
             {
                 HistoryDatabase db(path());
                 EXPECT_TRUE(db.open());
             }
             {
                 QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
                 raw.setDatabaseName(path());
                 EXPECT_TRUE(raw.open());
                 // The table itself is sound here; the version number alone, higher than this
                 // code's SchemaVersion, makes the file unusable.
                 QSqlQuery(raw).exec(QStringLiteral("PRAGMA user_version=99"));
                 // Moves the new version number out of the write-ahead log into the main file,
                 // which is the one file copied below.
                 QSqlQuery(raw).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                 raw.close();
             }
             QSqlDatabase::removeDatabase(QStringLiteral("newer"));
             return contentsOf(path());
         }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        // Clears what the previous case left, including the file it had moved aside. This deletes
        // the temporary folder itself, so the next line builds it again along with "data"; QFile
        // would not create the folder when writing.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.filePath("data"));
        const QByteArray bytes = damage();
        // A log left by the real history that damage() built belongs to other contents, and SQLite
        // could apply it to the damaged file.
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(path() + suffix);
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        // Set up before open(), because the line about the moved file is written while opening.
        DiagnosticCapture lines;
        HistoryDatabase db(path());
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        ASSERT_FALSE(db.movedAside().isEmpty());
        // The file set aside must be byte for byte what was there, not a repaired or shortened
        // copy.
        EXPECT_EQ(contentsOf(db.movedAside()), bytes);
        EXPECT_EQ(
            lines.lines.filter(QStringLiteral("; moved it to ") + db.movedAside() + " and started a new one").size(), 1)
            << lines.lines.join('\n').toStdString();
        EXPECT_TRUE(db.list(0).isEmpty());
        // The replacement is not just empty but also takes entries.
        EXPECT_GT(db.insert(request(QStringLiteral("after"))), 0);
    }
}

// What a start finds that the last run left unfinished: a request that
// never had the service's answer can no longer get one (Interrupted); a job
// CUPS took with no final state is followed again, unless it is more than a
// day old; everything that ended stays as it was.
TEST_F(HistoryDatabaseTest, AStartMarksWhatNeverReachedCupsAndListsTheJobsToFollowAgain)
{
    using Outcome = PrintRecord::Outcome;
    // What this start is expected to do with an entry. Untouched also covers one that an earlier
    // start had marked as interrupted: it keeps its word but is not offered again.
    enum class Found { Interrupted, FollowAgain, Untouched };
    struct Row
    {
        const char* what;
        Outcome outcome;
        // 0 means that CUPS never gave the request a job.
        int jobId;
        // An empty string means that no state was ever recorded for the job.
        const char* jobState;
        int hoursOld;
        Found found;
        const char* word; // the history's word for the entry afterwards
        const char* colour;
    };
    // A recorded state can override the outcome's word: Printed reads "Sent" with no state,
    // "Printed" once completed and "Aborted" once aborted. The rows at 23 and 25 hours sit on
    // either side of the one-day limit for following a job. Pending entries have no such limit, so
    // the one from 36 hours ago is still marked.
    const Row rows[] = {
        {"pending: no answer came", Outcome::Pending, 0, "", 0, Found::Interrupted, "Interrupted", "red"},
        {"pending for a day and a half", Outcome::Pending, 0, "", 36, Found::Interrupted, "Interrupted", "red"},
        {"interrupted by an earlier start", Outcome::Interrupted, 0, "", 1, Found::Untouched, "Interrupted", "red"},
        {"sent, no state seen", Outcome::Printed, 41, "", 1, Found::FollowAgain, "Sent", "blue"},
        {"queued on a paused printer", Outcome::Queued, 42, "pending", 2, Found::FollowAgain, "Queued", "orange"},
        {"processing", Outcome::Printed, 43, "processing", 0, Found::FollowAgain, "Sent", "blue"},
        {"held", Outcome::Queued, 44, "held", 0, Found::FollowAgain, "Queued", "orange"},
        {"stopped, may still print", Outcome::Queued, 45, "stopped", 0, Found::FollowAgain, "Stopped", "red"},
        {"sent 23 hours ago", Outcome::Printed, 46, "", 23, Found::FollowAgain, "Sent", "blue"},
        {"sent 25 hours ago", Outcome::Printed, 47, "", 25, Found::Untouched, "Sent", "blue"},
        {"completed", Outcome::Printed, 48, "completed", 0, Found::Untouched, "Printed", "green"},
        {"aborted", Outcome::Printed, 49, "aborted", 0, Found::Untouched, "Aborted", "red"},
        {"canceled", Outcome::Queued, 50, "canceled", 0, Found::Untouched, "Canceled", "red"},
        {"forgotten by CUPS", Outcome::Printed, 51, "unknown", 0, Found::Untouched, "Unknown", "grey"},
        {"failed", Outcome::Failed, 0, "", 0, Found::Untouched, "Failed", "red"},
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    HistoryDatabase db(path());
    ASSERT_TRUE(db.open()) << db.error().toStdString();
    std::map<qint64, const Row*> byId;
    QList<qint64> interrupted, followAgain;
    // Oldest first, as they would have arrived.
    std::vector<const Row*> arrival;
    for (const Row& row : rows)
        arrival.push_back(&row);
    // Ids then rise with arrival time, and rows of equal age keep their order in the table. The
    // 36-hour row goes in first, then the 25-hour one, whatever their place above.
    std::stable_sort(arrival.begin(), arrival.end(),
                     [](const Row* a, const Row* b) { return a->hoursOld > b->hoursOld; });
    for (const Row* row : arrival) {
        // The extra minute puts even the rows of 0 hours in the past. The limit is still
        // respected: 23 hours becomes 23:01 and 25 becomes 25:01.
        const qint64 id = db.insert(request(QString::fromLatin1(row->what), now.addSecs(-3600 * row->hoursOld - 60)));
        ASSERT_GT(id, 0);
        // Pending rows get no answer, as that is what makes them pending; the others go through
        // the same call as a real answer.
        if (row->outcome != Outcome::Pending) {
            ASSERT_TRUE(db.recordAnswer(id, row->jobId, row->outcome, QStringLiteral("answer")));
        }
        // Tests the first character, so an empty state is skipped.
        if (*row->jobState) {
            ASSERT_TRUE(db.recordJobState(id, QString::fromLatin1(row->jobState), now));
        }
        byId[id] = row;
        // Collected in insertion order. The comparisons below are of whole lists, so markAtStart
        // must return its entries oldest first.
        if (row->found == Found::Interrupted)
            interrupted << id;
        else if (row->found == Found::FollowAgain)
            followAgain << id;
    }

    const auto ids = [](const QList<PrintRecord>& records) {
        QList<qint64> list;
        for (const PrintRecord& r : records)
            list << r.id;
        return list;
    };
    // The same time the ages were counted from, so no row drifts over the one-day limit while the
    // test runs.
    const std::optional<HistoryDatabase::StartMarking> marked = db.markAtStart(now);
    ASSERT_TRUE(marked) << db.error().toStdString();
    EXPECT_EQ(ids(marked->interrupted), interrupted);
    EXPECT_EQ(ids(marked->followAgain), followAgain);
    for (const PrintRecord& r : marked->interrupted) {
        // What "Print them now" needs: the game as received, as marked.
        EXPECT_EQ(r.game, request(r.gameName).game);
        EXPECT_EQ(r.outcome, Outcome::Interrupted);
    }
    for (const PrintRecord& r : marked->followAgain)
        EXPECT_EQ(r.printerUrl, "ipp://localhost/printers/roll-a");

    for (const auto& [id, row] : byId) {
        SCOPED_TRACE(row->what);
        const std::optional<PrintRecord> r = db.find(id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->stateWord(), row->word);
        EXPECT_EQ(r->stateColour(), row->colour);
        EXPECT_EQ(r->cupsJobId, row->jobId);
        // The row interrupted earlier was given the text "answer" above, so the standard text is
        // expected just for those marked now.
        if (row->found == Found::Interrupted) {
            EXPECT_EQ(r->outcomeText, PrintRecord::interruptedText());
        }
    }

    // The next start (the file read afresh) offers nothing again, and
    // follows again what still has not ended.
    HistoryDatabase next(path());
    // The first database is still open, so two of them share the file here, and the second must
    // see what the first has marked.
    ASSERT_TRUE(next.open());
    const std::optional<HistoryDatabase::StartMarking> again = next.markAtStart(now);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->interrupted.isEmpty());
    // The same list as before: no job has had a final state since, and with the same time passed
    // in, the 23-hour job is still within its day.
    EXPECT_EQ(ids(again->followAgain), followAgain);
}

// No folder can be made: the history says why and nothing else happens.
TEST_F(HistoryDatabaseTest, AFolderThatCannotBeMadeIsAnErrorNotACrash)
{
    // A plain file named "data" takes the name of the folder that open() needs, so creating the
    // folder fails.
    QFile blocker(dir.filePath("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    HistoryDatabase db(path());
    EXPECT_FALSE(db.open());
    EXPECT_FALSE(db.error().isEmpty());
    // After a failed open, insert gives 0, which is never a valid id; this is why the other tests
    // check for ids above 0.
    EXPECT_EQ(db.insert(request(QStringLiteral("lost"))), 0);
    EXPECT_TRUE(db.list(0).isEmpty());
}

} // namespace

// A file the previous version wrote (schema 1) opens with its entries, gains
// the remark and the sender, and reads as version 2 from then on.
TEST_F(HistoryDatabaseTest, AVersionOneFileIsUpgradedInPlaceAndKeepsItsEntries)
{
    // The row leaves out remark and the sender, which a version 1 table does not have. The macro
    // ends this test if the old file could not be written.
    ASSERT_NO_FATAL_FAILURE(writeOldHistory(
        path(), 1,
        QStringLiteral(
            "INSERT INTO prints (arrived_at, source, game, game_name, printer_name, printer_url, outcome) VALUES "
            "('2026-01-02T10:00:00.000Z', 'whisper', '{\"name\":\"Old\"}', 'Old', 'Roll A', 'ipp://a', 'printed')")));

    qint64 added = 0;
    {
        // Opening does the upgrade. The block then closes this database, so the checks below read
        // the upgraded file afresh.
        HistoryDatabase db(path());
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        EXPECT_TRUE(db.movedAside().isEmpty()) << "an older file is upgraded, not set aside";
        PrintRecord r = request(QStringLiteral("New"));
        r.senderId = QStringLiteral("8");
        r.senderName = QStringLiteral("Tablet");
        added = db.insert(r);
        ASSERT_GT(added, 0) << db.error().toStdString();
        // The last argument is the remark, which callers may leave out, as the other tests do.
        EXPECT_TRUE(db.recordAnswer(added, 7, PrintRecord::Outcome::Printed, QStringLiteral("printed"),
                                    QStringLiteral("New printed without: footer — a name is too long")));
    }
    HistoryDatabase again(path());
    ASSERT_TRUE(again.open()) << again.error().toStdString();
    const QList<PrintRecord> records = again.list(0);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].gameName, QStringLiteral("Old"));
    // An old entry has no remark. QString() compares equal to an empty string, so a null and an
    // empty value both pass.
    EXPECT_EQ(records[1].remark, QString());
    EXPECT_EQ(records[1].senderId, QString());
    EXPECT_EQ(records[0].remark, QStringLiteral("New printed without: footer — a name is too long"));
    EXPECT_EQ(records[0].senderId, QStringLiteral("8"));
    EXPECT_EQ(records[0].senderName, QStringLiteral("Tablet"));
    QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    check.setDatabaseName(path());
    ASSERT_TRUE(check.open());
    {
        QSqlQuery q(check);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), HistoryDatabase::SchemaVersion);
    }
    check.close();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// A file of version 2 gains the route in place: its entries stay, they read
// as routed by nothing, and a new entry keeps the route that chose its
// printer, also when a held request is sent later.
TEST_F(HistoryDatabaseTest, AVersionTwoFileGainsTheRouteAndKeepsItsEntries)
{
    ASSERT_NO_FATAL_FAILURE(writeOldHistory(
        path(), 2,
        QStringLiteral("INSERT INTO prints (arrived_at, source, game, game_name, printer_name, printer_url, outcome, "
                       "sender_name) VALUES ('2026-01-02T10:00:00.000Z', 'whisper', '{}', 'Old', 'Roll A', 'ipp://a', "
                       "'printed', 'Tablet')")));

    // The upgrade happens in this open, and the same database is then used at once for inserting,
    // sending and reading.
    HistoryDatabase db(path());
    ASSERT_TRUE(db.open()) << db.error().toStdString();
    PrintRecord routed = request(QStringLiteral("New"));
    routed.route = QStringLiteral("Board 9 → Printer at the bar");
    const qint64 routedId = db.insert(routed);
    PrintRecord held = request(QStringLiteral("Held"));
    // Held with a printer but no route; both are settled only when it is sent.
    held.outcome = PrintRecord::Outcome::Held;
    const qint64 heldId = db.insert(held);
    // Sending replaces the printer chosen at arrival and stores the route in the same step.
    ASSERT_TRUE(
        db.recordSent(heldId, QStringLiteral("Stage"), QStringLiteral("ipp://s"), QStringLiteral("Stage → Stage")));
    const QList<PrintRecord> records = db.list(0);
    ASSERT_EQ(records.size(), 3);
    // The last in the list is the old entry. Its sender shows that a column added in version 2
    // keeps its value through the step to version 3 and beyond.
    EXPECT_EQ(records[2].senderName, QStringLiteral("Tablet"));
    EXPECT_EQ(records[2].route, QString());
    EXPECT_EQ(db.find(routedId)->route, QStringLiteral("Board 9 → Printer at the bar"));
    EXPECT_EQ(db.find(heldId)->route, QStringLiteral("Stage → Stage"));
    // The JSON holds UTF-8, so the text is converted back before comparing; the arrow in the route
    // would show a wrong encoding.
    EXPECT_EQ(QString::fromStdString(db.find(routedId)->toJson()["route"].get<std::string>()),
              QStringLiteral("Board 9 → Printer at the bar"));
}

// Held requests nobody answered stay held and come back as not approved,
// at every start until someone answers; a card left to another station that
// never confirmed it is offered once, with the interrupted ones.
TEST_F(HistoryDatabaseTest, AStartKeepsHeldRequestsHeldAndOffersUnconfirmedOnesOnce)
{
    HistoryDatabase db(path());
    ASSERT_TRUE(db.open()) << db.error().toStdString();
    // Stores the outcome directly, without an answer or a job, to bring about each state a
    // previous run could have left.
    const auto insert = [&](const QString& name, PrintRecord::Outcome outcome) {
        PrintRecord r = request(name);
        r.outcome = outcome;
        return db.insert(r);
    };
    const qint64 pendingId = insert(QStringLiteral("Pending"), PrintRecord::Outcome::Pending);
    const qint64 heldId = insert(QStringLiteral("Held"), PrintRecord::Outcome::Held);
    const qint64 unconfirmedId = insert(QStringLiteral("Unconfirmed"), PrintRecord::Outcome::Unconfirmed);
    // A dropped entry is finished, so it is expected in none of the three lists checked below.
    const qint64 droppedId = insert(QStringLiteral(""), PrintRecord::Outcome::Dropped);
    const auto ids = [](const QList<PrintRecord>& records) {
        QList<qint64> list;
        for (const PrintRecord& r : records)
            list << r.id;
        return list;
    };
    const auto marked = db.markAtStart(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(marked);
    // Each list must hold exactly its one id, so an entry offered under two headings would fail as
    // well.
    EXPECT_EQ(ids(marked->interrupted), QList<qint64>{pendingId});
    EXPECT_EQ(ids(marked->notApproved), QList<qint64>{heldId});
    EXPECT_EQ(ids(marked->unconfirmed), QList<qint64>{unconfirmedId});
    EXPECT_EQ(db.find(heldId)->outcome, PrintRecord::Outcome::Held);
    // The outcome does not change when the entry is offered, so it is not the outcome that keeps
    // the next start from offering it again.
    EXPECT_EQ(db.find(unconfirmedId)->outcome, PrintRecord::Outcome::Unconfirmed);
    EXPECT_EQ(db.find(droppedId)->stateWord(), QStringLiteral("Dropped"));
    EXPECT_EQ(db.find(droppedId)->stateTone(), Tone::Grey);

    HistoryDatabase next(path());
    ASSERT_TRUE(next.open());
    const auto again = next.markAtStart(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->interrupted.isEmpty());
    EXPECT_TRUE(again->unconfirmed.isEmpty());
    // Nobody answered between the two starts, so the held request is listed again while the other
    // two are not.
    EXPECT_EQ(ids(again->notApproved), QList<qint64>{heldId});
}

// A file of version 3 gains in one step whether a card came late, and the
// gaps: its entries stay (not late), a late card and a gap are kept from
// then on, and the file reads as the current version.
TEST_F(HistoryDatabaseTest, AVersionThreeFileGainsLateCardsAndGapsAndKeepsItsEntries)
{
    // The row carries a job number and a route, so the upgrade is also shown to keep the columns
    // of the versions before it.
    ASSERT_NO_FATAL_FAILURE(writeOldHistory(
        path(), 3,
        QStringLiteral("INSERT INTO prints (arrived_at, source, game, game_name, printer_name, printer_url, outcome, "
                       "cups_job_id, route) VALUES ('2026-01-02T10:00:00.000Z', 'whisper', '{}', 'Old', 'Roll A', "
                       "'ipp://a', 'printed', 12, 'Board 9 → Roll A')")));
    {
        HistoryDatabase db(path());
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        EXPECT_TRUE(db.movedAside().isEmpty()) << "an older file is upgraded, not set aside";
        PrintRecord late = request(QStringLiteral("Late"));
        late.late = true;
        ASSERT_GT(db.insert(late), 0) << db.error().toStdString();
        // The gap's end is derived from its start, so its length is exactly 150 seconds however
        // long the calls take.
        const QDateTime from = QDateTime::currentDateTimeUtc().addSecs(-150);
        ASSERT_GT(db.insertGap(HistoryGap{0, from, from.addSecs(150), QStringLiteral("computer asleep")}), 0)
            << db.error().toStdString();
    }
    HistoryDatabase again(path());
    ASSERT_TRUE(again.open()) << again.error().toStdString();
    const QList<PrintRecord> records = again.list(0);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].gameName, QStringLiteral("Old"));
    EXPECT_EQ(records[1].route, QStringLiteral("Board 9 → Roll A"));
    EXPECT_EQ(records[1].cupsJobId, 12);
    // An entry from before the column existed must read as not late, in the record and in its JSON
    // alike.
    EXPECT_FALSE(records[1].late);
    EXPECT_TRUE(records[0].late);
    EXPECT_TRUE(records[0].toJson()["late"].get<bool>());
    EXPECT_FALSE(records[1].toJson()["late"].get<bool>());
    const QList<HistoryGap> gaps = again.gaps();
    // Exactly one: the upgrade itself must not invent a gap for the time before it.
    ASSERT_EQ(gaps.size(), 1);
    EXPECT_EQ(gaps[0].reason, QStringLiteral("computer asleep"));
    EXPECT_EQ(gaps[0].from.secsTo(gaps[0].to), 150);

    QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    check.setDatabaseName(path());
    ASSERT_TRUE(check.open());
    {
        QSqlQuery q(check);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        // One open takes the file from version 3 to the current number, and that number must be on
        // disk, or the next start would upgrade again.
        EXPECT_EQ(q.value(0).toInt(), HistoryDatabase::SchemaVersion);
    }
    check.close();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}
