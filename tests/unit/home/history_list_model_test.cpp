// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/history_list_model.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// An entry as the history view receives it, arrived long before today so
// that its time reads with the date whatever day the test runs.
PrintRecord entry(PrintRecord::Source source, const QString& printer, PrintRecord::Outcome outcome,
                  const QString& jobState = QString())
{
    PrintRecord r;
    r.id = 7;
    r.arrivedAt = QDateTime(QDate(2024, 12, 12), QTime(14, 32), Qt::LocalTime);
    r.source = source;
    r.gameName = QStringLiteral("Final");
    r.printerName = printer;
    r.outcome = outcome;
    r.jobState = jobState;
    return r;
}

// A row's value by the role name the delegate binds to.
QVariant shown(const HistoryListModel& model, const char* roleName)
{
    const int role = model.roleNames().key(roleName, -1);
    EXPECT_NE(role, -1) << roleName;
    return model.data(model.index(0), role);
}

// Each row gives the view its texts and its chip's tone ready to show: the
// details line, the state's word and its tone, by the names the delegate reads.
TEST(HistoryListModel, EachRowCarriesItsDetailsStateWordAndTone)
{
    using O = PrintRecord::Outcome;
    using S = PrintRecord::Source;
    struct Row
    {
        PrintRecord record;
        const char* details;
        const char* state;
        Tone tone;
    };
    const Row rows[] = {
        {entry(S::Whisper, "Roll A", O::Printed, "completed"), "12 Dec 14:32  \u00b7  Roll A", "Printed", Tone::Green},
        {entry(S::Whisper, "Roll A", O::Printed), "12 Dec 14:32  \u00b7  Roll A", "Sent", Tone::Blue},
        {entry(S::Reprint, "Roll B", O::Queued), "12 Dec 14:32  \u00b7  Roll B  \u00b7  reprint", "Queued",
         Tone::Orange},
        {entry(S::Sample, "", O::Failed), "12 Dec 14:32  \u00b7  no printer  \u00b7  sample", "Failed", Tone::Red},
        {entry(S::Whisper, "Roll A", O::Pending), "12 Dec 14:32  \u00b7  Roll A", "Sending", Tone::Grey},
        {entry(S::Whisper, "Roll A", O::Printed, "unknown"), "12 Dec 14:32  \u00b7  Roll A", "Unknown", Tone::Grey},
        {entry(S::Whisper, "Roll A", O::Printed, "aborted"), "12 Dec 14:32  \u00b7  Roll A", "Aborted", Tone::Red},
        {entry(S::Whisper, "Roll A", O::Interrupted), "12 Dec 14:32  \u00b7  Roll A", "Interrupted", Tone::Red},
        {[] {
             PrintRecord late = entry(S::Whisper, "Roll A", O::Printed, "completed");
             late.late = true;
             return late;
         }(),
         "12 Dec 14:32 late  \u00b7  Roll A", "Printed", Tone::Green},
    };
    for (const Row& row : rows) {
        HistoryListModel model;
        model.reset({row.record});
        SCOPED_TRACE(row.state);
        EXPECT_EQ(shown(model, "details").toString(), QString::fromUtf8(row.details));
        EXPECT_EQ(shown(model, "state").toString(), QString::fromLatin1(row.state));
        EXPECT_EQ(shown(model, "stateTone").value<Tone>(), row.tone);
        EXPECT_EQ(shown(model, "stateTone").toInt(), int(row.tone));
        EXPECT_EQ(shown(model, "entryId").toLongLong(), 7);
        EXPECT_EQ(shown(model, "gameName").toString(), "Final");
        EXPECT_FALSE(shown(model, "isGap").toBool());
        EXPECT_EQ(shown(model, "late").toBool(), row.record.late);
    }
}

// A time the station was not receiving is a row of its own among the
// cards, by when it began, with its one line; a search shows cards only,
// and a card found by its id is never the gap beside it.
TEST(HistoryListModel, AGapIsARowOfItsOwnAmongTheCards)
{
    const QDate day(2024, 12, 12);
    PrintRecord before = entry(PrintRecord::Source::Whisper, "Roll A", PrintRecord::Outcome::Printed, "completed");
    before.arrivedAt = QDateTime(day, QTime(14, 1), Qt::LocalTime);
    PrintRecord after = before;
    after.id = 8;
    after.gameName = QStringLiteral("Late final");
    after.late = true;
    after.arrivedAt = QDateTime(day, QTime(14, 5), Qt::LocalTime);
    const HistoryGap gap{1, QDateTime(day, QTime(14, 2, 10), Qt::LocalTime).toUTC(),
                         QDateTime(day, QTime(14, 4, 40), Qt::LocalTime).toUTC(), QStringLiteral("computer asleep")};

    HistoryListModel model;
    model.reset({after, before}, {gap});
    ASSERT_EQ(model.count(), 3);
    const auto at = [&](int row, const char* roleName) {
        return model.data(model.index(row), model.roleNames().key(roleName, -1));
    };
    EXPECT_EQ(at(0, "gameName").toString(), "Late final");
    EXPECT_TRUE(at(0, "late").toBool());
    EXPECT_TRUE(at(1, "isGap").toBool());
    EXPECT_EQ(at(1, "gapText").toString(), QStringLiteral("Not receiving 14:02:10\u201314:04:40: computer asleep"));
    EXPECT_EQ(at(1, "gameName").toString(), QString());
    EXPECT_EQ(at(2, "gameName").toString(), "Final");
    EXPECT_EQ(at(2, "gapText").toString(), QString());
    EXPECT_EQ(model.recordWithId(1), nullptr) << "the gap's id is no card's";

    model.setFilter(QStringLiteral("final"));
    EXPECT_EQ(model.count(), 2);
    for (int row = 0; row < model.count(); ++row)
        EXPECT_FALSE(at(row, "isGap").toBool());
}

// Today's requests show the time alone; older ones the day as well.
TEST(HistoryListModel, TheTimeSaysTheDayOnlyWhenItIsNotToday)
{
    const QDate today(2024, 12, 12);
    const QDateTime afternoon(today, QTime(14, 32), Qt::LocalTime);
    EXPECT_EQ(HistoryListModel::arrivedText(afternoon, today), "14:32");
    EXPECT_EQ(HistoryListModel::arrivedText(afternoon, today.addDays(1)), "12 Dec 14:32");
    PrintRecord r = entry(PrintRecord::Source::Reprint, "Roll A", PrintRecord::Outcome::Printed);
    EXPECT_EQ(HistoryListModel::detailsText(r, today), "14:32  \u00b7  Roll A  \u00b7  reprint");
    // A card a route sent names its route, which names the printer.
    r.route = QStringLiteral("Board 9 → Printer at the bar");
    EXPECT_EQ(HistoryListModel::detailsText(r, today),
              "14:32  \u00b7  Board 9 \u2192 Printer at the bar  \u00b7  reprint");
}

} // namespace
