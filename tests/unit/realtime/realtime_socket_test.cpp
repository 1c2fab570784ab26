// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/realtime_socket.h"

#include "manual_timers.h"
#include "qstring_printer.h"
#include "scripted_transport.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using K = RealtimeError::Kind;

// One socket on the scripted network in virtual time, with everything it
// delivers written down in order.
struct SocketFixture
{
    ManualTimers timers;
    ScriptedNetwork network{timers};
    QStringList delivered;
    QList<qint64> deliveredAt;
    bool finished = false;
    std::unique_ptr<RealtimeSocket> socket;

    explicit SocketFixture(qint64 openingLimitMs = RealtimeSocket::DefaultOpeningLimitMs)
    {
        socket = std::make_unique<RealtimeSocket>(QUrl("ws://127.0.0.1:6001/app/key"), timers, network.factory(),
                                                  openingLimitMs);
        QObject::connect(socket.get(), &RealtimeSocket::stateChanged, [this](const RealtimeState& s) {
            delivered << s.toString();
            deliveredAt << timers.nowMs();
        });
        QObject::connect(socket.get(), &RealtimeSocket::frameReceived, [this](const IncomingFrame& f) {
            delivered << (f.isText ? "text:" + f.text : QStringLiteral("binary"));
            deliveredAt << timers.nowMs();
        });
        QObject::connect(socket.get(), &RealtimeSocket::finished, [this] { finished = true; });
    }
    ScriptedConnection& conn() { return network.last(); }
    void open() { network.openLast(); }
};

struct Situation
{
    const char* name;
    std::function<void(SocketFixture&)> play;
    QStringList expected;
};

} // namespace

TEST(RealtimeSocket, ReportsEachSituationAsTheDocumentedStateSequence)
{
    const std::vector<Situation> situations = {
        {"the opening succeeds", [](SocketFixture& f) { f.open(); }, {"connecting", "connected"}},
        {"closed in the step of its creation, then the connection opens after all",
         [](SocketFixture& f) {
             f.socket->close();
             f.conn().accept();
             f.timers.advance(1000);
         },
         {"connecting"}},
        {"the first opening fails",
         [](SocketFixture& f) {
             f.timers.runDue();
             f.conn().refuse(K::ConnectionRefused, "refused");
             f.timers.runDue();
         },
         {"connecting", "disconnected(-,-,error:connection refused)", "reconnecting"}},
        {"an open connection ends by itself and comes back",
         [](SocketFixture& f) {
             f.open();
             f.conn().serverClose(4200, "going away for a bit");
             f.timers.runDue();
             f.conn().accept();
             f.timers.runDue();
         },
         {"connecting", "connected", "disconnected(4200,\"going away for a bit\")", "reconnecting", "reconnected"}},
        {"a close frame without a reason gives the empty text, not a plain state",
         [](SocketFixture& f) {
             f.open();
             f.conn().serverClose(1000, QString());
             f.timers.runDue();
         },
         {"connecting", "connected", "disconnected(1000,\"\")", "reconnecting"}},
        {"a close while open",
         [](SocketFixture& f) {
             f.open();
             f.socket->close();
             f.timers.runDue();
         },
         {"connecting", "connected", "disconnecting", "disconnected"}},
        {"a close with code and reason while reconnecting has no disconnecting before it",
         [](SocketFixture& f) {
             f.open();
             f.conn().serverClose(1001, "bye");
             f.timers.runDue();
             f.socket->close(1006, QStringLiteral("gave up"));
             f.timers.advance(10000);
         },
         {"connecting", "connected", "disconnected(1001,\"bye\")", "reconnecting", "disconnected(1006,\"gave up\")"}},
        {"a close while opening, in a later step than the creation",
         [](SocketFixture& f) {
             f.timers.runDue();
             f.socket->close();
             f.conn().accept();
             f.timers.advance(1000);
         },
         {"connecting", "disconnected"}},
        {"a second close is ignored",
         [](SocketFixture& f) {
             f.open();
             f.socket->close(4000, QStringLiteral("first"));
             f.socket->close(4001, QStringLiteral("second"));
             f.timers.runDue();
         },
         {"connecting", "connected", "disconnecting", "disconnected(4000,\"first\")"}},
    };
    for (const Situation& s : situations) {
        SocketFixture f;
        s.play(f);
        EXPECT_EQ(f.delivered, s.expected) << s.name;
    }
}

TEST(RealtimeSocket, DeliversNothingFromInsideTheCallThatCausedIt)
{
    SocketFixture f;
    EXPECT_TRUE(f.delivered.isEmpty()) << "nothing from inside the creation";
    f.open();
    f.socket->close(4000, QStringLiteral("asked"));
    EXPECT_EQ(f.delivered, QStringList({"connecting", "connected"})) << "close() returned before anything is delivered";
    f.timers.runDue();
    EXPECT_EQ(f.delivered.last(), "disconnected(4000,\"asked\")");
    EXPECT_TRUE(f.finished);
    EXPECT_TRUE(f.network.last().closeCalled);
}

TEST(RealtimeSocket, RecoveryWaitsDoubleToFourSecondsAndGiveUpAtSixtySeconds)
{
    SocketFixture f;
    f.open();
    QList<qint64> tries;
    f.network.onOpen = [&](ScriptedConnection& c) {
        tries << f.timers.nowMs();
        c.refuse(K::ConnectionRefused);
    };
    f.conn().serverClose(1006, QString());
    f.timers.advance(200000);

    // A try at once, then waits of 100 ms doubling to 4 s (never more, so a
    // server back from any outage is found within seconds). It gives up at
    // the failed try whose wait would bring the sum to 60 s, so that the
    // layers above do not add a wait of theirs to it.
    QList<qint64> expected{0};
    qint64 t = 0, wait = 100, sum = 0;
    while (sum + wait < RealtimeSocket::RecoveryGiveUpMs) {
        t += wait;
        sum += wait;
        expected << t;
        wait = std::min<qint64>(wait * 2, ReconnectBackoff::OpeningFailedCapMs);
    }
    EXPECT_EQ(tries, expected);
    for (int i = 1; i < tries.size(); ++i)
        EXPECT_LE(tries[i] - tries[i - 1], 5000) << "between try " << i << " and the one before";
    EXPECT_EQ(f.delivered,
              QStringList({"connecting", "connected", "disconnected(1006,\"\")", "reconnecting",
                           "disconnected(1006,\"connection timeout\")"}));
    EXPECT_EQ(f.deliveredAt.last(), t);
    EXPECT_TRUE(f.finished);
}

// Changed rule: a successful try no longer starts the waits over by itself.
// Only a connection that stayed open for 10 s has proved itself; one that is
// dropped sooner goes on from the grown wait, or a server that accepts and
// drops every connection would be opened against every 100 ms.
TEST(RealtimeSocket, OnlyAConnectionThatStaysOpenTenSecondsStartsTheWaitsOver)
{
    SocketFixture f;
    f.open();
    QList<qint64> tries;
    int refusals = 3;
    f.network.onOpen = [&](ScriptedConnection& c) {
        tries << f.timers.nowMs();
        if (refusals-- > 0)
            c.refuse(K::HostNotFound);
        else
            c.accept();
    };
    f.conn().serverClose(1006, QString());
    f.timers.advance(5000);
    EXPECT_EQ(tries, QList<qint64>({0, 100, 300, 700}));
    EXPECT_EQ(f.delivered.last(), "reconnected");

    // Dropped 4.3 s after it came back: the next waits go on growing.
    tries.clear();
    refusals = 1;
    f.conn().serverClose(1006, QString());
    f.timers.advance(5000);
    EXPECT_EQ(tries, QList<qint64>({5000 + 800, 5000 + 800 + 1600}));

    // Open for 10 s: the next drop is retried at once, then after 100 ms.
    f.timers.advance(10000);
    tries.clear();
    refusals = 1;
    f.conn().serverClose(1006, QString());
    f.timers.advance(5000);
    EXPECT_EQ(tries, QList<qint64>({20000, 20100}));
}

namespace {

struct CloseCodeCase
{
    int code;
    const char* meaning;
    // Openings (ms) while the server accepts each one and closes it at once
    // with the same code; the first connection opened at 0.
    QList<qint64> tries;
};

} // namespace

TEST(RealtimeSocket, TheCloseCodeSaysHowSoonToComeBackAndTheWaitsGrowWhileTheServerKeepsClosing)
{
    // clang-format off
    const std::vector<CloseCodeCase> cases = {
        {4000, "do not reconnect unchanged: 2 s, doubling to 60 s", {2000, 6000, 14000, 30000, 62000, 122000, 182000}},
        {4001, "unknown app key: as 4000", {2000, 6000, 14000, 30000, 62000, 122000, 182000}},
        {4099, "end of that range", {2000, 6000, 14000, 30000, 62000, 122000, 182000}},
        {4100, "back off: at least 1 s, then growing", {1000, 2000, 3000, 4000, 5000, 6600, 9800, 16200, 29000, 54600, 105800, 165800}},
        {4200, "at once, then growing", {0, 100, 300, 700, 1500, 3100, 6300, 12700, 25500, 51100, 102300, 162300}},
        {1006, "no code of the protocol: as 4200", {0, 100, 300, 700, 1500, 3100, 6300, 12700, 25500, 51100, 102300, 162300}},
    };
    // clang-format on
    for (const CloseCodeCase& c : cases) {
        SCOPED_TRACE(c.meaning);
        SocketFixture f;
        QList<qint64> tries;
        f.network.onOpen = [&](ScriptedConnection& conn) {
            tries << f.timers.nowMs();
            conn.accept();
            conn.serverClose(c.code, QStringLiteral("go away"));
        };
        f.open();
        f.conn().serverClose(c.code, QStringLiteral("go away"));
        f.timers.advance(200000);
        EXPECT_EQ(tries, c.tries);
        EXPECT_FALSE(f.finished) << "a server that keeps answering is never given up on";
    }
}

TEST(RealtimeSocket, AnOpeningThatNeverCompletesFailsAtItsLimit)
{
    SocketFixture f;
    f.timers.advance(RealtimeSocket::DefaultOpeningLimitMs - 1);
    EXPECT_EQ(f.delivered, QStringList({"connecting"}));
    f.timers.advance(1);
    EXPECT_EQ(f.delivered, QStringList({"connecting", "disconnected(-,-,error:opening timeout)", "reconnecting"}));
    EXPECT_TRUE(f.network.at(0).abandoned);
    EXPECT_EQ(f.network.count(), 2) << "recovery tries again at once";
}

TEST(RealtimeSocket, FramesArriveInOrderAfterTheOpeningAndNotOnceClosing)
{
    SocketFixture f;
    f.timers.runDue();
    f.conn().accept();
    f.conn().receive("one");
    f.conn().receiveBinary();
    f.conn().receive("two");
    f.timers.runDue();
    EXPECT_EQ(f.delivered, QStringList({"connecting", "connected", "text:one", "binary", "text:two"}));

    EXPECT_TRUE(f.socket->send("out"));
    EXPECT_EQ(f.conn().sent, QStringList({"out"}));

    f.network.closeCompletes = false;
    f.conn().receive("late");
    f.socket->close();
    f.timers.runDue();
    EXPECT_FALSE(f.delivered.contains("text:late"));
    EXPECT_FALSE(f.socket->send("after close"));
    EXPECT_EQ(f.conn().sent, QStringList({"out"}));
}

namespace {

struct RouteCase
{
    const char* name;
    // Plays the server from the moment the connection is open (at 0) on.
    std::function<void(SocketFixture&)> play;
    // When the socket gives the connection up as dead; -1: it never does.
    qint64 deadAt;
};

} // namespace

// A route that stops carrying traffic (no FIN, no RST) looks open for ever
// from this end: only the silence tells. Pings go out every 5 s, and 10 s
// without a pong or any frame ends the connection.
TEST(RealtimeSocket, AConnectionSilentForTenSecondsIsLetGoAsDead)
{
    // clang-format off
    const std::vector<RouteCase> cases = {
        {"pongs come back: alive for good", [](SocketFixture&) {}, -1},
        {"the route drops at once: nothing more after the opening",
         [](SocketFixture& f) { f.network.answersPings = false; }, 10000},
        {"the route drops at 12 s, after the pong of the 10 s ping",
         [](SocketFixture& f) {
             f.timers.advance(12000);
             f.network.answersPings = false;
         },
         20000},
        {"no pongs, but a frame every 3 s: any frame counts as life",
         [](SocketFixture& f) {
             f.network.answersPings = false;
             for (int i = 0; i < 20; ++i) {
                 f.timers.advance(3000);
                 f.conn().receive(QStringLiteral("{}"));
             }
         },
         60000 + 10000},
    };
    // clang-format on
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        SocketFixture f;
        f.open();
        const qint64 openedAt = f.timers.nowMs();
        ScriptedConnection& first = f.conn();
        c.play(f);
        // Only the first connection's end matters here; a new one may not open.
        f.network.onOpen = [](ScriptedConnection&) {};
        f.timers.advance(600000 - (f.timers.nowMs() - openedAt));

        const int lost = int(f.delivered.indexOf("disconnected(1006,\"no answer from the server for 10 s\")"));
        if (c.deadAt < 0) {
            EXPECT_EQ(lost, -1) << f.delivered.join(", ").toStdString();
            EXPECT_FALSE(first.closeCalled);
            // One small control frame every 5 s, and none of them a frame
            // the protocol layer sees.
            EXPECT_EQ(first.pings, 600000 / RealtimeSocket::LivenessPingMs);
            EXPECT_FALSE(f.delivered.join(',').contains("text:"));
            continue;
        }
        ASSERT_GE(lost, 0) << f.delivered.join(", ").toStdString();
        EXPECT_EQ(f.deliveredAt[lost] - openedAt, c.deadAt);
        EXPECT_EQ(f.delivered.value(lost + 1), "reconnecting");
        EXPECT_TRUE(first.aborted) << "no closing handshake on a dead route";
        EXPECT_GE(f.network.count(), 2) << "recovery opens a new connection";
    }
}

// The check runs only while the connection is open: a socket that is
// closing or recovering sends no pings on a connection it no longer has.
TEST(RealtimeSocket, NoPingsOnceClosedOrWhileOpening)
{
    SocketFixture f;
    f.timers.advance(9000); // still opening
    EXPECT_EQ(f.network.at(0).pings, 0);
    f.conn().accept();
    f.timers.runDue();
    f.timers.advance(5000);
    EXPECT_EQ(f.network.at(0).pings, 1);
    f.socket->close();
    f.timers.advance(60000);
    EXPECT_EQ(f.network.at(0).pings, 1);
    EXPECT_EQ(f.delivered.last(), "disconnected");
}
