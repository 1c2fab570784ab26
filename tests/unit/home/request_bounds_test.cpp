// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// What becomes of each print request on the account's channel: printed,
// held for a person, refused or dropped, as the notices and the history tell
// it. Through the real subscription and client, with the print service and
// the network played by the test.
#include "desk/burst_gate.h"
#include "desk/channel_intake.h"
#include "desk/request_burst_window.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "home_fixture.h"
#include "scorecard/card_text_limit.h"
#include "scorecard/scorecard_renderer.h"

namespace {

const QString Roll = QStringLiteral("ipp://localhost/printers/roll-a");

// A screen joined to its channel, with "Roll A" chosen, a history of its
// own, the burst limit given, and "Tablet" (user 8) on the channel.
struct ChannelStation : HomeFixture
{
    explicit ChannelStation(int burstLimit)
        : recorded(dir.filePath(QStringLiteral("print-history.sqlite")))
    {
        Settings::Pairs pairs = settings.pairs();
        pairs.emplace_back(QStringLiteral("PRINT_BURST_LIMIT"), QString::number(burstLimit));
        settings = Settings(pairs);
        history = &recorded;
        signedIn();
        createAndStart();
        listOnePrinter();
        joined();
        sendOnChannel("pusher_internal:member_added",
                      Json{{"user_id", "8"}, {"user_info", {{"name", "Tablet"}}}}.dump());
    }
    // The session records its held requests as it ends: before the history goes.
    ~ChannelStation()
    {
        screen.reset();
        session.reset();
    }

    // A whisper as soketi delivers it: the sender's user_id in the frame.
    void whisper(const Json& data, const char* senderId = "8")
    {
        Json frame = Json::object();
        frame["event"] = "client-print-game";
        frame["channel"] = "presence-user.7";
        frame["data"] = data;
        frame["user_id"] = senderId;
        receive(QString::fromStdString(frame.dump()));
    }

    // The last job's document made (as CUPS asks for it) and the job answered.
    void printLast(bool printed = true)
    {
        RecordingPrintService::Job& job = printService.jobs.back();
        EXPECT_FALSE(job.document(PageFormat{}).isEmpty());
        printService.answerJob(printService.jobs.size() - 1,
                               printed ? PrintOutcome{true, std::nullopt, 41, QString()}
                                       : PrintOutcome{false, QStringLiteral("Printer on fire"), 0, QString()});
    }

    // Everything recorded so far, newest first.
    QList<PrintRecord> records()
    {
        recorded.flush();
        HistoryDatabase db(recorded.pathBeside(prefsFile()));
        EXPECT_TRUE(db.open()) << db.error().toStdString();
        return db.list(0);
    }

    PrintHistory recorded;
};

Json game(const char* name)
{
    return Json{{"name", name}, {"legs_to_play", 3}, {"player1", "Ann"}, {"player2", "Bea"}};
}

Json with(Json data, const char* key, const Json& value)
{
    data[key] = value;
    return data;
}

struct RequestCase
{
    const char* what;
    int burstLimit;
    int before; // good requests sent (and left unanswered) first
    Json data;
    bool sent; // reaches the print service
    QString state; // the history's word for it once answered
    QStringList notices; // what it shows, once answered
    QString remark; // kept in the history
    QString outcomeText; // the history's answer text contains this
    QString prompt;
};

} // namespace

TEST(RequestBounds, EachRequestGetsItsDecisionInTheNoticesAndTheHistory)
{
    const std::string longName(20000, 'x');
    const std::string oversized(70 * 1024, 'x');
    // clang-format off
    const std::vector<RequestCase> cases = {
        {"a game within every bound (a user_id in the data is not the sender)", 60, 0,
         with(game("Final"), "user_id", "99"), true, "Sent",
         {"blue 2000: Printing game: Final", "green 4000: Document printed successfully to Roll A!"}, "", "", ""},
        {"a player's name of 20,000 characters: printed, and said to be incomplete", 60, 0,
         with(game("Final"), "player1", longName), true, "Sent",
         {"blue 2000: Printing game: Final",
          "orange 4000: Final printed without: players, score boxes, footer — a name is too long"},
         "Final printed without: players, score boxes, footer — a name is too long", "printed without", ""},
        {"names the card has no glyphs for: the green notice, then an orange one", 60, 0,
         with(with(game("Final"), "player1", "Łukasz Nowak"), "player2", "Anna Kołek"), true, "Sent",
         {"blue 2000: Printing game: Final", "green 4000: Document printed successfully to Roll A!",
          "orange 4000: Final: 2 characters could not be printed (Ł ł)"},
         "Final: 2 characters could not be printed (Ł ł)", "", ""},
        {"data above 64 KiB", 60, 0, with(game("Final"), "player1", oversized), false, "Dropped", {}, "",
         "its data is larger than 64 KiB", ""},
        {"data that is not an object", 60, 0, Json::array({1, 2}), false, "Dropped", {}, "",
         "the game is not a JSON object", ""},
        {"an object the game reader rejects", 60, 0, Json{{"name", 5}}, false, "Dropped", {}, "", "name", ""},
        {"the request past the burst limit", 3, 3, game("Final"), false, "Held", {}, "", "",
         "1 print request arrived in the last minute and is waiting. Print it?"},
        {"the printer's line full", 1000, 200, game("Final"), false, "Refused",
         {"blue 2000: Printing game: Final", "red 4000: Final was not printed: Roll A already has 200 cards waiting"},
         "",
         "already has 200 cards waiting", ""},
    };
    // clang-format on
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelStation station(c.burstLimit);
        for (int i = 0; i < c.before; ++i)
            station.whisper(game("Earlier"));
        ASSERT_EQ(station.printService.jobs.size(), size_t(std::min(c.before, c.burstLimit)));
        station.notices.clear();
        const size_t jobsBefore = station.printService.jobs.size();

        station.whisper(c.data);
        EXPECT_EQ(station.printService.jobs.size(), jobsBefore + (c.sent ? 1 : 0));
        if (c.sent)
            station.printLast();
        EXPECT_EQ(station.drainNotices(), c.notices);
        EXPECT_EQ(station.home().heldRequests()->prompt(), c.prompt);

        const QList<PrintRecord> records = station.records();
        ASSERT_EQ(records.size(), c.before + 1);
        const PrintRecord& r = records.first();
        EXPECT_EQ(r.stateWord(), c.state);
        EXPECT_EQ(r.remark, c.remark);
        EXPECT_TRUE(r.outcomeText.contains(c.outcomeText)) << r.outcomeText.toStdString();
        EXPECT_EQ(r.senderId, QStringLiteral("8"));
        EXPECT_EQ(r.senderName, QStringLiteral("Tablet"));
        // A card's game is kept as received (it is what a reprint sends);
        // of a dropped request, the start of what arrived.
        if (c.state == QLatin1String("Dropped")) {
            EXPECT_LE(r.game.size(), 2000);
            EXPECT_TRUE(r.game.startsWith(QString::fromStdString(c.data.dump()).left(10))) << r.game.toStdString();
        } else if (c.sent && c.data.dump().size() <= std::size_t(MaxKeptRequestChars)) {
            EXPECT_EQ(r.game, QString::fromStdString(c.data.dump()));
        } else if (c.sent) {
            // Of a request that large, the game the card shows: every text
            // cut where no card shows more, still a game a reprint reads.
            EXPECT_LE(r.game.size(), MaxKeptRequestChars);
            const Json kept = Json::parse(r.game.toStdString());
            EXPECT_EQ(kept.value("name", ""), c.data.value("name", ""));
            EXPECT_EQ(QString::fromStdString(kept.value("player1", "")).size(), MaxCardTextChars);
        }
    }
}

// The prompt names the games that wait, with their boards (the web app's
// "Board 4" said once), the first few by name and the rest counted.
TEST(RequestBounds, TheBurstPromptNamesTheGamesThatWait)
{
    ChannelStation station(2);
    station.whisper(game("R1"));
    station.whisper(game("R2"));
    station.whisper(with(game("R3"), "board", "3"));
    station.whisper(with(game("R4"), "board", "Board 4"));
    HeldRequestsState& held = *station.home().heldRequests();
    EXPECT_EQ(held.games(), "R3 (Board 3), R4 (Board 4)");
    for (const char* name : {"R5", "R6", "R7", "R8", "R9"})
        station.whisper(game(name));
    ASSERT_EQ(held.count(), 7);
    EXPECT_EQ(held.games(), "R3 (Board 3), R4 (Board 4), R5, R6, R7, R8 and 1 more");
    held.discard();
    EXPECT_EQ(held.games(), QString());
}

// "Show in history" on the prompt lists the held requests alone, and says
// so, until "Show all" or the history closes.
TEST(RequestBounds, TheBurstPromptShowsItsGamesAloneInTheHistory)
{
    ChannelStation station(2);
    for (const char* name : {"R1", "R2", "R3", "R4", "R5"})
        station.whisper(game(name));
    ASSERT_EQ(station.home().heldRequests()->count(), 3);
    HistoryState& history = *station.home().history();
    const auto listed = [&] {
        QStringList names;
        for (int i = 0; i < history.entries()->count(); ++i)
            names << history.entries()->index(i).data(HistoryListModel::GameNameRole).toString();
        return names;
    };
    const auto opened = [&](int entries) {
        history.open();
        return QTest::qWaitFor([&] { return !history.isLoading() && history.entries()->count() == entries; }, 5000);
    };

    station.home().showHeldInHistory();
    ASSERT_TRUE(opened(3)) << listed().join(", ").toStdString();
    EXPECT_EQ(listed(), (QStringList{"R5", "R4", "R3"}));
    EXPECT_EQ(history.onlyText(), "Filtered: only the 3 held print requests are shown.");
    // A search narrows within them.
    history.setFilter("r4");
    EXPECT_EQ(listed(), QStringList{"R4"});
    history.setFilter(QString());

    history.showAll();
    EXPECT_EQ(listed(), (QStringList{"R5", "R4", "R3", "R2", "R1"}));
    EXPECT_EQ(history.onlyText(), QString());

    station.home().showHeldInHistory();
    EXPECT_EQ(listed().size(), 3);
    history.close();
    ASSERT_TRUE(opened(5));
    EXPECT_EQ(history.onlyText(), QString());
}

TEST(RequestBounds, ABurstWaitsForOneAnswerThenPrintsInArrivalOrderWithOneNoticeAndEveryError)
{
    ChannelStation station(2);
    const QStringList names = {"R1", "R2", "R3", "R4", "R5", "R6"};
    for (const QString& name : names)
        station.whisper(game(name.toUtf8().constData()));
    ASSERT_EQ(station.printService.jobs.size(), 2u);
    HeldRequestsState& held = *station.home().heldRequests();
    EXPECT_EQ(held.count(), 4);
    EXPECT_EQ(held.prompt(), "4 print requests arrived in the last minute and are waiting. Print them?");
    // A person is asked once; more arriving join the same question.
    station.whisper(game("R7"));
    EXPECT_EQ(held.count(), 5);
    EXPECT_EQ(station.printService.jobs.size(), 2u);
    // The band says so too: nothing comes out until someone answers.
    EXPECT_EQ(station.home().status()->text(), "Cards held — 5 print requests wait for your answer");
    EXPECT_EQ(station.home().status()->tone(), Tone::Orange);

    held.printAll();
    EXPECT_EQ(held.count(), 0);
    EXPECT_FALSE(station.home().status()->text().startsWith("Cards held")) << station.home().status()->text().toStdString();
    ASSERT_EQ(station.printService.jobs.size(), 7u);
    // The jobs reached the printer in the order the requests arrived: each
    // job's document is its game's card.
    QStringList printedOrder;
    for (RecordingPrintService::Job& job : station.printService.jobs) {
        const QByteArray pdf = job.document(PageFormat{});
        for (const QString& name : names + QStringList{"R7"})
            if (pdf == ScorecardRenderer::render(Game::fromJson(game(name.toUtf8().constData()))))
                printedOrder << name;
    }
    EXPECT_EQ(printedOrder, QStringList({"R1", "R2", "R3", "R4", "R5", "R6", "R7"}));
    const QList<PrintRecord> records = station.records();
    for (const PrintRecord& r : records)
        EXPECT_EQ(r.stateWord(), QStringLiteral("Sending")) << r.gameName.toStdString();

    for (size_t i = 0; i < station.printService.jobs.size(); ++i)
        station.printService.answerJob(i,
                                       i == 4 ? PrintOutcome{false, QStringLiteral("Printer on fire"), 0, QString()}
                                              : PrintOutcome{true, std::nullopt, int(50 + i), QString()});
    // R1's notice was on show; the rest of the burst is told once, the
    // failure on its own.
    EXPECT_EQ(station.drainNotices(),
              QStringList({"blue 2000: Printing game: R1", "blue 2000: Printing 6 cards…",
                           "green 4000: 6 cards printed successfully to Roll A!",
                           "red 4000: Error printing: Printer on fire"}));
}

TEST(RequestBounds, DiscardedRequestsAreRecordedAndTheNextMinuteStartsAfresh)
{
    ChannelStation station(1);
    station.whisper(game("Kept"));
    station.whisper(game("Spam 1"));
    station.whisper(game("Spam 2"));
    HeldRequestsState& held = *station.home().heldRequests();
    ASSERT_EQ(held.count(), 2);
    held.discard();
    EXPECT_EQ(held.count(), 0);
    EXPECT_EQ(held.prompt(), QString());
    QStringList states;
    for (const PrintRecord& r : station.records())
        states << r.gameName + QLatin1Char(' ') + r.stateWord();
    EXPECT_EQ(states, QStringList({"Spam 2 Discarded", "Spam 1 Discarded", "Kept Sending"}));
    EXPECT_EQ(station.printService.jobs.size(), 1u);

    // The answer starts the count again: the next request prints.
    station.whisper(game("After"));
    EXPECT_EQ(station.printService.jobs.size(), 2u);
    // Past the minute, the limit applies afresh too.
    station.whisper(game("Held"));
    EXPECT_EQ(held.count(), 1);
    held.discard();
    station.timers.advance(RequestBurstWindow::WindowMs);
    station.whisper(game("Next minute"));
    EXPECT_EQ(station.printService.jobs.size(), 3u);
    EXPECT_EQ(held.count(), 0);
}

TEST(RequestBounds, RequestsStillHeldWhenTheSessionEndsAreRecordedAsInterrupted)
{
    ChannelStation station(1);
    station.whisper(game("Printed"));
    station.whisper(game("Waiting"));
    ASSERT_EQ(station.home().heldRequests()->count(), 1);
    station.desk().end();
    const QList<PrintRecord> records = station.records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].stateWord(), QStringLiteral("Interrupted"));
    EXPECT_EQ(records[0].gameName, QStringLiteral("Waiting"));
}

// A flood past the hold limit costs the history one entry with its count,
// however long it goes on; the requests held before it keep theirs.
TEST(RequestBounds, RefusalsPastTheHoldLimitAreOneEntryPerBurstWithItsCount)
{
    ChannelStation station(1);
    station.whisper(game("Printed"));
    for (int i = 0; i < BurstGate::MaxHeld; ++i)
        station.whisper(game("Held"));
    for (int i = 0; i < 7; ++i)
        station.whisper(game("Refused"));
    ASSERT_EQ(station.home().heldRequests()->count(), BurstGate::MaxHeld);
    QList<PrintRecord> records = station.records();
    ASSERT_EQ(records.size(), 1 + BurstGate::MaxHeld + 1);
    EXPECT_EQ(records.first().stateWord(), QStringLiteral("Refused"));
    EXPECT_EQ(records.first().outcomeText,
              QStringLiteral("7 print requests refused: 1000 were already waiting for an answer"));
    EXPECT_EQ(records[1].stateWord(), QStringLiteral("Held"));

    // The person's answer ends the burst: the next flood has an entry of its own.
    station.home().heldRequests()->discard();
    for (int i = 0; i < BurstGate::MaxHeld + 2; ++i)
        station.whisper(game("Again"));
    records = station.records();
    EXPECT_EQ(records.first().outcomeText, QStringLiteral("Print requests refused: 1000 are already waiting for an answer"));
    EXPECT_EQ(records.size(), 1 + BurstGate::MaxHeld + 1 + 1 + BurstGate::MaxHeld + 1);
}
