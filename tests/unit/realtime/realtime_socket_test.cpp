#include "manual_timers.h"
#include "qstring_printer.h"
#include "realtime/realtime_socket.h"
#include "scripted_transport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using K = RealtimeError::Kind;

// One socket on the scripted network in virtual time, with everything it
// delivers written down in order.
struct SocketFixture {
    ManualTimers timers;
    ScriptedNetwork network{timers};
    QStringList delivered;
    QList<qint64> deliveredAt;
    bool finished = false;
    std::unique_ptr<RealtimeSocket> socket;

    explicit SocketFixture(qint64 openingLimitMs = RealtimeSocket::DefaultOpeningLimitMs)
    {
        RealtimeSocket::Listener l;
        l.state = [this](const RealtimeState& s) {
            delivered << s.toString();
            deliveredAt << timers.nowMs();
        };
        l.frame = [this](const IncomingFrame& f) { delivered << (f.isText ? "text:" + f.text : QStringLiteral("binary")); };
        l.finished = [this] { finished = true; };
        socket = std::make_unique<RealtimeSocket>(QUrl("ws://127.0.0.1:6001/app/key"), timers, network.factory(),
                                                  std::move(l), openingLimitMs);
    }
    ScriptedConnection& conn() { return network.last(); }
    void open()
    {
        timers.runDue();
        conn().accept();
        timers.runDue();
    }
};

struct Situation {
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

TEST(RealtimeSocket, RecoveryWaitsDoubleToSixPointFourSecondsAndGiveUpAtSixtySeconds)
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

    const qint64 dropAt = 0;
    QList<qint64> expected;
    qint64 t = dropAt, wait = 100;
    expected << t;
    for (int i = 0; i < 14; ++i) {
        t += wait;
        expected << t;
        wait = std::min<qint64>(wait * 2, 6400);
    }
    EXPECT_EQ(tries, expected);
    ASSERT_EQ(tries.size(), 15);
    EXPECT_EQ(f.delivered, QStringList({"connecting", "connected", "disconnected(1006,\"\")", "reconnecting",
                                        "disconnected(1006,\"connection timeout\")"}));
    // The fifteenth try failed at 57.5 s; its 6.4 s wait brings the sum to 63.9 s.
    EXPECT_EQ(f.deliveredAt.last(), 63900);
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

struct CloseCodeCase {
    int code;
    const char* meaning;
    // Openings (ms) while the server accepts each one and closes it at once
    // with the same code; the first connection opened at 0.
    QList<qint64> tries;
};

} // namespace

TEST(RealtimeSocket, TheCloseCodeSaysHowSoonToComeBackAndTheWaitsGrowWhileTheServerKeepsClosing)
{
    const std::vector<CloseCodeCase> cases = {
        {4000, "do not reconnect unchanged: 2 s, doubling to 60 s", {2000, 6000, 14000, 30000, 62000, 122000, 182000}},
        {4001, "unknown app key: as 4000", {2000, 6000, 14000, 30000, 62000, 122000, 182000}},
        {4099, "end of that range", {2000, 6000, 14000, 30000, 62000, 122000, 182000}},
        {4100, "back off: at least 1 s, then growing", {1000, 2000, 3000, 4000, 5000, 6600, 9800, 16200, 29000, 54600, 105800, 165800}},
        {4200, "at once, then growing", {0, 100, 300, 700, 1500, 3100, 6300, 12700, 25500, 51100, 102300, 162300}},
        {1006, "no code of the protocol: as 4200", {0, 100, 300, 700, 1500, 3100, 6300, 12700, 25500, 51100, 102300, 162300}},
    };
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
    f.timers.advance(59999);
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
