// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "cups_server.h"
#include "cups_suite.h"
#include "diagnostic_capture.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "manual_timers.h"
#include "platform/cups_print_service.h"
#include "platform/preferences_store.h"
#include "desk/card_dispatch.h"
#include "scorecard/scorecard_renderer.h"
#include "shown_notices.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// The event loop keeps turning while CUPS works: a timer ticks throughout.
class LoopWatch
{
public:
    LoopWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++ticks; });
        m_timer.start(2);
    }
    int ticks = 0;

private:
    QTimer m_timer;
};

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr, const QByteArray& input = {},
            QString* errors = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!input.isNull()) {
        p.write(input);
        p.closeWriteChannel();
    }
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One station (its printers, preferences, notices) on a CUPS service.
struct Station
{
    explicit Station(const QString& server)
        : service(server)
        , prefs(dir.filePath("preferences.json"))
        , state(service, prefs, notices, ledger)
    { }

    void load()
    {
        QSignalSpy loaded(&state, &CardDispatch::printersLoaded);
        state.loadPrinters();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 30000));
        EXPECT_FALSE(state.isLoadingPrinters());
    }

    int indexOf(const QString& queue) const
    {
        for (size_t i = 0; i < state.printers().size(); ++i)
            if (state.printers()[i].url.endsWith("/printers/" + queue))
                return int(i);
        return -1;
    }

    // Prints `game` on `queue` through the station; returns the notices.
    QStringList print(const QString& queue, const Game& game = Game::sample())
    {
        const int index = indexOf(queue);
        EXPECT_GE(index, 0) << qPrintable(queue);
        state.choosePrinter(index);
        QSignalSpy finished(&state, &CardDispatch::printFinished);
        state.print(CardRequest{game});
        EXPECT_TRUE(state.isPrinting());
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
        EXPECT_FALSE(state.isPrinting());
        return drainNotices();
    }

    QStringList drainNotices() { return ::drainNotices(notices, timers); }

    QTemporaryDir dir;
    ManualTimers timers;
    NoticeQueue notices{timers};
    CupsPrintService service;
    PreferencesStore prefs;
    CardLedger ledger;
    CardDispatch state;
};

class CupsPrinting : public CupsSuite
{
protected:
    static void SetUpTestSuite() { startCups({{"station_a", "Roll Printer A"}, {"station_b", {}}}); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CupsSuite::SetUp());
        station = std::make_unique<Station>(cups->address());
    }

    // A new cups-pdf queue, paused with cupsdisable before the station lists
    // the printers; its place in that listing, or -1.
    int loadPausedQueue(const QString& name, const QString& info)
    {
        if (!cups->addPdfQueue(name, info) || !cups->runTool(QStringLiteral("cupsdisable"), {name})) {
            ADD_FAILURE() << qPrintable(cups->error());
            return -1;
        }
        station->load();
        return station->indexOf(name);
    }

    std::unique_ptr<Station> station;
};

// cups-pdf names each PDF after its job ("…-job_12.pdf"): the games printed
// on `queue`, by CUPS job id.
std::map<int, QString> gamesByJobId(const QStringList& pdfs)
{
    static const QRegularExpression jobId("-job_(\\d+)\\.pdf$");
    static const QRegularExpression game("Burst game \\d+");
    std::map<int, QString> games;
    for (const QString& pdf : pdfs) {
        const auto id = jobId.match(pdf);
        EXPECT_TRUE(id.hasMatch()) << qPrintable(pdf);
        games[id.captured(1).toInt()] = game.match(run("pdftotext", {pdf, "-"})).captured(0);
    }
    return games;
}

// The job's attributes as the scheduler at `server` keeps them.
using IppPtr = std::unique_ptr<ipp_t, decltype(&ippDelete)>;
IppPtr jobAttributes(const QString& server, int jobId)
{
    const QStringList hostPort = server.split(':');
    http_t* http = httpConnect2(qPrintable(hostPort[0]), hostPort[1].toInt(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://" + server.toUtf8() + "/jobs/" + QByteArray::number(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    IppPtr response(http ? cupsDoRequest(http, request, "/") : nullptr, &ippDelete);
    httpClose(http);
    return response;
}

int integerIn(ipp_t* collection, const char* name)
{
    ipp_attribute_t* attr = collection ? ippFindAttribute(collection, name, IPP_TAG_INTEGER) : nullptr;
    return attr ? ippGetInteger(attr, 0) : -1;
}

TEST_F(CupsPrinting, ListsTheQueuesWithTheirUrlsNamesAndStates)
{
    station->load();
    const int a = station->indexOf("station_a");
    const int b = station->indexOf("station_b");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const PrinterInfo& pa = station->state.printers()[size_t(a)];
    const PrinterInfo& pb = station->state.printers()[size_t(b)];
    EXPECT_TRUE(pa.url.startsWith("ipp://")) << qPrintable(pa.url);
    EXPECT_EQ(pa.name, "Roll Printer A");
    EXPECT_EQ(pb.name, "station_b"); // no description: the queue's name
    EXPECT_TRUE(pa.model && pa.model->contains("CUPS-PDF")) << qPrintable(pa.model.value_or("(none)"));
    EXPECT_TRUE(pa.isAvailable);
    EXPECT_FALSE(pa.isDefault);
    EXPECT_FALSE(pa.location);
    EXPECT_EQ(station->state.selectedIndex(), 0);

    // The system's default is reported, but the choice still takes the first listed.
    ASSERT_TRUE(cups->runTool("lpadmin", {"-d", "station_b"}));
    station->load();
    EXPECT_FALSE(station->state.printers()[size_t(a)].isDefault);
    EXPECT_TRUE(station->state.printers()[size_t(b)].isDefault);
    EXPECT_EQ(station->state.selectedIndex(), 0);

    // The command line gives the same listing as JSON with all seven entries.
    int status = -1;
    const QString out = run(STATION_BINARY_DIR "/print-station", {"printers"}, &status);
    ASSERT_EQ(status, 0);
    const auto list = nlohmann::ordered_json::parse(out.toStdString());
    ASSERT_EQ(list.size(), station->state.printers().size()) << qPrintable(out);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i], station->state.printers()[i].toRecord()) << qPrintable(out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : list[size_t(a)].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"url", "name", "model", "location", "comment", "default", "available"}));
}

TEST_F(CupsPrinting, PrintsTheCardAsOneSeventyTwoByTwoHundredMillimetrePage)
{
    station->load();
    const int before = int(cups->outputs("station_a").size());
    EXPECT_EQ(station->print("station_a"), QStringList{"green: Document printed successfully to Roll Printer A!"});
    ASSERT_TRUE(cups->waitForOutputs("station_a", before + 1)) << qPrintable(cups->error());
    const QString pdf = cups->outputs("station_a").last();

    const QString info = run("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << qPrintable(info);
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
    ASSERT_TRUE(size.hasMatch()) << qPrintable(info);
    EXPECT_NEAR(size.captured(1).toDouble(), 204.094, 1.0);
    EXPECT_NEAR(size.captured(2).toDouble(), 566.929, 1.0);

    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    const Game sample = Game::sample();
    for (const QString& expected : {sample.tournamentName, sample.board, sample.writer})
        EXPECT_TRUE(text.contains(expected)) << qPrintable(expected) << "\n" << qPrintable(text);
}

TEST_F(CupsPrinting, ABurstOfRequestsReachesCupsInTheOrderTheyArrived)
{
    ASSERT_TRUE(cups->addPdfQueue("station_burst", "Burst"));
    station->load();
    station->state.choosePrinter(station->indexOf("station_burst"));
    QSignalSpy finished(&station->state, &CardDispatch::printFinished);
    QStringList sent;
    for (int i = 1; i <= 10; ++i) {
        Game game = Game::sample();
        game.name = QString("Burst game %1").arg(i, 2, 10, QChar('0'));
        sent << game.name;
        station->state.print(CardRequest{game});
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 10; }, 60000));
    ASSERT_TRUE(cups->waitForOutputs("station_burst", 10, 60000)) << qPrintable(cups->error());

    // Ascending job ids carry the games in the order they were asked for.
    QStringList printed;
    for (const auto& [id, game] : gamesByJobId(cups->outputs("station_burst")))
        printed << game;
    EXPECT_EQ(printed, sent);
    ASSERT_TRUE(cups->deleteQueue("station_burst"));
}

TEST_F(CupsPrinting, TheJobAsksForTheCardPaperWithNoMarginsAndNoScaling)
{
    station->load();
    const PrinterInfo printer = station->state.printers()[size_t(station->indexOf("station_b"))];
    const int before = int(cups->outputs("station_b").size());
    PrintPipeline pipeline(station->service);
    std::optional<PrintOutcome> outcome;
    QObject context;
    pipeline.print(Game::sample(), printer, &context, [&](PrintOutcome answer) { outcome = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
    ASSERT_TRUE(outcome->printed) << qPrintable(outcome->error.value_or(""));
    ASSERT_GT(outcome->jobId, 0);

    const IppPtr attrs = jobAttributes(cups->address(), outcome->jobId);
    ASSERT_TRUE(attrs) << cupsLastErrorString();
    ipp_attribute_t* scaling = ippFindAttribute(attrs.get(), "print-scaling", IPP_TAG_KEYWORD);
    ASSERT_TRUE(scaling);
    EXPECT_STREQ(ippGetString(scaling, 0, nullptr), "none");
    ipp_attribute_t* mediaCol = ippFindAttribute(attrs.get(), "media-col", IPP_TAG_BEGIN_COLLECTION);
    ASSERT_TRUE(mediaCol);
    ipp_t* media = ippGetCollection(mediaCol, 0);
    for (const char* margin : {"media-left-margin", "media-right-margin", "media-top-margin", "media-bottom-margin"})
        EXPECT_EQ(integerIn(media, margin), 0) << margin;
    ipp_attribute_t* sizeAttr = ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION);
    ipp_t* size = sizeAttr ? ippGetCollection(sizeAttr, 0) : nullptr;
    EXPECT_EQ(integerIn(size, "x-dimension"), 7200);
    EXPECT_EQ(integerIn(size, "y-dimension"), 20000);
    // Still the one card page, from edge to edge.
    ASSERT_TRUE(cups->waitForOutputs("station_b", before + 1)) << qPrintable(cups->error());
    const QString info = run("pdfinfo", {cups->outputs("station_b").last()});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+204(\\.\\d+)? x 566(\\.\\d+)? pts")))
        << qPrintable(info);
}

TEST_F(CupsPrinting, CommandLinePrintsOnlyOnAnAcceptedJob)
{
    station->load();
    const QString url = station->state.printers()[size_t(station->indexOf("station_b"))].url;
    const int before = int(cups->outputs("station_b").size());
    int status = -1;
    QString errors;
    run(STATION_BINARY_DIR "/print-station", {"print", "--sample", "--printer", url}, &status, {}, &errors);
    EXPECT_EQ(status, 0) << qPrintable(errors);
    EXPECT_TRUE(cups->waitForOutputs("station_b", before + 1)) << qPrintable(cups->error());

    // A URL of no queue, and one that differs in letter case only: refused, nothing printed.
    for (const QString& wrong : {url + "_gone", url.toUpper()}) {
        run(STATION_BINARY_DIR "/print-station", {"print", "--sample", "--printer", wrong}, &status, {}, &errors);
        EXPECT_NE(status, 0);
        EXPECT_TRUE(
            errors.contains("Error printing: The printer " + wrong + " is no longer known to the print service"))
            << qPrintable(errors);
    }
    run(STATION_BINARY_DIR "/print-station", {"print", "-", "--printer", url}, &status, "[1,2]", &errors);
    EXPECT_EQ(status, 2); // a bad game, as for `render`
    EXPECT_TRUE(errors.contains("standard input holds a JSON array, not an object")) << qPrintable(errors);
    EXPECT_EQ(cups->outputs("station_b").size(), before + 1);
}

// Before, a paused queue gave the green "printed" notice while the card sat
// in the queue.
// The chosen printer's state is known before any card is sent to it, and
// kept current: a queue paused with cupsdisable shows on the card at once,
// and clears once it runs again.
TEST_F(CupsPrinting, APausedQueueIsShownBeforeAnyCardIsSent)
{
    const int watched = loadPausedQueue("station_watched", "Watched");
    ASSERT_GE(watched, 0);
    station->state.choosePrinter(watched);
    EXPECT_TRUE(QTest::qWaitFor([&] { return station->state.printerProblem() == "the printer is paused"; }, 10000))
        << qPrintable(station->state.printerProblem());
    EXPECT_FALSE(station->state.printerReady());
    EXPECT_TRUE(cups->outputs("station_watched").isEmpty());

    ASSERT_TRUE(cups->runTool("cupsenable", {"station_watched"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return station->state.printerReady(); }, 10000));
    EXPECT_EQ(station->state.printerProblem(), "");
    // Watching printed nothing and said nothing.
    EXPECT_TRUE(cups->outputs("station_watched").isEmpty());
    EXPECT_TRUE(station->drainNotices().isEmpty());

    // A queue taken away while chosen is no printer to print on: said, not
    // left looking ready.
    ASSERT_TRUE(cups->deleteQueue("station_watched"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return station->state.printerProblem() == "the print service no longer has this printer"; }, 10000))
        << qPrintable(station->state.printerProblem());
    EXPECT_FALSE(station->state.printerReady());
}

TEST_F(CupsPrinting, StoppedAndRejectingQueues)
{
    const int paused = loadPausedQueue("station_paused", "Paused");
    ASSERT_GE(paused, 0);
    EXPECT_FALSE(station->state.printers()[size_t(paused)].isAvailable);

    // A stopped queue still takes the job and keeps it: queued, not printed,
    // and the printer card says why until the queue runs again.
    EXPECT_EQ(station->print("station_paused"),
              QStringList{"orange: Document queued on Paused but not printed yet: the printer is paused"});
    EXPECT_EQ(station->state.printerProblem(), "the printer is paused");
    EXPECT_TRUE(cups->outputs("station_paused").isEmpty());
    ASSERT_TRUE(cups->runTool("cupsenable", {"station_paused"}));
    EXPECT_TRUE(cups->waitForOutputs("station_paused", 1)) << qPrintable(cups->error());
    EXPECT_TRUE(QTest::qWaitFor([&] { return station->state.printerProblem().isEmpty(); }, 10000));
    // The card that waited says when it came out, in green, once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return station->notices.isVisible(); }, 10000));
    QTest::qWait(1500);
    EXPECT_EQ(station->drainNotices(),
              QStringList{"green: " + Game::sample().name + " printed after the printer resumed"});

    // A queue that rejects jobs: CUPS's own text after "Error printing: ".
    ASSERT_TRUE(cups->runTool("cupsreject", {"station_paused"}));
    const QStringList notices = station->print("station_paused");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith("red: Error printing: ")) << qPrintable(notices[0]);
    EXPECT_TRUE(notices[0].contains("not accepting jobs")) << qPrintable(notices[0]);
    station->load();
    EXPECT_FALSE(station->state.printers()[size_t(station->indexOf("station_paused"))].isAvailable);
    ASSERT_TRUE(cups->deleteQueue("station_paused"));
}

TEST_F(CupsPrinting, AJobThatFailsAfterItWasTakenGivesTheRedNotice)
{
    ASSERT_TRUE(cups->addFailingQueue("station_failing", "Failing"));
    station->load();
    EXPECT_EQ(station->print("station_failing"), QStringList{"green: Document printed successfully to Failing!"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return station->notices.isVisible(); }, 30000)) << qPrintable(cups->logTail());
    const QStringList notices = station->drainNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith("red: Printing failed on Failing for Championship Final: the "))
        << qPrintable(notices[0]);
    ASSERT_TRUE(cups->deleteQueue("station_failing"));
}

TEST_F(CupsPrinting, AQueueStoppedWhileTheCardWaitsGivesTheRedNoticeAndStaysOnTheCard)
{
    // Jobs on this queue are held until released, so the card waits.
    ASSERT_TRUE(cups->addPdfQueue("station_held", "Held"));
    ASSERT_TRUE(cups->runTool("lpadmin", {"-p", "station_held", "-o", "job-hold-until-default=indefinite"}));
    station->load();
    EXPECT_EQ(station->print("station_held"), QStringList{"green: Document printed successfully to Held!"});
    EXPECT_EQ(station->state.printerProblem(), "");

    ASSERT_TRUE(cups->runTool("cupsdisable", {"station_held"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return station->notices.isVisible(); }, 10000));
    EXPECT_EQ(station->drainNotices(),
              QStringList{"red: Championship Final is waiting on Held: the printer is paused"});
    EXPECT_EQ(station->state.printerProblem(), "the printer is paused");

    // Canceled where it waits: it will not print, and the station says so.
    ASSERT_TRUE(cups->runTool("cancel", {"-a", "station_held"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return station->notices.isVisible(); }, 10000));
    const QStringList notices = station->drainNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith("red: Printing failed on Held for Championship Final: the job was canceled"))
        << qPrintable(notices[0]);
    // The printer stays marked until it is seen to run again.
    EXPECT_EQ(station->state.printerProblem(), "the printer is paused");
    ASSERT_TRUE(cups->runTool("cupsenable", {"station_held"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return station->state.printerProblem().isEmpty(); }, 10000));
    ASSERT_TRUE(cups->deleteQueue("station_held"));
}

// After a restart the station follows the jobs CUPS took by their id,
// printing nothing again: a job that waited on a paused queue ends
// "completed" once the queue runs; a job CUPS finished is seen finished; a
// number CUPS does not know ends "unknown" at once.
TEST_F(CupsPrinting, AJobIsFollowedAgainByItsIdWithoutPrintingItAgain)
{
    const int resume = loadPausedQueue("station_resume", "Resume");
    ASSERT_GE(resume, 0);
    const QString url = station->state.printers()[size_t(resume)].url;
    PrintPipeline pipeline(station->service);
    std::optional<PrintOutcome> outcome;
    QObject firstRun;
    pipeline.print(Game::sample(), station->state.printers()[size_t(resume)], &firstRun,
                   [&](PrintOutcome answer) { outcome = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
    ASSERT_TRUE(outcome->printed && outcome->jobId > 0) << qPrintable(outcome->error.value_or(""));

    // A new run: a service of its own, knowing nothing of the job.
    auto follow = [&](CupsPrintService& service, int jobId, std::vector<JobReport>& reports, QObject& context) {
        service.followJob(url, jobId, 60000, &context, [&reports](const JobReport& r) { reports.push_back(r); });
    };
    CupsPrintService nextRun(cups->address());
    QObject context;
    std::vector<JobReport> waiting;
    follow(nextRun, outcome->jobId, waiting, context);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waiting.empty(); }, 10000));
    EXPECT_EQ(waiting.front().state, JobState::Pending);
    EXPECT_FALSE(waiting.front().final);
    EXPECT_EQ(waiting.front().printerProblem, "the printer is paused");
    ASSERT_TRUE(cups->runTool("cupsenable", {"station_resume"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waiting.empty() && waiting.back().final; }, 30000));
    EXPECT_EQ(waiting.back().state, JobState::Completed);
    ASSERT_TRUE(cups->waitForOutputs("station_resume", 1)) << qPrintable(cups->error());

    const struct
    {
        const char* what;
        int jobId;
        JobState state;
    } ended[] = {
        {"a job CUPS finished", outcome->jobId, JobState::Completed},
        {"a number CUPS never gave", 987654, JobState::Unknown},
    };
    for (const auto& c : ended) {
        SCOPED_TRACE(c.what);
        std::vector<JobReport> reports;
        follow(nextRun, c.jobId, reports, context);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 10000));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].state, c.state);
        EXPECT_TRUE(reports[0].final);
    }
    // Following printed nothing: the one card is the only one.
    QTest::qWait(500);
    EXPECT_EQ(cups->outputs("station_resume").size(), 1);
    ASSERT_TRUE(cups->deleteQueue("station_resume"));
}

TEST_F(CupsPrinting, AQueueThatAsksForAPasswordIsRefusedAtOnceAndNothingPrompts)
{
    ASSERT_TRUE(cups->addPdfQueue("station_locked", "Locked"));
    ASSERT_TRUE(cups->runTool("lpadmin", {"-p", "station_locked", "-o", "printer-op-policy=authenticated"}));
    station->load();
    const QString refused = "Error printing: The print queue station_locked asks for a user name and password, "
                            "which the station does not send";
    EXPECT_EQ(station->print("station_locked"), QStringList{"red: " + refused});

    // On a terminal, libcups's own fallback would ask for the password and
    // wait there; the command must end by itself with the same error.
    const QString url = station->state.printers()[size_t(station->indexOf("station_locked"))].url;
    int status = -1;
    const QString command = QString("%1 print --sample --printer %2").arg(STATION_BINARY_DIR "/print-station", url);
    const QString seen = run("timeout", {"30", "script", "-qec", command, "/dev/null"}, &status, "");
    EXPECT_EQ(status, 1) << qPrintable(seen); // 124 would be the timeout
    EXPECT_TRUE(seen.contains(refused)) << qPrintable(seen);
    EXPECT_FALSE(seen.contains("Password for")) << qPrintable(seen); // libcups's prompt
    EXPECT_TRUE(cups->outputs("station_locked").isEmpty());
    ASSERT_TRUE(cups->deleteQueue("station_locked"));
}

TEST_F(CupsPrinting, AQueueDeletedAfterListingIsAnErrorAndNothingPrintsElsewhere)
{
    ASSERT_TRUE(cups->addPdfQueue("station_doomed", "Doomed"));
    station->load();
    const QString url = station->state.printers()[size_t(station->indexOf("station_doomed"))].url;
    ASSERT_TRUE(cups->deleteQueue("station_doomed"));
    const int beforeA = int(cups->outputs("station_a").size());
    const int beforeB = int(cups->outputs("station_b").size());
    EXPECT_EQ(station->print("station_doomed"),
              QStringList{"red: Error printing: The printer " + url + " is no longer known to the print service"});
    QTest::qWait(500);
    EXPECT_EQ(cups->outputs("station_a").size(), beforeA);
    EXPECT_EQ(cups->outputs("station_b").size(), beforeB);
}

TEST(CupsDown, ListingAndPrintingFailWithTheirNoticesAndTheLoopKeepsTurning)
{
    auto gone = std::make_unique<CupsServer>();
    ASSERT_TRUE(gone->start() && gone->addPdfQueue("station_lost", "Lost")) << qPrintable(gone->error());
    Station station(gone->address());
    station.load();
    ASSERT_EQ(station.state.printers().size(), 1u);
    gone->stop();

    const QString refused = "The print service at " + gone->address() + " is not running or cannot be reached";
    EXPECT_EQ(station.print("station_lost"), QStringList{"red: Error printing: " + refused});

    DiagnosticCapture diagnostics;
    station.load();
    EXPECT_EQ(diagnostics.lines, QStringList{"Failed to load printers: " + refused});
    ASSERT_EQ(station.state.printers().size(), 1u);
    EXPECT_EQ(station.state.selectedPrinter()->name, "Lost");
}

TEST(CupsDown, ASchedulerThatNeverAnswersDoesNotFreezeTheLoop)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection())
            held << s;
    });
    Station station(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    DiagnosticCapture diagnostics;
    QSignalSpy loaded(&station.state, &CardDispatch::printersLoaded);
    LoopWatch watch;
    station.state.loadPrinters();
    QTest::qWait(300);
    EXPECT_GE(watch.ticks, 20);
    EXPECT_TRUE(station.state.isLoadingPrinters());
    EXPECT_EQ(loaded.count(), 0);

    // The scheduler goes away: the listing fails and the refresh is free again.
    silent.close();
    qDeleteAll(held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 60000));
    EXPECT_FALSE(station.state.isLoadingPrinters());
    ASSERT_EQ(diagnostics.lines.size(), 1);
    EXPECT_TRUE(diagnostics.lines[0].startsWith(
        "Failed to load printers: The print service closed the connection without answering"))
        << qPrintable(diagnostics.lines[0]);
}

// The history as the station writes it while printing, read by the next
// run's commands: the entry with its CUPS job and final state, a reprint
// that prints the same card, and a damaged file kept aside.
TEST_F(CupsPrinting, TheHistorySurvivesARestartAndAReprintPrintsTheSameCard)
{
    QTemporaryDir data;
    const QByteArray previousData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString folder = data.filePath("Brindlecot/Brindlecot Printing Tool");
    const QString historyFile = folder + "/print-history.sqlite";
    station->load();
    const int beforeA = int(cups->outputs("station_a").size());
    const int beforeB = int(cups->outputs("station_b").size());
    {
        PrintHistory history(historyFile);
        const CardLedger ledger(&history);
        CardDispatch recording(station->service, station->prefs, station->notices, ledger);
        recording.loadPrinters();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !recording.isLoadingPrinters() && !recording.printers().empty(); }, 30000));
        recording.choosePrinter(station->indexOf("station_a"));
        Game game = Game::sample();
        game.name = QStringLiteral("History final");
        game.player1 = QStringLiteral("Se\u00e1n O\u2019Brien");
        QSignalSpy finished(&recording, &CardDispatch::printFinished);
        recording.print(CardRequest{game, PrintOrigin{PrintRecord::Source::Whisper, QString()}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
        ASSERT_TRUE(cups->waitForOutputs("station_a", beforeA + 1)) << qPrintable(cups->error());
        // The follower reports the completed job a moment after cups-pdf ends.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                history.flush();
                HistoryDatabase peek(historyFile);
                return peek.open() && !peek.list(1).isEmpty() && peek.list(1).first().jobState == "completed";
            },
            30000));
    } // the station ends

    int status = -1;
    QString errors;
    const auto listed = nlohmann::ordered_json::parse(
        run(STATION_BINARY_DIR "/print-station", {"history", "--json"}, &status, {}, &errors).toStdString(), nullptr,
        false);
    ASSERT_EQ(status, 0) << qPrintable(errors);
    ASSERT_TRUE(listed.is_array() && listed.size() == 1) << listed.dump();
    const auto& entry = listed[0];
    EXPECT_EQ(entry["source"], "whisper");
    EXPECT_EQ(entry["game_name"], "History final");
    EXPECT_EQ(entry["printer_name"], "Roll Printer A");
    EXPECT_GT(entry["cups_job_id"].get<int>(), 0);
    EXPECT_EQ(entry["outcome"], "printed");
    EXPECT_EQ(entry["job_state"], "completed");
    EXPECT_EQ(entry["state"], "Printed");
    EXPECT_EQ(entry["game"]["player1"], "Se\u00e1n O\u2019Brien");

    const QString urlB = station->state.printers()[size_t(station->indexOf("station_b"))].url;
    const QString id = QString::number(entry["id"].get<qint64>());
    const QString out =
        run(STATION_BINARY_DIR "/print-station", {"reprint", id, "--printer", urlB}, &status, {}, &errors);
    ASSERT_EQ(status, 0) << qPrintable(errors);
    EXPECT_EQ(out.trimmed(), "Document printed successfully to " + urlB + "!");
    ASSERT_TRUE(cups->waitForOutputs("station_b", beforeB + 1)) << qPrintable(cups->error());
    EXPECT_EQ(run("pdftotext", {"-layout", cups->outputs("station_b").last(), "-"}),
              run("pdftotext", {"-layout", cups->outputs("station_a").last(), "-"}));

    const QString table = run(STATION_BINARY_DIR "/print-station", {"history", "--limit", "1"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(table.contains(QRegularExpression("\\n2 +\\S+ \\S+ +Printed +reprint +\\S+ +History final")))
        << qPrintable(table);

    // A time the station was not receiving, before the first card: among
    // the entries by when it began, as JSON and as its one line.
    EXPECT_EQ(entry["kind"], "card");
    EXPECT_EQ(entry["late"], false);
    const QDateTime firstArrived =
        QDateTime::fromString(QString::fromStdString(entry["arrived_at"].get<std::string>()), Qt::ISODateWithMs);
    const HistoryGap asleep{0, firstArrived.addSecs(-200), firstArrived.addSecs(-50), QStringLiteral("computer asleep")};
    {
        HistoryDatabase db(historyFile);
        ASSERT_TRUE(db.open());
        ASSERT_GT(db.insertGap(asleep), 0);
    }
    const auto withGap = nlohmann::ordered_json::parse(
        run(STATION_BINARY_DIR "/print-station", {"history", "--json"}, &status).toStdString(), nullptr, false);
    ASSERT_TRUE(withGap.is_array() && withGap.size() == 3) << withGap.dump();
    EXPECT_EQ(withGap[0]["kind"], "card");
    EXPECT_EQ(withGap[1]["kind"], "card");
    EXPECT_EQ(withGap[2].dump(), asleep.toJson().dump());
    const QString plain = run(STATION_BINARY_DIR "/print-station", {"history"}, &status);
    EXPECT_TRUE(plain.trimmed().endsWith(asleep.text())) << qPrintable(plain);
    EXPECT_TRUE(asleep.text().startsWith(QStringLiteral("Not receiving ")));

    // A reprint that CUPS takes and the printer then fails is no success:
    // the command waits for the job's end, says why, and the entry is red
    // ("Canceled" or "Aborted": the scheduler decides which).
    ASSERT_TRUE(cups->addFailingQueue("station_failing", "Failing"));
    station->load();
    const QString urlFailing = station->state.printers()[size_t(station->indexOf("station_failing"))].url;
    const QString failedOut =
        run(STATION_BINARY_DIR "/print-station", {"reprint", id, "--printer", urlFailing}, &status, {}, &errors);
    EXPECT_EQ(status, 1) << qPrintable(failedOut);
    EXPECT_TRUE(failedOut.isEmpty()) << qPrintable(failedOut);
    EXPECT_TRUE(errors.contains("print-station reprint: Printing failed on " + urlFailing + " for History final: "))
        << qPrintable(errors);
    const QString failedTable = run(STATION_BINARY_DIR "/print-station", {"history", "--limit", "1"}, &status);
    EXPECT_TRUE(
        failedTable.contains(QRegularExpression("\\n3 +\\S+ \\S+ +(Aborted|Canceled) +reprint +\\S+ +History final")))
        << qPrintable(failedTable);
    ASSERT_TRUE(cups->deleteQueue("station_failing"));

    // No entry by that id; then a damaged file: set aside, and a new history.
    run(STATION_BINARY_DIR "/print-station", {"reprint", "99"}, &status, {}, &errors);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("there is no entry 99 in the history")) << qPrintable(errors);
    {
        QFile damaged(historyFile);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(QByteArray(2048, 'x'));
    }
    QFile::remove(historyFile + "-wal");
    QFile::remove(historyFile + "-shm");
    const QString after = run(STATION_BINARY_DIR "/print-station", {"history"}, &status, {}, &errors);
    EXPECT_EQ(status, 0) << qPrintable(errors);
    EXPECT_EQ(after.trimmed().split('\n').last(), "No print requests recorded yet.");
    EXPECT_TRUE(after.contains("; moved it to " + historyFile + ".damaged-")) << qPrintable(after);
    EXPECT_EQ(QDir(folder).entryList({"print-history.sqlite.damaged-*"}).size(), 1);

    if (previousData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previousData);
}

// The URL the service lists `queue` under; empty when it does not list it.
QString listedUrl(CupsPrintService& service, const QString& queue)
{
    QObject context;
    std::optional<PrinterListing> listing;
    service.listPrinters(&context, [&](PrinterListing l) { listing = std::move(l); });
    if (!QTest::qWaitFor([&] { return listing.has_value(); }, 10000))
        return {};
    for (const auto& record : listing->records)
        if (QString::fromStdString(record.value("url", "")).endsWith(QStringLiteral("/printers/") + queue))
            return QString::fromStdString(record["url"].get<std::string>());
    return {};
}

// Watches `url`, keeping `problem` to what the service last said of it, and
// waits for its first look to call it ready. False when it never did.
bool watchUntilReady(CupsPrintService& service, QObject& context, const QString& url, QString& problem)
{
    problem = QStringLiteral("not looked at");
    service.watchPrinters(&context, [&problem, url](const QString& u, const QString& p) {
        if (u == url)
            problem = p;
    });
    service.watchPrinter(url, &context);
    return QTest::qWaitFor([&] { return problem.isEmpty(); }, 5000);
}

} // namespace

// The scheduler tells the station of printer and job changes: with the
// intervals of asking set to ten minutes, only its events can report a queue
// paused and resumed and a job completed within seconds. A scheduler that
// refuses subscriptions (this one asks for a password nobody has) is asked
// instead, as before, and the station says so once.
TEST_F(CupsPrinting, PrinterAndJobChangesAreToldBySubscriptionOrAskedForWhenRefused)
{
    const struct
    {
        const char* what;
        bool refuse;
    } cases[] = {{"subscriptions allowed", false}, {"subscriptions refused", true}};
    const QString fallback = QStringLiteral("The print service does not report printer and job changes (");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Another scheduler's start points CUPS_SERVER at it: the suite's
        // other tests run against the shared one.
        const BackToSuiteScheduler restore;
        CupsServer refusing;
        CupsServer* server = cups;
        if (c.refuse) {
            refusing.refuseSubscriptions();
            ASSERT_TRUE(refusing.start()) << qPrintable(refusing.error());
            server = &refusing;
        }
        const QString queue = QStringLiteral("station_told");
        ASSERT_TRUE(server->addPdfQueue(queue, QStringLiteral("Told"))) << qPrintable(server->error());

        CupsJobFollower::Limits limits;
        limits.subscribe = true;
        const int never = 10 * 60 * 1000;
        limits.pollMs = c.refuse ? 100 : never;
        limits.watchMs = c.refuse ? 100 : never;
        limits.notifyMs = 100;
        limits.restingNotifyMs = 100;
        DiagnosticCapture lines;
        CupsPrintService service(server->address(), limits);
        QObject context;
        const QString url = listedUrl(service, queue);
        ASSERT_FALSE(url.isEmpty());

        QString problem;
        EXPECT_TRUE(watchUntilReady(service, context, url, problem)) << qPrintable(problem);
        ASSERT_TRUE(server->runTool(QStringLiteral("cupsdisable"), {queue}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return problem == "the printer is paused"; }, 5000)) << qPrintable(problem);
        ASSERT_TRUE(server->runTool(QStringLiteral("cupsenable"), {queue}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return problem.isEmpty(); }, 5000)) << qPrintable(problem);

        std::optional<PrintOutcome> outcome;
        std::vector<JobReport> reports;
        service.printPdf(
            PrintJobRequest{url, QStringLiteral("Card 1"), {}},
            [](const PageFormat&) { return ScorecardRenderer::render(Game::sample()); }, &context,
            [&](PrintOutcome o) { outcome = std::move(o); }, [&](const JobReport& r) { reports.push_back(r); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        ASSERT_TRUE(outcome->printed) << qPrintable(outcome->error.value_or(""));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !reports.empty() && reports.back().final; }, 10000));
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().state, JobState::Completed);
        EXPECT_TRUE(server->waitForOutputs(queue, 1)) << qPrintable(server->error());

        const auto said = std::count_if(lines.lines.begin(), lines.lines.end(),
                                        [&](const QString& l) { return l.contains(fallback); });
        EXPECT_EQ(said, c.refuse ? 1 : 0) << qPrintable(lines.lines.join('\n'));
        if (!c.refuse)
            ASSERT_TRUE(cups->deleteQueue(queue));
    }
}

// While only a healthy printer is watched the follower's thread asks for
// the events by itself and rests between asks; a card sent meanwhile cuts
// the rest short, so its job's end is told at the quicker pace and not
// after the resting one (here ten minutes).
TEST_F(CupsPrinting, ACardSentWhileTheFollowerRestsIsFollowedAtOnce)
{
    // With a long lease the rest is the worker's; with the lease to be
    // renewed before the rest would end, the window's thread keeps the time.
    for (const int leaseSeconds : {3600, 900}) {
        SCOPED_TRACE(leaseSeconds);
        const QString queue = QStringLiteral("station_resting");
        ASSERT_TRUE(cups->addPdfQueue(queue, QStringLiteral("Resting"))) << qPrintable(cups->error());
        CupsJobFollower::Limits limits;
        const int never = 10 * 60 * 1000;
        limits.pollMs = limits.watchMs = limits.restingNotifyMs = never;
        limits.notifyMs = 100;
        limits.leaseSeconds = leaseSeconds;
        CupsPrintService service(cups->address(), limits);
        QObject context;
        const QString url = listedUrl(service, queue);
        ASSERT_FALSE(url.isEmpty());
        QString problem;
        ASSERT_TRUE(watchUntilReady(service, context, url, problem)) << qPrintable(problem);
        QTest::qWait(300); // resting now

        std::optional<PrintOutcome> outcome;
        std::optional<JobState> last;
        service.printPdf(
            PrintJobRequest{url, QStringLiteral("Card 1"), {}},
            [](const PageFormat&) { return ScorecardRenderer::render(Game::sample()); }, &context,
            [&](PrintOutcome o) { outcome = std::move(o); }, [&](const JobReport& r) { last = r.state; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        ASSERT_TRUE(outcome->printed) << qPrintable(outcome->error.value_or(""));
        EXPECT_TRUE(QTest::qWaitFor([&] { return last == JobState::Completed; }, 20000))
            << "the card's job was left to the resting pace";
        EXPECT_TRUE(cups->waitForOutputs(queue, 1)) << qPrintable(cups->error());
        ASSERT_TRUE(cups->deleteQueue(queue));
    }
}

// The scheduler closes a connection left idle (after 15 minutes by default):
// the card after a quiet spell goes over a new one, not into the closed one.
TEST_F(CupsPrinting, ACardAfterTheSchedulerClosedTheIdleConnectionStillPrints)
{
    const BackToSuiteScheduler restore;
    CupsServer impatient;
    impatient.closeIdleAfter(1);
    ASSERT_TRUE(impatient.start()) << qPrintable(impatient.error());
    const QString queue = QStringLiteral("station_impatient");
    ASSERT_TRUE(impatient.addPdfQueue(queue, QStringLiteral("Impatient"))) << qPrintable(impatient.error());
    CupsPrintService service(impatient.address());
    QObject context;
    const QString url = listedUrl(service, queue);
    ASSERT_FALSE(url.isEmpty());
    for (int card = 1; card <= 2; ++card) {
        SCOPED_TRACE(card);
        if (card > 1)
            QTest::qWait(3500); // the scheduler closes the kept connection meanwhile
        std::optional<PrintOutcome> outcome;
        service.printPdf(
            PrintJobRequest{url, QStringLiteral("Card %1").arg(card), {}},
            [](const PageFormat&) { return ScorecardRenderer::render(Game::sample()); }, &context,
            [&](PrintOutcome o) { outcome = std::move(o); }, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        EXPECT_TRUE(outcome->printed) << qPrintable(outcome->error.value_or(""));
    }
    EXPECT_TRUE(impatient.waitForOutputs(queue, 2)) << qPrintable(impatient.error());
}

// A scheduler that keeps only a few events drops some before the station
// reads them, a job's end among them: the station notices the gap and
// looks, so every card's job is still reported completed, not left waiting.
TEST_F(CupsPrinting, JobsWhoseEventsTheSchedulerDroppedAreStillSeenToComplete)
{
    const BackToSuiteScheduler restore;
    CupsServer forgetful;
    forgetful.keepEvents(2);
    ASSERT_TRUE(forgetful.start()) << qPrintable(forgetful.error());
    const QString queue = QStringLiteral("station_forgetful");
    ASSERT_TRUE(forgetful.addPdfQueue(queue, QStringLiteral("Forgetful"))) << qPrintable(forgetful.error());

    CupsJobFollower::Limits limits;
    const int never = 10 * 60 * 1000;
    limits.pollMs = limits.watchMs = never;
    limits.notifyMs = limits.restingNotifyMs = 300;
    CupsPrintService service(forgetful.address(), limits);
    QObject context;
    const QString url = listedUrl(service, queue);
    ASSERT_FALSE(url.isEmpty());
    // Subscribed before the cards go: their jobs are followed by events alone.
    QString problem;
    ASSERT_TRUE(watchUntilReady(service, context, url, problem)) << qPrintable(problem);
    QTest::qWait(1000);

    constexpr int Cards = 4;
    int answered = 0;
    std::map<int, JobState> last;
    for (int i = 1; i <= Cards; ++i)
        service.printPdf(
            PrintJobRequest{url, QStringLiteral("Card %1").arg(i), {}},
            [](const PageFormat&) { return ScorecardRenderer::render(Game::sample()); }, &context,
            [&](PrintOutcome o) { answered += o.printed; },
            [&, i](const JobReport& r) { last[i] = r.state; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == Cards; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(last.begin(), last.end(), [](const auto& l) { return l.second == JobState::Completed; })
                && int(last.size()) == Cards;
        },
        60000))
        << "a job whose events were dropped was never seen to end";
    EXPECT_TRUE(forgetful.waitForOutputs(queue, Cards)) << qPrintable(forgetful.error());
}
