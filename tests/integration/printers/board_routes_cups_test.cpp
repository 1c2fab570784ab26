// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "cups_suite.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "manual_timers.h"
#include "platform/cups_print_service.h"
#include "platform/preferences_store.h"
#include "desk/card_dispatch.h"
#include "printers/selected_printer_key.h"
#include "shown_notices.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Runs a station in the test process against real cups-pdf queues and drives the print-station
// executable beside it on the same data folder. Route commands go through the executable, which
// rewrites the preferences file; the tests wait until the running station has picked the change up
// before they go on. Cards sent with print() are then traced through the PDFs each queue puts out.
// The queues live as long as the suite, so the printing tests count new output from a starting
// mark, and the bar queue is enabled again after each test.
struct CommandRun
{
    int status = -1;
    QString out;
    QString err;
};

// The real executable, with the data folder of the test's station.
CommandRun printStation(const QString& dataHome, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt derives the application data folder from this variable, so the child finds the
    // preferences and history that the fixture keeps there. prefsFile() has to spell the same
    // subfolders as the program uses.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), args);
    CommandRun r;
    // ASSERT macros need a void function, so a timeout is recorded with ADD_FAILURE and the caller
    // gets status -1.
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "print-station did not finish";
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The "-" sends the text to standard output. If pdftotext gives nothing, the result is empty and
// printedOn() adds no name for that PDF.
QString textOf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Three cups-pdf queues: one chosen printer and two that boards are routed
// to, as a hall with a printer by the stage and one at the bar.
class BoardRoutesCups : public CupsSuite
{
protected:
    static void SetUpTestSuite()
    {
        startCups({{"office", "Office"}, {"stage", "By the stage"}, {"bar", "At the bar"}});
    }

    void SetUp() override
    {
        // A fatal failure inside the base SetUp() returns from that function alone; the wrapper
        // ends this one too, before cups is used.
        ASSERT_NO_FATAL_FAILURE(CupsSuite::SetUp());
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(cups->runTool("cupsenable", {"bar"}));
        service = std::make_unique<CupsPrintService>(cups->address());
        prefs = std::make_unique<PreferencesStore>(prefsFile());
        history = std::make_unique<PrintHistory>(PrintHistory::pathBeside(prefsFile()));
        ledger = std::make_unique<CardLedger>(history.get());
        state = std::make_unique<CardDispatch>(*service, *prefs, notices, *ledger);
        // The spy is in place before loading starts, so the signal cannot be missed.
        QSignalSpy loaded(state.get(), &CardDispatch::printersLoaded);
        state->loadPrinters();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 30000));
        ASSERT_EQ(state->printers().size(), 3u);
        state->choosePrinter(indexOf("office"));
        // Puts the choice on disk, where the separate print-station process reads it.
        prefs->flush();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown() even after a fatal failure in SetUp(), when state may still
        // be null.
        if (state)
            state->end();
        ASSERT_TRUE(cups->runTool("cupsenable", {"bar"}));
    }

    QString prefsFile() const { return data.filePath("Brindlecot/Brindlecot Printing Tool/preferences.json"); }
    // Including "/printers/" in the match compares the whole last part of the URL, so "bar" does
    // not match a queue named "sidebar". Gives -1 when the station does not list the queue.
    int indexOf(const QString& queue) const
    {
        for (size_t i = 0; i < state->printers().size(); ++i)
            if (state->printers()[i].url.endsWith("/printers/" + queue))
                return int(i);
        return -1;
    }
    // The queue must be listed: the -1 from indexOf() would become an index far past the end.
    QString urlOf(const QString& queue) const { return state->printers()[size_t(indexOf(queue))].url; }

    CommandRun routes(const QStringList& args) { return printStation(data.path(), QStringList{"routes"} + args); }

    // Sets the routes as a fleet script would, and waits until the running
    // station has them.
    void setRoute(const QString& boards, const QString& queue, const QStringList& extra = {})
    {
        const CommandRun r = routes(QStringList{"set", boards, urlOf(queue)} + extra);
        ASSERT_EQ(r.status, 0) << qPrintable(r.err);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Both sides are compared as the text of a parsed set, so the spelling of the
                // argument does not matter. The parse result is dereferenced unchecked, so boards
                // must be readable. The wait covers the boards, not the flags in extra.
                const BoardRoute* route = state->routes().routeOf(urlOf(queue));
                return route && route->boards.text() == BoardSet::parse(boards)->text();
            },
            10000));
    }

    void print(const char* name, const char* board)
    {
        state->print(CardRequest{Game::fromJson(Json{{"name", name}, {"board", board}})});
    }

    // The game names on the PDFs a queue has put out so far, in order.
    QStringList printedOn(const QString& queue) const
    {
        // Callers skip older output with mid(number of PDFs before), so each PDF has to add
        // exactly one name. A card whose game is not in the list below would shift the names after
        // it; add new game names there.
        QStringList names;
        for (const QString& pdf : cups->outputs(queue)) {
            const QString text = textOf(pdf);
            for (const char* game : {"Stage game 1", "Stage game 2", "Stage game 3", "Bar game 1", "Bar game 2",
                                     "Bar game 3", "Fallback game", "Other game"})
                if (text.contains(QString::fromUtf8(game)))
                    names << QString::fromUtf8(game);
        }
        return names;
    }

    // Members are destroyed in reverse order: the station goes before the ledger, history,
    // preferences, service and notices it was built on, and the folder holding their files goes
    // last.
    QTemporaryDir data;
    ManualTimers timers;
    NoticeQueue notices{timers};
    std::unique_ptr<CupsPrintService> service;
    std::unique_ptr<PreferencesStore> prefs;
    std::unique_ptr<PrintHistory> history;
    std::unique_ptr<CardLedger> ledger;
    std::unique_ptr<CardDispatch> state;
};

// The bar's queue is paused: its cards wait in its own line, the stage's
// come out meanwhile, and the bar's follow in their order once it runs.
TEST_F(BoardRoutesCups, APausedRoutePrinterHoldsUpOnlyItsOwnBoards)
{
    setRoute("1-8", "stage");
    setRoute("9-16", "bar");
    ASSERT_TRUE(cups->runTool("cupsdisable", {"bar"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->problemOf(urlOf("bar")) == "the printer is paused"; }, 10000))
        << qPrintable(state->problemOf(urlOf("bar")));
    EXPECT_TRUE(state->routeProblems().contains("At the bar (boards 9-16): the printer is paused"))
        << qPrintable(state->routeProblems());
    // Other tests of the suite print on the same queues, so the checks below look past what is
    // already there.
    const int stageBefore = int(cups->outputs("stage").size());
    const int barBefore = int(cups->outputs("bar").size());
    const int officeBefore = int(cups->outputs("office").size());
    // A bar card goes first, so a single shared line would hold up the stage's cards. "Board 9",
    // "board 16" and "8" try three spellings of a board, and board 40 lies in neither range, so
    // its card goes to the chosen printer.
    print("Bar game 1", "Board 9");
    print("Stage game 1", "Board 1");
    print("Bar game 2", "board 16");
    print("Stage game 2", "8");
    print("Other game", "Board 40");
    ASSERT_TRUE(cups->waitForOutputs("stage", stageBefore + 2)) << qPrintable(cups->error());
    ASSERT_TRUE(cups->waitForOutputs("office", officeBefore + 1)) << qPrintable(cups->error());
    EXPECT_EQ(printedOn("stage").mid(stageBefore), (QStringList{"Stage game 1", "Stage game 2"}));
    EXPECT_EQ(printedOn("office").mid(officeBefore), QStringList{"Other game"});
    EXPECT_EQ(cups->outputs("bar").size(), barBefore) << "a paused queue prints nothing";

    ASSERT_TRUE(cups->runTool("cupsenable", {"bar"}));
    ASSERT_TRUE(cups->waitForOutputs("bar", barBefore + 2)) << qPrintable(cups->error());
    EXPECT_EQ(printedOn("bar").mid(barBefore), (QStringList{"Bar game 1", "Bar game 2"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->routeProblems().isEmpty(); }, 10000));

    // The history names each card's printer and the route that chose it.
    history->flush();
    // Opens the file a second time beside the running history, which is why the flush has to come
    // first.
    HistoryDatabase db(PrintHistory::pathBeside(prefsFile()));
    ASSERT_TRUE(db.open());
    QStringList routesSeen;
    // list() gives the newest entry first, so prepending restores the order in which the cards
    // were sent.
    for (const PrintRecord& r : db.list(0))
        routesSeen.prepend(r.gameName + ": " + r.route);
    // The route names the board in one form whatever the card said: "board 16" and "8" become
    // "Board 16" and "Board 8". A card that no route chose has an empty route.
    EXPECT_EQ(
        routesSeen,
        (QStringList{"Bar game 1: Board 9 → At the bar", "Stage game 1: Board 1 → By the stage",
                     "Bar game 2: Board 16 → At the bar", "Stage game 2: Board 8 → By the stage", "Other game: "}));
    // Board 9 belongs to the oldest of the five cards, so a limit of 5 just reaches it.
    const CommandRun listed = printStation(data.path(), {"history", "--limit", "5"});
    EXPECT_TRUE(listed.out.contains("Board 9 → At the bar")) << qPrintable(listed.out);
}

TEST_F(BoardRoutesCups, AFallbackRouteSendsItsCardsToTheChosenPrinterWhileItsOwnIsPaused)
{
    setRoute("9-16", "bar", {"--fallback"});
    ASSERT_TRUE(cups->runTool("cupsdisable", {"bar"}));
    // The station has to know of the pause before the card is sent, as that problem is what turns
    // the card to the chosen printer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->problemOf(urlOf("bar")).isEmpty(); }, 10000));
    const int officeBefore = int(cups->outputs("office").size());
    const int barBefore = int(cups->outputs("bar").size());
    QSignalSpy finished(state.get(), &CardDispatch::printFinished);
    print("Fallback game", "Board 12");
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    ASSERT_TRUE(cups->waitForOutputs("office", officeBefore + 1)) << qPrintable(cups->error());
    EXPECT_EQ(printedOn("office").mid(officeBefore), QStringList{"Fallback game"});
    EXPECT_EQ(cups->outputs("bar").size(), barBefore);
    EXPECT_EQ(drainNotices(notices, timers),
              (QStringList{"orange: Fallback game went to Office: At the bar cannot print (the printer is paused)",
                           "green: Document printed successfully to Office!"}));
}

// What a shell lists is what the station routes by; bad input is refused
// with a clear word, and a printer the print service does not list is
// allowed with a warning (a script may set routes before the queue exists).
TEST_F(BoardRoutesCups, TheShellCommandsListAndChangeTheRoutesOfARunningStation)
{
    CommandRun r = routes({});
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.startsWith("No routes: every card goes to the chosen printer (" + urlOf("office") + ").\n"))
        << qPrintable(r.out);
    // The listing names this station too (no other runs here).
    EXPECT_TRUE(r.out.contains(QRegularExpression("\nThis station: .+ \\(id [0-9a-f-]{36}\\)\n"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.endsWith("No other station of this account heard.\n")) << qPrintable(r.out);

    setRoute("1-8, 12, Stage", "stage");
    setRoute("9-16", "bar", {"--fallback"});
    r = routes({"--json"});
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    Json listed = Json::parse(r.out.toStdString());
    EXPECT_EQ(listed.at("others"), Json::array());
    // The id and name differ between runs and machines, so they are taken out before the exact
    // comparison and kept to compare with the later listing.
    const Json station = listed.at("station");
    EXPECT_EQ(station.at("id").get<std::string>().size(), 36u) << listed.dump(2);
    listed.erase("station");
    listed.erase("others");
    // ordered_json compares objects in key order, so this fixes the order of the keys as well as
    // that of the routes.
    const Json want = {{"default_printer_url", urlOf("office").toStdString()},
                       {"routes",
                        {{{"printer_url", urlOf("stage").toStdString()},
                          {"printer_name", "By the stage"},
                          {"listed", true},
                          {"boards", "1-8, 12, Stage"},
                          {"fallback", false}},
                         {{"printer_url", urlOf("bar").toStdString()},
                          {"printer_name", "At the bar"},
                          {"listed", true},
                          {"boards", "9-16"},
                          {"fallback", true}}}}};
    EXPECT_EQ(listed, want) << listed.dump(2);
    r = routes({});
    EXPECT_TRUE(r.out.startsWith("1-8, 12, Stage → By the stage (" + urlOf("stage") + ")\n9-16 → At the bar ("
                                 + urlOf("bar")
                                 + "), falls back to the chosen printer\nOther boards: the chosen printer ("
                                 + urlOf("office") + ").\nThis station: "))
        << qPrintable(r.out);

    // In these cases status 2 marks a command line that cannot be understood, and 1 a readable
    // command that cannot be carried out, such as clearing a route that is not there.
    struct Refused
    {
        QStringList args;
        int status;
        const char* says;
    };
    const std::vector<Refused> refused = {
        {{"set", "1-", urlOf("bar")}, 2, "cannot read the boards '1-'"},
        {{"set", "9-16"}, 2, "'set' needs the boards and a printer URL"},
        {{"move"}, 2, "unknown action 'move'"},
        {{"clear", "ipp://nowhere/printers/x"}, 1, "there is no route for ipp://nowhere/printers/x"},
        {{"set", "1", urlOf("bar"), "--fallback", "--no-fallback"}, 2, "cannot go together"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        r = routes(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << qPrintable(r.err);
    }
    Json after = Json::parse(routes({"--json"}).out.toStdString());
    EXPECT_EQ(after.at("station"), station) << "the station keeps its id";
    after.erase("station");
    after.erase("others");
    EXPECT_EQ(after, want) << "refused commands changed nothing";

    const QString later = QStringLiteral("ipp://localhost/printers/later");
    // setRoute() cannot serve here, since urlOf() needs a listed queue. The command still succeeds
    // and puts its warning on standard error.
    r = routes({"set", "20-29", later});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.contains("warning: the print service lists no printer " + later)) << qPrintable(r.err);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->routes().routeOf(later) != nullptr; }, 10000));
    EXPECT_EQ(state->problemOf(later), "not listed by the print service");

    r = routes({"clear", urlOf("bar")});
    EXPECT_EQ(r.status, 0) << qPrintable(r.err);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->routes().routeOf(urlOf("bar")) == nullptr; }, 10000));
    // Without a URL, clear drops the routes that are left, here those of the stage and of the
    // unlisted printer.
    r = routes({"clear"});
    EXPECT_EQ(r.status, 0) << qPrintable(r.err);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->routes().isEmpty(); }, 10000));
    // The station's own choice, written in the same file, survived every
    // command's rewrite.
    EXPECT_EQ(PreferencesStore(prefsFile()).readText(SelectedPrinterKey), urlOf("office"));
}

} // namespace
