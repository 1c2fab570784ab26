#include "history/history_database.h"

#include "diagnostic_capture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

PrintRecord request(const QString& gameName, const QDateTime& at = QDateTime::currentDateTimeUtc())
{
    PrintRecord r;
    r.arrivedAt = at;
    r.source = PrintRecord::Source::Whisper;
    r.game = QStringLiteral(R"({"name":"%1","board":"3"})").arg(gameName);
    r.gameName = gameName;
    r.printerName = QStringLiteral("Roll A");
    r.printerUrl = QStringLiteral("ipp://localhost/printers/roll-a");
    return r;
}

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class HistoryDatabaseTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("data/print-history.sqlite")); }
    QTemporaryDir dir;
};

// What a print request goes through, read back by the next run.
TEST_F(HistoryDatabaseTest, AnEntryKeepsItsAnswerAndJobStateAcrossARestart)
{
    qint64 first = 0, second = 0;
    const QDateTime done = QDateTime::fromString(QStringLiteral("2026-12-15T14:32:05.250Z"), Qt::ISODateWithMs);
    {
        HistoryDatabase db(path());
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        first = db.insert(request(QStringLiteral("Semi-final")));
        second = db.insert(request(QStringLiteral("Final")));
        ASSERT_GT(first, 0) << db.error().toStdString();
        ASSERT_GT(second, first);
        EXPECT_TRUE(db.recordAnswer(first, 41, PrintRecord::Outcome::Printed, QStringLiteral("Document printed successfully to Roll A!")));
        EXPECT_TRUE(db.recordJobState(first, QStringLiteral("completed"), done));
        EXPECT_TRUE(db.recordAnswer(second, 42, PrintRecord::Outcome::Queued, QStringLiteral("queued: paused")));
    }
    HistoryDatabase next(path());
    ASSERT_TRUE(next.open());
    const QList<PrintRecord> all = next.list(0);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].gameName, "Final"); // newest first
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
    EXPECT_EQ(r.stateWord(), "Printed");
    EXPECT_EQ(next.list(1).size(), 1);
    ASSERT_TRUE(next.find(second));
    EXPECT_EQ(next.find(second)->cupsJobId, 42);
    EXPECT_FALSE(next.find(second + 100));

    // Written ahead of the main file, so a reader never waits on a writer.
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw-check"));
    {
        raw.setDatabaseName(path());
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        EXPECT_EQ(q.value(0).toString(), "wal");
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), HistoryDatabase::SchemaVersion);
        raw.close();
    }
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("raw-check"));
}

// 30 days or 5,000 entries, whichever keeps less.
TEST_F(HistoryDatabaseTest, KeepsThirtyDaysOrFiveThousandEntriesWhicheverIsLess)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case {
        const char* what;
        int oldEntries;   // 31 days old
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
        QFile::remove(path());
        QFile::remove(path() + "-wal");
        QFile::remove(path() + "-shm");
        HistoryDatabase db(path());
        ASSERT_TRUE(db.open());
        for (int i = 0; i < c.oldEntries; ++i)
            ASSERT_GT(db.insert(request(QStringLiteral("old %1").arg(i), now.addDays(-31))), 0);
        for (int i = 0; i < c.recentEntries; ++i)
            ASSERT_GT(db.insert(request(QStringLiteral("recent %1").arg(i), now.addSecs(-60))), 0);
        ASSERT_TRUE(db.prune(now));
        const QList<PrintRecord> left = db.list(0);
        EXPECT_EQ(left.size(), c.kept);
        if (!left.isEmpty()) {
            EXPECT_EQ(left.first().gameName, QStringLiteral("recent %1").arg(c.recentEntries - 1));
            EXPECT_TRUE(left.last().gameName.startsWith("recent"));
        }
    }
}

// A file that is not this history is kept for whoever wants it, with a
// line saying where, and a new history starts in its place.
TEST_F(HistoryDatabaseTest, ADamagedFileIsMovedAsideAndANewOneStarted)
{
    const std::vector<std::pair<const char*, std::function<QByteArray()>>> damages = {
        {"random bytes", [] { return QByteArray(4096, '\x5a'); }},
        {"a text file", [] { return QByteArray("station.auth_token=...\n"); }},
        {"a database cut short",
         [this] {
             {
                 HistoryDatabase db(path());
                 EXPECT_TRUE(db.open());
                 for (int i = 0; i < 200; ++i)
                     db.insert(request(QStringLiteral("game %1").arg(i)));
             }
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
                 QSqlQuery(raw).exec(QStringLiteral("PRAGMA user_version=99"));
                 QSqlQuery(raw).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                 raw.close();
             }
             QSqlDatabase::removeDatabase(QStringLiteral("newer"));
             return contentsOf(path());
         }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.filePath("data"));
        const QByteArray bytes = damage();
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(path() + suffix);
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        DiagnosticCapture lines;
        HistoryDatabase db(path());
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        ASSERT_FALSE(db.movedAside().isEmpty());
        EXPECT_EQ(contentsOf(db.movedAside()), bytes);
        EXPECT_EQ(lines.lines.filter(QStringLiteral("; moved it to ") + db.movedAside() + " and started a new one").size(), 1)
            << lines.lines.join('\n').toStdString();
        EXPECT_TRUE(db.list(0).isEmpty());
        EXPECT_GT(db.insert(request(QStringLiteral("after"))), 0);
    }
}

// No folder can be made: the history says why and nothing else happens.
TEST_F(HistoryDatabaseTest, AFolderThatCannotBeMadeIsAnErrorNotACrash)
{
    QFile blocker(dir.filePath("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    HistoryDatabase db(path());
    EXPECT_FALSE(db.open());
    EXPECT_FALSE(db.error().isEmpty());
    EXPECT_EQ(db.insert(request(QStringLiteral("lost"))), 0);
    EXPECT_TRUE(db.list(0).isEmpty());
}

} // namespace
