// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/json_text.h"
#include "desk/card_keys.h"
#include "desk/stall_watch.h"
#include "desk/station_directory.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "home/history_list_model.h"
#include "home/history_state.h"
#include "home/station_status.h"
#include "home_fixture.h"
#include "printers/card_routing.h"

#include <functional>

namespace {

// This station ("m-this", boards 1-8) and "a-bar" (boards 9-16, the
// smaller id: the catch-all) on the account's channel, in virtual time. The
// other stations' words are scripted frames; each card's fate is counted by
// the jobs that reach the printer here and the cards kept as maybe not
// printed.
// Outlives the desk that writes to it (a base constructed before the fixture).
struct HistoryFile
{
    QTemporaryDir historyDir;
    PrintHistory file{historyDir.filePath(QStringLiteral("history.sqlite"))};
};

class Handover : public ::testing::Test, public HistoryFile, public HomeFixture
{
public:
    void SetUp() override
    {
        history = &file;
        signedIn();
        store(BoardRoutesKey, QStringLiteral(R"([{"printer":"ipp://localhost/printers/roll-a","boards":"1-8"}])"));
        store(StationIdKey, QStringLiteral("m-this"));
        store(StationNameKey, QStringLiteral("Stage laptop"));
        createAndStart();
        listOnePrinter();
        printService.reportCondition(QStringLiteral("ipp://localhost/printers/roll-a"), QString());
        joined();
    }
    StationDirectory& stations() { return desk().directory(); }

    void fromAccount(const char* event, const Json& data)
    {
        Json frame = Json::object();
        frame["event"] = event;
        frame["channel"] = "presence-user.7";
        frame["data"] = data;
        frame["user_id"] = "7";
        receive(QString::fromStdString(frame.dump()));
    }
    void announce(const char* id, const char* boards, const char* reason, bool ready = true,
                  const char* session = "bar-run-1", qint64 since = 1)
    {
        fromAccount("client-station-status",
                    Json{{"id", id},
                         {"name", id == std::string("a-bar") ? "Bar laptop" : id},
                         {"boards", boards},
                         {"printers", Json::array({Json{{"name", "Roll B"},
                                                        {"ready", ready},
                                                        {"problem", ready ? "" : "Out of paper"}}})},
                         {"version", "1.0"},
                         {"every_card", false},
                         {"reason", reason},
                         {"session", session},
                         {"since", since}});
    }
    static Json game(const char* name, const char* board)
    {
        return Json{{"name", name}, {"board", board}, {"legs_to_play", 3}};
    }
    void whisper(const Json& data) { sendOnChannel("client-print-game", data); }
    // The name every station gives the first arrival of `data`.
    static std::string keyOf(const Json& data)
    {
        return (CardKeys::digestOf(QString::fromStdString(compactJsonUtf8(data))) + QStringLiteral(".1")).toStdString();
    }
    void takenBy(const char* station, const Json& data)
    {
        fromAccount("client-card-taken", Json{{"station", station}, {"cards", Json::array({keyOf(data)})}});
    }
    int printedHere() const { return int(printService.jobs.size()); }
    // The games this station says it took, in order.
    std::vector<std::string> saidTaken()
    {
        std::vector<std::string> keys;
        for (const QString& frame : socket().sent) {
            const Json j = Json::parse(frame.toStdString());
            if (j.value("event", "") != "client-card-taken")
                continue;
            const Json data = j["data"].is_string() ? Json::parse(j["data"].get<std::string>()) : j["data"];
            for (const Json& k : data["cards"])
                keys.push_back(k.get<std::string>());
        }
        return keys;
    }
};

// One row: what happens on the channel around one card for Bar laptop's
// board 12, and where the card must end: printed here once, or kept as maybe
// not printed, never both and never neither unless Bar laptop said it has it.
struct Scenario
{
    const char* what;
    std::function<void(Handover&)> script;
    int printedHere;
    int doubtful;
};
void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.what;
}

const Json Card = Json{{"name", "Final"}, {"board", "Board 12"}, {"legs_to_play", 3}};
const Json Earlier = Json{{"name", "Semi"}, {"board", "Board 10"}, {"legs_to_play", 3}};
// A card for this station's own board 3.
const Json Ours = Json{{"name", "Quarter"}, {"board", "Board 3"}, {"legs_to_play", 3}};

// Bar laptop is there and says which cards it takes.
void barTakesCards(Handover& t)
{
    t.announce("a-bar", "9-16", "joined");
    t.whisper(Earlier);
    t.takenBy("a-bar", Earlier);
}

const Scenario Scenarios[] = {
    {"its word comes: the card is its own",
     [](Handover& t) {
         barTakesCards(t);
         t.whisper(Card);
         t.timers.advance(300);
         t.takenBy("a-bar", Card);
     },
     0, 0},
    {"a phantom claims every board and never says it takes a card",
     [](Handover& t) {
         barTakesCards(t);
         t.announce("0-phantom", "0-999999999", "periodic", true, "", 0);
         t.whisper(Ours);
     },
     1, 0},
    {"its word is lost while it says it took others",
     [](Handover& t) {
         barTakesCards(t);
         t.whisper(Card);
     },
     0, 1},
    {"it froze before its word and went silent for good",
     [](Handover& t) {
         barTakesCards(t);
         t.whisper(Card);
         t.timers.advance(StationGoneAfterMs + 1000);
     },
     1, 0},
    {"a false leaving in its name while it is there",
     [](Handover& t) {
         barTakesCards(t);
         t.announce("a-bar", "9-16", "leaving");
         t.whisper(Card);
         t.timers.advance(500);
         t.takenBy("a-bar", Card);
         t.announce("a-bar", "9-16", "answer");
     },
     0, 0},
    {"it really left",
     [](Handover& t) {
         barTakesCards(t);
         t.announce("a-bar", "9-16", "leaving");
         t.whisper(Card);
     },
     1, 0},
    {"a false joined after it took the card",
     [](Handover& t) {
         barTakesCards(t);
         t.whisper(Card);
         t.takenBy("a-bar", Card);
         t.timers.advance(1000);
         t.announce("a-bar", "9-16", "joined");
     },
     0, 0},
    {"it was killed and joined again without the card",
     [](Handover& t) {
         barTakesCards(t);
         t.whisper(Card);
         t.timers.advance(2000);
         t.announce("a-bar", "9-16", "joined", true, "bar-run-2", 2);
     },
     1, 0},
    {"passed on from a phantom to a station that restarted after the card came",
     [](Handover& t) {
         barTakesCards(t);
         t.announce("0-phantom", "0-999999999", "periodic", true, "", 0);
         t.whisper(Card);
         t.timers.advance(2000);
         t.announce("a-bar", "9-16", "joined", true, "bar-run-2", 2);
     },
     1, 0},
    {"it is on the channel but its printer is out of paper",
     [](Handover& t) {
         barTakesCards(t);
         t.announce("a-bar", "9-16", "changed", false);
         t.whisper(Card);
     },
     1, 0},
    {"this station stood still 100 s and Bar laptop, its boards' heir, printed its card",
     [](Handover& t) {
         barTakesCards(t);
         t.timers.standStill(100'000);
         // What the socket kept, in the order it was sent.
         t.whisper(Ours);
         t.takenBy("a-bar", Ours);
         t.announce("a-bar", "9-16", "periodic");
     },
     0, 0},
    {"this station stood still 100 s and its own card came meanwhile",
     [](Handover& t) {
         barTakesCards(t);
         t.timers.standStill(100'000);
         t.whisper(Ours);
         t.announce("a-bar", "9-16", "periodic");
     },
     1, 0},
};

class HandoverScenario : public Handover, public ::testing::WithParamInterface<Scenario>
{ };

// Where a person presses "Print here" for a card that may not have printed.
struct PrintHerePress
{
    const char* where;
    std::function<void(Handover&, qint64 entry)> press;
};
void PrintTo(const PrintHerePress& p, std::ostream* os)
{
    *os << p.where;
}
class PrintHereFrom : public Handover, public ::testing::WithParamInterface<PrintHerePress>
{ };
const PrintHerePress PrintHerePresses[] = {
    {"the band", [](Handover& t, qint64) { t.home().status()->printDoubtfulHere(); }},
    {"its history row",
     [](Handover& t, qint64 entry) {
         HistoryState& screen = *t.home().history();
         screen.open();
         ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries()->count() == 2; }));
         screen.reprint(entry);
         screen.close();
     }},
};

} // namespace

TEST_P(HandoverScenario, EveryCardIsPrintedOnceOrKeptAsMaybeNotPrinted)
{
    const Scenario& s = GetParam();
    s.script(*this);
    // Long enough for every wait, short of Bar laptop's going silent.
    timers.advance(20'000);
    EXPECT_EQ(printedHere(), s.printedHere);
    EXPECT_EQ(stations().doubtfulCount(), s.doubtful);
    // A card printed here is said to the others, once.
    const std::vector<std::string> said = saidTaken();
    EXPECT_EQ(int(said.size()), s.printedHere);
}

INSTANTIATE_TEST_SUITE_P(Channel, HandoverScenario, ::testing::ValuesIn(Scenarios));

// Printed once, on the card's own entry, whichever "Print here" is pressed:
// the history row's used to print a reprint beside it, which the late word
// or the other's going then doubled.
TEST_P(PrintHereFrom, MaybeNotPrintedTurnsTheBandOrangeUntilPrintedHereOnce)
{
    barTakesCards(*this);
    whisper(Card);
    timers.advance(CardTakenWaitMs);
    StationStatus& band = *home().status();
    EXPECT_EQ(band.tone(), Tone::Orange);
    EXPECT_EQ(band.text(), QStringLiteral("1 card may not have printed \u2014 Print here"));
    EXPECT_TRUE(band.offersPrintHere());
    EXPECT_EQ(stations().doubtfulGames(), QStringList{"Final"});
    file.flush();
    HistoryDatabase db(historyDir.filePath(QStringLiteral("history.sqlite")));
    ASSERT_TRUE(db.open()) << db.error().toStdString();
    qint64 entry = 0;
    for (const PrintRecord& r : db.list(0))
        if (r.outcome == PrintRecord::Outcome::Unconfirmed)
            entry = r.id;
    ASSERT_NE(entry, 0);

    GetParam().press(*this, entry);
    ASSERT_EQ(printedHere(), 1);
    EXPECT_EQ(printService.jobs[0].request.name, QStringLiteral("Card %1").arg(entry));
    EXPECT_EQ(band.tone(), Tone::Green);
    EXPECT_FALSE(band.offersPrintHere());
    // Its word coming late, or its going, changes nothing more.
    takenBy("a-bar", Card);
    announce("a-bar", "9-16", "leaving");
    timers.advance(CardTakenWaitMs * 2);
    EXPECT_EQ(printedHere(), 1);
}
INSTANTIATE_TEST_SUITE_P(Card, PrintHereFrom, ::testing::ValuesIn(PrintHerePresses));

TEST_F(Handover, AStallIsAGapAndWhatCameWithItIsLateAndNoOneIsJudgedByIt)
{
    std::vector<std::tuple<QDateTime, QDateTime, QString>> gaps;
    QObject::connect(&stations(), &StationDirectory::gapFound,
                     [&](const QDateTime& from, const QDateTime& to, const QString& why) {
                         gaps.emplace_back(from, to, why);
                     });
    std::vector<CardRequest> here;
    QObject::connect(&stations(), &StationDirectory::printHere, [&](const CardRequest& r) { here.push_back(r); });
    announce("a-bar", "9-16", "joined");
    timers.advance(10'000);
    const qint64 stoodAt = wallClockBaseMs + timers.nowMs();
    timers.standStill(100'000);
    whisper(game("Late one", "Board 3"));
    timers.advance(StallSettleMs);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_LE(std::get<0>(gaps[0]).toMSecsSinceEpoch(), stoodAt);
    EXPECT_GE(std::get<1>(gaps[0]).toMSecsSinceEpoch(), stoodAt + 100'000);
    EXPECT_EQ(std::get<2>(gaps[0]), QStringLiteral("loop stalled"));
    ASSERT_EQ(here.size(), 1u);
    EXPECT_TRUE(here[0].origin.late);
    // Bar laptop was heard 10 s before the stall: it is not gone.
    EXPECT_TRUE(lines.filter(QStringLiteral("not heard for")).isEmpty()) << lines.join('\n').toStdString();
    EXPECT_EQ(stations().printerStationFor(QStringLiteral("Board 12")), QStringLiteral("a-bar"));

    // A card after the burst is on time.
    timers.advance(2000);
    whisper(game("On time", "Board 3"));
    ASSERT_EQ(here.size(), 2u);
    EXPECT_FALSE(here[1].origin.late);
}

TEST_F(Handover, ASuspendIsToldByTheWallClockAlone)
{
    std::vector<QString> reasons;
    QObject::connect(&stations(), &StationDirectory::gapFound,
                     [&](const QDateTime&, const QDateTime&, const QString& why) { reasons.push_back(why); });
    timers.advance(3000);
    // The monotonic clock stands still through a suspend; the wall clock does not.
    wallClockAheadMs += 600'000;
    timers.advance(StallWatch::BeatMs);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], QStringLiteral("computer asleep"));
}

// Two runs with one id are copies of one disk: the later run takes a new id,
// the earlier keeps its own; both say so.
TEST_F(Handover, ACopyOfThisStationIsToldApartByWhoCameFirst)
{
    const QString before = stations().stationId();
    const QString runWord = stations().session();
    // A later copy: this station keeps its id and speaks up at once.
    announce("m-this", "1-8", "joined", true, "copy-later", QDateTime::currentMSecsSinceEpoch() + 60'000);
    timers.advance(StationAnswerSpacingMs);
    EXPECT_EQ(stations().stationId(), before);
    EXPECT_EQ(lines.filter(QStringLiteral("uses this station's id")).size(), 1) << lines.join('\n').toStdString();

    // An earlier one: this station is the copy and moves to a new id, kept.
    announce("m-this", "1-8", "periodic", true, "copy-earlier", 1);
    EXPECT_NE(stations().stationId(), before);
    EXPECT_EQ(prefs->readText(StationIdKey), stations().stationId());
    EXPECT_EQ(lines.filter(QStringLiteral("This station's id m-this is in use")).size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(stations().session(), runWord);
}
