// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/print_history.h"
#include "desk/station_directory.h"
#include "home_fixture.h"
#include "printers/card_routing.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {

// Two stations' worth of the account's channel, from this station's side: the
// real client on a scripted socket in virtual time, printing to the
// recording service, with "Roll A" chosen and routes for boards 1-8.
class Stations : public ::testing::Test, protected HomeFixture
{
protected:
    void SetUp() override
    {
        signedIn();
        store(BoardRoutesKey, QStringLiteral(R"([{"printer":"ipp://localhost/printers/roll-a","boards":"1-8"}])"));
        store(StationIdKey, QStringLiteral("m-this"));
        store(StationNameKey, QStringLiteral("Stage laptop"));
    }
    void startJoined()
    {
        createAndStart();
        listOnePrinter();
        printService.reportCondition(QStringLiteral("ipp://localhost/printers/roll-a"), QString());
        ASSERT_TRUE(printers().printerReady());
        ASSERT_TRUE(client());
        joined();
    }
    StationDirectory& stations() { return desk().directory(); }

    // The client events this station sent, decoded, in order.
    std::vector<Json> announcementsSent()
    {
        std::vector<Json> sent;
        for (const QString& frame : socket().sent) {
            const Json j = Json::parse(frame.toStdString());
            if (j.value("event", "") == "client-station-status")
                sent.push_back(j);
        }
        return sent;
    }
    // A client event as the server passes it on: stamped with the sender.
    void fromUser(const char* event, const Json& data, const Json& userId)
    {
        Json frame = Json::object();
        frame["event"] = event;
        frame["channel"] = "presence-user.7";
        frame["data"] = data;
        if (!userId.is_null())
            frame["user_id"] = userId;
        receive(QString::fromStdString(frame.dump()));
    }
    void announce(const char* id, const char* name, const char* boards, const char* reason = "periodic",
                  const Json& userId = "7")
    {
        fromUser("client-station-status",
                 Json{{"id", id},
                      {"name", name},
                      {"boards", boards},
                      {"printers", Json::array({Json{{"name", "Roll B"}, {"ready", true}, {"problem", ""}}})},
                      {"version", "1.0"},
                      {"every_card", false},
                      {"reason", reason}},
                 userId);
    }
    // A whisper for `board`; true when it went to the printer here.
    bool printsHere(const char* board)
    {
        const size_t before = printService.jobs.size();
        sendOnChannel("client-print-game", Json{{"name", "Game"}, {"board", board}, {"legs_to_play", 3}});
        return printService.jobs.size() == before + 1;
    }
    QStringList otherLines()
    {
        QStringList out;
        OtherStationsModel& m = *stations().others();
        for (int i = 0; i < m.rowCount(); ++i)
            out << m.data(m.index(i), OtherStationsModel::LineRole).toString();
        return out;
    }
};

} // namespace

TEST_F(Stations, JoiningAnnouncesOnTheChannelAndThenEvery30Seconds)
{
    startJoined();
    std::vector<Json> sent = announcementsSent();
    ASSERT_EQ(sent.size(), 1u);
    // As pusher-js's channel.trigger frames it: the channel named, the data an object.
    EXPECT_EQ(sent[0]["channel"], "presence-user.7");
    const Json& data = sent[0]["data"];
    ASSERT_TRUE(data.is_object());
    EXPECT_EQ(data["id"], "m-this");
    EXPECT_EQ(data["name"], "Stage laptop");
    EXPECT_EQ(data["boards"], "1-8");
    EXPECT_EQ(data["printers"], Json::array({Json{{"name", "Roll A"}, {"ready", true}, {"problem", ""}}}));
    EXPECT_EQ(data["every_card"], false);
    EXPECT_EQ(data["reason"], "joined");

    timers.advance(29'999);
    EXPECT_EQ(announcementsSent().size(), 1u);
    timers.advance(1);
    EXPECT_EQ(announcementsSent().size(), 2u);
    timers.advance(60'000);
    sent = announcementsSent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3]["data"]["reason"], "periodic");

    // Changes made together go out as one, at once rather than in 30 s.
    stations().setStationName(QStringLiteral("Stage"));
    stations().setPrintsEveryCard(true);
    timers.advance(StationChangeCoalesceMs);
    sent = announcementsSent();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[4]["data"]["reason"], "changed");
    EXPECT_EQ(sent[4]["data"]["name"], "Stage");
    EXPECT_EQ(sent[4]["data"]["every_card"], true);
    // Kept for the next start.
    EXPECT_EQ(prefs->readText(StationNameKey), "Stage");
    EXPECT_EQ(prefs->readText(PrintsEveryCardKey), "true");
}

TEST_F(Stations, TheAnnouncementFollowsTheRoutesAndTellsEachRoutesPrinter)
{
    startJoined();
    // A route set in the window (or by `routes set`) is the station's news.
    BoardRoutes routes = printers().routes();
    routes.set(QStringLiteral("ipp://localhost/printers/bar"), *BoardSet::parse(QStringLiteral("20-24, Garden")));
    printers().setRoutes(routes);
    timers.advance(StationChangeCoalesceMs);
    const Json data = announcementsSent().back()["data"];
    EXPECT_EQ(data["reason"], "changed");
    EXPECT_EQ(data["boards"], "1-8, 20-24, Garden");
    // The chosen printer first (it prints every board no route names), then
    // each route's printer once: a printer the service does not list cannot print.
    ASSERT_EQ(data["printers"].size(), 2u) << data.dump();
    EXPECT_EQ(data["printers"][0], (Json{{"name", "Roll A"}, {"ready", true}, {"problem", ""}}));
    EXPECT_EQ(data["printers"][1]["name"], "ipp://localhost/printers/bar");
    EXPECT_EQ(data["printers"][1]["ready"], false);
    EXPECT_EQ(data["printers"][1]["problem"], notListedText().toStdString());
    // And the rule follows: board 22 is this station's now.
    EXPECT_EQ(stations().printerStationFor(QStringLiteral("Board 22")), "m-this");
}

TEST_F(Stations, NothingIsSentBeforeTheChannelIsJoined)
{
    createAndStart();
    listOnePrinter();
    openLast();
    establish();
    stations().setStationName(QStringLiteral("Early"));
    timers.advance(StationAnnounceEveryMs);
    EXPECT_TRUE(announcementsSent().empty());
    ChannelSubscription& channel = client()->subscribePresence(QStringLiteral("user.7"));
    EXPECT_FALSE(client()->trigger(channel, QStringLiteral("station-status"), Json::object()));
}

TEST_F(Stations, ANewcomerIsAnsweredAtOnceAndAStormOfThemOnceASecond)
{
    startJoined();
    announce("a-bar", "Bar laptop", "9-16", "joined");
    ASSERT_EQ(announcementsSent().size(), 2u);
    EXPECT_EQ(announcementsSent()[1]["data"]["reason"], "answer");
    // Known and heard again: no answer.
    announce("a-bar", "Bar laptop", "9-16");
    EXPECT_EQ(announcementsSent().size(), 2u);
    // Three newcomers within the second: one more answer, a second later.
    announce("c1", "One", "");
    announce("c2", "Two", "");
    announce("c3", "Three", "");
    EXPECT_EQ(announcementsSent().size(), 2u);
    timers.advance(StationAnswerSpacingMs);
    EXPECT_EQ(announcementsSent().size(), 3u);
    // The ages are said anew every few seconds.
    timers.advance(StationLinesRefreshMs - StationAnswerSpacingMs);
    EXPECT_EQ(otherLines(),
              QStringList({"Bar laptop — boards 9–16 — ready, seen 5 s ago", "One — boards none — ready, seen 5 s ago",
                           "Three — boards none — ready, seen 5 s ago", "Two — boards none — ready, seen 5 s ago"}));
}

TEST_F(Stations, OnlyThisAccountsOwnUserCanClaimBoards)
{
    startJoined();
    // Another member of the channel (a web-app user) or no stamp at all.
    announce("0-intruder", "Intruder", "1-1000", "joined", "8");
    announce("0-intruder", "Intruder", "1-1000", "joined", 9);
    announce("0-intruder", "Intruder", "1-1000", "joined", nullptr);
    EXPECT_EQ(lines.filter("Station status ignored").size(), 3);
    EXPECT_TRUE(lines.contains("Station status ignored: sent by user 8, not by this account"))
        << lines.join(QLatin1Char(10)).toStdString();
    EXPECT_EQ(stations().others()->count(), 0);
    EXPECT_EQ(announcementsSent().size(), 1u); // not answered
    EXPECT_TRUE(printsHere("Board 12"));

    // The same announcement from this account's own user does count, as a
    // number or as text.
    announce("0-bar", "Bar laptop", "9-16", "joined", 7);
    EXPECT_FALSE(printsHere("Board 12"));
    EXPECT_TRUE(lines.contains(R"(Left to station Bar laptop: Game (board "Board 12"))"))
        << lines.join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(printsHere("Board 3"));
}

TEST_F(Stations, AMalformedAnnouncementIsOneLineAndChangesNothing)
{
    startJoined();
    const std::vector<Json> bad = {Json("text"), Json::array(), Json{{"name", "no id"}},
                                   Json{{"id", "x"}, {"boards", "3-x"}}};
    for (const Json& data : bad) {
        SCOPED_TRACE(data.dump());
        const qsizetype before = lines.size();
        fromUser("client-station-status", data, "7");
        EXPECT_EQ(lines.mid(before).filter("Station status ignored").size(), 1)
            << lines.mid(before).join(QLatin1Char(10)).toStdString();
    }
    EXPECT_EQ(stations().others()->count(), 0);
    EXPECT_TRUE(printsHere("Stage"));
}

TEST_F(Stations, TheCountOfStationsAndTheirRateAreBounded)
{
    startJoined();
    for (int i = 0; i < MaxOtherStations + 5; ++i) {
        const std::string id = "s" + std::to_string(100 + i);
        announce(id.c_str(), id.c_str(), "");
        timers.advance(100);
    }
    EXPECT_EQ(stations().others()->count(), MaxOtherStations);
    EXPECT_EQ(lines.filter("Station status ignored: more than 32 stations").size(), 5);

    const qsizetype before = lines.size();
    for (int i = 0; i < 3 * MaxOtherStations; ++i)
        announce("s100", "s100", "");
    EXPECT_EQ(lines.mid(before).filter("Station status ignored: too many in one second").size(), 1);
}

TEST_F(Stations, AStationSilentFor75SecondsIsGoneAndItsBoardsComeToTheCatchAll)
{
    startJoined();
    announce("a-bar", "Bar laptop", "9-16", "joined");
    EXPECT_FALSE(printsHere("Board 12"));
    EXPECT_FALSE(printsHere("Stage")); // "a-bar" < "m-this": the catch-all
    EXPECT_TRUE(stations().summary().endsWith("Boards no station prints go to Bar laptop."))
        << stations().summary().toStdString();
    timers.advance(StationGoneAfterMs - 1);
    EXPECT_FALSE(printsHere("Board 12"));
    timers.advance(1);
    // Its boards are this station's now, after a short wait for its word.
    const size_t before = printService.jobs.size();
    EXPECT_FALSE(printsHere("Board 12"));
    EXPECT_FALSE(printsHere("Stage"));
    timers.advance(TakeoverWaitMs);
    EXPECT_EQ(printService.jobs.size(), before + 2);
    EXPECT_EQ(otherLines(),
              QStringList{"Bar laptop — boards 9–16 — gone, not heard for 75 s; its boards go to the catch-all"});
    EXPECT_TRUE(stations().others()->data(stations().others()->index(0), OtherStationsModel::GoneRole).toBool());
    EXPECT_EQ(lines.filter("Station Bar laptop not heard for 75 s: its boards go to the catch-all").size(), 1);
    EXPECT_TRUE(stations().summary().endsWith("Boards no other station prints come here."))
        << stations().summary().toStdString();

    // Heard again: its boards are its own again.
    announce("a-bar", "Bar laptop", "9-16");
    EXPECT_FALSE(printsHere("Board 12"));
    EXPECT_EQ(otherLines(), QStringList{"Bar laptop — boards 9–16 — ready, seen 0 s ago"});

    // A clean quit hands them over at once (the cards left to it before,
    // which it never said it took, are printed here first).
    timers.advance(CardTakenWaitMs);
    announce("a-bar", "Bar laptop", "9-16", "leaving");
    const size_t afterLeaving = printService.jobs.size();
    printsHere("Board 12");
    timers.advance(TakeoverWaitMs);
    EXPECT_EQ(printService.jobs.size(), afterLeaving + 1);
}

TEST_F(Stations, ACardLeftToAnotherStationIsFiledAsForItAndPrintsHereOnRequest)
{
    PrintHistory file(dir.filePath(QStringLiteral("history.sqlite")));
    history = &file;
    startJoined();
    announce("a-bar", "Bar laptop", "9-16", "joined");
    EXPECT_FALSE(printsHere("Board 12"));
    file.flush();
    HistoryState& screen = *home().history();
    screen.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries()->count() == 1; }));
    const QModelIndex row = screen.entries()->index(0);
    EXPECT_EQ(row.data(HistoryListModel::StateRole).toString(), "For Bar laptop");
    EXPECT_EQ(row.data(HistoryListModel::StateToneRole).value<Tone>(), Tone::Grey);
    EXPECT_EQ(row.data(HistoryListModel::ActionRole).toString(), "Print here");
    const qint64 id = row.data(HistoryListModel::EntryIdRole).toLongLong();
    EXPECT_EQ(screen.reprintQuestion(id), "Print Game here on Roll A?");
    screen.reprint(id);
    ASSERT_EQ(printService.jobs.size(), 1u);
    EXPECT_EQ(printService.jobs[0].request.printerUrl, "ipp://localhost/printers/roll-a");
    screen.close();
    screen.deleteLater();
    desk().end();
    history = nullptr;
}

// However the session ends, the others hear it before the socket closes, so
// they take this station's boards at once instead of after its silence.
TEST_F(Stations, TheSessionsEndIsAnnouncedBeforeTheConnectionCloses)
{
    const struct
    {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"sign-out", [this] { home().signOut(); }},
        {"quit", [this] { desk().end(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signedIn();
        ASSERT_NO_FATAL_FAILURE(startJoined());
        ScriptedConnection& open = socket();
        c.end();
        ASSERT_FALSE(announcementsSent().empty());
        EXPECT_EQ(announcementsSent().back()["data"]["reason"], "leaving");
        EXPECT_TRUE(open.closeCalled);
        screen.reset();
        session.reset();
    }
}

// The roster file follows what was heard, but a burst of announcements is
// one write a second, not one each; the write that follows says the last.
TEST_F(Stations, TheRosterFileFollowsAnnouncementsAtMostOnceASecond)
{
    rosterFile = dir.filePath(QStringLiteral("runtime/stations.json"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("runtime"))));
    ASSERT_NO_FATAL_FAILURE(startJoined());
    const auto othersOnDisk = [&] {
        QStringList names;
        QFile f(rosterFile);
        if (!f.open(QIODevice::ReadOnly))
            return QStringList{QStringLiteral("(no file)")};
        const Json doc = Json::parse(f.readAll().toStdString(), nullptr, false);
        for (const Json& other : doc.value("others", Json::array()))
            names << QString::fromStdString(other.value("name", ""));
        return names;
    };
    // Whatever the start wrote is a second old.
    timers.advance(StationDirectory::RosterWriteSpacingMs);
    timers.advance(StationDirectory::RosterWriteSpacingMs);
    announce("a-bar", "Bar laptop", "9-16");
    EXPECT_EQ(othersOnDisk(), QStringList{"Bar laptop"}) << "the first news goes out at once";

    for (int i = 1; i <= 30; ++i)
        announce("a-bar", QStringLiteral("Bar %1").arg(i).toUtf8().constData(), "9-16");
    EXPECT_EQ(othersOnDisk(), QStringList{"Bar laptop"}) << "not written again within the second";
    timers.advance(StationDirectory::RosterWriteSpacingMs);
    EXPECT_EQ(othersOnDisk(), QStringList{"Bar 30"});

    // Its end takes the file away, and nothing writes it again.
    desk().end();
    timers.advance(10 * StationDirectory::RosterWriteSpacingMs);
    EXPECT_FALSE(QFile::exists(rosterFile));
}

TEST_F(Stations, CardsLeftElsewhereAreNoPartOfThisStationsBurst)
{
    settings = Settings{Settings::Pairs{{"API_BASE_URL", "http://127.0.0.1:8000"},
                                        {"NUXT_PUBLIC_PUSHER_APP_KEY", "app-key"},
                                        {"NUXT_PUBLIC_PUSHER_HOST", "127.0.0.1"},
                                        {"NUXT_PUBLIC_PUSHER_PORT", "6001"},
                                        {"NUXT_PUBLIC_PUSHER_SCHEME", "http"},
                                        {"PRINT_BURST_LIMIT", "2"}}};
    startJoined();
    announce("a-bar", "Bar laptop", "9-16", "joined");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(printsHere("Board 12"));
    EXPECT_TRUE(printsHere("Board 1"));
    EXPECT_TRUE(printsHere("Board 2"));
    EXPECT_EQ(home().heldRequests()->count(), 0);
}

TEST_F(Stations, OnceOthersWereSeenCardsWaitForTheirAnswersAfterAJoin)
{
    store(OtherStationsSeenKey, QStringLiteral("true"));
    startJoined();
    // Arrives before the other station's answer: it waits for it.
    EXPECT_FALSE(printsHere("Board 12"));
    EXPECT_FALSE(printsHere("Board 3"));
    timers.advance(400);
    announce("a-bar", "Bar laptop", "9-16", "answer");
    EXPECT_TRUE(printService.jobs.empty());
    timers.advance(StationSettleMs - 400);
    // Then each goes where the rule says: board 3 here, board 12 to the bar.
    ASSERT_EQ(printService.jobs.size(), 1u);
    EXPECT_TRUE(lines.contains(R"(Left to station Bar laptop: Game (board "Board 12"))"))
        << lines.join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(printsHere("Board 4"));
}

// Cards that wait for the others' answers are in the history from the start,
// so a station killed in those two seconds finds them at its next start; once
// decided, each keeps that one entry.
TEST_F(Stations, CardsWaitingForTheAnswersAreFiledAndKeepTheirOneEntry)
{
    PrintHistory file(dir.filePath(QStringLiteral("history.sqlite")));
    history = &file;
    store(OtherStationsSeenKey, QStringLiteral("true"));
    startJoined();
    const auto entries = [&] {
        file.flush();
        QStringList states;
        bool done = false;
        file.list(10, &file, [&](QList<PrintRecord> records, QString) {
            for (const PrintRecord& r : records)
                states << QJsonDocument::fromJson(r.game.toUtf8())["board"].toString() + QStringLiteral(": ")
                        + r.stateWord();
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }));
        states.sort();
        return states;
    };
    sendOnChannel("client-print-game", Json{{"name", "Game"}, {"board", "Board 12"}});
    sendOnChannel("client-print-game", Json{{"name", "Game"}, {"board", "Board 3"}});
    EXPECT_EQ(entries(), (QStringList{"Board 12: Held", "Board 3: Held"}));

    announce("a-bar", "Bar laptop", "9-16", "answer");
    timers.advance(StationSettleMs);
    ASSERT_EQ(printService.jobs.size(), 1u);
    printService.answerJob(0, PrintOutcome{true, std::nullopt, 5, QString()});
    EXPECT_EQ(entries(), (QStringList{"Board 12: For Bar laptop", "Board 3: Sent"}));
    desk().end();
    history = nullptr;
}

TEST_F(Stations, ANameFromTheShellReachesTheRunningStation)
{
    startJoined();
    // What `print-station routes name` does: another process's store.
    {
        PreferencesStore other(prefsFile());
        other.writeText(StationNameKey, QStringLiteral("Door laptop"));
        other.flush();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return stations().stationName() == "Door laptop"; }));
    timers.advance(StationChangeCoalesceMs);
    EXPECT_EQ(announcementsSent().back()["data"]["name"], "Door laptop");
    // A bad name from the window is not kept.
    stations().setStationName(QStringLiteral("  "));
    EXPECT_EQ(stations().stationName(), "Door laptop");
}
