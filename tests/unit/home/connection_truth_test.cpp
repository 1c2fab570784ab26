// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home_fixture.h"

// The connection card is green only while print requests can arrive, says
// why when they cannot, and never lets the waits below it be skipped so that
// a failing server is hammered.

namespace {

const QByteArray Signed = R"({"auth":"app-key:abcd","channel_data":"{\"user_id\":7}"})";

struct Card
{
    QString status;
    QString reason;
    bool offersReconnect;
    bool signInRefused;
};

Card cardOf(const ConnectionSupervisor& c)
{
    return Card{(c.isConnected() ? QStringLiteral("+ ") : QStringLiteral("- ")) + c.connectionStatus(), c.reason(),
                c.offersReconnect(), c.signInRefused()};
}

void expectCard(const ConnectionSupervisor& c, const QString& status, const QString& reasonPart, bool refused = false)
{
    const Card card = cardOf(c);
    EXPECT_EQ(card.status, status);
    if (reasonPart.isEmpty())
        EXPECT_TRUE(card.reason.isEmpty()) << card.reason.toStdString();
    else
        EXPECT_TRUE(card.reason.contains(reasonPart)) << card.reason.toStdString();
    EXPECT_EQ(card.offersReconnect, !status.startsWith("+"));
    EXPECT_EQ(card.signInRefused, refused);
}

struct Truth : ::testing::Test, HomeFixture
{
    void SetUp() override
    {
        signedIn();
        createAndStart();
        ASSERT_TRUE(client());
    }
    void confirmSubscription()
    {
        receive(QStringLiteral(
            R"({"event":"pusher_internal:subscription_succeeded","channel":"presence-user.7","data":"{}"})"));
    }
};

} // namespace

TEST_F(Truth, GreenOnlyOnceTheChannelIsJoinedAndRedWithTheReasonWhileItIsNot)
{
    openLast();
    expectCard(connection(), "- Joining the print channel...", "");
    establish();
    http.answerLast(ScriptedAuthHttp::json(500, "<html>restarting</html>", "text/html"));
    step();
    expectCard(connection(), "- Not receiving print requests. Retrying...", "status 500");
    EXPECT_FALSE(connection().reconnectTimerPending()) << "the socket is fine; the client retries the channel";

    timers.advance(1000);
    ASSERT_EQ(http.requests.size(), 2u);
    http.answerLast(ScriptedAuthHttp::json(200, Signed));
    step();
    expectCard(connection(), "- Not receiving print requests. Retrying...", "status 500");
    confirmSubscription();
    expectCard(connection(), "+ Connected", "");

    // A drop and a recovery: red until the channel is joined on the new socket.
    socket().serverClose(1006, QString());
    step();
    expectCard(connection(), "- Reconnecting...", "");
    socket().accept();
    step();
    expectCard(connection(), "- Joining the print channel...", "");
    establish(QStringLiteral("2.2"));
    http.answerLast(ScriptedAuthHttp::json(200, Signed));
    step();
    confirmSubscription();
    expectCard(connection(), "+ Reconnected", "");
}

TEST_F(Truth, ARefusedSignInSaysSoAndOffersToSignInAgain)
{
    openLast();
    establish();
    http.answerLast(ScriptedAuthHttp::json(401, R"({"message":"Unauthenticated."})"));
    step();
    expectCard(connection(), "- Sign-in refused. Please sign in again.", "status 401", true);

    // Still retried: the token may be restored on the server.
    timers.advance(1000);
    EXPECT_EQ(http.requests.size(), 2u);

    bool left = false;
    QObject::connect(&home(), &HomeState::loggedOut, [&] { left = true; });
    home().signInAgain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return left; }));
    EXPECT_FALSE(keysOnDisk().contains("auth_token"));
    EXPECT_FALSE(keysOnDisk().contains("user"));
}

TEST_F(Truth, AReplacedSocketsLateDisconnectedNeitherShowsNorReplacesTheHealthyOne)
{
    openLast();
    establish();
    // The endpoint hangs; the user presses "Reconnect Now" on the red card.
    ASSERT_TRUE(connection().offersReconnect());
    network.closeCompletes = false;
    ScriptedConnection& old = socket();
    connection().reconnectNow();
    openLast();
    establish(QStringLiteral("2.2"));
    http.answerLast(ScriptedAuthHttp::json(200, Signed));
    step();
    confirmSubscription();
    expectCard(connection(), "+ Connected", "");
    const int sockets = network.count();

    // The old socket's close completes only now.
    ASSERT_TRUE(old.transport);
    old.transport->finishClose(1000, QString());
    step();
    expectCard(connection(), "+ Connected", "");
    // The button's own timer may still run out: it finds the station green.
    timers.advance(60000);
    EXPECT_EQ(network.count(), sockets);
    EXPECT_TRUE(supervisorLines().isEmpty()) << supervisorLines().join('\n').toStdString();
}

namespace {

struct StormCase
{
    const char* server;
    std::optional<int> closeCode;
    bool errorFirst; // pusher:error with the same code before the close, as soketi does for a wrong key
    int maxInFirstMinute;
};

} // namespace

// A server that completes every handshake and closes at once. Before, each
// successful opening started the waits over at 100 ms (about 36,000 openings
// in 20 s); now, whatever the code, it sees at most three openings in the
// 20 s after it turned the first away, then about one a minute, and they
// never stop while the screen lives.
TEST(ConnectionStorm, AServerThatClosesAtOnceIsOpenedAgainstOnlyAFewTimesAMinute)
{
    // clang-format off
    const std::vector<StormCase> cases = {
        {"wrong app key (4001)", 4001, true, 6},
        {"over quota (4004)", 4004, true, 6},
        {"back off (4100)", 4100, false, 12},
        {"reconnect at once (4200)", 4200, false, 12},
        {"no code of the protocol (1006)", 1006, false, 12},
        {"closed without a status", std::nullopt, false, 12},
    };
    // clang-format on
    for (const StormCase& c : cases) {
        SCOPED_TRACE(c.server);
        HomeFixture f;
        QList<qint64> openings;
        f.network.onOpen = [&](ScriptedConnection& conn) {
            openings << f.timers.nowMs();
            conn.accept();
            conn.receive(QStringLiteral(
                R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"9.9\",\"activity_timeout\":30}"})"));
            if (c.errorFirst)
                conn.receive(
                    QStringLiteral(
                        R"({"event":"pusher:error","data":{"message":"App key app-kex does not exist.","code":%1}})")
                        .arg(*c.closeCode));
            conn.serverClose(c.closeCode, c.closeCode ? QStringLiteral("App key app-kex does not exist.") : QString());
        };
        f.signedIn();
        f.createAndStart();
        const qint64 minute = 60000;
        f.timers.advance(10 * minute);

        auto inMinute = [&](int m) {
            return int(std::count_if(openings.begin(), openings.end(),
                                     [&](qint64 t) { return t >= m * minute && t < (m + 1) * minute; }));
        };
        EXPECT_LE(inMinute(0), c.maxInFirstMinute) << openings.size();
        // What the server saw: a socket given up while still opening (the
        // one made with the client and replaced in the same step) never
        // reached it.
        QList<qint64> reached;
        for (int i = 0; i < openings.size(); ++i)
            if (!f.network.at(i).abandoned)
                reached << openings[i];
        ASSERT_FALSE(reached.isEmpty());
        EXPECT_LE(std::count_if(reached.begin() + 1, reached.end(),
                                [&](qint64 t) { return t < reached.first() + 20000; }),
                  3)
            << "openings after the first, within 20 s of it";
        for (int m = 2; m < 10; ++m) {
            EXPECT_LE(inMinute(m), 2) << "minute " << m;
            EXPECT_GE(inMinute(m), 1) << "minute " << m << ": never given up while the screen lives";
        }
        EXPECT_FALSE(f.connection().isConnected());
        if (c.closeCode && *c.closeCode >= 4000) {
            EXPECT_TRUE(f.connection().reason().contains("App key app-kex does not exist."))
                << f.connection().reason().toStdString();
        }
    }
}

TEST_F(Truth, TheCardShowsWhenTheLastPrintRequestArrived)
{
    EXPECT_EQ(connection().lastPrintRequest(), "");
    connection().notePrintRequest(QTime(14, 32, 59));
    EXPECT_EQ(connection().lastPrintRequest(), "Last print request: 14:32");

    // Through the channel: every request counts, one that prints nothing too.
    connection().notePrintRequest(QTime());
    joined();
    const QTime before = QTime::currentTime();
    sendOnChannel("client-print-game", Json::array({1, 2}));
    const QString shown = connection().lastPrintRequest();
    EXPECT_TRUE(shown == "Last print request: " + before.toString("HH:mm")
                || shown == "Last print request: " + QTime::currentTime().toString("HH:mm"))
        << shown.toStdString();

    desk().end();
    connection().notePrintRequest(QTime(9, 5));
    EXPECT_EQ(connection().lastPrintRequest(), shown) << "nothing changes once the screen is gone";
}
