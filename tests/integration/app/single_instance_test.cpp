// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Two real stations of one user session: the second start gives way to the
// first, and a station killed without cleaning up never blocks the next.
#include "peer_process.h"
#include "service_double.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString HandedOver =
    QStringLiteral("Brindlecot Printing Tool is already running; its window was brought to the front.");
const QRegularExpression Started(QStringLiteral("^Print station \\S+ started; settings from "));
const QRegularExpression Activated(QStringLiteral("^Another start of the station: brought the window to the front$"));

class OneStationPerSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.started()) << service.startError().toStdString();
        writeFile(envFile(),
                  "API_BASE_URL=" + service.baseUrl().toUtf8()
                      + "\nNUXT_PUBLIC_PUSHER_APP_KEY=app-key\nNUXT_PUBLIC_PUSHER_PORT=9\n");
        // A stored sign-in: the station checks it with the service and goes
        // to the home screen, as a station left running all day does.
        writeFile(
            dir.filePath("data/Brindlecot/Brindlecot Printing Tool/preferences.json"),
            R"({"station.auth_token":")" + service.options().token.toUtf8()
                + R"(","station.user":"{\"id\":7,\"name\":\"Ada Lovelace\",\"email\":\"demo@brindlecot.test\"}"})");
        QDir().mkpath(runtimeDir());
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString envFile() const { return dir.filePath("station.env"); }
    QString runtimeDir() const { return dir.filePath("runtime"); }
    QString logFile() const { return dir.filePath("state/brindlecot-print-station/station.log"); }

    QProcessEnvironment session() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        env.insert("XDG_STATE_HOME", dir.filePath("state"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        return env;
    }

    void startStation(PeerProcess& station)
    {
        ASSERT_TRUE(station.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), {"--env", envFile()}, session()))
            << station.error().toStdString();
        ASSERT_TRUE(station.waitForLine(Started).hasMatch()) << station.output().toStdString();
    }

    struct Outcome
    {
        int exitCode = -1;
        QString out;
    };
    // A start that should end by itself.
    Outcome startAgain() const { return startAgain(session()); }
    Outcome startAgain(const QProcessEnvironment& env) const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), {"--env", envFile()});
        Outcome r;
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            r.out = QStringLiteral("still running after 20 s: ") + QString::fromUtf8(p.readAll());
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return r;
    }

    // Gives a process time to end if it were going to.
    static bool stillRunningAfter(PeerProcess& station, int ms)
    {
        station.waitForLine(QRegularExpression(QStringLiteral("^(?!)")), ms);
        return station.isRunning();
    }

    QTemporaryDir dir;
    ServiceDouble service;
};

TEST_F(OneStationPerSession, ASecondStartBringsTheFirstForwardAndExits)
{
    PeerProcess first;
    startStation(first);

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const Outcome second = startAgain();
        EXPECT_EQ(second.exitCode, 0) << second.out.toStdString();
        EXPECT_EQ(second.out, HandedOver + "\n");
        EXPECT_TRUE(first.waitForLine(Activated).hasMatch()) << first.output().toStdString();
    }
    EXPECT_TRUE(stillRunningAfter(first, 500)) << first.output().toStdString();

    // The first station checked its stored sign-in with the service...
    bool checked = false;
    for (const auto& r : service.requests())
        checked |= r.url == "/api/user" && r.header("Authorization") == "Bearer " + service.options().token.toUtf8();
    EXPECT_TRUE(checked);
    // ...and its log has every line with a time, the hand-overs, and never the token.
    QFile log(logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << logFile().toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT[\\d:.]+(Z|[+-]\\d\\d:\\d\\d) \\S")).size(),
              lines.size())
        << text.toStdString();
    EXPECT_EQ(lines.filter("Print station ").size(), 1) << "a start that handed over logs nothing";
    EXPECT_EQ(lines.filter("Another start of the station").size(), 2);
    EXPECT_FALSE(text.contains(service.options().token)) << text.toStdString();
    EXPECT_FALSE(text.contains(service.options().token.section('|', 1))) << text.toStdString();
}

TEST_F(OneStationPerSession, AKilledStationNeverBlocksTheNextStart)
{
    PeerProcess crashed;
    startStation(crashed);
    ASSERT_EQ(::kill(pid_t(crashed.pid()), SIGKILL), 0);
    EXPECT_FALSE(stillRunningAfter(crashed, 5000));
    // What it leaves behind: its lock file and its socket.
    ASSERT_TRUE(QFile::exists(runtimeDir() + "/brindlecot-print-station/instance.lock"));

    PeerProcess next;
    startStation(next);
    EXPECT_TRUE(stillRunningAfter(next, 500)) << next.output().toStdString();
    // It is the session's station now: a further start gives way to it.
    const Outcome again = startAgain();
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
    EXPECT_EQ(again.out, HandedOver + "\n");
    EXPECT_TRUE(next.waitForLine(Activated).hasMatch()) << next.output().toStdString();
}

TEST_F(OneStationPerSession, StationsOfOtherSessionsRunSideBySide)
{
    PeerProcess mine;
    startStation(mine);
    QTemporaryDir otherRuntime;
    QProcessEnvironment other = session();
    other.insert("XDG_RUNTIME_DIR", otherRuntime.path());
    PeerProcess theirs;
    ASSERT_TRUE(theirs.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), {"--env", envFile()}, other));
    EXPECT_TRUE(theirs.waitForLine(Started).hasMatch()) << theirs.output().toStdString();
    EXPECT_TRUE(stillRunningAfter(theirs, 300));
    EXPECT_TRUE(stillRunningAfter(mine, 10));
}

// A runtime folder someone else could have made or can change decides
// nothing: the station says why it will not start, instead of starting
// without the check or calling a stranger's lock a running station.
TEST_F(OneStationPerSession, ARuntimeFolderThatIsNotTheUsersAloneIsRefused)
{
    const QString runtime = dir.filePath("shared-runtime");
    // clang-format off
    const struct { const char* name; std::function<void()> make; const char* problem; } cases[] = {
        {"a file",     [&] { writeFile(runtime, "x"); },                                "is not a folder"},
        {"mode 0755",  [&] { QDir().mkpath(runtime); ::chmod(qPrintable(runtime), 0755); }, "has mode 0755, not 0700"},
        {"mode 0777",  [&] { QDir().mkpath(runtime); ::chmod(qPrintable(runtime), 0777); }, "has mode 0777, not 0700"},
        {"another user's (needs root to make)", [&] {
             QDir().mkpath(runtime); ::chmod(qPrintable(runtime), 0700);
             if (::geteuid() == 0) EXPECT_EQ(::chown(qPrintable(runtime), 65534, 65534), 0); },
         "belongs to another user (uid 65534)"},
        {"the station's folder in it, mode 0755", [&] {
             QDir().mkpath(runtime + "/brindlecot-print-station"); ::chmod(qPrintable(runtime), 0700);
             ::chmod(qPrintable(runtime + "/brindlecot-print-station"), 0755); },
         "brindlecot-print-station has mode 0755, not 0700"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (QString(c.name).contains("root") && ::geteuid() != 0)
            continue; // the owner rule's other cases are in private_files_test
        QDir(runtime).removeRecursively();
        QFile::remove(runtime);
        c.make();
        QProcessEnvironment env = session();
        env.insert("XDG_RUNTIME_DIR", runtime);
        const Outcome start = startAgain(env);
        EXPECT_EQ(start.exitCode, 1) << start.out.toStdString();
        EXPECT_TRUE(start.out.startsWith("Brindlecot Printing Tool cannot make sure it runs only once: " + runtime))
            << start.out.toStdString();
        EXPECT_TRUE(start.out.contains(QString::fromUtf8(c.problem))) << start.out.toStdString();
        EXPECT_FALSE(start.out.contains("already running")) << start.out.toStdString();
        EXPECT_FALSE(QFile::exists(runtime + "/brindlecot-print-station/instance.lock"));
    }
    QDir(runtime).removeRecursively();
}

} // namespace
