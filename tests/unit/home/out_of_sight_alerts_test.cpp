// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// What is told outside the window: when a desktop notification goes out (a
// state that held, once per change, not before the person's eyes, not
// before the first READY), what it says (the station's name and the state,
// never the server's words), and the tray icon while the window is away.
#include "home/out_of_sight_alerts.h"

#include "home/home_state.h"
#include "home/station_status.h"
#include "home/tray_icon.h"
#include "home_fixture.h"
#include "manual_timers.h"
#include "platform/desktop_notifier.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Sight = OutOfSightAlerts::Sight;

// "show|summary|body|urgent" or "withdraw", in the order asked.
struct RecordingNotifier final : DesktopNotifier
{
    QStringList calls;
    void show(const DesktopNotice& notice) override
    {
        // Joining the parts with a bar lets a whole notice be compared as one string, urgency
        // included, so a wrong summary, body or urgency each fail the same check.
        calls << QStringList{QStringLiteral("show"), notice.summary, notice.body,
                             notice.urgent ? QStringLiteral("urgent") : QStringLiteral("normal")}
                     .join(QLatin1Char('|'));
    }
    void withdraw() override { calls << QStringLiteral("withdraw"); }
};

// What the tray shows now: "" when hidden, else "tone|title".
struct RecordingTray final : TrayIcon
{
    // An empty string doubles as "hidden", so hide() only has to clear it; a shown icon has at
    // least the bar between tone and title and can't be mistaken for a hidden one.
    QString shown;
    void show(Tone tone, const QString& title, const QString&) override { shown = Tones::nameOf(tone) + "|" + title; }
    void hide() override { shown.clear(); }
};

// The tests lean on this limit from both sides: a state held for exactly this long is told, and
// one replaced after Settle - 1 is not.
constexpr qint64 Settle = OutOfSightAlerts::DefaultSettleMs;

// Goes through the real headlineFor, so the word and hint the alerts work with are derived from
// the band's full text. The text is decoded as UTF-8 because the dashes in it are not ASCII.
StationHeadline state(const char* band, Tone tone)
{
    return headlineFor(tone, QString::fromUtf8(band));
}
const StationHeadline Ready = state("Ready — printing to Roll A", Tone::Green);
const StationHeadline NotReceiving = state("Not receiving print requests — Reconnecting...", Tone::Red);
const StationHeadline NotPrinting = state("Not printing — the print service cannot be reached", Tone::Red);
// Differs from Held4 only in the count, so both give the same word. That pair is what checks that
// new detail alone sends no second notice.
const StationHeadline Held3 = state("Cards held — 3 print requests wait for your answer", Tone::Orange);
const StationHeadline Held4 = state("Cards held — 4 print requests wait for your answer", Tone::Orange);

// Written in RecordingNotifier's form with the station name already in it, so a test that expects
// it has to give the station the name "Hall A" first.
const QString ToldNotReceiving =
    QStringLiteral("show|Hall A: NOT RECEIVING|Cards sent now do not reach this station.|urgent");
const QString ToldNotPrinting = QStringLiteral("show|Hall A: NOT PRINTING|Cards sent now are not printed.|urgent");
const QString ToldReady = QStringLiteral("show|Hall A: READY|Cards sent now print.|normal");

// One step of a run: a new state, a new sight, or time passing.
struct Step
{
    // An empty optional means this step leaves that input alone. When a step sets more than one
    // thing, the sight is noted first, then the state, and the time passes last.
    std::optional<StationHeadline> state;
    std::optional<Sight> sight;
    qint64 waitMs = 0;
};
// No time passes, so the next step can still replace this state before it has settled.
Step now(const StationHeadline& s)
{
    return {s, {}, 0};
}
// Notes the state and then lets exactly the settling time pass, so a notice that is due has gone
// out by the end of the step.
Step held(const StationHeadline& s)
{
    return {s, {}, Settle};
}
Step look(Sight s)
{
    return {{}, s, 0};
}
Step idle(qint64 ms)
{
    return {{}, {}, ms};
}

// told is the complete list of expected calls, not a sample: an empty one claims that nothing was
// shown and nothing withdrawn.
struct Script
{
    const char* what;
    std::vector<Step> steps;
    QStringList told;
};

class Alerts : public ::testing::Test
{
protected:
    // Ends with the clock where the last step left it, so a test can call it several times and
    // check the tray between the calls.
    void play(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            if (step.sight)
                alerts.noteSight(*step.sight);
            if (step.state)
                alerts.noteState(*step.state);
            timers.advance(step.waitMs);
        }
    }

    ManualTimers timers;
    RecordingNotifier notifier;
    RecordingTray tray;
    // Declared last because it is built with references to the timers and the notifier and a
    // pointer to the tray; the members above are therefore constructed before it and destroyed
    // after it.
    OutOfSightAlerts alerts{timers, notifier, &tray};
};

} // namespace

// Each run is a small history and the notices it must give. In the run with two troubles, the
// second arrives one millisecond before the first would have settled; the first is then dropped,
// and the second is told after a full settling time of its own.
TEST(OutOfSightAlerts, ANoticeGoesOutOncePerChangeThatHeldAndNotBeforeThePersonsEyes)
{
    // clang-format off
    const std::vector<Script> runs = {
        {"minimised, the connection lost and not back", {look(Sight::Away), held(Ready), held(NotReceiving), idle(60000)},
         {ToldNotReceiving}},
        {"behind the browser the cards are sent from: told too",
         {look(Sight::Behind), held(Ready), held(NotReceiving)}, {ToldNotReceiving}},
        {"in front of the person: the band tells it, and leaving the window later does not",
         {look(Sight::Active), held(Ready), held(NotReceiving), look(Sight::Away), idle(60000)}, {}},
        {"a reconnect over before the settling time is never told",
         {look(Sight::Away), held(Ready), now(NotReceiving), idle(Settle - 1), held(Ready), idle(60000)}, {}},
        {"a trouble that turns into another within the settling time is told once, as the last",
         {look(Sight::Away), held(Ready), now(NotReceiving), idle(Settle - 1), held(NotPrinting)}, {ToldNotPrinting}},
        {"each change between troubles that held is told",
         {look(Sight::Away), held(Ready), held(NotReceiving), held(NotPrinting)}, {ToldNotReceiving, ToldNotPrinting}},
        {"the same state with new detail is not told again",
         {look(Sight::Away), held(Ready), held(Held3), held(Held4), held(Held3)},
         {QStringLiteral("show|Hall A: CARDS HELD|Print requests wait for an answer in the station's window.|urgent")}},
        {"never READY since sign-in (the service down at start): the window says it, not the desktop",
         {look(Sight::Away), held(NotReceiving), held(NotPrinting), idle(60000)}, {}},
        {"READY again after a notice while away: the notice says so",
         {look(Sight::Away), held(Ready), held(NotReceiving), held(Ready)}, {ToldNotReceiving, ToldReady}},
        {"READY again with the window in front: the old notice is withdrawn",
         {look(Sight::Away), held(Ready), held(NotReceiving), look(Sight::Active), held(Ready)},
         {ToldNotReceiving, QStringLiteral("withdraw")}},
        {"READY again after a trouble only the band told: nothing to take back",
         {look(Sight::Active), held(Ready), held(NotReceiving), look(Sight::Away), held(Ready)}, {}},
        {"a new trouble before the person's eyes withdraws the older notice",
         {look(Sight::Away), held(Ready), held(NotReceiving), look(Sight::Active), held(NotPrinting)},
         {ToldNotReceiving, QStringLiteral("withdraw")}},
    };
    // clang-format on
    for (const Script& run : runs) {
        SCOPED_TRACE(run.what);
        // A new clock, notifier and subject for each run, so no pending timer, earlier READY or
        // open notice carries over into the next one.
        ManualTimers clock;
        RecordingNotifier told;
        // Passing no tray is allowed, and the notices have to come out the same without one.
        OutOfSightAlerts subject(clock, told, nullptr);
        subject.noteStationName(QStringLiteral("Hall A"));
        // The same order as in play(), repeated here because these runs use their own objects
        // rather than the fixture's.
        for (const Step& step : run.steps) {
            if (step.sight)
                subject.noteSight(*step.sight);
            if (step.state)
                subject.noteState(*step.state);
            clock.advance(step.waitMs);
        }
        // Compares the whole list, so a surplus notice, a missing withdrawal or a wrong order
        // fails as well as a wrong text.
        EXPECT_EQ(told.calls, run.told);
    }
}

TEST_F(Alerts, TheTrayShowsTheStateInItsToneOnlyWhileTheWindowIsAway)
{
    alerts.noteStationName(QStringLiteral("Hall A"));
    // Settling READY in front of the person also counts as the first READY, which the notice at
    // the end of this test depends on.
    play({look(Sight::Active), held(Ready)});
    EXPECT_EQ(tray.shown, "");
    play({look(Sight::Away)});
    EXPECT_EQ(tray.shown, "green|Hall A: READY");
    // The tray follows at once: a glance at it needs no settling time.
    play({now(NotReceiving)});
    EXPECT_EQ(tray.shown, "red|Hall A: NOT RECEIVING");
    play({now(Held3)});
    EXPECT_EQ(tray.shown, "orange|Hall A: CARDS HELD");
    // A new name alone redraws the icon; no new state has to follow it.
    alerts.noteStationName(QStringLiteral("Bar"));
    EXPECT_EQ(tray.shown, "orange|Bar: CARDS HELD");
    // Behind hides the icon just as Active does, although notices treat Behind like Away: the tray
    // stands in for a window that is gone, not for one that is covered.
    play({look(Sight::Behind)});
    EXPECT_EQ(tray.shown, "");
    play({look(Sight::Away)});
    EXPECT_EQ(tray.shown, "orange|Bar: CARDS HELD");
    // Signed out: no station state to show, and a notice of the ended
    // session's trouble is taken back.
    play({idle(Settle)});
    ASSERT_EQ(notifier.calls.size(), 1);
    alerts.forget();
    EXPECT_EQ(tray.shown, "");
    // value() gives an empty string when there is no second call, so a missing withdrawal fails
    // the check instead of reading past the end.
    EXPECT_EQ(notifier.calls.value(1), "withdraw");
}

// Every line the band can say has a word outside the window, and none of
// the band's detail (a server's or a printer's words) goes with it.
TEST(StationHeadline, EachLineOfTheBandHasItsWordAndNoneOfItsDetail)
{
    using Inputs = StationStatus::Inputs;
    // A healthy station when called without a problem; the inputs below start from it and change
    // only what their case is about.
    const auto connected = [](const QString& problem = {}) {
        Inputs in;
        in.connected = true;
        in.printerName = QStringLiteral("Roll A");
        in.printerProblem = problem;
        return in;
    };
    Inputs disconnected = connected();
    disconnected.connected = false;
    disconnected.connectionWhy = QStringLiteral("Please reconnect shortly.");
    Inputs held = connected();
    held.heldRequests = 2;
    Inputs doubtful = connected();
    doubtful.doubtfulCards = 1;
    Inputs routeFails = connected();
    routeFails.routePrinter = QStringLiteral("Bar");
    routeFails.routeBoards = QStringLiteral("9-16");
    routeFails.routeProblem = QStringLiteral("offline-report from printer 'LX-300'");
    routeFails.routeFails = true;
    // Differs from routeFails in the flag alone, and that moves the word from NOT PRINTING to
    // CHECK BOARDS.
    Inputs routeWaits = routeFails;
    routeWaits.routeFails = false;
    struct Case
    {
        Inputs in;
        const char* word;
    };
    // Among the printer problems only the pause has a word of its own; the unreachable service and
    // the raw report from the printer both come out as NOT PRINTING.
    const std::vector<Case> cases = {
        {connected(), "READY"},
        {disconnected, "NOT RECEIVING"},
        {connected(QStringLiteral("the print service cannot be reached")), "NOT PRINTING"},
        {connected(QStringLiteral("media-jam-error from 'LX-300'")), "NOT PRINTING"},
        {connected(QStringLiteral("the printer is paused")), "PRINTER PAUSED"},
        {held, "CARDS HELD"},
        {doubtful, "CHECK CARDS"},
        {routeFails, "NOT PRINTING"},
        {routeWaits, "CHECK BOARDS"},
    };
    for (const Case& c : cases) {
        // The text comes from the real lineFor, so rewording a line of the band without teaching
        // headlineFor the new words shows up here.
        const StationStatus::Line line = StationStatus::lineFor(c.in);
        SCOPED_TRACE(line.text.toStdString());
        const StationHeadline headline = headlineFor(line.tone, line.text);
        EXPECT_EQ(headline.word, c.word);
        EXPECT_EQ(headline.tone, line.tone);
        // The names and phrases searched for are the ones put into the inputs above. The case is
        // ignored because the words outside are in capitals.
        for (const QString& outside : {headline.word, headline.hint})
            for (const char* detail : {"reconnect", "LX-300", "Roll A", "Bar", "9-16"})
                EXPECT_FALSE(outside.contains(QLatin1String(detail), Qt::CaseInsensitive)) << outside.toStdString();
    }
    // A line it does not know yet is told by its colour alone.
    EXPECT_EQ(headlineFor(Tone::Green, QStringLiteral("All good")).word, "READY");
    // Orange has a general word to fall back on, and the unknown text must not slip into the hint
    // either.
    EXPECT_EQ(headlineFor(Tone::Orange, QStringLiteral("Server says: call 555")).word, "CHECK STATION");
    EXPECT_FALSE(headlineFor(Tone::Orange, QStringLiteral("Server says: call 555")).hint.contains("555"));
}

// The real home screen followed: its band's change reaches the desktop with
// the station's stored name, and the server's own words stay in the window.
TEST(OutOfSightAlertsOnTheHomeScreen, AConnectionLostWhileAwayIsToldWithTheStationsName)
{
    HomeFixture f;
    f.signedIn();
    // The alerts are never given a name directly in this test; "Hall A" can only reach the notice
    // through the screen they follow.
    f.store(QStringLiteral("station_name"), QStringLiteral("Hall A"));
    f.createAndStart();
    f.listOnePrinter();
    f.printService.reportCondition(QStringLiteral("ipp://localhost/printers/roll-a"), QString());
    f.joined();
    ASSERT_EQ(f.screen->status()->tone(), Tone::Green) << f.screen->status()->text().toStdString();

    RecordingNotifier notifier;
    RecordingTray tray;
    // Shares the fixture's clock, so one advance moves both the screen's timers and the settling
    // time.
    OutOfSightAlerts alerts(f.timers, notifier, &tray);
    alerts.follow(f.screen.get());
    alerts.noteSight(Sight::Away);
    // Lets the first READY settle. It arms later notices but is not told itself, which is why the
    // list is still empty below while the tray already shows it.
    f.timers.advance(Settle);
    EXPECT_EQ(tray.shown, "green|Hall A: READY");
    EXPECT_TRUE(notifier.calls.isEmpty()) << notifier.calls.join('\n').toStdString();

    f.pusherError(QStringLiteral("Please reconnect shortly."));
    ASSERT_FALSE(f.connection().isConnected());
    f.timers.advance(Settle);
    EXPECT_EQ(notifier.calls, QStringList{ToldNotReceiving});
    EXPECT_EQ(tray.shown, "red|Hall A: NOT RECEIVING");

    // The screen goes (sign-out): the ended session's notice goes with it.
    f.screen.reset();
    // The alerts outlive the screen here, so they have to notice its end by themselves; forget()
    // is not called.
    EXPECT_EQ(notifier.calls.value(1), "withdraw");
    EXPECT_EQ(tray.shown, "");
}
