// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/history_database.h"
#include "history/print_history.h"
#include "home/interrupted_cards_state.h"
#include "home/startup_review.h"
#include "printer_state_on_fake.h"
#include "desk/card_dispatch.h"
#include "qstring_printer.h"
#include "shown_notices.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
const QString RollA = QStringLiteral("ipp://localhost/printers/roll-a");
const QString RollB = QStringLiteral("ipp://localhost/printers/roll-b");

// A station started on a history that its last run left unfinished: the
// history file as that run wrote it, then this run's StartupReview, a
// printer state on the recording fake, and the home screen's offer.
class StartupReviewTest : public ::testing::Test, protected PrinterStateOnFake
{
protected:
    QString historyFile() const { return dir.filePath(QStringLiteral("print-history.sqlite")); }

    // One entry as the last run left it; its id.
    qint64 leftBehind(const QString& gameName, PrintRecord::Outcome outcome, int jobId = 0,
                      const QString& jobState = {}, int minutesAgo = 5)
    {
        HistoryDatabase db(historyFile());
        EXPECT_TRUE(db.open());
        PrintRecord r;
        r.arrivedAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
        r.game = QStringLiteral(R"({"name":"%1","board":"9","player1":"Ada"})").arg(gameName);
        r.gameName = gameName;
        r.printerName = QStringLiteral("Roll B");
        r.printerUrl = RollB;
        const qint64 id = db.insert(r);
        if (outcome != PrintRecord::Outcome::Pending)
            db.recordAnswer(id, jobId, outcome, QStringLiteral("answer"));
        if (!jobState.isEmpty())
            db.recordJobState(id, jobState, QDateTime::currentDateTimeUtc());
        return id;
    }

    std::optional<PrintRecord> entry(qint64 id)
    {
        history->flush();
        HistoryDatabase db(historyFile());
        EXPECT_TRUE(db.open());
        return db.find(id);
    }
    QList<PrintRecord> all()
    {
        history->flush();
        HistoryDatabase db(historyFile());
        EXPECT_TRUE(db.open());
        return db.list(0);
    }

    // This run: the history, the printers on it, the review run at start
    // (CUPS holding `cups`, when it is asked), and a home screen's offer
    // once the review has answered.
    void start(const JobListing& cups = {})
    {
        history = std::make_unique<PrintHistory>(historyFile());
        historyLedger = std::make_unique<CardLedger>(history.get());
        printers = std::make_unique<CardDispatch>(service, *prefs, notices, *historyLedger);
        review = std::make_unique<StartupReview>(*history, service);
        QSignalSpy reviewed(review.get(), &StartupReview::reviewed);
        const size_t asked = service.jobListings.size();
        review->run();
        if (service.jobListings.size() > asked)
            service.answerJobListing(service.jobListings.size() - 1, cups);
        ASSERT_TRUE(reviewed.count() == 1 || reviewed.wait(5000));
        offer = std::make_unique<InterruptedCardsState>(review.get(), printers.get(), &notices);
    }

    void chooseRollA()
    {
        printers->loadPrinters();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service.listings.empty(); }));
        service.answerListing(service.listings.size() - 1,
                              std::vector<Json>{Json{{"url", RollA.toStdString()}, {"name", "Roll A"}}});
        ASSERT_TRUE(printers->hasSelectedPrinter());
    }

    std::unique_ptr<PrintHistory> history;
    std::unique_ptr<CardLedger> historyLedger;
    std::unique_ptr<CardDispatch> printers;
    std::unique_ptr<StartupReview> review;
    std::unique_ptr<InterruptedCardsState> offer;
};

// The home screen's words for the offer, by how many cards it holds.
TEST_F(StartupReviewTest, TheOfferSaysHowManyCardsWereNotPrinted)
{
    const struct
    {
        int cards;
        const char* message;
        const char* games;
    } cases[] = {
        {1, "1 card was not printed when the station stopped", "Game 0"},
        {3, "3 cards were not printed when the station stopped", "Game 0, Game 1, Game 2"},
        {8, "8 cards were not printed when the station stopped",
         "Game 0, Game 1, Game 2, Game 3, Game 4, Game 5 and 2 more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cards);
        QFile::remove(historyFile());
        QFile::remove(historyFile() + "-wal");
        QFile::remove(historyFile() + "-shm");
        for (int i = 0; i < c.cards; ++i)
            leftBehind(QStringLiteral("Game %1").arg(i), PrintRecord::Outcome::Pending);
        leftBehind(QStringLiteral("Printed before"), PrintRecord::Outcome::Printed, 9, QStringLiteral("completed"));
        start();
        EXPECT_EQ(offer->count(), c.cards);
        EXPECT_EQ(offer->message(), c.message);
        EXPECT_EQ(offer->games(), c.games);
        offer.reset();
        review.reset();
        printers.reset();
        history.reset();
    }
}

// "Print them now": the games as they were received, in the order they
// arrived, on the printer chosen now, each a reprint; the interrupted
// entries stay Interrupted, and the offer is not made again this run.
TEST_F(StartupReviewTest, PrintThemNowPrintsEachGameAgainInArrivalOrderOnTheChosenPrinter)
{
    const qint64 first = leftBehind(QStringLiteral("Semi-final 1"), PrintRecord::Outcome::Pending, 0, {}, 9);
    const qint64 second = leftBehind(QStringLiteral("Semi-final 2"), PrintRecord::Outcome::Pending, 0, {}, 8);
    start();
    ASSERT_EQ(offer->count(), 2);
    ASSERT_EQ(entry(first)->stateWord(), "Interrupted");

    // Nothing prints until a printer is chosen; the offer waits.
    offer->printThem();
    EXPECT_TRUE(service.jobs.empty());
    EXPECT_EQ(drainNotices(notices, timers), QStringList{"orange: Please select a printer first"});
    EXPECT_EQ(offer->count(), 2);

    chooseRollA();
    QSignalSpy changed(offer.get(), &InterruptedCardsState::offerChanged);
    offer->printThem();
    ASSERT_EQ(service.jobs.size(), 2u);
    EXPECT_EQ(offer->count(), 0);
    EXPECT_EQ(changed.count(), 1);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(service.jobs[i].request.printerUrl, RollA);
        service.answerJob(i, PrintOutcome{true, std::nullopt, int(70 + i), QString()});
    }

    const QList<PrintRecord> records = all(); // newest first
    ASSERT_EQ(records.size(), 4);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const PrintRecord& reprint = records[1 - i];
        const PrintRecord original = *entry(i == 0 ? first : second);
        EXPECT_EQ(reprint.source, PrintRecord::Source::Reprint);
        EXPECT_EQ(reprint.game, original.game);
        EXPECT_EQ(reprint.printerUrl, RollA);
        EXPECT_EQ(reprint.cupsJobId, 70 + i);
        EXPECT_EQ(original.stateWord(), "Interrupted");
        EXPECT_EQ(original.printerUrl, RollB);
    }

    // A later home screen (after a sign-out and in) has nothing to offer.
    InterruptedCardsState later(review.get(), printers.get(), &notices);
    EXPECT_EQ(later.count(), 0);
    later.printThem();
    EXPECT_EQ(service.jobs.size(), 2u);
}

// What the last run held for a person is nobody's yes: "Print them now"
// never sends it, it is handed over (once) to be asked about again, and a
// card another station never confirmed is offered with the interrupted ones.
TEST_F(StartupReviewTest, HeldRequestsAreNotPartOfTheOfferAndUnconfirmedOnesAre)
{
    const qint64 interrupted = leftBehind(QStringLiteral("Interrupted"), PrintRecord::Outcome::Pending, 0, {}, 9);
    const qint64 held = leftBehind(QStringLiteral("Held"), PrintRecord::Outcome::Held, 0, {}, 8);
    const qint64 unconfirmed = leftBehind(QStringLiteral("Unconfirmed"), PrintRecord::Outcome::Unconfirmed, 0, {}, 7);
    start();
    EXPECT_EQ(offer->count(), 2);
    EXPECT_EQ(offer->message(), "2 cards were not printed when the station stopped");
    const QList<PrintRecord> notApproved = review->takeNotApproved();
    ASSERT_EQ(notApproved.size(), 1);
    EXPECT_EQ(notApproved[0].id, held);
    EXPECT_TRUE(review->takeNotApproved().isEmpty());
    EXPECT_EQ(entry(held)->outcome, PrintRecord::Outcome::Held);

    chooseRollA();
    offer->printThem();
    EXPECT_EQ(service.jobs.size(), 2u);
    QStringList reprinted;
    for (const PrintRecord& r : all()) // newest first
        if (r.source == PrintRecord::Source::Reprint)
            reprinted.prepend(r.gameName);
    EXPECT_EQ(reprinted, (QStringList{"Interrupted", "Unconfirmed"}));
    EXPECT_EQ(entry(interrupted)->stateWord(), "Interrupted");
    EXPECT_EQ(entry(unconfirmed)->outcome, PrintRecord::Outcome::Unconfirmed);
}

// An offered entry whose game cannot be read back (a damaged history) does
// not hold up the others, and it does not vanish without a word either.
TEST_F(StartupReviewTest, AnOfferedEntryThatHoldsNoGameIsSaidInRedAndTheOthersPrint)
{
    leftBehind(QStringLiteral("Quarter-final 1"), PrintRecord::Outcome::Pending, 0, {}, 9);
    const qint64 damaged = leftBehind(QStringLiteral("Quarter-final 2"), PrintRecord::Outcome::Pending, 0, {}, 8);
    leftBehind(QStringLiteral("Quarter-final 3"), PrintRecord::Outcome::Pending, 0, {}, 7);
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("spoil"));
        raw.setDatabaseName(historyFile());
        ASSERT_TRUE(raw.open());
        QSqlQuery spoil(raw);
        ASSERT_TRUE(spoil.exec(QStringLiteral("UPDATE prints SET game = '[1,2' WHERE id = %1").arg(damaged)))
            << spoil.lastError().text().toStdString();
        spoil.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("spoil"));
    start();
    ASSERT_EQ(offer->count(), 3);
    chooseRollA();
    drainNotices(notices, timers);
    offer->printThem();
    EXPECT_EQ(service.jobs.size(), 2u);
    EXPECT_TRUE(drainNotices(notices, timers).contains("red: This entry holds no game that can be printed"));
}

// "Dismiss" prints nothing and keeps the entries Interrupted; the next
// start does not offer them again, nor anything of this run.
TEST_F(StartupReviewTest, DismissPrintsNothingAndTheNextStartOffersNothingAgain)
{
    const qint64 lost = leftBehind(QStringLiteral("Quarter-final"), PrintRecord::Outcome::Pending);
    start();
    chooseRollA();
    ASSERT_EQ(offer->count(), 1);
    offer->dismiss();
    EXPECT_EQ(offer->count(), 0);
    offer->printThem();
    EXPECT_TRUE(service.jobs.empty());
    EXPECT_EQ(entry(lost)->stateWord(), "Interrupted");

    // A request of this run, answered, and one still waiting when it was
    // killed: only the latter is the next start's to offer.
    printers->printSample();
    printers->printSample();
    ASSERT_EQ(service.jobs.size(), 2u);
    service.answerJob(0, PrintOutcome{true, std::nullopt, 80, QString()});
    history->flush();
    offer.reset();
    review.reset();
    printers.reset();
    history.reset();

    start();
    EXPECT_EQ(offer->count(), 1);
    ASSERT_EQ(review->offered().size(), 1);
    EXPECT_EQ(review->offered()[0].source, PrintRecord::Source::Sample);
    EXPECT_NE(review->offered()[0].id, lost);
}

// A job CUPS took that nobody saw end is followed again by its id, and
// ends as it would have without the restart; one that CUPS no longer knows
// ends Unknown. Only jobs less than a day old are followed, for what is
// left of that day.
TEST_F(StartupReviewTest, JobsCupsTookAreFollowedAgainUntilTheyEnd)
{
    const qint64 queued =
        leftBehind(QStringLiteral("Paused"), PrintRecord::Outcome::Queued, 41, QStringLiteral("pending"), 60);
    const qint64 sent = leftBehind(QStringLiteral("Sent"), PrintRecord::Outcome::Printed, 42, {}, 5);
    leftBehind(QStringLiteral("Yesterday"), PrintRecord::Outcome::Printed, 40, {}, 25 * 60);
    leftBehind(QStringLiteral("Done"), PrintRecord::Outcome::Printed, 43, QStringLiteral("completed"));
    start();
    EXPECT_EQ(offer->count(), 0);
    ASSERT_EQ(service.follows.size(), 2u);
    EXPECT_EQ(service.follows[0].jobId, 41);
    EXPECT_EQ(service.follows[1].jobId, 42);
    for (const auto& follow : service.follows)
        EXPECT_EQ(follow.printerUrl, RollB);
    const qint64 day = 24 * 3600 * 1000;
    EXPECT_LE(service.follows[0].forMs, day - 60 * 60 * 1000);
    EXPECT_GT(service.follows[0].forMs, day - 62 * 60 * 1000);
    EXPECT_GT(service.follows[1].forMs, service.follows[0].forMs);
    EXPECT_TRUE(service.jobs.empty()); // followed, never printed again

    service.follows[0].followed(JobReport{JobState::Processing, QString(), QString(), false});
    EXPECT_EQ(entry(queued)->stateWord(), "Queued");
    service.follows[0].followed(JobReport{JobState::Completed, QString(), QString(), true});
    service.follows[1].followed(JobReport{JobState::Unknown, QString(), QString(), true});
    EXPECT_EQ(entry(queued)->stateWord(), "Printed");
    EXPECT_EQ(entry(sent)->stateWord(), "Unknown");
    EXPECT_EQ(entry(sent)->stateColour(), "grey");
    EXPECT_EQ(entry(sent)->jobState, "unknown");
}

} // namespace
