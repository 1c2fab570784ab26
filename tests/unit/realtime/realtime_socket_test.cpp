// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/realtime_socket.h"

#include "manual_timers.h"
#include "qstring_printer.h"
#include "scripted_transport.h"

#include <QStringList>

#include <algorithm>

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

    explicit SocketFixture(qint64 openingLimitMs = RealtimeSocket::DefaultOpeningLimitMs,
                           ReconnectBackoff* backoff = nullptr)
    {
        socket = std::make_unique<RealtimeSocket>(QUrl("ws://127.0.0.1:6001/app/key"), timers, network.factory(),
                                                  openingLimitMs, backoff);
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

namespace {

struct NeverOpensCase
{
    const char* spread;
    RetrySchedule::Jitter jitter;
    // From the drop to the first try, then from each try to the next.
    QList<qint64> firstGaps;
    qint64 longestGap;
};

QList<qint64> gapsOf(const QList<qint64>& tries, qint64 from)
{
    QList<qint64> gaps;
    for (qint64 t : tries) {
        gaps << t - from;
        from = t;
    }
    return gaps;
}

} // namespace

// A server that is not there refuses every try. A restarting one is back
// within a few seconds, and how soon a try lands after that is all the
// recovery costs beyond the restart: the tries come 100 ms apart for the
// first 3 s, then the waits double to 4 s (4.8 s spread), so a server back
// from an outage of any length is still found within seconds. The socket
// gives up at the failed try whose wait would bring the sum to 60 s, so
// that the layers above do not add a wait of theirs to it.
TEST(RealtimeSocket, TriesThatNeverOpenComeQuicklyFirstThenDoubleToFourSecondsAndGiveUpAtSixtySeconds)
{
    const QList<qint64> quick(ReconnectBackoff::QuickTries, 100);
    // clang-format off
    const std::vector<NeverOpensCase> cases = {
        {"none", {}, QList<qint64>{0} + quick + QList<qint64>{200, 400, 800, 1600, 3200, 4000, 4000}, 4000},
        {"shortest", [] { return 0.0; },
         QList<qint64>{0} + QList<qint64>(ReconnectBackoff::QuickTries, 80) + QList<qint64>{160, 320, 640, 1280, 2560, 3200, 3200}, 3200},
        {"longest", [] { return 0.999; },
         QList<qint64>{0} + QList<qint64>(ReconnectBackoff::QuickTries, 119) + QList<qint64>{239, 479, 959, 1919, 3838, 4798, 4798}, 4798},
    };
    // clang-format on
    for (const NeverOpensCase& c : cases) {
        SCOPED_TRACE(c.spread);
        ReconnectBackoff backoff(c.jitter);
        SocketFixture f(RealtimeSocket::DefaultOpeningLimitMs, &backoff);
        f.open();
        QList<qint64> tries;
        f.network.onOpen = [&](ScriptedConnection& conn) {
            tries << f.timers.nowMs();
            conn.refuse(K::ConnectionRefused);
        };
        f.conn().serverClose(1006, QString());
        f.timers.advance(200000);

        const QList<qint64> gaps = gapsOf(tries, 0);
        ASSERT_GT(gaps.size(), c.firstGaps.size());
        EXPECT_EQ(gaps.mid(0, c.firstGaps.size()), c.firstGaps);
        EXPECT_EQ(*std::max_element(gaps.begin(), gaps.end()), c.longestGap);
        const qint64 waited = tries.last() - tries.first();
        EXPECT_LT(waited, RealtimeSocket::RecoveryGiveUpMs);
        EXPECT_GE(waited + c.longestGap, RealtimeSocket::RecoveryGiveUpMs) << "gave up before the minute was out";
        EXPECT_EQ(f.delivered,
                  QStringList({"connecting", "connected", "disconnected(1006,\"\")", "reconnecting",
                               "disconnected(1006,\"connection timeout\")"}));
        EXPECT_EQ(f.deliveredAt.last(), tries.last());
        EXPECT_TRUE(f.finished);
    }
}

// A successful try does not start the waits over by itself. Only a
// connection that stayed open for 10 s has proved itself; one that is
// dropped sooner means a server that is there and turning the station away,
// and the next opening waits, or such a server would be opened against
// every 100 ms.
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
    EXPECT_EQ(tries, QList<qint64>({0, 100, 200, 300}));
    EXPECT_EQ(f.delivered.last(), "reconnected");

    // Dropped 4.7 s after it came back: 2 s doubled for the second drop,
    // and the quick tries go on where they were.
    tries.clear();
    refusals = 1;
    f.conn().serverClose(1006, QString());
    f.timers.advance(5000);
    EXPECT_EQ(tries, QList<qint64>({5000 + 4000, 5000 + 4000 + 100}));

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
        {4100, "back off: 1 s, then 4 s doubling", {1000, 5000, 13000, 29000, 61000, 121000, 181000}},
        {4200, "at once, then 4 s doubling", {0, 4000, 12000, 28000, 60000, 120000, 180000}},
        {1006, "no code of the protocol: as 4200", {0, 4000, 12000, 28000, 60000, 120000, 180000}},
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
        // The bound on its own, whatever the table says: at most three
        // openings in the first 20 s, then one or two a minute.
        const auto openingsIn = [&](qint64 from, qint64 to) {
            return std::count_if(tries.begin(), tries.end(), [&](qint64 t) { return t >= from && t < to; });
        };
        EXPECT_LE(openingsIn(0, 20000), 3);
        for (qint64 minute = 1; minute < 3; ++minute) {
            EXPECT_GE(openingsIn(minute * 60000, (minute + 1) * 60000), 1) << "minute " << minute;
            EXPECT_LE(openingsIn(minute * 60000, (minute + 1) * 60000), 2) << "minute " << minute;
        }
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
