// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// No card unaccounted for across a restart: the real station process,
// signed in with a stored sign-in, receives games that a pusher-js member
// whispers and prints them on a private cupsd's cups-pdf queue; it is then
// killed (SIGKILL), or ended (SIGTERM), at the awkward moments, and started
// again on the same files.
#include "app/station.h"
#include "e2e_stack.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "peer_process.h"
#include "platform/cups_print_service.h"
#include "window_driver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

namespace {

const QRegularExpression Started(QStringLiteral("^Print station \\S+ started; settings from "));
const QRegularExpression Joined(QStringLiteral("^Users: "));
const QRegularExpression Whispered(QStringLiteral("^whispered (\\d+)$"));

QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    return p.waitForFinished(20000) ? QString::fromUtf8(p.readAllStandardOutput()).simplified() : QString();
}

QString gameJson(const QString& name)
{
    return QStringLiteral(
               R"({"name":"%1","legs_to_play":3,"tournament_name":"Harbour Cup","player1":"Ann","player2":"Bob"})")
        .arg(name);
}

class StationRestart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString error = stack.startAll();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // A stored sign-in: the station goes straight to its home screen,
        // as one left running all day does after a restart.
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

    void TearDown() override
    {
        // A frozen scheduler must not outlive a failed test frozen.
        if (stack.cups().pid())
            ::kill(pid_t(stack.cups().pid()), SIGCONT);
    }

    QString preferencesFile() const
    {
        return dir.filePath(QStringLiteral("data/Brindlecot/Brindlecot Printing Tool/preferences.json"));
    }
    QString historyFile() const { return PrintHistory::pathBeside(preferencesFile()); }

    // The desktop station as the session starts it, on the stack's peers.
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
    }

    // Joined on the account's channel with the member, and printing: a
    // first game has come out of the queue.
    void startReceiving(PeerProcess& station, NodePeer& member)
    {
        ASSERT_TRUE(station.waitForLine(Joined, 30000).hasMatch()) << station.output().toStdString();
        // Run with a keyring of the test's own: the sign-in seeded in the file
        // moved there at the first start, and every start signs in from it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QFile prefs(preferencesFile());
                return prefs.open(QIODevice::ReadOnly) && !prefs.readAll().contains("station.auth_token");
            },
            10000))
            << station.output().toStdString();
        ASSERT_EQ(stack.startMember(member), QString());
        // The printer list may come after the channel: a request before it
        // finds no printer chosen, and is recorded failed. Ask again then.
        for (int attempt = 0; attempt < 20; ++attempt) {
            whisper(member, gameJson(QStringLiteral("Warm-up")));
            bool answered = false;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    const QList<PrintRecord> r = records();
                    answered = !r.isEmpty() && r.last().outcome != PrintRecord::Outcome::Pending;
                    return answered;
                },
                20000))
                << station.output().toStdString();
            if (records().last().outcome == PrintRecord::Outcome::Printed)
                break;
            QTest::qWait(250);
        }
        ASSERT_EQ(records().last().outcome, PrintRecord::Outcome::Printed) << station.output().toStdString();
        ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 1, 30000)) << stack.cups().error().toStdString();
    }

    void whisper(NodePeer& member, const QString& json)
    {
        member.write(QStringLiteral("whisper ") + json);
        ASSERT_TRUE(member.waitForLine(Whispered).hasMatch()) << member.output().toStdString();
    }

    // The history as the station left it on disk, oldest first.
    QList<PrintRecord> records() const
    {
        HistoryDatabase db(historyFile());
        QList<PrintRecord> list;
        if (!QFile::exists(historyFile()) || !db.open())
            return list;
        for (const PrintRecord& r : db.list(0))
            list.prepend(r);
        return list;
    }
    std::optional<PrintRecord> named(const QString& gameName) const
    {
        for (const PrintRecord& r : records())
            if (r.gameName == gameName && r.source == PrintRecord::Source::Whisper)
                return r;
        return std::nullopt;
    }

    bool freezeCups(bool frozen) { return ::kill(pid_t(stack.cups().pid()), frozen ? SIGSTOP : SIGCONT) == 0; }

    QTemporaryDir dir;
    E2eStack stack;
};

// Killed while CUPS had not answered: the request is Interrupted at the next
// start, whose home screen offers it, and "Print them now" prints it.
TEST_F(StationRestart, ARequestCutOffBeforeCupsAnsweredIsOfferedAtTheNextStartAndPrints)
{
    {
        PeerProcess station;
        startStation(station);
        NodePeer member;
        startReceiving(station, member);

        ASSERT_TRUE(freezeCups(true));
        whisper(member, gameJson(QStringLiteral("Cut-off final")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return named(QStringLiteral("Cut-off final")).has_value(); }, 20000))
            << station.output().toStdString();
        EXPECT_EQ(named(QStringLiteral("Cut-off final"))->stateWord(), "Sending");
        ASSERT_EQ(::kill(pid_t(station.pid()), SIGKILL), 0);
        EXPECT_EQ(station.waitForExit(), -1);
        ASSERT_TRUE(freezeCups(false));
    }

    // The next start, in this process with the real window, on the same files.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Station::Overrides overrides;
    overrides.printService = std::make_unique<CupsPrintService>(stack.cups().address());
    Station station(Station::Paths{stack.envFile(), preferencesFile(), {}}, std::move(overrides));
    station.reviewHistoryAtStart();
    QQmlApplicationEngine engine;
    QQuickWindow* window = WindowDriver::loadStationWindow(station, engine);
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window, 10000));
    QQuickItem* home = WindowDriver::waitForPage(window, "HomePage", 30000);
    ASSERT_TRUE(home);

    QQuickItem* card = WindowDriver::item(home, "interruptedCard");
    QQuickItem* message = WindowDriver::item(home, "interruptedMessage");
    QQuickItem* printThem = WindowDriver::item(home, "printInterrupted");
    ASSERT_TRUE(card && message && printThem);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible() && printThem->isEnabled(); }, 30000));
    EXPECT_EQ(message->property("text").toString(), "1 card was not printed when the station stopped");
    EXPECT_EQ(named(QStringLiteral("Cut-off final"))->stateWord(), "Interrupted");
    EXPECT_EQ(stack.cups().outputs(E2eStack::Queue).size(), 1); // nothing printed without the click

    QSignalSpy frame(window, &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(frame.wait(5000));
    WindowDriver::click(window, printThem);
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 2, 60000)) << stack.cups().logTail().toStdString();
    EXPECT_TRUE(pdfText(stack.cups().outputs(E2eStack::Queue).last()).contains("Cut-off final"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card->isVisible(); }, 5000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return records().last().outcome != PrintRecord::Outcome::Pending; }, 30000));
    const PrintRecord reprint = records().last();
    EXPECT_EQ(reprint.source, PrintRecord::Source::Reprint);
    EXPECT_EQ(reprint.game, named(QStringLiteral("Cut-off final"))->game);
    EXPECT_GT(reprint.cupsJobId, 0);
    EXPECT_EQ(named(QStringLiteral("Cut-off final"))->stateWord(), "Interrupted");
}

// Taken by a paused queue, printed while the station was down: the next
// start follows the job by its id and the entry ends Printed, with nothing
// printed twice.
TEST_F(StationRestart, AJobTakenByAPausedQueueEndsPrintedAfterTheRestart)
{
    const QString paused = QStringLiteral("Paused final");
    {
        PeerProcess station;
        startStation(station);
        NodePeer member;
        startReceiving(station, member);
        ASSERT_TRUE(stack.cups().runTool(QStringLiteral("cupsdisable"), {E2eStack::Queue}));
        whisper(member, gameJson(paused));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto r = named(paused);
                return r && r->outcome == PrintRecord::Outcome::Queued;
            },
            30000))
            << station.output().toStdString();
        EXPECT_GT(named(paused)->cupsJobId, 0);
        ASSERT_EQ(::kill(pid_t(station.pid()), SIGKILL), 0);
        EXPECT_EQ(station.waitForExit(), -1);
    }
    EXPECT_EQ(named(paused)->stateWord(), "Queued");
    ASSERT_TRUE(stack.cups().runTool(QStringLiteral("cupsenable"), {E2eStack::Queue}));
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 2, 60000)) << stack.cups().logTail().toStdString();

    // Every entry ends Printed: the paused one, and the first one too if
    // the kill came before its end was seen.
    PeerProcess again;
    startStation(again);
    ASSERT_TRUE(QTest::qWaitFor([&] { return named(paused)->jobState == QLatin1String("completed"); }, 30000))
        << again.output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<PrintRecord> all = records();
            return std::all_of(all.begin(), all.end(), [](const PrintRecord& r) { return r.stateWord() == "Printed"; });
        },
        30000))
        << again.output().toStdString();
    EXPECT_EQ(stack.cups().outputs(E2eStack::Queue).size(), 2);
}

// SIGTERM during a burst, with CUPS slow to take the jobs: the station ends
// with status 0, what CUPS took is CUPS's and prints, the rest is recorded
// Interrupted; nothing is left "Sending".
TEST_F(StationRestart, SigtermDuringABurstLeavesEveryRequestInCupsOrInterrupted)
{
    constexpr int Burst = 12;
    PeerProcess station;
    startStation(station);
    NodePeer member;
    startReceiving(station, member);

    const qsizetype before = records().size();

    ASSERT_TRUE(freezeCups(true));
    for (int i = 1; i <= Burst; ++i)
        whisper(member, gameJson(QStringLiteral("Burst %1").arg(i, 2, 10, QLatin1Char('0'))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return records().size() == before + Burst; }, 30000))
        << records().size() << "\n"
        << station.output().toStdString();
    ASSERT_EQ(::kill(pid_t(station.pid()), SIGTERM), 0);
    ASSERT_TRUE(station.waitForLine(QRegularExpression(QStringLiteral("^Received SIGTERM; ending$"))).hasMatch())
        << station.output().toStdString();
    ASSERT_TRUE(freezeCups(false));
    EXPECT_EQ(station.waitForExit(60000), 0) << station.output().toStdString();

    const QList<PrintRecord> after = records();
    ASSERT_EQ(after.size(), before + Burst);
    int taken = 0, interrupted = 0;
    for (const PrintRecord& r : after.mid(before)) {
        SCOPED_TRACE(r.gameName.toStdString());
        EXPECT_NE(r.outcome, PrintRecord::Outcome::Pending);
        if (r.outcome == PrintRecord::Outcome::Interrupted) {
            ++interrupted;
            EXPECT_EQ(r.cupsJobId, 0);
        } else {
            ++taken;
            EXPECT_EQ(r.outcome, PrintRecord::Outcome::Printed) << r.outcomeText.toStdString();
            EXPECT_GT(r.cupsJobId, 0);
        }
    }
    EXPECT_GE(interrupted, 1);
    const QString ended =
        QStringLiteral("Ended cleanly; %1 print request(s) not yet sent were recorded as interrupted").arg(interrupted);
    EXPECT_TRUE(station.output().contains(ended)) << station.output().toStdString();
    // What CUPS took comes out of the queue; nothing else does.
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 1 + taken, 60000)) << stack.cups().error().toStdString();
    EXPECT_EQ(stack.cups().outputs(E2eStack::Queue).size(), 1 + taken);
}

} // namespace
