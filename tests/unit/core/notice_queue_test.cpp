// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/notice_queue.h"

#include "manual_timers.h"

#include <gtest/gtest.h>

namespace {

// Follows a notice queue along a clock that the tests move by hand, and checks which notice is on
// show at each moment and which waiting ones are kept, dropped or merged. A test raises notices on
// a queue built over ManualTimers, advances the time and compares the colour and text on show, or
// "(none)", with what it expects. The queue's pendingCount() leaves out the notice on show, while
// the one on the timers counts wake-ups still due, so zero there means that the queue left none
// behind. The timers are declared first and so outlive the queue that uses them.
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
    // The first of the three went on show at once and doesn't count as waiting.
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
        // The table holds absolute times but advance() takes a step, hence the difference: from
        // 1999 to 2000 it is 1 ms. Each notice is looked at just before its end and exactly at it.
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
    // One second into the first notice's four. The second must now run its full 2000 ms, to 3000
    // on the clock, whatever was left of the first.
    queue.dismiss();
    EXPECT_EQ(shown(queue), "blue: second");
    timers.advance(1999);
    EXPECT_EQ(shown(queue), "blue: second");
    timers.advance(1);
    EXPECT_EQ(shown(queue), "(none)");
    queue.dismiss(); // nothing on show: no effect
    EXPECT_EQ(timers.pendingCount(), 0);
}

TEST(NoticeQueue, ABurstKeepsEveryFailureButOnlyTheNewestFewInformationalNotices)
{
    ManualTimers timers;
    NoticeQueue queue(timers);
    // Twenty whispers in a second, each with its blue notice and, as their
    // prints end, a green or a red one.
    for (int i = 1; i <= 20; ++i) {
        // The clock stands still during the loop, so G1 stays on show and everything raised after
        // it has to wait.
        queue.raise(NoticeColour::Blue, QStringLiteral("Printing game: G%1").arg(i), 2000);
        if (i == 5)
            queue.raise(NoticeColour::Red, "Error printing: jam");
        if (i == 6)
            queue.raise(NoticeColour::Orange, "Please select a printer first");
    }
    queue.raise(NoticeColour::Green, "Document printed successfully to A!");
    QStringList seen;
    while (queue.isVisible()) {
        seen << shown(queue);
        // The duration is read before the clock moves, since afterwards current() would be the
        // next notice. Each pass steps exactly to the end of one notice.
        timers.advance(queue.current().durationMs);
    }
    // G1 was already on show. Of the twenty informational notices that waited, G2 to G20 and the
    // green one, the newest three remain. Red and orange both count as failures here and keep
    // their places in the order.
    EXPECT_EQ(seen,
              QStringList({"blue: Printing game: G1", "red: Error printing: jam",
                           "orange: Please select a printer first", "blue: Printing game: G19",
                           "blue: Printing game: G20", "green: Document printed successfully to A!"}));
}

TEST(NoticeQueue, ClearForgetsTheNoticeOnShowAndEveryWaitingOne)
{
    ManualTimers timers;
    NoticeQueue queue(timers);
    queue.raise(NoticeColour::Blue, "Printing game: Final", 2000);
    queue.raise(NoticeColour::Red, "Error printing: x");
    queue.clear();
    EXPECT_EQ(shown(queue), "(none)");
    EXPECT_EQ(queue.pendingCount(), 0);
    // Far beyond both durations, so a timer left over from before the clear would have fired by
    // now.
    timers.advance(60000);
    EXPECT_EQ(shown(queue), "(none)");
    EXPECT_EQ(timers.pendingCount(), 0);
}

TEST(NoticeQueue, WaitingNoticesOfOneKindMergeButFailuresAndOtherKindsNever)
{
    ManualTimers timers;
    NoticeQueue queue(timers);
    // Builds notices that share one merge key. The text for a merged one is a function of the
    // count, as the number isn't known until the last has joined.
    const auto printing = [](const QString& name) {
        Notice n(NoticeColour::Blue, QStringLiteral("Printing game: ") + name, 2000);
        n.mergeKey = QStringLiteral("printing");
        n.mergedText = [](int count) { return QStringLiteral("Printing %1 cards…").arg(count); };
        return n;
    };
    // A failure with the same key is still a failure: it is never folded in.
    Notice failure(NoticeColour::Red, QStringLiteral("Error printing: jam"));
    failure.mergeKey = QStringLiteral("printing");
    failure.mergedText = [](int count) { return QString::number(count); };

    queue.raise(printing("A")); // on show at once: never merged into
    queue.raise(printing("B"));
    queue.raise(failure);
    queue.raise(printing("C"));
    // Has no merge key, so it stays on its own, and though it stands between them it doesn't keep
    // D from joining B.
    queue.raise(NoticeColour::Blue, QStringLiteral("Received new print job!"));
    queue.raise(printing("D"));
    queue.raise(failure);
    // C and D were folded into B, which leaves the merged notice, the failure, the received job
    // and the second failure.
    EXPECT_EQ(queue.pendingCount(), 4);

    QStringList seen;
    while (queue.isVisible()) {
        seen << shown(queue);
        timers.advance(queue.current().durationMs);
    }
    // The merged notice keeps B's place, ahead of the failure raised before C, and counts three:
    // B, C and D, without A, which was on show.
    EXPECT_EQ(seen,
              QStringList({"blue: Printing game: A", "blue: Printing 3 cards…", "red: Error printing: jam",
                           "blue: Received new print job!", "red: Error printing: jam"}));

    // Once the merged one has been shown, the next starts a count of its own.
    queue.raise(printing("E"));
    // Waits alone, so it appears later with its own text and not with a merged one for a single
    // card.
    queue.raise(printing("F"));
    EXPECT_EQ(shown(queue), "blue: Printing game: E");
    timers.advance(2000);
    EXPECT_EQ(shown(queue), "blue: Printing game: F");
}
