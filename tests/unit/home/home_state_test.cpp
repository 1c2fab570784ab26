// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home_fixture.h"

#include <QDir>
#include <QSignalSpy>

// Takes the home screen state and the desk session behind it through start, sign-out, session end
// and destruction, over the fixture's scripted network, print service and timers. Each test builds
// its own fixture and signs in before the screen is created, because starting the session reads
// the stored sign-in. Screen and session end separately: signing out ends the session while the
// screen still exists, but dropping the screen leaves the session reconnecting. Several tests
// therefore let late answers arrive, or move the timers far ahead, and check that nothing changes.
TEST(HomeState, FirstDrawingShowsLoadingAndDisconnected)
{
    HomeFixture f;
    f.signedIn();
    f.create();
    EXPECT_EQ(f.screen->title(), "Welcome, Ada");
    // No settle() follows, so the checks see what start() itself leaves behind.
    f.desk().start();
    // Before anything has answered: the state the first frame is drawn from.
    EXPECT_TRUE(f.printers().isLoadingPrinters()) << "loading line, refresh disabled";
    EXPECT_TRUE(f.printers().printers().empty());
    EXPECT_FALSE(f.printers().selectedPrinter().has_value()) << "sample button disabled";
    EXPECT_FALSE(f.printers().isPrinting());
    EXPECT_EQ(f.shownStatus(), "- Disconnected") << "error icon and \"Reconnect Now\"";
    EXPECT_FALSE(f.connection().hasClient());
    EXPECT_FALSE(f.notices.isVisible());
}

TEST(HomeState, StartRunsOnce)
{
    HomeFixture f;
    f.signedIn();
    f.createAndStart();
    // createAndStart() has already started the session. The settle() after this gives a repeated
    // start time to show up as a second client or a second listing.
    f.desk().start();
    f.settle();
    EXPECT_EQ(f.builtWith.size(), 1u);
    EXPECT_EQ(f.printService.listings.size(), 1u);
}

TEST(HomeState, SignOutTearsDownThenErasesTheSignInAndKeepsThePrinter)
{
    HomeFixture f;
    f.store(QStringLiteral("selected_printer_url"), QStringLiteral("ipp://localhost/printers/roll-a"));
    f.connectedThenError();
    ASSERT_TRUE(f.connection().reconnectTimerPending());
    ScriptedConnection& open = f.socket();

    // The slot reads the disk while loggedOut is being emitted, so the keys must be gone before
    // the signal, not just soon after it.
    QStringList keysWhenLoggedOut;
    QObject::connect(f.screen.get(), &HomeState::loggedOut, [&] { keysWhenLoggedOut = f.keysOnDisk(); });
    QSignalSpy loggedOut(f.screen.get(), &HomeState::loggedOut);
    f.screen->signOut();
    EXPECT_FALSE(f.connection().reconnectTimerPending()) << "teardown first";
    EXPECT_TRUE(open.closeCalled);
    // wait() counts only emissions made after it is called, so loggedOut has to arrive later than
    // the return of signOut().
    ASSERT_TRUE(loggedOut.wait(5000));
    EXPECT_EQ(keysWhenLoggedOut, QStringList{"selected_printer_url"});
    f.screen->signOut();
    QTest::qWait(20);
    EXPECT_EQ(loggedOut.count(), 1) << "one sign-out per screen";

    // The session ended with the sign-out, not with the screen: the closing
    // socket's last state arms no retry, and no attempt is ever made again.
    EXPECT_FALSE(f.screen->isLive());
    const int sockets = f.network.count();
    f.step();
    EXPECT_FALSE(f.connection().reconnectTimerPending());
    f.timers.advance(10 * 60 * 1000);
    EXPECT_EQ(f.network.count(), sockets);
    EXPECT_TRUE(f.timedLines("WebSocket: Attempting").isEmpty());
    EXPECT_EQ(f.keysOnDisk(), QStringList{"selected_printer_url"});
}

TEST(HomeState, SignOutStillLeavesWhenThePreferencesCannotBeWritten)
{
    HomeFixture f;
    f.signedIn();
    f.createAndStart();
    // A folder where the file should be: every write fails, even for root.
    ASSERT_TRUE(QFile::remove(f.prefsFile()));
    ASSERT_TRUE(QDir().mkdir(f.prefsFile()));
    QSignalSpy failed(f.prefs.get(), &PreferencesStore::writeFailed);
    // This probe proves that writes really fail before the sign-out depends on it.
    f.prefs->writeText(QStringLiteral("probe"), QStringLiteral("x"));
    f.prefs->flush();
    ASSERT_EQ(failed.size(), 1);

    QSignalSpy loggedOut(f.screen.get(), &HomeState::loggedOut);
    f.screen->signOut();
    EXPECT_TRUE(loggedOut.wait(5000));
}

TEST(HomeState, AfterTheSessionEndsNothingIsShownOrChanged)
{
    HomeFixture f;
    f.signedIn();
    f.createAndStart();
    f.listOnePrinter();
    f.joined();
    f.sendOnChannel("client-print-game", Json{{"name", "Final"}});
    ASSERT_EQ(f.printService.jobs.size(), 1u);
    // Leaves a second listing under way beside the unanswered job 0, so both can answer after the
    // end.
    f.printers().loadPrinters();
    f.drainNotices();
    const QString status = f.shownStatus();

    f.desk().end();
    EXPECT_FALSE(f.screen->isLive());

    // Late answers of work that was under way.
    f.printService.answerJob(0, PrintOutcome{true, std::nullopt, 0, QString()});
    // The listing may reach the service only after end(), so index 1 must exist before it is
    // answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.printService.listings.size() == 2; }));
    f.printService.answerListing(1, std::vector<Json>{});
    // The state freezes rather than resets: the job's success does not clear the printing flag,
    // and the empty listing does not remove the one printer.
    EXPECT_TRUE(f.printers().isPrinting());
    EXPECT_EQ(f.printers().printers().size(), 1u);

    // The client is still held; whatever it reports now changes nothing.
    f.lines.clear();
    f.client()->connect();
    f.joined();
    f.sendOnChannel("client-print-game", Json{{"name", "Late"}});
    f.sendOnChannel("NewPrintJob", Json::object());
    f.pusherError("late");
    f.socket().serverClose(1006, QString());
    f.timers.advance(10 * 60 * 1000);

    EXPECT_EQ(f.shownStatus(), status);
    EXPECT_FALSE(f.connection().reconnectTimerPending());
    EXPECT_FALSE(f.notices.isVisible());
    EXPECT_EQ(f.notices.pendingCount(), 0);
    EXPECT_EQ(f.printService.jobs.size(), 1u);
    // The log was cleared after the end, so these counts come from late traffic alone: it is still
    // logged, but prints nothing.
    EXPECT_EQ(f.timedLines("Print-game whisper received: ").size(), 1) << "only the event lines";
    EXPECT_EQ(f.timedLines("Event received: ").size(), 1);
    EXPECT_TRUE(f.supervisorLines().isEmpty()) << f.supervisorLines().join('\n').toStdString();
}

TEST(HomeState, EndedWhileTheTokenIsReadBuildsNoClient)
{
    HomeFixture f;
    f.signedIn();
    f.create();
    f.desk().start();
    f.desk().end();
    // Lets the token read finish after end(); acting on its result would show up in builtWith.
    f.settle();
    f.timers.advance(60000);
    EXPECT_TRUE(f.builtWith.empty());
    EXPECT_FALSE(f.connection().hasClient());
    EXPECT_EQ(f.network.count(), 0);
    EXPECT_EQ(f.shownStatus(), "- Disconnected");
}

TEST(HomeState, TheSessionOutlivesItsScreenAndIsQuietOnceDestroyed)
{
    HomeFixture f;
    f.connectedThenError();
    // The page going away is no sign-out: the desk goes on trying.
    f.screen.reset();
    f.timers.advance(60 * 1000);
    EXPECT_FALSE(f.timedLines("WebSocket: Attempting").isEmpty());
    EXPECT_FALSE(f.desk().hasEnded());

    f.lines.clear();
    f.lineTimes.clear();
    f.session.reset();
    // The timers belong to the fixture and outlive the session, so a retry left armed would still
    // fire here.
    f.timers.advance(10 * 60 * 1000);
    EXPECT_TRUE(f.timedLines("WebSocket: Attempting").isEmpty());
}
