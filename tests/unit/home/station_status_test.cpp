// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/station_status.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

using Inputs = StationStatus::Inputs;

// One row of the table: `what` labels the row when it fails, `in` is the full input, and the last
// three fields are the expected answer. Tone, word and text are held apart because a tone alone
// doesn't settle the word: Orange goes with NOT PRINTING, CARDS HELD, BOARDS WAIT, BOARDS MOVED
// and CHECK PRINTER.
struct Case
{
    const char* what;
    Inputs in;
    Tone tone;
    const char* word;
    const char* text;
};

// The base that the other input builders start from; whatever it leaves unset keeps the default of
// `Inputs`. An empty `problem` stands for a printer that is fine, and an empty `printer` for none
// chosen, which the table expects to be red even though the connection is up.
Inputs connectedTo(const QString& printer, const QString& problem = {})
{
    Inputs in;
    in.connected = true;
    in.printerName = printer;
    in.printerProblem = problem;
    return in;
}

// The chosen printer fine, the bar's printer (boards 9-16) not.
Inputs routeIn(const QString& problem, bool fallsBack, bool fails, const QString& chosenProblem = {})
{
    // With `chosenProblem` left empty only the route is in trouble, so the line must speak of
    // boards 9-16; given one, the row tests which of the two troubles is told first.
    Inputs in = connectedTo("Roll A", chosenProblem);
    in.routePrinter = "Bar";
    in.routeBoards = "9-16";
    in.routeProblem = problem;
    // The two flags pick the outcome for the same route. With a paused printer, neither set gives
    // BOARDS WAIT and `routeFallsBack` gives BOARDS MOVED, with Roll A named as the printer that
    // takes over. `routeFails` turns the line red as CANNOT PRINT. No row sets both.
    in.routeFallsBack = fallsBack;
    in.routeFails = fails;
    return in;
}

// The printer and its problem stay filled in, so a row can show that the lost connection is
// reported even when the printer is paused as well.
Inputs disconnected(const QString& why, const QString& printer, const QString& problem = {})
{
    Inputs in = connectedTo(printer, problem);
    // Must come after `connectedTo`, which sets this to true.
    in.connected = false;
    in.connectionWhy = why;
    return in;
}

} // namespace

// Which of the three states wins when more than one thing is wrong, and the
// words each one says.
TEST(StationStatus, TheLineSaysWhetherCardsSentNowWillPrint)
{
    // Has no printer name either, so "no printer is chosen" would fit too; the row expects
    // "looking for printers" to win while the list is still loading.
    Inputs loading = connectedTo({});
    loading.loadingPrinters = true;
    // Takes the inputs by value and returns the changed copy, so it can wrap any other builder.
    // The count also decides the grammar: 1 gives "1 print request waits", 43 gives "43 print
    // requests wait".
    const auto holding = [](int count, Inputs in) {
        in.heldRequests = count;
        return in;
    };
    using Standing = CardDispatch::ChoiceStanding;
    // Fills in both names whatever the standing, so the rows also show that each standing uses
    // only its own: ChosenNotListed quotes the address, FirstListedChanged names Roll B, and
    // FirstListed mentions neither and stays green.
    const auto standing = [](Standing choice, Inputs in) {
        in.choice = choice;
        in.unlistedChoice = "ipp://localhost/printers/stage";
        in.replacedPrinter = "Roll B";
        return in;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"connected, printer fine", connectedTo("Roll A"), Tone::Green, "READY", "Ready — printing to Roll A"},
        {"connected, printer paused", connectedTo("Roll A", "the printer is paused"), Tone::Orange, "NOT PRINTING",
         "Printer paused — cards wait in the queue"},
        {"the print service gone: cards fail, they do not wait",
         connectedTo("Roll A", "the print service cannot be reached"), Tone::Red, "CANNOT PRINT",
         "Not printing — the print service cannot be reached"},
        {"the queue deleted", connectedTo("Roll A", "the print service no longer has this printer"), Tone::Red, "CANNOT PRINT",
         "Not printing — the print service no longer has this printer"},
        {"connected, out of paper", connectedTo("Roll A", "out of paper"), Tone::Orange, "NOT PRINTING",
         "Printer not printing: out of paper — cards wait in the queue"},
        {"paused and jammed at once is not only paused", connectedTo("Roll A", "the printer is paused; paper jam"),
         Tone::Orange, "NOT PRINTING", "Printer not printing: the printer is paused; paper jam — cards wait in the queue"},
        {"no connection outweighs a paused printer", disconnected("Over quota", "Roll A", "the printer is paused"),
         Tone::Red, "NOT RECEIVING", "Not receiving print requests — Over quota"},
        {"no connection with the printer fine", disconnected("Reconnecting...", "Roll A"), Tone::Red, "NOT RECEIVING",
         "Not receiving print requests — Reconnecting..."},
        {"connected, still looking for printers", loading, Tone::Red, "NOT RECEIVING",
         "Not receiving print requests — looking for printers"},
        {"connected, no printer chosen", connectedTo({}), Tone::Red, "NOT RECEIVING",
         "Not receiving print requests — no printer is chosen"},
        {"a burst held for a person is not ready", holding(43, connectedTo("Roll A")), Tone::Orange, "CARDS HELD",
         "Cards held — 43 print requests wait for your answer"},
        {"one held", holding(1, connectedTo("Roll A")), Tone::Orange, "CARDS HELD",
         "Cards held — 1 print request waits for your answer"},
        {"held behind a paused printer: the answer comes first", holding(3, connectedTo("Roll A", "the printer is paused")),
         Tone::Orange, "CARDS HELD", "Cards held — 3 print requests wait for your answer"},
        {"held, but nothing can print anyway", holding(3, disconnected("Reconnecting...", "Roll A")), Tone::Red, "NOT RECEIVING",
         "Not receiving print requests — Reconnecting..."},
        {"held, the print service gone", holding(3, connectedTo("Roll A", "the print service cannot be reached")),
         Tone::Red, "CANNOT PRINT", "Not printing — the print service cannot be reached"},
        {"a route's printer paused: its boards wait", routeIn("the printer is paused", false, false), Tone::Orange, "BOARDS WAIT",
         "Boards 9-16 wait in the queue — Bar: the printer is paused"},
        {"a route's printer paused with the fallback", routeIn("the printer is paused", true, false), Tone::Orange, "BOARDS MOVED",
         "Boards 9-16 print on Roll A — Bar: the printer is paused"},
        {"a route's printer not listed: its boards fail",
         routeIn("not listed by the print service", false, true), Tone::Red, "CANNOT PRINT",
         "Not printing boards 9-16 — Bar: not listed by the print service"},
        {"the chosen printer's trouble comes first", routeIn("out of paper", false, false, "the printer is paused"),
         Tone::Orange, "NOT PRINTING", "Printer paused — cards wait in the queue"},
        {"held, and a route's boards fail: the failure first", holding(3, routeIn("not listed by the print service", false, true)),
         Tone::Red, "CANNOT PRINT", "Not printing boards 9-16 — Bar: not listed by the print service"},
        {"held, and a route's printer paused: the answer first", holding(3, routeIn("the printer is paused", false, false)),
         Tone::Orange, "CARDS HELD", "Cards held — 3 print requests wait for your answer"},
        // The printer in use is not the one a person chose: never green.
        {"the chosen printer not listed", standing(Standing::ChosenNotListed, connectedTo("Roll A")), Tone::Orange,
         "CHECK PRINTER", "Printing to Roll A — the chosen printer (ipp://localhost/printers/stage) is not listed"},
        {"nothing chosen and another printer now listed first", standing(Standing::FirstListedChanged, connectedTo("Roll A")),
         Tone::Orange, "CHECK PRINTER", "Printing to Roll A, no longer to Roll B — choose a printer to keep one"},
        {"nothing chosen, the first listed in use from the start", standing(Standing::FirstListed, connectedTo("Roll A")),
         Tone::Green, "READY", "Ready — printing to Roll A"},
        {"the chosen printer not listed and paused: the printer first",
         standing(Standing::ChosenNotListed, connectedTo("Roll A", "the printer is paused")), Tone::Orange,
         "CHECK PRINTER", "Printing to Roll A — the chosen printer (ipp://localhost/printers/stage) is not listed"},
        {"the chosen printer not listed, nothing can arrive", standing(Standing::ChosenNotListed, disconnected("Reconnecting...", "Roll A")),
         Tone::Red, "NOT RECEIVING", "Not receiving print requests — Reconnecting..."},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows with two troubles fix the order of precedence: a lost connection or a failing print
        // outranks held cards, held cards outrank a paused printer, and the chosen printer's
        // trouble outranks a route's. Reordering the checks behind this call shows up in those
        // rows.
        const StationStatus::Line line = StationStatus::lineFor(c.in);
        EXPECT_EQ(line.tone, c.tone);
        EXPECT_EQ(line.word, QString::fromUtf8(c.word));
        // The expected texts contain a dash outside ASCII, so the bytes are decoded as UTF-8
        // before comparing.
        EXPECT_EQ(line.text, QString::fromUtf8(c.text));
    }
}

TEST(StationStatus, TheLastCardNamesItsBoardOnlyWhenItHasOne)
{
    // The 50 seconds show that the time is cut to the minute, not rounded: 14:32, not 14:33.
    const QDateTime at(QDate(2024, 5, 4), QTime(14, 32, 50));
    // A bare number gets the word "Board" put before it.
    EXPECT_EQ(StationStatus::lastCardText("Quarter Final 2", "3", at), "Last card: Quarter Final 2 · Board 3 · 14:32");
    // With no board the separator goes too, leaving one dot between name and time.
    EXPECT_EQ(StationStatus::lastCardText("Final", "", at), "Last card: Final · 14:32");
    // The web app sends the label whole as often as the number alone.
    EXPECT_EQ(StationStatus::lastCardText("Demo Final", "Board 3", at), "Last card: Demo Final · Board 3 · 14:32");
    // The prefix is recognised whatever its case but kept as sent, so the line reads neither
    // "Board board 3" nor "Board 3".
    EXPECT_EQ(StationStatus::lastCardText("Demo Final", "board 3", at), "Last card: Demo Final · board 3 · 14:32");
}
