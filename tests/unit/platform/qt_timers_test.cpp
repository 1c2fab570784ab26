// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/qt_timers.h"

#include <QAbstractEventDispatcher>

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

// A coarse Qt timer may fire 5 % late; the protocol's deadlines must not.
TEST(QtTimers, DeadlinesKeepTimeAndOnlyWhatAPersonWatchesMayRunLate)
{
    QtTimers timers;
    struct Case
    {
        const char* what;
        qint64 ms;
        bool coarse;
        Qt::TimerType expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"keep-alive", 120000, false, Qt::PreciseTimer},
        {"pong", 30000, false, Qt::PreciseTimer},
        {"reconnection gap", 2000, false, Qt::PreciseTimer},
        {"supervision", 10000, false, Qt::PreciseTimer},
        {"a notice", 4000, true, Qt::CoarseTimer},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The event loop lists timers by the object they are registered to, so this works as long
        // as QtTimers registers them to itself.
        const auto registered = [&] { return QAbstractEventDispatcher::instance()->registeredTimers(&timers); };
        // Timers of earlier rows are still pending because no event loop turns here, so the new
        // one has to be found as the difference between the two lists.
        const auto before = registered();
        c.coarse ? timers.startCoarse(c.ms, [] {}) : timers.start(c.ms, [] {});
        const auto after = registered();
        ASSERT_EQ(after.size(), before.size() + 1);
        // Picks the timer whose id was absent before the start.
        const auto added = std::find_if(after.begin(), after.end(), [&](const auto& t) {
            return std::none_of(before.begin(), before.end(), [&](const auto& b) { return b.timerId == t.timerId; });
        });
        ASSERT_NE(added, after.end());
        EXPECT_EQ(added->timerType, c.expected);
        EXPECT_EQ(added->interval, c.ms);
    }
}

// A timer that fired or was cancelled is gone from the loop, and a
// cancelled one never runs.
TEST(QtTimers, EachTimerRunsOnceUnlessCancelled)
{
    QtTimers timers;
    QStringList ran;
    timers.start(0, [&] { ran << "first"; });
    const Timers::Id cancelled = timers.start(0, [&] { ran << "cancelled"; });
    // Posted work runs in turn with the zero-length timers: after `first`, which was started
    // earlier, and before `nested`, which does not exist until this function runs.
    timers.post([&] {
        ran << "posted";
        // Started from inside another's callback.
        timers.start(0, [&] { ran << "nested"; });
    });
    timers.cancel(cancelled);
    // Cancelling an id a second time must do no harm.
    timers.cancel(cancelled);
    QCoreApplication::processEvents();
    // `nested` is started during the first pass and may need a second one to fire.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList({"first", "posted", "nested"}));
    // Both the class's own count and the event loop's list must be empty, so that neither keeps an
    // entry for a finished or cancelled timer.
    EXPECT_EQ(timers.pendingCount(), 0);
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(&timers).isEmpty());
}
