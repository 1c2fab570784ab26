// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Every card a killed station received is printed once or offered once: the
// real station process receives a burst of whispered games and is killed
// (SIGKILL) at a random point of it, then started again on the same files,
// trial after trial. After the last start, for every card the station said
// it received: one history entry, and either one CUPS job that prints it or
// one entry offered as interrupted, never both, never neither. (A kill
// between ChannelIntake's "received" line and its hand-over of the card is
// counted and printed apart: the intake writes its line first.)
//
// STATION_KILL_TRIALS sets the number of trials (default 5);
// STATION_KILL_SEED repeats a run's kill points.
#include "e2e_stack.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "peer_process.h"
#include "platform/cups_print_service.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

const QRegularExpression Started(QStringLiteral("^Print station \\S+ started; settings from "));
const QRegularExpression Joined(QStringLiteral("^Users: "));
const QRegularExpression Whispered(QStringLiteral("^whispered (\\d+)$"));
// The station's own line for each whisper it took in, before anything else
// happens to the card.
const QRegularExpression Received(QStringLiteral("Print-game whisper received: .*\"name\":\"(Kill [^\"]+)\""));
const QRegularExpression Offered(QStringLiteral("(\\d+) print request\\(s\\) had not reached the print service"));

constexpr int Burst = 24;

QString gameJson(const QString& name)
{
    return QStringLiteral(R"({"name":"%1","legs_to_play":3,"tournament_name":"Harbour Cup","player1":"Ann",)"
                          R"("player2":"Bob"})")
        .arg(name);
}

int envNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariable(name).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

class StationKill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString error = stack.startAll();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QDir().mkpath(QFileInfo(preferencesFile()).absolutePath());
        QFile prefs(preferencesFile());
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        prefs.write(
            R"({"station.auth_token":")" + E2eStack::account().token.toUtf8()
            + R"(","station.user":"{\"id\":7,\"name\":\"Ada Lovelace\",\"email\":\"scorer@brindlecot.test\"}"})");
        prefs.close();
        QDir().mkpath(dir.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString preferencesFile() const
    {
        return dir.filePath(QStringLiteral("data/Brindlecot/Brindlecot Printing Tool/preferences.json"));
    }
    QString historyFile() const { return PrintHistory::pathBeside(preferencesFile()); }

    void startStation(PeerProcess& station)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("CUPS_SERVER"), stack.cups().address());
        ASSERT_TRUE(station.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), {"--env", stack.envFile()}, env))
            << station.error().toStdString();
        ASSERT_TRUE(station.waitForLine(Started).hasMatch()) << station.output().toStdString();
        ASSERT_TRUE(station.waitForLine(Joined, 30000).hasMatch()) << station.output().toStdString();
    }

    // A warm-up card printed: the printer list is in, so no card of the
    // burst is refused for want of a printer.
    void waitUntilPrinting(PeerProcess& station, NodePeer& member, int trial)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const QString name = QStringLiteral("Warm-up %1.%2").arg(trial).arg(attempt);
            whisper(member, gameJson(name));
            std::optional<PrintRecord> r;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    r = named(name);
                    return r && r->outcome != PrintRecord::Outcome::Pending;
                },
                20000))
                << station.output().toStdString();
            if (r->outcome == PrintRecord::Outcome::Printed)
                return;
            QTest::qWait(250);
        }
        FAIL() << "the station never printed a warm-up card\n" << station.output().toStdString();
    }

    void whisper(NodePeer& member, const QString& json)
    {
        member.write(QStringLiteral("whisper ") + json);
        ASSERT_TRUE(member.waitForLine(Whispered).hasMatch()) << member.output().toStdString();
    }

    QList<PrintRecord> records() const
    {
        HistoryDatabase db(historyFile());
        if (!QFile::exists(historyFile()) || !db.open(HistoryDatabase::Role::Reader))
            return {};
        return db.list(0);
    }
    std::optional<PrintRecord> named(const QString& gameName) const
    {
        for (const PrintRecord& r : records())
            if (r.gameName == gameName)
                return r;
        return std::nullopt;
    }

    std::vector<HeldJob> cupsJobs()
    {
        CupsPrintService service(stack.cups().address());
        std::optional<JobListing> listing;
        QObject context;
        service.listJobs(&context, [&](JobListing l) { listing = std::move(l); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return listing.has_value(); }, 20000));
        EXPECT_TRUE(listing && !listing->error);
        return listing ? listing->jobs : std::vector<HeldJob>{};
    }

    QTemporaryDir dir;
    E2eStack stack;
};

TEST_F(StationKill, EveryCardReceivedBeforeAKillIsPrintedOnceOrOfferedOnce)
{
    const int trials = envNumber("STATION_KILL_TRIALS", 5);
    const quint32 seed = quint32(envNumber("STATION_KILL_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
    QRandomGenerator random(seed);
    SCOPED_TRACE(QStringLiteral("STATION_KILL_SEED=%1").arg(seed).toStdString());

    NodePeer member;
    QSet<QString> received; // as the station said, before each kill
    QHash<QString, QString> saidAfter; // what the station said after it received each card
    // The card whose "received" line was the last thing a killed station
    // wrote: ChannelIntake writes that line before it hands the card on, so
    // a kill in between leaves a card received by the log and by nobody
    // else. Counted apart; any other card without an entry fails.
    QSet<QString> lastWords;
    QSet<qint64> offered; // entries a start marked interrupted, as it said
    int offeredSaid = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        PeerProcess station;
        ASSERT_NO_FATAL_FAILURE(startStation(station));
        if (trial == 1) {
            ASSERT_EQ(stack.startMember(member), QString());
        }
        ASSERT_NO_FATAL_FAILURE(waitUntilPrinting(station, member, trial));
        if (const auto said = Offered.match(station.output()); said.hasMatch())
            offeredSaid += said.captured(1).toInt();

        // The kill comes after some whispers of the burst, a little later.
        const int killAfter = 1 + int(random.bounded(Burst));
        for (int i = 1; i <= Burst; ++i) {
            whisper(member, gameJson(QStringLiteral("Kill %1.%2").arg(trial).arg(i)));
            if (i == killAfter) {
                QTest::qWait(int(random.bounded(120)));
                break;
            }
        }
        ASSERT_EQ(::kill(pid_t(station.pid()), SIGKILL), 0);
        EXPECT_EQ(station.waitForExit(), -1);
        const QString output = station.output();
        for (auto it = Received.globalMatch(output); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            received.insert(match.captured(1));
            saidAfter.insert(match.captured(1), output.mid(match.capturedStart()).left(1500));
            const qsizetype lineEnd = output.indexOf(QLatin1Char('\n'), match.capturedEnd());
            if (lineEnd < 0 || output.mid(lineEnd).trimmed().isEmpty())
                lastWords.insert(match.captured(1));
        }
    }

    // The last start reviews the last kill; it is ended cleanly after.
    PeerProcess last;
    ASSERT_NO_FATAL_FAILURE(startStation(last));
    ASSERT_NO_FATAL_FAILURE(waitUntilPrinting(last, member, trials + 1));
    if (const auto said = Offered.match(last.output()); said.hasMatch())
        offeredSaid += said.captured(1).toInt();
    last.stop(30000);

    // What CUPS holds, by the entry its name stands for; only jobs that can
    // print count (a job whose document never arrived is canceled).
    // A job the printer aborted after the station's one hand-over (cups-pdf
    // on a machine under load) was still sent once; the station follows it
    // and shows it failed.
    QHash<qint64, int> jobsOf;
    QHash<qint64, int> abortedOf;
    for (const HeldJob& job : cupsJobs()) {
        const qint64 entry = PrintRecord::entryOfJobName(job.name);
        if (!entry)
            continue;
        if (job.state == JobState::Aborted)
            ++abortedOf[entry];
        else if (job.state != JobState::Canceled)
            ++jobsOf[entry];
    }

    QHash<QString, QList<PrintRecord>> entriesOf;
    for (const PrintRecord& r : records())
        if (r.gameName.startsWith(QLatin1String("Kill ")))
            entriesOf[r.gameName] << r;
    int withoutEntry = 0, lostInHandOver = 0, printedTwice = 0, offeredAndPrinted = 0, neither = 0,
        offeredCount = 0;
    for (const QString& card : std::as_const(received)) {
        SCOPED_TRACE(card.toStdString());
        const QList<PrintRecord> entries = entriesOf.value(card);
        if (entries.isEmpty() && lastWords.contains(card)) {
            ++lostInHandOver;
            continue;
        }
        if (entries.isEmpty()) {
            ++withoutEntry;
            ADD_FAILURE() << "received, but no history entry; the station said after it:\n"
                          << saidAfter.value(card).toStdString();
            continue;
        }
        EXPECT_EQ(entries.size(), 1) << "one entry per card";
        const PrintRecord& r = entries.first();
        const int jobs = jobsOf.value(r.id) + (r.cupsJobId != 0 ? abortedOf.value(r.id) : 0);
        const bool isOffered = r.outcome == PrintRecord::Outcome::Interrupted && r.cupsJobId == 0;
        offeredCount += isOffered;
        printedTwice += jobs > 1;
        offeredAndPrinted += isOffered && jobs > 0;
        neither += !isOffered && jobs == 0;
        EXPECT_EQ(jobs + (isOffered ? 1 : 0), 1)
            << "entry " << r.id << ": " << jobs << " job(s) (" << abortedOf.value(r.id) << " aborted), "
            << r.outcomeText.toStdString();
        if (jobs == 1) {
            EXPECT_GT(r.cupsJobId, 0) << "a card CUPS took has its job id in the history";
        }
    }
    // Each offered card was offered by one start, as the start said.
    EXPECT_EQ(offeredCount, offeredSaid);
    std::printf("kill trials: %d, cards received: %lld, without an entry: %d (and %d killed between the intake's "
                "line and its hand-over), offered: %d, offered though printed: %d, printed twice: %d, neither: %d "
                "(seed %u)\n",
                trials, qlonglong(received.size()), withoutEntry, lostInHandOver, offeredCount, offeredAndPrinted,
                printedTwice, neither, seed);
}

} // namespace
