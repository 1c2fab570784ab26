// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The real station process on a system bus of the test's own with logind
// mocked: signed in, it holds the inhibitor lock with its own words and says
// so in its log, it hears the computer go to sleep and wake, and it lets go
// of the lock as it quits. Without a system bus it says why and prints on.
#include "e2e_stack.h"
#include "mock_logind.h"
#include "peer_process.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString TheLock = QStringLiteral("sleep:idle|Brindlecot Printing Tool|Printing scorecards for the tournament|block");
const QRegularExpression Joined(QStringLiteral("^Users: "));

class StationSleep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString error = stack.startAll();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // Signed in already: the start-up check takes the station home.
        const QString prefs = dir.filePath(QStringLiteral("data/Brindlecot/Brindlecot Printing Tool/preferences.json"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(prefs).absolutePath()));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("runtime"))));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QJsonObject stored{
            {QStringLiteral("station.auth_token"), E2eStack::account().token},
            {QStringLiteral("station.user"),
             QStringLiteral(R"({"id":7,"name":"Ada Lovelace","email":"scorer@brindlecot.test"})")}};
        QFile file(prefs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(stored).toJson(QJsonDocument::Compact));
    }

    bool start(const QString& systemBus)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("CUPS_SERVER"), stack.cups().address());
        // No keyring: the sign-in stays in the preferences file.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
        return station.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), {"--env", stack.envFile()}, env);
    }

    bool says(const QString& line, int timeoutMs = 30000)
    {
        return station.waitForLine(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(line) + QLatin1Char('$')),
                                   timeoutMs)
            .hasMatch();
    }

    QTemporaryDir dir;
    E2eStack stack;
    PeerProcess station;
};

TEST_F(StationSleep, HoldsTheLockWhileSignedInHearsTheSleepAndLetsGoAtQuit)
{
    MockLogind logind;
    const QString error = logind.start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(start(logind.address())) << station.error().toStdString();

    ASSERT_TRUE(says(QStringLiteral("Keeping this computer awake: yes (logind inhibitor held)")))
        << station.output().toStdString();
    EXPECT_EQ(logind.inhibitCalls(), QStringList{TheLock});
    EXPECT_EQ(logind.inhibitors(), QStringList{TheLock});

    ASSERT_TRUE(logind.announceSleep(true)) << logind.error().toStdString();
    EXPECT_TRUE(says(QStringLiteral("System going to sleep"), 10000)) << station.output().toStdString();
    ASSERT_TRUE(logind.announceSleep(false)) << logind.error().toStdString();
    EXPECT_TRUE(says(QStringLiteral("System woke up"), 10000)) << station.output().toStdString();

    // SIGTERM: the clean end lets go of the lock before the process goes.
    station.stop(10000);
    const QStringList lines = station.output().split('\n');
    const qsizetype off = lines.indexOf(QStringLiteral("Keeping this computer awake: no (switched off)"));
    const qsizetype ended = lines.indexOf(QRegularExpression(QStringLiteral("^Ended cleanly; .*$")));
    EXPECT_GE(off, 0) << station.output().toStdString();
    EXPECT_LT(off, ended) << station.output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return logind.inhibitors().isEmpty(); }, 5000));
}

TEST_F(StationSleep, WithoutASystemBusSaysSoAndStillJoinsTheChannel)
{
    ASSERT_TRUE(start(QStringLiteral("unix:path=/nonexistent/station-e2e-system-bus"))) << station.error().toStdString();
    EXPECT_TRUE(station.waitForLine(QRegularExpression(
                                        QStringLiteral("^Keeping this computer awake: no \\(no system bus: .+\\)$")))
                    .hasMatch())
        << station.output().toStdString();
    EXPECT_TRUE(station.waitForLine(Joined).hasMatch()) << station.output().toStdString();
    EXPECT_TRUE(station.isRunning()) << station.output().toStdString();
}

} // namespace
