// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/history_database.h"
#include "history/print_history.h"
#include "manual_timers.h"
#include "platform/preferences_store.h"
#include "home/board_routes_state.h"
#include "desk/card_dispatch.h"
#include "desk/card_ledger.h"
#include "printers/selected_printer_key.h"
#include "recording_print_service.h"
#include "shown_notices.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

// `start` lists the printers in this order, so Office, Stage and Bar are rows 0, 1 and 2 of the
// screen. The tests that edit rows 1 and 2 depend on it.
const QString Office = QStringLiteral("ipp://h/printers/office");
const QString Stage = QStringLiteral("ipp://h/printers/stage");
const QString Bar = QStringLiteral("ipp://h/printers/bar");

// A station with three listed printers, the office one chosen, and routes
// stored in its preferences before it starts, as an organiser leaves them.
class BoardRoutingTest : public ::testing::Test
{
protected:
    // Stores the preferences first, then builds the station from the bottom up, as each object is
    // handed the ones before it, and answers its first listing. A failed ASSERT in here leaves
    // this helper only; the calling test would run on.
    void start(const BoardRoutes& routes, bool withHistory = false)
    {
        ASSERT_TRUE(dir.isValid());
        {
            // The block ends this store before `prefs` opens the same file, so the station can
            // learn the choice and the routes only from what is on disk.
            PreferencesStore setUp(prefsFile());
            setUp.writeText(SelectedPrinterKey, Office);
            if (!routes.isEmpty())
                setUp.writeText(BoardRoutesKey, routes.toJson());
        }
        prefs = std::make_unique<PreferencesStore>(prefsFile());
        if (withHistory)
            history = std::make_unique<PrintHistory>(dir.filePath(QStringLiteral("print-history.sqlite")));
        // The pointer is null unless the test asked for a history.
        ledger = std::make_unique<CardLedger>(history.get());
        state = std::make_unique<CardDispatch>(service, *prefs, notices, *ledger);
        routesView = std::make_unique<BoardRoutesState>(*state);
        state->loadPrinters();
        // `answerListing(0, ...)` goes by position, so the request just made has to be the only
        // one. A test that calls `start` again must clear `service.listings` first.
        ASSERT_EQ(service.listings.size(), 1u);
        service.answerListing(0,
                              {Json{{"url", Office.toStdString()}, {"name", "Office"}},
                               Json{{"url", Stage.toStdString()}, {"name", "Printer by the stage"}},
                               Json{{"url", Bar.toStdString()}, {"name", "Printer at the bar"}}});
        ASSERT_EQ(state->selectedPrinter()->url, Office);
    }

    // Board 12 is in both routes on purpose: in the stage's list by itself and in the bar's 9-16.
    // The stage is set first and so takes it.
    static BoardRoutes venue(bool barFallsBack = false)
    {
        BoardRoutes routes;
        routes.set(Stage, *BoardSet::parse(QStringLiteral("1-8, 12, Stage")));
        routes.set(Bar, *BoardSet::parse(QStringLiteral("9-16")), barFallsBack);
        return routes;
    }

    // Keeps two kinds of missing board apart: `std::nullopt` leaves the "board" entry out, while
    // an empty text writes it as "". The cases try both.
    static Game gameOn(const char* name, const std::optional<QString>& board)
    {
        Json j{{"name", name}};
        if (board)
            j["board"] = board->toStdString();
        return Game::fromJson(j);
    }

    // The history's entries, newest first, once every write has landed.
    QList<PrintRecord> recorded()
    {
        // Needs a station started with a history, as the pointer is null otherwise. The flush
        // comes first because the file is then read through a database object of its own, which
        // sees only what has been written.
        history->flush();
        HistoryDatabase db(dir.filePath(QStringLiteral("print-history.sqlite")));
        EXPECT_TRUE(db.open());
        return db.list(0);
    }

    QString prefsFile() const { return dir.filePath(QStringLiteral("preferences.json")); }

    // Members are destroyed in reverse order, so the screen goes before the dispatch, the dispatch
    // before the ledger, preferences and service it was given, and the directory last, after those
    // that keep files in it.
    QTemporaryDir dir;
    ManualTimers timers;
    // Takes `timers` when it is constructed, so it has to be declared after it.
    NoticeQueue notices{timers};
    RecordingPrintService service;
    std::unique_ptr<PreferencesStore> prefs;
    std::unique_ptr<PrintHistory> history;
    std::unique_ptr<CardLedger> ledger;
    std::unique_ptr<CardDispatch> state;
    // The "Printers and boards" screen over it.
    std::unique_ptr<BoardRoutesState> routesView;
};

// Runs the cases through one station. "board 13" is not in 1-8 or 12 but lies in 9-16, so it goes
// to the bar and is written "Board 13". A named board keeps the game's own letters, trimmed: "
// STAGE " shows as "STAGE", not as the route's "Stage".
TEST_F(BoardRoutingTest, EachCardGoesToThePrinterOfItsBoardAndTheRestToTheChosenOne)
{
    struct Case
    {
        const char* what;
        std::optional<QString> board;
        QString printer;
        const char* route;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a board with a word before its number", QStringLiteral("Board 3"), Stage, "Board 3 → Printer by the stage"},
        {"the bare number", QStringLiteral("3"), Stage, "Board 3 → Printer by the stage"},
        {"lower case, in the second route", QStringLiteral("board 13"), Bar, "Board 13 → Printer at the bar"},
        {"named by both routes: the first takes it", QStringLiteral("board 12"), Stage, "Board 12 → Printer by the stage"},
        {"a named board", QStringLiteral("Stage"), Stage, "Stage → Printer by the stage"},
        {"a named board in other letter case", QStringLiteral("  STAGE "), Stage, "STAGE → Printer by the stage"},
        {"a range's last board", QStringLiteral("Board 16"), Bar, "Board 16 → Printer at the bar"},
        {"a board no route names", QStringLiteral("Board 17"), Office, ""},
        {"a name no route names", QStringLiteral("Final table"), Office, ""},
        {"an empty board", QStringLiteral(""), Office, ""},
        {"no board at all", std::nullopt, Office, ""},
    };
    // clang-format on
    start(venue());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Jobs pile up in the fake service over the cases, so each case checks that exactly one
        // was added and looks at the last.
        const size_t before = service.jobs.size();
        const Game game = gameOn(c.what, c.board);
        // Asked before printing, so the destination announced for a game and the printer its card
        // then goes to are checked against the same case.
        EXPECT_EQ(state->destinationOf(game).route, QString::fromUtf8(c.route));
        state->print(CardRequest{game});
        ASSERT_EQ(service.jobs.size(), before + 1);
        EXPECT_EQ(service.jobs.back().request.printerUrl, c.printer);
    }
    // The sample (on board 1, which the stage serves) tries the chosen printer.
    state->printSample();
    EXPECT_EQ(service.jobs.back().request.printerUrl, Office);
}

// Without routes a station prints everything on the chosen printer, as it
// did before routes existed, and watches only that printer.
TEST_F(BoardRoutingTest, NoRoutesSendsEveryBoardToTheChosenPrinter)
{
    start(BoardRoutes());
    for (const char* board : {"Board 3", "Stage", ""}) {
        state->print(CardRequest{gameOn("Game", QString::fromUtf8(board))});
        EXPECT_EQ(service.jobs.back().request.printerUrl, Office) << board;
    }
    QStringList watched;
    // An entry counts as watched only while its context is not null.
    for (const auto& [url, context] : service.watchedPrinters)
        if (context)
            watched << url;
    EXPECT_EQ(watched, QStringList{Office});
}

// Each route's printer is watched like the chosen one, and its trouble is
// its own: a paused printer at the bar neither holds up the stage's cards
// nor shows as the chosen printer's problem.
TEST_F(BoardRoutingTest, ARoutePrinterIsWatchedAndItsProblemIsItsOwn)
{
    start(venue());
    QStringList watched;
    for (const auto& [url, context] : service.watchedPrinters)
        if (context)
            watched << url;
    // The order in which the watches were set up does not matter here. Sorted by URL, bar comes
    // before office and office before stage.
    watched.sort();
    EXPECT_EQ(watched, (QStringList{Bar, Office, Stage}));

    service.reportCondition(Bar, QStringLiteral("paused"));
    // The chosen printer is the office one, so the bar's trouble appears only in `routeProblems`,
    // with the printer's name and the boards it serves.
    EXPECT_EQ(state->printerProblem(), QString());
    EXPECT_EQ(state->routeProblems(), QStringLiteral("Printer at the bar (boards 9-16): paused"));
    state->print(CardRequest{gameOn("Bar game", QStringLiteral("Board 10"))});
    state->print(CardRequest{gameOn("Stage game", QStringLiteral("Board 2"))});
    ASSERT_EQ(service.jobs.size(), 2u);
    EXPECT_EQ(service.jobs[0].request.printerUrl, Bar) << "no fallback chosen: the card waits in its own line";
    EXPECT_EQ(service.jobs[1].request.printerUrl, Stage);
    EXPECT_EQ(state->waitingOn(Bar), 1);
    // Job 1 is the stage's card, so the later job is answered first. The stage's count drops to 0
    // and the bar's stays at 1, which shows that waiting cards are counted for each printer.
    service.answerJob(1, PrintOutcome{true, std::nullopt, 7, QString()});
    EXPECT_EQ(state->waitingOn(Stage), 0);
    EXPECT_EQ(state->waitingOn(Bar), 1) << "the bar's card is still unanswered";
    // One notice for two cards: the one held at the bar has had no answer and says nothing yet.
    EXPECT_EQ(drainNotices(notices, timers),
              QStringList{QStringLiteral("green: Document printed successfully to Printer by the stage!")});

    // An empty text reports that the printer is fine again.
    service.reportCondition(Bar, QString());
    EXPECT_EQ(state->routeProblems(), QString());
}

TEST_F(BoardRoutingTest, AFallbackSendsTheCardToTheChosenPrinterAndSaysWhere)
{
    start(venue(/*barFallsBack=*/true), /*withHistory=*/true);
    // Reported before the card is printed, because the fallback is decided from the problem known
    // at that moment.
    service.reportCondition(Bar, QStringLiteral("out of paper"));
    state->print(CardRequest{gameOn("Semi Final 1", QStringLiteral("Board 9"))});
    ASSERT_EQ(service.jobs.size(), 1u);
    EXPECT_EQ(service.jobs[0].request.printerUrl, Office);
    service.answerJob(0, PrintOutcome{true, std::nullopt, 3, QString()});
    // The orange line comes from sending the card elsewhere, the green one from the answer to the
    // job, so they stand in that order. The green one names the printer really used.
    EXPECT_EQ(drainNotices(notices, timers),
              (QStringList{"orange: Semi Final 1 went to Office: Printer at the bar cannot print (out of paper)",
                           "green: Document printed successfully to Office!"}));
    // The record keeps both halves: `printerUrl` is where the card went, `route` is where it
    // should have gone and why it did not.
    const QList<PrintRecord> records = recorded();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].printerUrl, Office);
    EXPECT_EQ(records[0].route, QStringLiteral("Board 9 → Printer at the bar (out of paper), sent to Office"));

    // Back to its own printer once that one is fine.
    service.reportCondition(Bar, QString());
    // The detour is not remembered. With the problem cleared, the next card for board 9 takes its
    // route again.
    state->print(CardRequest{gameOn("Semi Final 2", QStringLiteral("Board 9"))});
    EXPECT_EQ(service.jobs.back().request.printerUrl, Bar);
}

// A route whose printer the print service no longer lists: its cards never
// vanish. With the fallback they go to the chosen printer; without it they
// are refused in red and filed as failed.
TEST_F(BoardRoutingTest, ARouteToAPrinterNoLongerListedFallsBackOrFailsInRed)
{
    const QString gone = QStringLiteral("ipp://h/printers/gone");
    for (const bool fallback : {false, true}) {
        SCOPED_TRACE(fallback ? "with fallback" : "without fallback");
        // Both lists of the fake are read by position from 0, and `start` insists on a single
        // listing, so the first round's entries must go before the second.
        service.jobs.clear();
        service.listings.clear();
        BoardRoutes routes;
        routes.set(gone, *BoardSet::parse(QStringLiteral("20-29")), fallback);
        // The dispatch goes first because `start` replaces the preferences and the ledger it
        // refers to. The history is closed before its file is removed, and removing the file lets
        // each round expect exactly one record.
        state.reset();
        history.reset();
        QFile::remove(dir.filePath(QStringLiteral("print-history.sqlite")));
        start(routes, /*withHistory=*/true);
        EXPECT_EQ(state->problemOf(gone), QStringLiteral("not listed by the print service"));
        // No listing gave this printer a name, so its URL stands in for one here and in the
        // notices.
        EXPECT_EQ(state->routeProblems(), gone + QStringLiteral(" (boards 20-29): not listed by the print service"));
        state->print(CardRequest{gameOn("Final", QStringLiteral("Board 21"))});
        const QList<PrintRecord> records = recorded();
        // Holds in both rounds: the refused card is filed as well as the one sent to the office.
        ASSERT_EQ(records.size(), 1);
        if (fallback) {
            ASSERT_EQ(service.jobs.size(), 1u);
            EXPECT_EQ(service.jobs[0].request.printerUrl, Office);
            EXPECT_EQ(drainNotices(notices, timers),
                      QStringList{"orange: Final went to Office: " + gone
                                  + " cannot print (not listed by the print service)"});
        } else {
            EXPECT_TRUE(service.jobs.empty());
            // The notice and the history carry the same sentence, so it is built once and checked
            // in both places.
            const QString text =
                "Final was not printed: the printer for Board 21, " + gone + ", is not listed by the print service";
            EXPECT_EQ(drainNotices(notices, timers), QStringList{"red: " + text});
            EXPECT_EQ(records[0].outcome, PrintRecord::Outcome::Failed);
            EXPECT_EQ(records[0].outcomeText, text);
            EXPECT_EQ(records[0].route, "Board 21 → " + gone);
        }
    }
}

// The screen's rows: a text that cannot be read is kept with its reason and
// changes nothing stored; one that can is stored at once (a later start
// reads it), overlaps are named on the route that loses them, and an empty
// text ends the route.
TEST_F(BoardRoutingTest, TheScreenStoresWhatItCanReadAndSaysWhyNotOtherwise)
{
    start(BoardRoutes());
    BoardRoutesState& screen = *routesView;
    // Rows follow the listed printers, not the routes: there are three although no route is set.
    ASSERT_EQ(screen.count(), 3);
    const auto cell = [&](int row, BoardRoutesState::Role role) { return screen.data(screen.index(row), role); };
    // Flushes and then reads through a new store, so the answer comes from the file, not from what
    // `prefs` holds in memory.
    const auto stored = [&] {
        prefs->flush();
        return PreferencesStore(prefsFile()).readText(BoardRoutesKey);
    };

    screen.setBoards(1, QStringLiteral("1-"));
    EXPECT_EQ(cell(1, BoardRoutesState::BoardsRole).toString(), QStringLiteral("1-"));
    EXPECT_FALSE(cell(1, BoardRoutesState::BoardsErrorRole).toString().isEmpty());
    // `start` writes no routes entry when there are none, so a refused text must leave the entry
    // absent, not merely empty.
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_TRUE(state->routes().isEmpty());

    // A readable text comes back in its tidy form: "8, 1-7" joins to "1-8". Row 2 is set
    // afterwards and shares board 8, so the overlap is told on row 2, the later route.
    screen.setBoards(1, QStringLiteral("8, 1-7"));
    screen.setBoards(2, QStringLiteral("8-16"));
    EXPECT_EQ(cell(1, BoardRoutesState::BoardsErrorRole).toString(), QString());
    EXPECT_EQ(cell(1, BoardRoutesState::BoardsRole).toString(), QStringLiteral("1-8"));
    EXPECT_EQ(cell(2, BoardRoutesState::OverlapRole).toString(),
              QStringLiteral("Board 8 also goes to Printer by the stage: the first route takes it"));
    screen.setFallback(2, true);
    // Asserted before `*stored()` is dereferenced below.
    ASSERT_TRUE(stored());
    EXPECT_EQ(BoardRoutes::fromJson(*stored()), state->routes());
    ASSERT_NE(state->routes().routeOf(Bar), nullptr);
    EXPECT_TRUE(state->routes().routeOf(Bar)->fallbackToDefault);

    // With the stage's route gone, board 8 has a single route, so the overlap text on row 2
    // disappears although row 2 itself was not touched.
    screen.setBoards(1, QString());
    EXPECT_EQ(state->routes().routeOf(Stage), nullptr);
    EXPECT_EQ(cell(2, BoardRoutesState::OverlapRole).toString(), QString());
    EXPECT_EQ(BoardRoutes::fromJson(*stored()), state->routes());
}

// Another process (the shell command) changes the stored routes: the
// running station follows without a restart, and watches the new printer.
TEST_F(BoardRoutingTest, RoutesWrittenByAnotherStoreReachTheRunningStation)
{
    start(BoardRoutes());
    // Connected before the other store writes, so no change can slip past it.
    QSignalSpy changed(state.get(), &CardDispatch::routesChanged);
    {
        PreferencesStore shell(prefsFile());
        BoardRoutes routes;
        routes.set(Bar, *BoardSet::parse(QStringLiteral("9-16")));
        shell.writeText(BoardRoutesKey, routes.toJson());
    }
    // The change arrives through the event loop, so the test must let it run; it waits up to five
    // seconds and stops as soon as the routes are there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->routes().isEmpty(); }, 5000));
    // At least one, as nothing here fixes how many signals one write to the file gives.
    EXPECT_GE(changed.count(), 1);
    state->print(CardRequest{gameOn("Game", QStringLiteral("Board 9"))});
    EXPECT_EQ(service.jobs.back().request.printerUrl, Bar);
    // The bar's printer was not watched at the start, when no route used it. The new route alone
    // brings the watch, without another listing being answered.
    EXPECT_TRUE(std::any_of(service.watchedPrinters.begin(), service.watchedPrinters.end(),
                            [](const auto& w) { return w.first == Bar && w.second; }));
    // The screen was built before the change and has to follow it too: row 2 is the bar.
    EXPECT_EQ(routesView->data(routesView->index(2), BoardRoutesState::BoardsRole).toString(),
              QStringLiteral("9-16"));
}

} // namespace
