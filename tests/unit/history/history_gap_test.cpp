// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/history_gap.h"
#include "history/history_timeline.h"
#include "history/print_history.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Times are built in the machine's own zone on one fixed day, so a line of text expected in local
// time holds wherever the test runs. The string needs two digits for each part to match the
// format.
QDateTime localAt(const char* hhmmss)
{
    return QDateTime(QDate(2026, 3, 14), QTime::fromString(QString::fromLatin1(hhmmss), QStringLiteral("HH:mm:ss")),
                     Qt::LocalTime);
}

// Only the arrival and the name are set; the other members keep their defaults. The arrival is
// turned to UTC just as a gap's ends are, so cards and gaps made from the same clock strings
// compare directly.
PrintRecord cardAt(const char* hhmmss, const QString& name)
{
    PrintRecord r;
    r.arrivedAt = localAt(hhmmss).toUTC();
    r.gameName = name;
    return r;
}

// Both ends are stored in UTC, so a text that shows 14:02:10 again proves that text() converts
// back to local time.
HistoryGap gapAt(const char* from, const char* to, const QString& reason)
{
    return HistoryGap{0, localAt(from).toUTC(), localAt(to).toUTC(), reason};
}

// The gap's one line, in local time with an en dash, and its JSON among the
// cards' (UTC, as the cards' times are written).
TEST(HistoryGap, SaysWhenAndWhyInLocalTimeAndAsJson)
{
    const HistoryGap gap = gapAt("14:02:10", "14:04:40", QStringLiteral("computer asleep"));
    EXPECT_EQ(gap.text(), QStringLiteral("Not receiving 14:02:10\u201314:04:40: computer asleep"));
    const nlohmann::ordered_json j = gap.toJson();
    // The dumped strings are compared, so the order of the members counts as well as their values:
    // kind, from, to, reason.
    EXPECT_EQ(j.dump(), nlohmann::ordered_json({{"kind", "gap"},
                                                {"from", localAt("14:02:10").toUTC().toString(Qt::ISODateWithMs).toStdString()},
                                                {"to", localAt("14:04:40").toUTC().toString(Qt::ISODateWithMs).toStdString()},
                                                {"reason", "computer asleep"}})
                            .dump());
    // Checked on its own because the expected value above comes from the same Qt conversion; the
    // final Z is what marks the written time as UTC.
    EXPECT_TRUE(QString::fromStdString(j["from"].get<std::string>()).endsWith(QLatin1Char('Z')));

    PrintRecord late = cardAt("14:04:41", QStringLiteral("Final"));
    late.late = true;
    const nlohmann::ordered_json card = late.toJson();
    // ordered_json keeps members in the order they were inserted, so begin() is the first one
    // written.
    EXPECT_EQ(card.begin().key(), "kind") << "the kind comes first, as in a gap";
    EXPECT_EQ(card["kind"], "card");
    EXPECT_EQ(card["late"], true);
}

// Cards and gaps as one list, newest first: a gap sits above the cards that
// came before it began, wherever it falls.
TEST(HistoryGap, SitsAmongTheCardsByWhenItBegan)
{
    const struct
    {
        const char* what;
        QList<HistoryGap> gaps;
        // One string for each row, top to bottom: a card is its game name, a gap is "gap " and its
        // reason.
        QStringList expected;
    } cases[] = {
        {"between two cards",
         {gapAt("14:02:10", "14:04:40", "computer asleep")},
         {"Late", "gap computer asleep", "Before"}},
        {"after the newest card",
         {gapAt("14:10:00", "14:11:00", "connection down")},
         {"gap connection down", "Late", "Before"}},
        {"before the oldest card",
         {gapAt("13:00:00", "13:01:00", "loop stalled")},
         {"Late", "Before", "gap loop stalled"}},
        {"two, newest first",
         {gapAt("14:10:00", "14:11:00", "connection down"), gapAt("14:02:10", "14:04:40", "computer asleep")},
         {"gap connection down", "Late", "gap computer asleep", "Before"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same two cards serve each case, already newest first as the gaps are. A gap that
        // began at 14:02:10 falls between 14:04:41 and 14:01:00 and so becomes the middle row.
        const QList<PrintRecord> cards{cardAt("14:04:41", QStringLiteral("Late")),
                                       cardAt("14:01:00", QStringLiteral("Before"))};
        QStringList rows;
        for (const HistoryRow& row : newestFirst(cards, c.gaps))
            rows << (std::holds_alternative<HistoryGap>(row) ? QStringLiteral("gap ") + std::get<HistoryGap>(row).reason
                                                              : std::get<PrintRecord>(row).gameName);
        EXPECT_EQ(rows, c.expected);
    }
}

// recordGap writes at once; the list brings the gaps of the time it covers.
TEST(HistoryGap, IsRecordedAndListedWithTheCards)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after the directory, so the history is destroyed before its folder is removed.
    PrintHistory history(dir.filePath(QStringLiteral("print-history.sqlite")));
    // Read once, so the distances between cards and gaps are exact whatever time the test takes.
    // The clock time given to cardAt below is overwritten.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    PrintRecord old = cardAt("10:00:00", QStringLiteral("Old"));
    old.arrivedAt = now.addSecs(-600);
    PrintRecord recent = old;
    recent.gameName = QStringLiteral("Recent");
    recent.arrivedAt = now.addSecs(-60);
    ASSERT_GT(history.recordRequest(old), 0u);
    ASSERT_GT(history.recordRequest(recent), 0u);
    // In seconds before now: gap 900 to 800, card 600, gap 300 to 120, card 60. One gap thus lies
    // wholly before the oldest card and the other between the two cards.
    history.recordGap(now.addSecs(-900), now.addSecs(-800), QStringLiteral("loop stalled"));
    history.recordGap(now.addSecs(-300), now.addSecs(-120), QStringLiteral("computer asleep"));

    // The answer comes through a callback, so the event loop is run for up to 5 s until it
    // arrives. Without an answer the test is marked failed and an empty pair returned, which is
    // why callers assert a size before indexing.
    const auto listed = [&](int limit) {
        std::optional<std::pair<QList<PrintRecord>, QList<HistoryGap>>> got;
        history.listWithGaps(limit, &history, [&](QList<PrintRecord> records, QList<HistoryGap> gaps, QString) {
            got.emplace(std::move(records), std::move(gaps));
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 5000));
        return got.value_or(std::pair<QList<PrintRecord>, QList<HistoryGap>>{});
    };
    // A limit of 0 leaves nothing out: even the gap that ended 200 s before the oldest card is
    // listed.
    const auto all = listed(0);
    EXPECT_EQ(all.first.size(), 2);
    ASSERT_EQ(all.second.size(), 2);
    EXPECT_EQ(all.second[0].reason, QStringLiteral("computer asleep"));
    EXPECT_EQ(all.second[1].reason, QStringLiteral("loop stalled"));
    // The newest card alone covers the last minute: the gap before it is
    // not in that time, and neither is the older one.
    const auto newest = listed(1);
    ASSERT_EQ(newest.first.size(), 1);
    EXPECT_TRUE(newest.second.isEmpty());
}

} // namespace
