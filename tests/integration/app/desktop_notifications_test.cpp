// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The desktop's notifications on a real bus with the notification service
// mocked: what the station's state change sends (summary, body, urgency, the
// desktop entry), one notice in place of the last, taken back when asked,
// and a desktop without the service.
#include "diagnostic_capture.h"
#include "home/out_of_sight_alerts.h"
#include "manual_timers.h"
#include "mock_desktop.h"
#include "platform/dbus_desktop_notifier.h"
#include "qstring_printer.h"

#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

const QString DesktopEntry = QStringLiteral("com.brindlecot.PrintStation");

class DesktopNotifications : public ::testing::Test
{
protected:
    void start(bool withService = true)
    {
        const QString error = mock.start(withService);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        notifier = std::make_unique<DbusDesktopNotifier>(mock.connect(QStringLiteral("station")),
                                                         OutOfSightAlerts::AppName, DesktopEntry);
    }
    void TearDown() override
    {
        notifier.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("station"));
    }
    bool noticesBecome(int count)
    {
        return QTest::qWaitFor([&] { return mock.notices().size() == count; }, 5000);
    }

    MockDesktop mock;
    std::unique_ptr<DbusDesktopNotifier> notifier;
};

} // namespace

// The station seen from the desktop: its state changes while the window is
// minimised, and the service hears the station's name and state, never the
// server's words; READY again takes the place of the trouble.
TEST_F(DesktopNotifications, AStateChangeWhileAwayReachesTheServiceWithTheStationsName)
{
    start();
    ManualTimers timers;
    OutOfSightAlerts alerts(timers, *notifier, nullptr);
    alerts.noteStationName(QStringLiteral("Bar & Grill <2>"));
    alerts.noteSight(OutOfSightAlerts::Sight::Away);
    alerts.noteState(headlineFor(Tone::Green, QStringLiteral("Ready — printing to Roll A")));
    timers.advance(OutOfSightAlerts::DefaultSettleMs);
    alerts.noteState(
        headlineFor(Tone::Red, QStringLiteral("Not receiving print requests — Please reconnect shortly.")));
    timers.advance(OutOfSightAlerts::DefaultSettleMs);

    ASSERT_TRUE(noticesBecome(1)) << mock.error().toStdString();
    const MockDesktop::Notice trouble = mock.notices().value(0);
    EXPECT_EQ(trouble.appName, "Brindlecot Printing Tool");
    EXPECT_EQ(trouble.summary, "Bar & Grill <2>: NOT RECEIVING");
    EXPECT_EQ(trouble.body, "Cards sent now do not reach this station.");
    EXPECT_EQ(trouble.replacesId, 0u);
    EXPECT_EQ(trouble.urgency, 2); // critical: it stays until someone sees it
    EXPECT_EQ(trouble.desktopEntry, DesktopEntry);
    EXPECT_EQ(trouble.icon, DesktopEntry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->shownId() != 0; }, 5000));
    const uint shown = notifier->shownId();

    alerts.noteState(headlineFor(Tone::Green, QStringLiteral("Ready — printing to Roll A")));
    timers.advance(OutOfSightAlerts::DefaultSettleMs);
    ASSERT_TRUE(noticesBecome(2));
    const MockDesktop::Notice ready = mock.notices().value(1);
    EXPECT_EQ(ready.summary, "Bar & Grill <2>: READY");
    EXPECT_EQ(ready.body, "Cards sent now print.");
    EXPECT_EQ(ready.replacesId, shown); // in place of the trouble, not beside it
    EXPECT_EQ(ready.urgency, 1);
}

TEST_F(DesktopNotifications, WithdrawingClosesTheNoticeItShowed)
{
    start();
    notifier->show({QStringLiteral("Hall A: NOT PRINTING"), QStringLiteral("Cards sent now are not printed."), true});
    // Withdrawn before the service has answered: closed once it has.
    notifier->withdraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mock.closed().size() == 1; }, 5000)) << mock.error().toStdString();
    EXPECT_EQ(mock.notices().size(), 1);
    EXPECT_NE(mock.closed().value(0), 0u);
    EXPECT_EQ(notifier->shownId(), 0u);
    // Nothing on screen: nothing more to close, and the next is a new notice.
    notifier->withdraw();
    notifier->show({QStringLiteral("Hall A: CARDS HELD"), QStringLiteral("x"), true});
    ASSERT_TRUE(noticesBecome(2));
    EXPECT_EQ(mock.notices().value(1).replacesId, 0u);
    EXPECT_EQ(mock.closed().size(), 1);
}

TEST_F(DesktopNotifications, ADesktopWithoutTheServiceIsSaidOnceAndAServiceThatCameLaterIsUsed)
{
    start(false);
    DiagnosticCapture log;
    notifier->show({QStringLiteral("Hall A: NOT RECEIVING"), QStringLiteral("x"), true});
    notifier->show({QStringLiteral("Hall A: NOT PRINTING"), QStringLiteral("x"), true});
    const QString notShown = QStringLiteral("Desktop notification not shown: the desktop offers no notifications");
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.anyStartsWith(notShown); }, 5000))
        << log.lines.join('\n').toStdString();
    QTest::qWait(200);
    EXPECT_EQ(log.lines.filter(QStringLiteral("Desktop notification not shown")).size(), 1)
        << log.lines.join('\n').toStdString();

    const QString error = mock.startService();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    notifier->show({QStringLiteral("Hall A: CARDS HELD"), QStringLiteral("x"), true});
    ASSERT_TRUE(noticesBecome(1)) << mock.error().toStdString();
    EXPECT_EQ(mock.notices().value(0).summary, "Hall A: CARDS HELD");
}
