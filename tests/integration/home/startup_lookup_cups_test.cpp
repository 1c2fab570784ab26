// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// A card's history entry and its CUPS job, on a private cupsd: the entry is
// on disk before the job exists, the job is named after the entry, the job
// id is on disk when the answer is heard, and a start after a kill finds the
// last run's cards in CUPS by those names.
#include "cups_suite.h"
#include "desk/card_ledger.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "home/startup_review.h"
#include "platform/cups_print_service.h"
#include "printers/print_pipeline.h"
#include "printers/printer_info.h"
#include "scorecard/game.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <cups/cups.h>
#include <gtest/gtest.h>

namespace {

class StartupLookup : public CupsSuite
{
protected:
    static void SetUpTestSuite() { startCups({{QStringLiteral("RollA"), QStringLiteral("Roll A")},
                                              {QStringLiteral("RollB"), QStringLiteral("Roll B")}}); }

    void SetUp() override
    {
        CupsSuite::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Each test's history starts at entry 1: the jobs an earlier test
        // named go, so no name is found that this test did not give.
        ASSERT_TRUE(cups->runTool(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("-x")}))
            << cups->error().toStdString();
        service = std::make_unique<CupsPrintService>(cups->address());
        rollA = printer(QStringLiteral("RollA"));
        rollB = printer(QStringLiteral("RollB"));
        ASSERT_FALSE(rollA.url.isEmpty());
        ASSERT_FALSE(rollB.url.isEmpty());
        // Held: a job CUPS takes stays pending until the test lets it go.
        ASSERT_TRUE(cups->runTool(QStringLiteral("cupsdisable"), {QStringLiteral("RollA")}));
    }
    void TearDown() override
    {
        if (cups)
            cups->runTool(QStringLiteral("cupsenable"), {QStringLiteral("RollA")});
    }

    PrinterInfo printer(const QString& queue)
    {
        std::optional<PrinterListing> listing;
        QObject context;
        service->listPrinters(&context, [&](PrinterListing l) { listing = std::move(l); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return listing.has_value(); }, 20000));
        if (!listing)
            return {};
        for (const auto& record : listing->records)
            if (auto info = PrinterInfo::read(record); info && info->url.endsWith(QStringLiteral("/printers/") + queue))
                return *info;
        return {};
    }

    std::vector<HeldJob> jobs()
    {
        std::optional<JobListing> listing;
        QObject context;
        service->listJobs(&context, [&](JobListing l) { listing = std::move(l); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return listing.has_value(); }, 20000));
        EXPECT_TRUE(listing && !listing->error) << (listing && listing->error ? listing->error->toStdString() : "");
        return listing ? listing->jobs : std::vector<HeldJob>{};
    }
    std::optional<HeldJob> jobNamed(const QString& name)
    {
        for (const HeldJob& job : jobs())
            if (job.name == name)
                return job;
        return std::nullopt;
    }

    // The entry as another process would read it now: what a kill leaves.
    std::optional<PrintRecord> onDisk(qint64 id) const
    {
        HistoryDatabase db(historyFile());
        return db.open(HistoryDatabase::Role::Reader) ? db.find(id) : std::nullopt;
    }

    // An entry as the last run left it.
    qint64 leftBehind(const QString& gameName, const PrinterInfo& on, PrintRecord::Outcome outcome)
    {
        HistoryDatabase db(historyFile());
        EXPECT_TRUE(db.open()) << db.error().toStdString();
        PrintRecord r;
        r.arrivedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        r.game = compactGame(gameName);
        r.gameName = gameName;
        r.printerName = on.name;
        r.printerUrl = on.url;
        r.outcome = outcome;
        return db.insert(r);
    }
    static QString compactGame(const QString& name)
    {
        return QStringLiteral(R"({"name":"%1","board":"4","player1":"Ann","player2":"Bob"})").arg(name);
    }

    // What the last run handed CUPS for entry `id` before it was killed,
    // with no history to hear the answer: the job's id.
    int sentBeforeTheKill(qint64 id, const PrinterInfo& on)
    {
        PrintPipeline pipeline(*service);
        std::optional<PrintOutcome> answer;
        QObject context;
        pipeline.print(Game::sample(), on, &context, [&](PrintOutcome o) { answer = o; }, {}, {}, id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20000));
        return answer ? answer->jobId : 0;
    }

    // A job whose document never arrived: its sender died after Create-Job.
    int createdWithoutDocument(qint64 id, const PrinterInfo& on)
    {
        http_t* http = httpConnect2(qPrintable(QStringLiteral("127.0.0.1")),
                                    cups->address().section(QLatin1Char(':'), 1).toInt(), nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr);
        EXPECT_TRUE(http);
        if (!http)
            return 0;
        ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
        const QByteArray url = on.url.toUtf8();
        const QByteArray name = PrintRecord::jobNameFor(id).toUtf8();
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, url.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.constData());
        ipp_t* response = cupsDoRequest(http, request, "/");
        ipp_attribute_t* attr = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
        const int jobId = attr ? ippGetInteger(attr, 0) : 0;
        ippDelete(response);
        httpClose(http);
        return jobId;
    }

    // The job's name as one Get-Jobs alone lists it.
    QString nameInJobList(int jobId)
    {
        http_t* http = httpConnect2(qPrintable(QStringLiteral("127.0.0.1")),
                                    cups->address().section(QLatin1Char(':'), 1).toInt(), nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr);
        if (!http)
            return {};
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
        const char* const wanted[] = {"job-id", "job-name"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
        ipp_t* response = cupsDoRequest(http, request, "/");
        // The scheduler lists a job's name before its id.
        QString name, found;
        for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
            if (!ippGetName(a))
                name.clear();
            else if (!std::strcmp(ippGetName(a), "job-name"))
                name = QString::fromUtf8(ippGetString(a, 0, nullptr));
            else if (!std::strcmp(ippGetName(a), "job-id") && ippGetInteger(a, 0) == jobId)
                found = name;
        }
        ippDelete(response);
        httpClose(http);
        return found;
    }

    QString historyFile() const { return dir.filePath(QStringLiteral("print-history.sqlite")); }

    QTemporaryDir dir;
    std::unique_ptr<CupsPrintService> service;
    PrinterInfo rollA;
    PrinterInfo rollB;
};

// The entry is on disk when send() returns, before CUPS has the job; the job
// carries the entry's id in its name; and when the answer is heard, the job
// id is on disk already, with no loop turn between.
TEST_F(StartupLookup, TheEntryComesFirstNamesTheJobAndHoldsItsIdWhenTheAnswerIsHeard)
{
    PrintHistory history(historyFile());
    const CardLedger ledger(&history);
    PrintPipeline pipeline(*service);
    const Game game = Game::fromJson(nlohmann::ordered_json::parse(compactGame("Semi-final").toStdString()));
    QObject context;
    std::optional<PrintOutcome> answer;
    std::optional<PrintRecord> whenAnswered;
    CardRequest card{game, PrintOrigin{PrintRecord::Source::Whisper, compactGame(QStringLiteral("Semi-final"))}};
    ledger.send(pipeline, card, rollA, QString(), &context,
                [&](const PrintOutcome& outcome, const Notice&, const std::optional<Notice>&) {
                    answer = outcome;
                    whenAnswered = onDisk(1);
                });
    const std::optional<PrintRecord> atOnce = onDisk(1);
    ASSERT_TRUE(atOnce) << "the entry is written before the card goes anywhere";
    EXPECT_EQ(atOnce->gameName, QStringLiteral("Semi-final"));
    EXPECT_EQ(atOnce->printerUrl, rollA.url);
    EXPECT_EQ(atOnce->cupsJobId, 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20000));
    ASSERT_TRUE(answer->printed) << (answer->error ? answer->error->toStdString() : "");
    ASSERT_TRUE(whenAnswered);
    EXPECT_EQ(whenAnswered->cupsJobId, answer->jobId);
    EXPECT_EQ(whenAnswered->outcome, PrintRecord::Outcome::Queued); // the queue is held
    const std::optional<HeldJob> job = jobNamed(QStringLiteral("Card 1"));
    ASSERT_TRUE(job) << "the job is named after its entry";
    EXPECT_EQ(job->jobId, answer->jobId);
    EXPECT_EQ(job->state, JobState::Pending);
    EXPECT_FALSE(job->incomplete);
}

// The last run was killed with cards in every state. The start records the
// jobs CUPS took and follows them; it offers only the cards CUPS never had
// whole; nothing prints twice.
TEST_F(StartupLookup, AStartRecordsTheJobsCupsTookAndOffersOnlyTheRest)
{
    const qint64 taken = leftBehind(QStringLiteral("Taken"), rollA, PrintRecord::Outcome::Pending);
    const qint64 neverSent = leftBehind(QStringLiteral("Never sent"), rollA, PrintRecord::Outcome::Pending);
    // Marked by an older start that could not ask CUPS: found now.
    const qint64 markedBefore = leftBehind(QStringLiteral("Marked before"), rollA, PrintRecord::Outcome::Interrupted);
    // A job of its name on another queue is not its job.
    const qint64 otherQueue = leftBehind(QStringLiteral("Other queue"), rollB, PrintRecord::Outcome::Pending);
    const qint64 halfSent = leftBehind(QStringLiteral("Half sent"), rollA, PrintRecord::Outcome::Pending);
    // Taken, then canceled in CUPS before it printed: never printed.
    const qint64 canceled = leftBehind(QStringLiteral("Canceled"), rollA, PrintRecord::Outcome::Pending);
    const int canceledJob = sentBeforeTheKill(canceled, rollA);
    ASSERT_TRUE(cups->runTool(QStringLiteral("cancel"), {QString::number(canceledJob)})) << cups->error().toStdString();
    const int takenJob = sentBeforeTheKill(taken, rollA);
    const int markedJob = sentBeforeTheKill(markedBefore, rollA);
    const int strayJob = sentBeforeTheKill(otherQueue, rollA);
    const int halfJob = createdWithoutDocument(halfSent, rollA);
    ASSERT_TRUE(takenJob > 0 && markedJob > 0 && strayJob > 0 && halfJob > 0);
    const std::optional<HeldJob> half = jobNamed(PrintRecord::jobNameFor(halfSent));
    ASSERT_TRUE(half);
    ASSERT_TRUE(half->incomplete) << "the scheduler says the document never arrived";

    PrintHistory history(historyFile());
    StartupReview review(history, *service);
    QSignalSpy reviewed(&review, &StartupReview::reviewed);
    review.run();
    ASSERT_TRUE(reviewed.wait(20000));

    QList<qint64> offered;
    for (const PrintRecord& r : review.offered())
        offered << r.id;
    EXPECT_EQ(offered, (QList<qint64>{neverSent, otherQueue, halfSent, canceled}));
    for (const auto& [id, job] : {std::pair{taken, takenJob}, std::pair{markedBefore, markedJob}}) {
        SCOPED_TRACE(id);
        const std::optional<PrintRecord> r = onDisk(id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->cupsJobId, job);
        EXPECT_EQ(r->outcome, PrintRecord::Outcome::Printed);
        EXPECT_EQ(r->jobState, QStringLiteral("pending"));
    }
    for (const qint64 id : {neverSent, otherQueue, halfSent, canceled}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(onDisk(id)->stateWord(), QStringLiteral("Interrupted"));
        EXPECT_EQ(onDisk(id)->cupsJobId, 0);
    }
    // The half-sent job is taken back: it can never print, and its card is
    // offered instead.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto job = jobNamed(PrintRecord::jobNameFor(halfSent));
            return job && job->state == JobState::Canceled;
        },
        20000));

    // Let the queue go: the found jobs are followed to their end.
    ASSERT_TRUE(cups->runTool(QStringLiteral("cupsenable"), {QStringLiteral("RollA")}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return onDisk(taken)->stateWord() == QLatin1String("Printed")
                && onDisk(markedBefore)->stateWord() == QLatin1String("Printed");
        },
        60000))
        << onDisk(taken)->jobState.toStdString();

    // The next start finds the half-sent job canceled: its card stays as
    // this start left it, offered once, never taken for sent.
    PrintHistory again(historyFile());
    StartupReview next(again, *service);
    QSignalSpy nextReviewed(&next, &StartupReview::reviewed);
    next.run();
    ASSERT_TRUE(nextReviewed.wait(20000));
    EXPECT_TRUE(next.offered().isEmpty());
    for (const qint64 id : {halfSent, canceled}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(onDisk(id)->stateWord(), QStringLiteral("Interrupted"));
        EXPECT_EQ(onDisk(id)->cupsJobId, 0);
    }
}

// The card printed while the station was down: CUPS completed its job and
// put it away, so Get-Jobs no longer names it. The start still finds it by
// its name, records it printed and does not offer it again.
TEST_F(StartupLookup, ACardThatPrintedWhileTheStationWasDownIsFoundAndNotOfferedAgain)
{
    const qint64 printed = leftBehind(QStringLiteral("Printed meanwhile"), rollB, PrintRecord::Outcome::Pending);
    const int job = sentBeforeTheKill(printed, rollB);
    ASSERT_GT(job, 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<HeldJob> now = jobs();
            return std::any_of(now.begin(), now.end(),
                               [&](const HeldJob& j) { return j.jobId == job && j.state == JobState::Completed; });
        },
        30000));
    // CUPS 2.4 drops the name from its job list within a second of the end.
    (void)QTest::qWaitFor([&] { return nameInJobList(job).isEmpty(); }, 3000);

    PrintHistory history(historyFile());
    StartupReview review(history, *service);
    QSignalSpy reviewed(&review, &StartupReview::reviewed);
    review.run();
    ASSERT_TRUE(reviewed.wait(20000));
    EXPECT_TRUE(review.offered().isEmpty()) << "offered again though it printed";
    const std::optional<PrintRecord> r = onDisk(printed);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->cupsJobId, job);
    EXPECT_EQ(r->stateWord(), QStringLiteral("Printed"));
}

// CUPS cannot be asked: the cards are offered, as they were before jobs
// were named, and none is taken for sent.
TEST_F(StartupLookup, WithoutCupsTheLastRunsCardsAreOffered)
{
    const qint64 lost = leftBehind(QStringLiteral("Lost"), rollA, PrintRecord::Outcome::Pending);
    CupsPrintService nowhere(QStringLiteral("127.0.0.1:1"));
    PrintHistory history(historyFile());
    StartupReview review(history, nowhere);
    QSignalSpy reviewed(&review, &StartupReview::reviewed);
    review.run();
    ASSERT_TRUE(reviewed.wait(30000));
    ASSERT_EQ(review.offered().size(), 1);
    EXPECT_EQ(review.offered()[0].id, lost);
    EXPECT_EQ(onDisk(lost)->stateWord(), QStringLiteral("Interrupted"));
}

} // namespace
