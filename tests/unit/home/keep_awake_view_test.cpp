// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// "Keep this computer awake while signed in" on the home screen, over the
// real logind seam on a bus of the test's own with logind mocked: the lock
// is held from sign-in while the switch is on (as it is until someone turns
// it off), given back when switched off and at sign-out, and the choice is
// kept for the next run.
#include "desk/keep_awake_switch.h"
#include "home_page_view.h"
#include "mock_logind.h"
#include "platform/logind_system_sleep.h"

namespace {

const QString TheLock = QStringLiteral("sleep:idle|Brindlecot Printing Tool|Printing scorecards for the tournament|block");

class KeepAwakeView : public HomePageView
{
protected:
    void SetUp() override
    {
        const QString error = logind.start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        logindSleep = std::make_unique<LogindSystemSleep>(logind.connect(QStringLiteral("station")));
        HomeFixture::sleep = logindSleep.get();
        HomePageView::SetUp();
    }
    void TearDown() override
    {
        HomePageView::TearDown();
        logindSleep.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("station"));
    }

    // What logind holds once the station's descriptor has come or gone.
    bool locksBecome(const QStringList& expected)
    {
        return QTest::qWaitFor([&] { return logind.inhibitors() == expected; }, 5000);
    }
    bool switchShowsOn() const { return item("keepAwake")->property("checked").toBool(); }

    MockLogind logind;
    std::unique_ptr<LogindSystemSleep> logindSleep;
};

TEST_F(KeepAwakeView, TheSwitchHoldsTheLockWhileSignedInAndKeepsTheChoice)
{
    // Nothing stored: on, and the sign-in took the lock.
    ASSERT_TRUE(shown("keepAwake"));
    EXPECT_TRUE(switchShowsOn());
    ASSERT_TRUE(locksBecome({TheLock})) << logind.inhibitors().join('\n').toStdString();
    DiagnosticsState* diagnostics = pageState->diagnostics();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return diagnostics->keepAwake() == "Keeping this computer awake: yes (logind inhibitor held)"; }, 5000))
        << diagnostics->keepAwake().toStdString();
    EXPECT_TRUE(diagnostics->report().contains("\nKeeping this computer awake: yes (logind inhibitor held)\n"))
        << diagnostics->report().toStdString();

    click("keepAwake");
    EXPECT_FALSE(switchShowsOn());
    EXPECT_TRUE(locksBecome({})) << logind.inhibitors().join('\n').toStdString();
    EXPECT_EQ(diagnostics->keepAwake(), "Keeping this computer awake: no (switched off)");
    prefs->flush();
    {
        // The next run reads the choice from the file.
        PreferencesStore nextRun(prefsFile());
        EXPECT_FALSE(KeepAwakeSwitch(nextRun, nullptr).isOn());
    }

    click("keepAwake");
    EXPECT_TRUE(switchShowsOn());
    EXPECT_TRUE(locksBecome({TheLock})) << logind.inhibitors().join('\n').toStdString();
    EXPECT_EQ(logind.inhibitCalls().size(), 2);

    // Signed out, the computer may sleep; the switch moving meanwhile takes
    // nothing.
    pageState->signOut();
    EXPECT_TRUE(locksBecome({})) << logind.inhibitors().join('\n').toStdString();
    KeepAwakeSwitch& keepAwake = deskSession().keepAwake();
    keepAwake.setOn(false);
    keepAwake.setOn(true);
    QTest::qWait(200);
    EXPECT_TRUE(logind.inhibitors().isEmpty()) << logind.inhibitors().join('\n').toStdString();
    EXPECT_EQ(logind.inhibitCalls().size(), 2);
}

} // namespace
