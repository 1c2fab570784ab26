// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/retry_schedule.h"

#include "manual_timers.h"

#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The waits every retrying layer takes from one schedule: the start-up
// check (1 s doubling to 30 s), the channel retries (the same, spread) and
// the socket's tries that never open (100 ms doubling to 4 s, spread).
TEST(RetrySchedule, DoublesFromTheFirstWaitUpToTheCapAndSpreadsByAFifth)
{
    const struct
    {
        const char* what;
        qint64 firstMs;
        qint64 capMs;
        int failures;
        std::optional<double> jitter; // none: no spread
        qint64 plainMs;
        qint64 waitMs;
    } cases[] = {
        {"no failure yet: no wait", 1000, 30000, 0, 0.0, 0, 0},
        {"first failure: the first wait", 1000, 30000, 1, std::nullopt, 1000, 1000},
        {"second failure doubles", 1000, 30000, 2, std::nullopt, 2000, 2000},
        {"fifth failure", 1000, 30000, 5, std::nullopt, 16000, 16000},
        {"sixth would be 32 s: capped", 1000, 30000, 6, std::nullopt, 30000, 30000},
        {"a cap that is no doubling of the first", 3000, 10000, 3, std::nullopt, 10000, 10000},
        {"a count no doubling could hold", 1000, 30000, INT_MAX, std::nullopt, 30000, 30000},
        {"lowest jitter: four fifths", 100, 4000, 1, 0.0, 100, 80},
        {"middle jitter: the plain wait", 1000, 30000, 3, 0.5, 4000, 4000},
        {"highest jitter: six fifths", 100, 4000, 7, 1.0, 4000, 4800},
        {"a jitter below its range counts as its lowest", 1000, 30000, 1, -3.0, 1000, 800},
        {"a jitter above its range counts as its highest", 1000, 30000, 1, 1.7, 1000, 1200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RetrySchedule::Jitter jitter;
        if (c.jitter)
            jitter = [value = *c.jitter] { return value; };
        const RetrySchedule schedule(c.firstMs, c.capMs, jitter);
        EXPECT_EQ(schedule.plainWaitMs(c.failures), c.plainMs);
        EXPECT_EQ(schedule.waitMs(c.failures), c.waitMs);
    }
}

// The spread is asked for each wait anew, so that two stations (or two
// channels) that failed together part ways.
TEST(RetrySchedule, AsksTheJitterForEveryWait)
{
    std::vector<double> draws{0.0, 1.0, 0.25};
    std::size_t next = 0;
    const RetrySchedule schedule(1000, 30000, [&] { return draws.at(next++); });
    EXPECT_EQ(schedule.waitMs(1), 800);
    EXPECT_EQ(schedule.waitMs(1), 1200);
    EXPECT_EQ(schedule.waitMs(2), 1800);
}

struct CountdownFixture : ::testing::Test
{
    ManualTimers timers;
    std::vector<std::pair<qint64, int>> shown; // (when, seconds)
    std::unique_ptr<RetryCountdown> countdown =
        std::make_unique<RetryCountdown>(timers, [this](int s) { shown.emplace_back(timers.nowMs(), s); });
};

// Rounded up, changed exactly when a whole second has passed, down to 1:
// the retry's own timer ends the wait, not the countdown.
TEST_F(CountdownFixture, ShowsWholeSecondsRoundedUpAndWakesOnlyWhenTheyChange)
{
    countdown->countTo(3500);
    timers.advance(10000);
    const std::vector<std::pair<qint64, int>> expected{{0, 4}, {500, 3}, {1500, 2}, {2500, 1}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(timers.pendingCount(), 0) << "the countdown keeps waking after it reached 1";
    EXPECT_EQ(countdown->seconds(), 1);
}

TEST_F(CountdownFixture, ANewDueTimeReplacesTheCountdownAndStopShowsZero)
{
    countdown->countTo(2000);
    timers.advance(600); // still 2 s
    countdown->countTo(timers.nowMs() + 30000);
    EXPECT_EQ(timers.pendingCount(), 1) << "the first countdown still ticks beside the second";
    timers.advance(1000);
    countdown->stop();
    EXPECT_EQ(timers.pendingCount(), 0);
    timers.advance(60000);
    const std::vector<std::pair<qint64, int>> expected{{0, 2}, {600, 30}, {1600, 29}, {1600, 0}};
    EXPECT_EQ(shown, expected);
}

// A countdown on a page ends with the page while the clock runs on.
TEST_F(CountdownFixture, EndingTheCountdownCancelsItsTick)
{
    countdown->countTo(5000);
    ASSERT_EQ(timers.pendingCount(), 1);
    countdown.reset();
    EXPECT_EQ(timers.pendingCount(), 0);
    timers.advance(10000);
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace
