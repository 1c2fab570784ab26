// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/qt_timers.h"

#include <QTimer>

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
        const auto before = timers.findChildren<QTimer*>();
        c.coarse ? timers.startCoarse(c.ms, [] {}) : timers.start(c.ms, [] {});
        QTimer* added = nullptr;
        for (QTimer* t : timers.findChildren<QTimer*>())
            if (!before.contains(t))
                added = t;
        ASSERT_TRUE(added);
        EXPECT_EQ(added->timerType(), c.expected);
        EXPECT_EQ(added->interval(), c.ms);
    }
}
