#include "core/notice_queue.h"

#include "manual_timers.h"

#include <gtest/gtest.h>

namespace {

QString shown(const NoticeQueue& q)
{
    return q.isVisible() ? q.colourName() + ": " + q.text() : QStringLiteral("(none)");
}

} // namespace

TEST(NoticeQueue, ShowsOneAtATimeInOrderEachForItsDuration)
{
    ManualTimers timers;
    NoticeQueue queue(timers);
    queue.raise(NoticeColour::Blue, "Printing game: Final", 2000);
    queue.raise(NoticeColour::Red, "Error printing: x");
    queue.raise(NoticeColour::Green, "Document printed successfully to A!");
    EXPECT_EQ(queue.pendingCount(), 2);

    // (time, what is on show)
    const std::vector<std::pair<qint64, QString>> timeline = {
        {0, "blue: Printing game: Final"},
        {1999, "blue: Printing game: Final"},
        {2000, "red: Error printing: x"},
        {5999, "red: Error printing: x"},
        {6000, "green: Document printed successfully to A!"},
        {9999, "green: Document printed successfully to A!"},
        {10000, "(none)"},
    };
    for (const auto& [at, expected] : timeline) {
        timers.advance(at - timers.nowMs());
        EXPECT_EQ(shown(queue), expected) << "at " << at << " ms";
    }
    EXPECT_EQ(timers.pendingCount(), 0);

    // After a quiet spell a new notice shows at once, for the default 4 seconds.
    queue.raise(NoticeColour::Orange, "Please select a printer first");
    EXPECT_EQ(shown(queue), "orange: Please select a printer first");
    EXPECT_EQ(queue.durationMs(), 4000);
    timers.advance(3999);
    EXPECT_TRUE(queue.isVisible());
    timers.advance(1);
    EXPECT_FALSE(queue.isVisible());
}

TEST(NoticeQueue, DismissBringsTheNextAndItsFullDuration)
{
    ManualTimers timers;
    NoticeQueue queue(timers);
    queue.raise(NoticeColour::Orange, "first");
    queue.raise(NoticeColour::Blue, "second", 2000);
    timers.advance(1000);
    queue.dismiss();
    EXPECT_EQ(shown(queue), "blue: second");
    timers.advance(1999);
    EXPECT_EQ(shown(queue), "blue: second");
    timers.advance(1);
    EXPECT_EQ(shown(queue), "(none)");
    queue.dismiss(); // nothing on show: no effect
    EXPECT_EQ(timers.pendingCount(), 0);
}
