// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "client_fixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using K = RealtimeError::Kind;

struct Situation
{
    const char* name;
    std::function<void(ClientFixture&)> play;
    QStringList expected;
};

QStringList repeated(const QStringList& group, int times)
{
    QStringList all;
    for (int i = 0; i < times; ++i)
        all << group;
    return all;
}

const QStringList FailedByRefusal = {"connecting", "disconnected(-,-,error:connection refused)", "reconnecting",
                                     "disconnected(1006,\"Connection refused\")"};

} // namespace

TEST(RealtimeClient, StateCallbacksSeeTheDocumentedSequenceInEachSituation)
{
    const std::vector<Situation> situations = {
        {"start-up: creation, then connect() in the same step",
         [](ClientFixture& f) {
             f.create();
             f.client->connect();
             f.openLast();
             EXPECT_TRUE(f.network.at(0).abandoned);
         },
         {"connecting", "connecting", "connected"}},
        {"an opening fails with a transport error, every time",
         [](ClientFixture& f) {
             f.network.onOpen = [](ScriptedConnection& c) { c.refuse(K::ConnectionRefused, "Connection refused"); };
             f.create();
             f.timers.advance(10 * 60 * 1000);
         },
         repeated(FailedByRefusal, 7)},
        {"an opening fails with another error",
         [](ClientFixture& f) {
             f.network.onOpen = [](ScriptedConnection& c) { c.refuse(K::Tls, "The certificate is self-signed"); };
             f.create();
             f.timers.advance(10 * 60 * 1000);
         },
         {"connecting", "disconnected(-,-,error:tls)", "reconnecting",
          "disconnected(1006,\"The certificate is self-signed\")"}},
        {"an open connection ends and comes back",
         [](ClientFixture& f) {
             f.create();
             f.openLast();
             f.conn().serverClose(4100, "restarting");
             // 4100-4199: the server asks for at least 1 s before the try.
             f.timers.advance(1000);
             f.openLast();
         },
         {"connecting", "connected", "disconnected(4100,\"restarting\")", "reconnecting", "reconnected"}},
        {"an open connection ends and does not come back within the waits",
         [](ClientFixture& f) {
             f.create();
             f.openLast();
             f.network.onOpen = [](ScriptedConnection& c) { c.refuse(K::ConnectionRefused, "Connection refused"); };
             f.conn().serverClose(1006, "");
             f.timers.advance(10 * 60 * 1000);
         },
         {"connecting", "connected", "disconnected(1006,\"\")", "reconnecting",
          "disconnected(1006,\"connection timeout\")"}},
        {"no pong",
         [](ClientFixture& f) {
             f.create();
             f.openLast();
             f.timers.advance(120000 + 30000);
             EXPECT_EQ(f.errors, std::vector<Json>({Json("Activity timeout")}));
             f.timers.advance(10 * 60 * 1000);
             EXPECT_EQ(f.network.count(), 1) << "no new socket after an activity timeout";
         },
         {"connecting", "connected", "disconnecting", "disconnected(-,\"Activity timeout\")"}},
        {"connect() while the current socket is open",
         [](ClientFixture& f) {
             f.create();
             f.openLast();
             f.client->connect();
             f.openLast();
         },
         {"connecting", "connected", "disconnecting", "connecting", "disconnected", "connected"}},
        {"connect() while the current socket is opening",
         [](ClientFixture& f) {
             f.create();
             f.step();
             f.client->connect();
             f.openLast();
         },
         {"connecting", "disconnected", "connecting", "connected"}},
        {"connect() while the current socket is reconnecting",
         [](ClientFixture& f) {
             f.create();
             f.openLast();
             f.conn().serverClose(1001, "bye");
             f.step();
             f.client->connect();
             f.openLast();
         },
         {"connecting", "connected", "disconnected(1001,\"bye\")", "reconnecting", "disconnected", "connecting",
          "connected"}},
        {"connect() twice in one step",
         [](ClientFixture& f) {
             f.create();
             f.step();
             f.client->connect();
             const int second = f.network.count() - 1;
             f.client->connect();
             f.network.at(second).accept();
             f.openLast();
             EXPECT_TRUE(f.network.at(second).abandoned);
         },
         {"connecting", "disconnected", "connecting", "connecting", "connected"}},
        {"disconnect() while the current socket is open",
         [](ClientFixture& f) {
             f.create();
             f.openLast();
             f.client->disconnect();
             f.timers.advance(60000);
         },
         {"connecting", "connected", "disconnecting", "disconnected"}},
        {"disconnect() while the current socket is opening",
         [](ClientFixture& f) {
             f.create();
             f.step();
             f.client->disconnect();
             f.timers.advance(60000);
         },
         {"connecting", "disconnected"}},
    };
    for (const Situation& s : situations) {
        ClientFixture f;
        s.play(f);
        EXPECT_EQ(f.states, s.expected) << s.name;
    }
}

TEST(RealtimeClient, ReconnectsAfterTwoSecondGapsAtMostSixTimesInARowUntilASocketOpens)
{
    ClientFixture f;
    QList<qint64> clientOpenings;
    bool refuse = true;
    f.network.onOpen = [&](ScriptedConnection& c) {
        if (refuse)
            c.refuse(K::HostNotFound, "Host not found");
        else
            c.accept();
    };
    f.client = nullptr;
    f.create();
    QObject::connect(f.client.get(), &RealtimeClient::stateChanged, [&](const RealtimeState& s) {
        if (s.kind == RealtimeState::Kind::Connecting)
            clientOpenings << f.timers.nowMs();
    });
    f.timers.advance(10 * 60 * 1000);
    EXPECT_EQ(clientOpenings, QList<qint64>({0, 2000, 4000, 6000, 8000, 10000, 12000}));
    EXPECT_EQ(f.client->reconnectCount(), 6);
    EXPECT_TRUE(f.diagnostics.anyStartsWith("Realtime: 6 reconnections in a row failed"));

    // The count stays at six: a connect() that fails the same way is not retried.
    clientOpenings.clear();
    f.client->connect();
    f.timers.advance(10 * 60 * 1000);
    EXPECT_EQ(clientOpenings.size(), 1);

    // An opening sets it back to zero, and the next failure gets six more.
    refuse = false;
    f.client->connect();
    f.timers.advance(1000);
    EXPECT_EQ(f.client->reconnectCount(), 0);
    refuse = true;
    clientOpenings.clear();
    f.client->connect();
    f.timers.advance(10 * 60 * 1000);
    EXPECT_EQ(clientOpenings.size(), 7);
}

TEST(RealtimeClient, DisconnectDuringTheReconnectionGapPreventsTheNewSocket)
{
    ClientFixture f;
    f.network.onOpen = [](ScriptedConnection& c) { c.refuse(K::ConnectionRefused, "Connection refused"); };
    f.create();
    f.timers.advance(1000);
    EXPECT_TRUE(f.client->reconnectionPending());
    const int sockets = f.network.count();
    f.client->disconnect();
    f.timers.advance(60000);
    EXPECT_EQ(f.network.count(), sockets);
    EXPECT_EQ(f.states, FailedByRefusal);
    // A second disconnect() finds nothing to close.
    f.client->disconnect();
    f.timers.advance(60000);
    EXPECT_EQ(f.states, FailedByRefusal);
}

TEST(RealtimeClient, AFailedOpeningAlreadyOnItsWayWhenDisconnectRunsBringsNoConnectionBack)
{
    ClientFixture f;
    f.create();
    f.step();
    // The refusal reaches the socket first; its report is delivered only
    // after the sign-out's disconnect() has run.
    f.conn().refuse(K::ConnectionRefused, "Connection refused");
    f.timers.post([&] { f.client->disconnect(); });
    f.timers.advance(60000);
    // The first, and the socket's own at-once retry (abandoned when the
    // client closed it); nothing 2 s later.
    EXPECT_EQ(f.network.count(), 2);
    EXPECT_FALSE(f.client->reconnectionPending());
    EXPECT_FALSE(f.client->hasCurrentSocket());
}

TEST(RealtimeClient, KeepAlivePingsEvery120SecondsAndOnlyAPongRestartsTheWait)
{
    ClientFixture f;
    f.connected();
    const QString ping = R"({"event":"pusher:ping","data":null})";
    f.timers.advance(60000);
    f.conn().receive(R"({"event":"something","data":{}})"); // ordinary messages restart nothing
    f.timers.advance(60000);
    EXPECT_EQ(f.sent().count(ping), 1) << "ping at 120 s";
    f.timers.advance(10000);
    f.conn().receive(R"({"event":"pusher:pong","data":null})");
    f.timers.advance(119999);
    EXPECT_EQ(f.sent().count(ping), 1) << "the pong restarted the 120 s wait";
    f.timers.advance(1);
    EXPECT_EQ(f.sent().count(ping), 2);
    // A pong that nobody asked for restarts the wait as well.
    f.conn().receive(R"({"event":"pusher:pong","data":null})");
    f.timers.advance(100000);
    f.conn().receive(R"({"event":"pusher:pong","data":null})");
    f.timers.advance(119999);
    EXPECT_EQ(f.sent().count(ping), 2);
    EXPECT_TRUE(f.errors.empty());
    EXPECT_TRUE(f.states.isEmpty());
}

// soketi announces 30 s and closes a connection that has said nothing for
// 120 s; pinging only at 120 s would lose that race every other time.
TEST(RealtimeClient, KeepAliveFollowsAShorterActivityTimeoutThatTheServerAnnounces)
{
    const QString ping = R"({"event":"pusher:ping","data":null})";
    struct Case
    {
        int announced;
        qint64 firstPingMs;
    };
    for (const Case c : {Case{30, 30000}, Case{120, 120000}, Case{300, 120000}, Case{0, 120000}}) {
        SCOPED_TRACE(c.announced);
        ClientFixture f;
        f.create();
        f.openLast();
        f.establish(QStringLiteral("1.1"), c.announced);
        f.timers.advance(c.firstPingMs - 1);
        EXPECT_EQ(f.sent().count(ping), 0);
        f.timers.advance(1);
        EXPECT_EQ(f.sent().count(ping), 1);
        // The pong restarts the same shorter wait.
        f.conn().receive(R"({"event":"pusher:pong","data":null})");
        f.timers.advance(c.firstPingMs);
        EXPECT_EQ(f.sent().count(ping), 2);
    }
}

TEST(RealtimeClient, StateCallbacksMayReplaceOrDropTheSocketFromInsideTheirCall)
{
    ClientFixture f;
    f.create();
    int reconnects = 0;
    QObject::connect(f.client.get(), &RealtimeClient::stateChanged, [&](const RealtimeState& s) {
        if (s.kind == RealtimeState::Kind::Disconnected && reconnects++ < 3)
            f.client->connect();
        if (s.kind == RealtimeState::Kind::Reconnecting)
            f.client->disconnect();
    });
    f.openLast();
    f.conn().serverClose(1001, "bye");
    f.timers.advance(1000);
    f.openLast();
    // The disconnect() made in the step of the second socket's creation
    // silences it; the third socket, from the last disconnected, opens.
    EXPECT_EQ(f.states,
              QStringList({"connecting", "connected", "disconnected(1001,\"bye\")", "reconnecting", "disconnected",
                           "connecting", "connecting", "connected"}));
    EXPECT_TRUE(f.client->hasCurrentSocket());
    EXPECT_TRUE(f.client->isConnected());
}

namespace {

struct AfterGivingUp
{
    const char* name;
    std::function<void(ClientFixture&)> act;
    // Sockets opened by the act (each refused, as the server is still away).
    bool opensNewSocket;
};

} // namespace

// A socket whose recovery gives up finishes and is released by itself; the
// client must not keep its address as the current socket. Under the
// sanitizer build any use of it aborts; here it also shows as a current
// socket that no longer exists.
TEST(RealtimeClient, ASocketThatGaveUpIsNoLongerCurrentWhateverFollows)
{
    // clang-format off
    const std::vector<AfterGivingUp> cases = {
        {"nothing: the timers run on", [](ClientFixture& f) { f.timers.advance(60000); }, false},
        {"isWaitingToRetry() and nextTryAtMs()",
         [](ClientFixture& f) {
             EXPECT_FALSE(f.client->isWaitingToRetry());
             EXPECT_FALSE(f.client->isOpening());
             EXPECT_EQ(f.client->nextTryAtMs(), -1);
         },
         false},
        {"connect()", [](ClientFixture& f) { f.client->connect(); }, true},
        {"disconnect()", [](ClientFixture& f) { f.client->disconnect(); }, false},
        {"disconnect() twice, then connect()",
         [](ClientFixture& f) {
             f.client->disconnect();
             f.client->disconnect();
             f.client->connect();
         },
         true},
        {"the client destroyed", [](ClientFixture& f) { f.client.reset(); }, false},
    };
    // clang-format on
    for (const AfterGivingUp& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        f.connected();
        f.network.onOpen = [](ScriptedConnection& conn) { conn.refuse(K::ConnectionRefused, "Connection refused"); };
        f.conn().serverClose(1006, QString());
        f.timers.advance(RealtimeSocket::RecoveryGiveUpMs + 5000);
        ASSERT_TRUE(f.states.contains("disconnected(1006,\"connection timeout\")"))
            << f.states.join(", ").toStdString();
        ASSERT_FALSE(f.client->hasCurrentSocket()) << "the finished socket is still held as current";
        const int before = f.network.count();

        c.act(f);
        f.timers.advance(1000);
        EXPECT_EQ(f.network.count() > before, c.opensNewSocket);
        // The new socket was refused too: the client's own reconnection follows.
        if (f.client && c.opensNewSocket) {
            EXPECT_TRUE(f.client->hasCurrentSocket() || f.client->reconnectionPending());
        }
    }
}

namespace {

struct Release
{
    const char* name;
    std::function<void(ClientFixture&)> play;
};

// What the client still holds: its sockets, and the transports under them.
QString heldObjects(const RealtimeClient& client)
{
    QStringList held;
    for (const RealtimeSocket* s : client.findChildren<RealtimeSocket*>(Qt::FindDirectChildrenOnly))
        held << QString::number(s->findChildren<SocketTransport*>(Qt::FindDirectChildrenOnly).size());
    return held.join(',');
}

} // namespace

// The client lives as long as the home screen, through any number of
// connections: a socket that finished, and a transport its socket is done
// with, are let go once the event loop turns (never inside their own
// signal), or a station up for weeks would hold every connection it ever made.
TEST(RealtimeClient, FinishedSocketsAndTheirDroppedTransportsAreReleased)
{
    // clang-format off
    const std::vector<Release> cases = {
        {"replaced by connect() three times", [](ClientFixture& f) {
             for (int i = 0; i < 3; ++i) {
                 f.client->connect();
                 f.openLast();
             }
         }},
        {"dropped by the server and recovered twice", [](ClientFixture& f) {
             for (int i = 0; i < 2; ++i) {
                 f.conn().serverClose(4200, "again");
                 // Dropped again before it proved itself: the wait grows.
                 f.timers.advance(ReconnectBackoff::CapMs);
                 f.openLast();
             }
         }},
        {"refused until the recovery gave up, then connect()", [](ClientFixture& f) {
             f.network.onOpen = [](ScriptedConnection& c) { c.refuse(K::ConnectionRefused, "Connection refused"); };
             f.conn().serverClose(1006, QString());
             f.timers.advance(RealtimeSocket::RecoveryGiveUpMs + 5000);
             f.network.onOpen = nullptr;
             f.client->connect();
             f.openLast();
         }},
    };
    // clang-format on
    for (const Release& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        f.connected();
        c.play(f);
        f.timers.advance(1000);
        ASSERT_TRUE(f.client->isConnected()) << f.states.join(", ").toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // One socket, with the one transport it is open on.
        EXPECT_EQ(heldObjects(*f.client), "1");
        for (int i = 0; i + 1 < f.network.count(); ++i)
            EXPECT_FALSE(f.network.at(i).transport) << "connection " << i << " is still held";
        EXPECT_TRUE(f.network.last().transport);
    }
}
