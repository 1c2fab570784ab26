// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/print_history.h"

#include "printer_state_on_fake.h"
#include "desk/card_dispatch.h"
#include "shown_notices.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// The station's printing with its history: whatever is recorded, and
// whatever recording meets, the card goes out as it would without it.
class PrintHistoryTest : public ::testing::Test, protected PrinterStateOnFake
{
protected:
    // The history files are placed under this directory, so a test stops here if it could not be
    // made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Nothing selects the printer explicitly: answering the listing with a single one is enough
    // for it to be chosen. A failed ASSERT in here leaves only this helper, not the test that
    // called it.
    void chooseRollA(CardDispatch& state)
    {
        state.loadPrinters();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service.listings.empty(); }));
        // The latest listing is the one answered; the wait above guarantees there is at least one,
        // so the index cannot wrap below zero.
        service.answerListing(service.listings.size() - 1,
                              std::vector<Json>{Json{{"url", "ipp://localhost/printers/roll-a"}, {"name", "Roll A"}}});
        ASSERT_TRUE(state.hasSelectedPrinter());
    }

    // Turns the callback into a return value by running the event loop until it fires. The text
    // passed beside the records is ignored, so callers judge by the records alone.
    QList<PrintRecord> listed(PrintHistory& history)
    {
        QList<PrintRecord> records;
        bool done = false;
        history.list(0, &history, [&](QList<PrintRecord> r, QString) {
            records = std::move(r);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
        return records;
    }

    QString historyFile() const { return dir.filePath(QStringLiteral("print-history.sqlite")); }
};

TEST_F(PrintHistoryTest, EachRequestIsRecordedWithItsOriginAnswerAndFinalState)
{
    PrintHistory history(historyFile());
    // The ledger points to the history and the dispatch is built on the ledger, so they are
    // declared in this order and destroyed in reverse.
    const CardLedger ledger(&history);
    CardDispatch recording(service, *prefs, notices, ledger);
    chooseRollA(recording);

    // The "extra" member is there to show that the text is stored as received, not rebuilt from
    // the parsed Game.
    const QString received = R"({"name":"Final","board":"7","extra":[1,2]})";
    Game game = Game::fromJson(Json::parse(received.toStdString()));
    recording.print(CardRequest{game, PrintOrigin{PrintRecord::Source::Whisper, received}});
    recording.printSample();
    ASSERT_EQ(service.jobs.size(), 2u);
    // Jobs are numbered in the order they were sent: 0 is the whispered card, 1 the sample. Both
    // are accepted, but only job 0 also gets a final report, so one entry ends as "Printed" and
    // the other stays "Queued".
    service.answerJob(0, PrintOutcome{true, std::nullopt, 17, QString()});
    service.reportJob(0, JobReport{JobState::Completed, QString(), QString(), true});
    service.answerJob(1, PrintOutcome{true, std::nullopt, 18, QStringLiteral("the printer is paused")});
    // Recording has to be finished before the list is read back.
    history.flush();

    const QList<PrintRecord> records = listed(history);
    ASSERT_EQ(records.size(), 2);
    // The list is newest first, so the sample, printed second, is at index 0.
    const PrintRecord& sample = records[0];
    EXPECT_EQ(sample.source, PrintRecord::Source::Sample);
    // Both sides go through Game and back to JSON, so the content is compared and not the spelling
    // of the stored text.
    EXPECT_EQ(Game::fromJson(Json::parse(sample.game.toStdString())).toJson(), Game::sample().toJson());
    EXPECT_EQ(sample.cupsJobId, 18);
    EXPECT_EQ(sample.outcome, PrintRecord::Outcome::Queued);
    EXPECT_EQ(sample.stateWord(), "Queued");
    EXPECT_TRUE(sample.outcomeText.startsWith("Document queued on Roll A but not printed yet"));

    const PrintRecord& whisper = records[1];
    EXPECT_EQ(whisper.source, PrintRecord::Source::Whisper);
    EXPECT_EQ(whisper.game, received); // as it arrived, members the card ignores included
    EXPECT_EQ(whisper.gameName, "Final");
    EXPECT_EQ(whisper.printerName, "Roll A");
    EXPECT_EQ(whisper.printerUrl, "ipp://localhost/printers/roll-a");
    EXPECT_EQ(whisper.cupsJobId, 17);
    EXPECT_EQ(whisper.outcomeText, "Document printed successfully to Roll A!");
    EXPECT_EQ(whisper.jobState, "completed");
    EXPECT_TRUE(whisper.jobStateAt.isValid());
    EXPECT_EQ(whisper.stateWord(), "Printed");
}

// A request with no printer chosen is recorded too, as failed.
TEST_F(PrintHistoryTest, ARequestWithNoPrinterChosenIsRecordedAsFailed)
{
    PrintHistory history(historyFile());
    const CardLedger ledger(&history);
    CardDispatch recording(service, *prefs, notices, ledger);
    // chooseRollA is left out on purpose: the request is refused before any job reaches the
    // service, yet it still gets an entry with the refusal as its text.
    recording.printSample();
    history.flush();
    const QList<PrintRecord> records = listed(history);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].outcome, PrintRecord::Outcome::Failed);
    EXPECT_EQ(records[0].outcomeText, "Please select a printer first");
    EXPECT_TRUE(service.jobs.empty());
}

// A history that cannot be written costs a diagnostic line, not a card.
TEST_F(PrintHistoryTest, AHistoryThatCannotBeWrittenNeverStopsACard)
{
    // A plain file stands where the history's folder would have to be, so the path cannot be
    // created whatever rights the test runs with.
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PrintHistory history(dir.filePath("not-a-folder/print-history.sqlite"));
    const CardLedger ledger(&history);
    CardDispatch recording(service, *prefs, notices, ledger);
    chooseRollA(recording);
    // Attached before printing, so the one finish counted below belongs to this card.
    QSignalSpy finished(&recording, &CardDispatch::printFinished);
    recording.printSample();
    ASSERT_EQ(service.jobs.size(), 1u);
    service.answerJob(0, PrintOutcome{true, std::nullopt, 3, QString()});
    history.flush();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(drainNotices(notices, timers), QStringList{"green: Document printed successfully to Roll A!"});
    // The callback must still come when the history cannot be opened, only with no records;
    // otherwise the wait inside listed() fails the test.
    EXPECT_TRUE(listed(history).isEmpty());
}

} // namespace
