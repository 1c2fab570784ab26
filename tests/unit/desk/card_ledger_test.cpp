// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/card_ledger.h"
#include "printers/print_pipeline.h"

#include "history/print_history.h"
#include "recording_print_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

PrinterInfo roll()
{
    PrinterInfo printer;
    printer.url = QStringLiteral("ipp://localhost/printers/roll");
    printer.name = QStringLiteral("Roll");
    return printer;
}

// The print command has neither a history nor anyone to tell: following
// its job would keep the service looking at it for ten minutes for nothing.
TEST(CardLedger, TheJobIsFollowedOnlyWhenSomeoneRecordsOrListens)
{
    const struct
    {
        const char* name;
        bool history;
        bool listener;
    } cases[] = {
        {"neither", false, false},
        {"history only", true, false},
        {"listener only", false, true},
        {"both", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        std::unique_ptr<PrintHistory> history;
        if (c.history)
            history = std::make_unique<PrintHistory>(dir.filePath(QStringLiteral("print-history.sqlite")));
        RecordingPrintService service;
        PrintPipeline pipeline(service);
        QObject context;
        const Game game = Game::sample();
        CardLedger::Followed followed;
        if (c.listener)
            followed = [](const JobReport&, const std::optional<Notice>&) {};
        CardLedger(history.get())
            .send(pipeline, CardRequest{game, PrintOrigin{PrintRecord::Source::Sample}}, roll(), QString(), &context,
                  {}, followed);
        ASSERT_EQ(service.jobs.size(), 1u);
        EXPECT_EQ(bool(service.jobs[0].followed), c.history || c.listener);
        // The job is named after the entry that records it, so that a start
        // after a kill can find it; with no history there is no entry.
        EXPECT_EQ(service.jobs[0].request.name, c.history ? QStringLiteral("Card 1") : QStringLiteral("Card"));
    }
}

// The queued notice names the printer's problem already; the reports that
// follow bring news only when it changes or the job fails.
TEST(CardLedger, ReportsAreNewsOnlyBeyondWhatTheAnswerSaid)
{
    RecordingPrintService service;
    PrintPipeline pipeline(service);
    QObject context;
    const Game game = Game::sample();
    std::vector<Notice> answers;
    std::vector<std::optional<Notice>> news;
    CardLedger().send(
        pipeline, CardRequest{game, PrintOrigin{PrintRecord::Source::Whisper}}, roll(), QString(), &context,
        [&](const PrintOutcome&, const Notice& notice, const std::optional<Notice>&) { answers.push_back(notice); },
        [&](const JobReport&, const std::optional<Notice>& notice) { news.push_back(notice); });
    ASSERT_EQ(service.jobs.size(), 1u);
    service.answerJob(0, PrintOutcome{true, std::nullopt, 12, QStringLiteral("paused")});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].colour, NoticeColour::Orange);
    EXPECT_EQ(answers[0].text, QStringLiteral("Document queued on Roll but not printed yet: paused"));

    service.reportJob(0, JobReport{JobState::Held, QString(), QStringLiteral("paused"), false});
    service.reportJob(0, JobReport{JobState::Held, QString(), QStringLiteral("out of paper"), false});
    service.reportJob(0, JobReport{JobState::Aborted, QStringLiteral("jammed"), QString(), true});
    ASSERT_EQ(news.size(), 3u);
    EXPECT_FALSE(news[0]);
    ASSERT_TRUE(news[1]);
    EXPECT_EQ(news[1]->text, game.name + QStringLiteral(" is waiting on Roll: out of paper"));
    ASSERT_TRUE(news[2]);
    EXPECT_EQ(news[2]->text, QStringLiteral("Printing failed on Roll for ") + game.name + QStringLiteral(": jammed"));
}

} // namespace
