// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The computer kept awake through logind's inhibitor lock, on a real bus
// with logind mocked: the lock asked for with the station's words, held
// exactly while wanted (its descriptor closed when not, whatever order the
// answer and the switch come in), the reasons it cannot be held, and the
// sleep signals.
#include "diagnostic_capture.h"
#include "mock_logind.h"
#include "platform/logind_system_sleep.h"
#include "qstring_printer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QString TheLock = QStringLiteral("sleep:idle|Brindlecot Printing Tool|Printing scorecards for the tournament|block");
const QString Held = QStringLiteral("Keeping this computer awake: yes (logind inhibitor held)");
const QString Off = QStringLiteral("Keeping this computer awake: no (switched off)");

class LogindSleep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString error = logind.start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        sleep = std::make_unique<LogindSystemSleep>(logind.connect(QStringLiteral("station")));
    }
    void TearDown() override
    {
        sleep.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("station"));
    }

    // The descriptor's end reaches the mock on its own time.
    bool inhibitorsBecome(const QStringList& expected)
    {
        return QTest::qWaitFor([&] { return logind.inhibitors() == expected; }, 5000);
    }

    MockLogind logind;
    std::unique_ptr<LogindSystemSleep> sleep;
};

TEST_F(LogindSleep, HoldsTheLockWhileAskedAndClosesItWhenNot)
{
    DiagnosticCapture log;
    EXPECT_EQ(sleep->keepAwakeState(), Off);
    sleep->keepAwake(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sleep->keepAwakeState() == Held; }, 5000)) << sleep->keepAwakeState().toStdString();
    EXPECT_EQ(logind.inhibitCalls(), QStringList{TheLock});
    EXPECT_EQ(logind.inhibitors(), QStringList{TheLock});
    EXPECT_TRUE(log.contains(Held)) << log.lines.join('\n').toStdString();

    // Asked again while held: still the one lock.
    sleep->keepAwake(true);
    QTest::qWait(100);
    EXPECT_EQ(logind.inhibitCalls().size(), 1);

    sleep->keepAwake(false);
    EXPECT_EQ(sleep->keepAwakeState(), Off);
    EXPECT_TRUE(inhibitorsBecome({})) << logind.inhibitors().join('\n').toStdString();
    EXPECT_TRUE(log.contains(Off)) << log.lines.join('\n').toStdString();

    // On again takes a new lock; the object's end (the station quitting)
    // gives it back.
    sleep->keepAwake(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sleep->keepAwakeState() == Held; }, 5000)) << sleep->keepAwakeState().toStdString();
    EXPECT_EQ(logind.inhibitCalls().size(), 2);
    EXPECT_EQ(logind.inhibitors(), QStringList{TheLock});
    sleep.reset();
    EXPECT_TRUE(inhibitorsBecome({})) << logind.inhibitors().join('\n').toStdString();
}

// The switch moves again before logind's answer is in: the last word wins,
// and one question is enough.
TEST_F(LogindSleep, TheLastWordBeforeTheAnswerDecides)
{
    const struct
    {
        std::vector<bool> asked;
        bool held;
    } cases[] = {
        {{true, false}, false},
        {{true, false, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.size());
        sleep = std::make_unique<LogindSystemSleep>(logind.connect(QStringLiteral("station")));
        const int callsBefore = logind.inhibitCalls().size();
        for (bool on : c.asked)
            sleep->keepAwake(on);
        // The mock has handed out a descriptor (it lists the lock until the
        // station's copy is closed).
        ASSERT_TRUE(QTest::qWaitFor([&] { return logind.inhibitCalls().size() == callsBefore + 1; }, 5000));
        EXPECT_TRUE(inhibitorsBecome(c.held ? QStringList{TheLock} : QStringList{}))
            << logind.inhibitors().join('\n').toStdString();
        QTest::qWait(100);
        EXPECT_EQ(sleep->keepAwakeState(), c.held ? Held : Off);
        EXPECT_EQ(logind.inhibitCalls().size(), callsBefore + 1);
        sleep.reset();
        ASSERT_TRUE(inhibitorsBecome({}));
    }
}

TEST_F(LogindSleep, PrepareForSleepSaysAboutToSleepThenResumed)
{
    QStringList heard;
    QObject::connect(sleep.get(), &SystemSleep::aboutToSleep, [&] { heard << "about to sleep"; });
    QObject::connect(sleep.get(), &SystemSleep::resumed, [&] { heard << "resumed"; });
    ASSERT_TRUE(logind.announceSleep(true)) << logind.error().toStdString();
    ASSERT_TRUE(logind.announceSleep(false)) << logind.error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, 5000)) << heard.join(", ").toStdString();
    EXPECT_EQ(heard, (QStringList{"about to sleep", "resumed"}));
}

// Where the lock cannot be had, the line says why, as a warning in the log;
// switching off afterwards is an ordinary off.
TEST(LogindSleepUnavailable, SaysWhyTheComputerIsNotKeptAwake)
{
    enum class Setup { NoBus, NoLogind, LogindRefuses };
    const struct
    {
        Setup setup;
        QString startsWith;
    } cases[] = {
        {Setup::NoBus, "Keeping this computer awake: no (no system bus: "},
        {Setup::NoLogind, "Keeping this computer awake: no (logind is not running: "},
        {Setup::LogindRefuses, "Keeping this computer awake: no (logind refused: Not while the lid is taped shut)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startsWith.toStdString());
        MockLogind logind;
        QDBusConnection bus = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/station-test-system-bus"), QStringLiteral("nowhere"));
        if (c.setup != Setup::NoBus) {
            const QString error = logind.start(c.setup == Setup::LogindRefuses);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            if (c.setup == Setup::LogindRefuses)
                ASSERT_TRUE(logind.refuseInhibit(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                 QStringLiteral("Not while the lid is taped shut")))
                    << logind.error().toStdString();
            bus = logind.connect(QStringLiteral("station"));
        }
        DiagnosticCapture log;
        {
            LogindSystemSleep sleep(bus);
            sleep.keepAwake(true);
            ASSERT_TRUE(QTest::qWaitFor([&] { return sleep.keepAwakeState().startsWith(c.startsWith); }, 5000))
                << sleep.keepAwakeState().toStdString();
            EXPECT_TRUE(log.contains(sleep.keepAwakeState())) << log.lines.join('\n').toStdString();
            EXPECT_TRUE(logind.inhibitors().isEmpty());
            sleep.keepAwake(false);
            EXPECT_EQ(sleep.keepAwakeState(), Off);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("station"));
        QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
    }
}

} // namespace
