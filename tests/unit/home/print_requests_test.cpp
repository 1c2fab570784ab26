// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home_fixture.h"
#include "scorecard/card_text_limit.h"

namespace {

// A screen connected and joined to its channel, with one printer chosen.
class PrintRequests : public ::testing::Test, protected HomeFixture
{
protected:
    // The printer is listed before the channel is joined, so a request can print as soon as it
    // arrives. A failed assertion in here keeps the test body from running.
    void SetUp() override
    {
        signedIn();
        createAndStart();
        listOnePrinter();
        ASSERT_TRUE(client());
        joined();
    }

    // The smallest game the tests need; only the name varies, because the notices and titles are
    // built from it.
    Json game(const char* name)
    {
        return Json{{"name", name}, {"legs_to_play", 3}, {"player1", "Ann"}, {"player2", "Bea"}};
    }
    // One valid request prints: its notice, then its job on the chosen printer.
    void expectPrints(const char* name)
    {
        // Counts from the jobs already there, so this also works after earlier prints in the same
        // test.
        const size_t jobs = printService.jobs.size();
        sendOnChannel("client-print-game", game(name));
        ASSERT_EQ(printService.jobs.size(), jobs + 1);
        EXPECT_EQ(printService.jobs.back().request.printerUrl, "ipp://localhost/printers/roll-a");
        // The job is left unanswered, so the printing mark stays set and the only notice is the
        // blue one. A caller that goes on afterwards has to reckon with that open job.
        EXPECT_TRUE(printers().isPrinting());
        EXPECT_EQ(drainNotices(), QStringList{QStringLiteral("blue 2000: Printing game: ") + name});
    }
};

} // namespace

TEST_F(PrintRequests, JoinsTheAccountsPresenceChannelWithTheStoredToken)
{
    // Joining takes exactly one authorisation request, and its body ties the channel to this
    // connection's socket id.
    ASSERT_EQ(http.requests.size(), 1u);
    const ChannelAuthHttp::Request& request = http.requests[0].request;
    EXPECT_EQ(request.url, QUrl("http://127.0.0.1:8000/api/broadcasting/auth"));
    EXPECT_EQ(request.body, "channel_name=presence-user.7&socket_id=1.1");
    // Fatal on purpose: the two lines below index into the headers and would read past the end of
    // a shorter list.
    ASSERT_GE(request.headers.size(), 2u);
    EXPECT_EQ(request.headers[0], (std::pair<QByteArray, QByteArray>{"Authorization", "Bearer secret-token"}));
    EXPECT_EQ(request.headers[1], (std::pair<QByteArray, QByteArray>{"x-is-printer", "true"}));
    ASSERT_FALSE(socket().sent.isEmpty());
    EXPECT_TRUE(socket().sent.last().contains(R"("channel":"presence-user.7")"));

    // Lines written during the join are kept apart from the later ones, so the exact comparison of
    // lines below sees only the two member events.
    EXPECT_EQ(linesWhileJoining.filter("Users: "), QStringList{R"(Users: {"presence":{"count":1}})"});

    // The member callbacks only write their lines.
    sendOnChannel("pusher_internal:member_added", Json{{"user_id", "8"}, {"user_info", {{"name", "Tablet"}}}}.dump());
    sendOnChannel("pusher_internal:member_removed", Json{{"user_id", "8"}}.dump());
    EXPECT_EQ(lines,
              QStringList(
                  {R"(User joined: {"user_id":"8","user_info":{"name":"Tablet"}})", R"(User left: {"user_id":"8"})"}));
    EXPECT_FALSE(notices.isVisible());
}

TEST_F(PrintRequests, AWhisperedGamePrintsWithItsNoticeAndAnOutcome)
{
    const Json data = game("Final");
    sendOnChannel("client-print-game", data);
    // The line carries the request's data complete, as compact JSON; only very long data is
    // shortened.
    EXPECT_EQ(lines.value(0), QStringLiteral("Print-game whisper received: ") + QString::fromStdString(data.dump()));
    ASSERT_EQ(printService.jobs.size(), 1u);
    EXPECT_EQ(printService.jobs[0].request.printerUrl, "ipp://localhost/printers/roll-a");
    // Answering the job is what ends the print: the mark clears and the green notice joins the
    // queue behind the blue one.
    printService.answerJob(0, PrintOutcome{true, std::nullopt, 0, QString()});
    EXPECT_FALSE(printers().isPrinting());
    EXPECT_EQ(drainNotices(),
              QStringList({"blue 2000: Printing game: Final", "green 4000: Document printed successfully to Roll A!"}));

    // No "name": the notice names nothing, and the print goes ahead.
    sendOnChannel("client-print-game", Json{{"player1", "Ann"}});
    EXPECT_EQ(printService.jobs.size(), 2u);
    EXPECT_EQ(drainNotices(), QStringList{"blue 2000: Printing game: "});
}

// In the last case the name is fine and only another member has the wrong type. Still no notice
// may show, so the whole request has to be read before anything is announced or printed.
TEST_F(PrintRequests, ARequestThatIsNoGameIsDroppedAfterItsLineAndTheNextPrints)
{
    const std::vector<std::pair<const char*, Json>> cases = {
        {"an array", Json::array({1, 2})},
        {"a number", Json(42)},
        {"text that is no JSON", Json("print the final please")},
        {"an array sent as JSON text", Json("[1,2]")},
        {"null", Json(nullptr)},
        {"an object with a member of the wrong type", Json{{"name", 5}}},
        {"an object with a nested wrong type", Json{{"name", "Final"}, {"legs_to_play", "three"}}},
    };
    for (const auto& [what, data] : cases) {
        SCOPED_TRACE(what);
        // Cleared for each case so that lines[0] is this request's own line and the limit of two
        // counts nothing older.
        lines.clear();
        sendOnChannel("client-print-game", data);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].startsWith("Print-game whisper received: ")) << lines[0].toStdString();
        EXPECT_LE(lines.size(), 2) << "the received line and at most one saying why it was dropped";
        EXPECT_FALSE(notices.isVisible());
        // The jobs are never cleared between the cases, so this also covers the requests before
        // this one.
        EXPECT_TRUE(printService.jobs.empty());
        EXPECT_FALSE(printers().isPrinting());
    }
    // The bad requests must leave the subscription working: a valid one on the same connection
    // still prints.
    expectPrints("Next");
}

TEST_F(PrintRequests, TwoRequestsBackToBackGiveTwoJobsInOrder)
{
    sendOnChannel("client-print-game", game("First"));
    sendOnChannel("client-print-game", game("Second"));
    ASSERT_EQ(printService.jobs.size(), 2u);
    // The mark is a single flag and not a count: the second job is still open when the first one's
    // failure clears it.
    printService.answerJob(0, PrintOutcome{false, QStringLiteral("Printer on fire"), 0, QString()});
    EXPECT_FALSE(printers().isPrinting()) << "the mark clears when the first ends";
    printService.answerJob(1, PrintOutcome{true, std::nullopt, 0, QString()});
    // Notices wait their turn and come out in the order they were raised, so both announcements
    // stand before the two outcomes.
    EXPECT_EQ(drainNotices(),
              QStringList({"blue 2000: Printing game: First", "blue 2000: Printing game: Second",
                           "red 4000: Error printing: Printer on fire",
                           "green 4000: Document printed successfully to Roll A!"}));
}

// The service's words name only the printer; the game each notice is about
// is its title, and the words stay as they were. A burst told once names a
// few of its games.
TEST_F(PrintRequests, ACardsNoticeIsTitledWithItsGameAndKeepsTheServicesWords)
{
    // Moves the clock on by each notice's own duration, which ends it and brings up the next; the
    // loop stops once none is left. Reading the title before advancing matters, as the current
    // notice is replaced then.
    const auto drainTitled = [this] {
        QStringList seen;
        while (notices.isVisible()) {
            seen << QStringLiteral("%1: [%2] %3").arg(notices.colourName(), notices.title(), notices.text());
            timers.advance(notices.current().durationMs);
        }
        return seen;
    };
    struct Case
    {
        const char* game;
        PrintOutcome outcome;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"Final", PrintOutcome{true, std::nullopt, 1, QString()},
         "green: [Final] Document printed successfully to Roll A!"},
        {"Plate", PrintOutcome{false, QStringLiteral("Printer on fire"), 0, QString()},
         "red: [Plate] Error printing: Printer on fire"},
        {"Shield", PrintOutcome{true, std::nullopt, 2, QStringLiteral("out of paper")},
         "orange: [Shield] Document queued on Roll A but not printed yet: out of paper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        // The index the next job will get. The list keeps growing from case to case, so a fixed
        // index would answer an old job.
        const size_t job = printService.jobs.size();
        sendOnChannel("client-print-game", game(c.game));
        ASSERT_EQ(printService.jobs.size(), job + 1);
        printService.answerJob(job, c.outcome);
        // The announcement has an empty title because its text already names the game; the outcome
        // puts the game in the title and leaves the text alone.
        EXPECT_EQ(drainTitled(), QStringList({QStringLiteral("blue: [] Printing game: ") + c.game, c.shown}));
    }

    // Five cards printed while the first "Printing game" shows: one notice.
    const char* const burst[] = {"R1", "R2", "R3", "R4", "R5"};
    // The three cases above left three jobs, so the burst takes indexes 3 to 7.
    const size_t first = printService.jobs.size();
    for (const char* name : burst)
        sendOnChannel("client-print-game", game(name));
    // The clock has not moved since the first request, so all five successes arrive while its
    // announcement still shows. They merge into one notice that names three games and counts the
    // other two.
    for (size_t job = first; job < printService.jobs.size(); ++job)
        printService.answerJob(job, PrintOutcome{true, std::nullopt, int(job), QString()});
    EXPECT_EQ(drainTitled().filter("green"),
              QStringList{"green: [R1, R2, R3 and 2 more] 5 cards printed successfully to Roll A!"});
}

TEST_F(PrintRequests, NewPrintJobOnlyShowsItsNoticeAndOtherNamesReachNoCallback)
{
    // The data is sent as JSON text here and not as an object, and the line shows that text as it
    // came.
    sendOnChannel("NewPrintJob", Json{{"id", 12}, {"name", "Final"}}.dump());
    EXPECT_EQ(lines, QStringList{R"(Event received: {"id":12,"name":"Final"})"});
    EXPECT_EQ(drainNotices(), QStringList{"blue 4000: Received new print job!"});

    lines.clear();
    // Event names have to match exactly: one without the client prefix, one cut short and one with
    // a namespace in front all leave no line, no notice and no job.
    sendOnChannel("print-game", game("Unprefixed"));
    sendOnChannel("client-print", game("Other whisper"));
    sendOnChannel("App\\NewPrintJob", Json::object());
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
    EXPECT_FALSE(notices.isVisible());
    EXPECT_TRUE(printService.jobs.empty());
}

TEST_F(PrintRequests, WithoutAPrinterTheRequestShowsItsNoticeThenAsksForAPrinter)
{
    // A fresh screen whose listing has not answered: nothing is chosen yet.
    HomeFixture other;
    // A second, separate screen that skips listOnePrinter(); the one from SetUp already has a
    // printer chosen and could not show this.
    other.signedIn();
    other.createAndStart();
    other.joined();
    other.sendOnChannel("client-print-game", game("Final"));
    EXPECT_TRUE(other.printService.jobs.empty());
    // The announcement comes first because the printer is only looked for once the print starts.
    EXPECT_EQ(other.drainNotices(),
              QStringList({"blue 2000: Printing game: Final", "orange 4000: Please select a printer first"}));
}

TEST_F(PrintRequests, RequestsStillPrintAfterAReconnection)
{
    // 1006 is the WebSocket code for a connection that ended without a closing handshake, so the
    // client sees a loss and not an orderly end.
    socket().serverClose(1006, QString());
    openLast();
    establish(QStringLiteral("2.2"));
    // The new connection has another socket id, so the first authorisation can't be used again;
    // the client has to ask a second time, with 2.2 in the body.
    http.answerLast(ScriptedAuthHttp::json(200, R"({"auth":"app-key:0123abcd","channel_data":"{\"user_id\":7}"})"));
    step();
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests.back().request.body, "channel_name=presence-user.7&socket_id=2.2");
    receive(QStringLiteral(
        R"({"event":"pusher_internal:subscription_succeeded","channel":"presence-user.7","data":"{}"})"));
    // The callbacks were set up for the first connection and have to work on the second without
    // being registered anew.
    expectPrints("After");
}

TEST_F(PrintRequests, AGameNameNearTheDataBoundIsShortenedInTheNoticeAndTheLineButPrints)
{
    // 61440 characters, far beyond what a card can show.
    const QString huge = QString(60 * 1024, QLatin1Char('x'));
    lines.clear();
    sendOnChannel("client-print-game", game(huge.toStdString().c_str()));
    ASSERT_EQ(printService.jobs.size(), 1u);
    const QStringList received = lines.filter("Print-game whisper received: ");
    ASSERT_EQ(received.size(), 1);
    // The line is cut as well and ends by telling how many characters there were, so one request
    // can't flood the log.
    EXPECT_LT(received[0].size(), 2200);
    EXPECT_TRUE(received[0].endsWith(QStringLiteral("characters)"))) << received[0].right(40).toStdString();
    ASSERT_TRUE(notices.isVisible());
    EXPECT_TRUE(notices.text().startsWith("Printing game: xxxx"));
    EXPECT_LT(notices.text().size(), 130);
    // The name was cut at the door to what any card can show.
    EXPECT_TRUE(notices.text().contains(QString::number(MaxCardTextChars))) << notices.text().right(40).toStdString();
}
