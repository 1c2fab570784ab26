// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/stall_watch.h"

#include "manual_timers.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

constexpr qint64 WallBaseMs = 1'800'000'000'000;

struct Watched
{
    ManualTimers timers;
    qint64 wallAheadMs = 0;
    StallWatch watch{timers, [this] { return WallBaseMs + timers.nowMs() + wallAheadMs; }};
    std::vector<Stall> found;

    Watched()
    {
        QObject::connect(&watch, &StallWatch::stalled, [this](const Stall& s) { found.push_back(s); });
        watch.start();
        timers.advance(10 * StallWatch::BeatMs);
    }
};

struct FreezeCase
{
    const char* what;
    qint64 afterBeatMs; // where in the beat the freeze starts
    qint64 frozenMs;
    bool found;
};

// Another station takes a card after waiting StallAfterMs for this one's
// word: any freeze past that must be known on waking, wherever in the beat
// it began; a busy moment shorter than a stall is not one.
const FreezeCase Freezes[] = {
    {"past the bound, right after a beat", 1, StallWatch::StallAfterMs + 100, true},
    {"past the bound, mid-beat", StallWatch::BeatMs / 2, StallWatch::StallAfterMs + 100, true},
    {"past the bound, just before a beat", StallWatch::BeatMs - 1, StallWatch::StallAfterMs + 100, true},
    {"a busy moment, right after a beat", 1, StallWatch::StallAfterMs - StallWatch::BeatMs, false},
    {"a busy moment, just before a beat", StallWatch::BeatMs - 1, StallWatch::StallAfterMs - StallWatch::BeatMs, false},
};

void PrintTo(const FreezeCase& c, std::ostream* os)
{
    *os << c.what;
}

class Freeze : public ::testing::TestWithParam<FreezeCase>
{ };

TEST_P(Freeze, IsFoundOnWakingWhenItOutlastsTheOthersWait)
{
    const FreezeCase& c = GetParam();
    Watched w;
    w.timers.advance(c.afterBeatMs);
    const qint64 stoodAt = WallBaseMs + w.timers.nowMs();
    w.timers.standStill(c.frozenMs);
    // What woke it asks first, before the overdue beat runs.
    const std::optional<Stall> asked = w.watch.check();
    w.timers.advance(3 * StallWatch::BeatMs);
    ASSERT_EQ(asked.has_value(), c.found);
    ASSERT_EQ(w.found.size(), c.found ? 1u : 0u) << "reported once, not again by the beat";
    if (!c.found)
        return;
    EXPECT_EQ(asked->reason, QStringLiteral("loop stalled"));
    EXPECT_LE(asked->from.toMSecsSinceEpoch(), stoodAt);
    EXPECT_EQ(asked->to.toMSecsSinceEpoch(), stoodAt + c.frozenMs);
    // Never more than it surely stood: the others' silence outside it was theirs.
    EXPECT_LE(asked->ownClockMs, c.frozenMs);
    EXPECT_GE(asked->ownClockMs, c.frozenMs - StallWatch::BeatMs);
}

INSTANTIATE_TEST_SUITE_P(StallWatch, Freeze, ::testing::ValuesIn(Freezes));

TEST(StallWatch, TheWallClockSetBackIsNoStallAndASuspendAfterItIsStillFound)
{
    Watched w;
    w.wallAheadMs = -3'600'000;
    w.timers.advance(3 * StallWatch::BeatMs);
    EXPECT_TRUE(w.found.empty());
    // The monotonic clock stands still through a suspend; the wall clock does not.
    w.wallAheadMs += 600'000;
    w.timers.advance(StallWatch::BeatMs);
    ASSERT_EQ(w.found.size(), 1u);
    EXPECT_EQ(w.found[0].reason, QStringLiteral("computer asleep"));
    EXPECT_EQ(w.found[0].ownClockMs, 0);
}

} // namespace
