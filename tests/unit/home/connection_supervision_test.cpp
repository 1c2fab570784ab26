// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/connection_supervisor.h"
#include "home_fixture.h"

#include <functional>

namespace {

using K = RealtimeError::Kind;

// What the screen shows after each report of the client, and the lines the
// supervision writes, for one situation played from a started screen.
struct Situation
{
    const char* name;
    std::function<void(HomeFixture&)> play;
    QStringList trail;
    QStringList lines;
};

const QString Attempt = QStringLiteral("WebSocket: Attempting to reconnect...");

} // namespace

TEST(ConnectionSupervision, StatusFollowsEveryReportAndTheTimerRetriesWhileDisconnected)
{
    // Changed rules: only the latest socket's states reach the supervisor (the
    // start-up's abandoned first socket leaves "Disconnected" on show, and a
    // replaced socket's "disconnected" shows nothing), and the check is green
    // only once the account channel is joined; until then the open socket
    // shows "Joining the print channel...". Each expiry that calls connect()
    // arms the next one itself.
    const std::vector<Situation> situations = {
        {"start-up: the client is created and connect() asked in the same step",
         [](HomeFixture& f) {
             f.openLast();
             EXPECT_TRUE(f.network.at(0).abandoned);
             EXPECT_FALSE(f.connection().reconnectTimerPending());
             f.joinChannel();
             EXPECT_EQ(f.shownStatus(), "+ Connected");
             f.timers.advance(60000);
         },
         {"- Disconnected", "- Connecting...", "- Joining the print channel..."},
         {}},
        {"a failed opening, then a server that never completes one",
         [](HomeFixture& f) {
             // The opening is refused; later ones hang.
             f.step();
             f.socket().refuse(K::ConnectionRefused, QStringLiteral("Connection refused"));
             f.step();
             EXPECT_TRUE(f.connection().reconnectTimerPending());
             const int sockets = f.network.count();
             f.timers.advance(2000);
             EXPECT_EQ(f.network.count(), sockets + 1) << "the client's own reconnection";
             f.timers.advance(4000);
             EXPECT_EQ(f.network.count(), sockets + 1) << "the expiry leaves a socket that is opening alone";
             // Its opening limit ends it at 12 s (its recovery's first try is
             // abandoned at once, and counts as a connection too); the retry
             // delay follows.
             f.timers.advance(10000);
             EXPECT_EQ(f.network.count(), sockets + 3);
         },
         {"- Disconnected", "- Connecting...", "- Disconnected. Retrying...", "- Reconnecting...",
          "- Disconnected. Retrying...",
          // the client's own attempt, 2 s later, that never completes
          "- Connecting...", "- Disconnected. Retrying...", "- Reconnecting...", "- Disconnected. Retrying...",
          // the expiry 4 s after it
          "- Connecting..."},
         {"16000 " + Attempt}},
        {"an open connection that the server closes, and the socket's own recovery",
         [](HomeFixture& f) {
             f.openLast();
             f.trail.clear();
             f.socket().serverClose(4100, QStringLiteral("restarting"));
             f.step();
             // 4100-4199: at least 1 s before the try.
             f.timers.advance(1000);
             f.openLast();
             f.joinChannel(QStringLiteral("2.2"));
             EXPECT_EQ(f.shownStatus(), "+ Reconnected");
             EXPECT_TRUE(f.connection().reconnectTimerPending());
             const int sockets = f.network.count();
             f.timers.advance(10000);
             EXPECT_FALSE(f.connection().reconnectTimerPending());
             EXPECT_EQ(f.network.count(), sockets) << "the expiry finds it connected";
         },
         {"- Disconnected. Retrying...", "- Reconnecting...", "- Joining the print channel..."},
         {}},
        {"a \"pusher:error\" from the server",
         [](HomeFixture& f) {
             f.openLast();
             f.trail.clear();
             f.timers.advance(1000);
             f.receive(QStringLiteral(R"({"event":"pusher:error","data":{"message":"Over quota","code":4004}})"));
             EXPECT_EQ(f.connection().reason(), "Over quota");
             const int sockets = f.network.count();
             f.timers.advance(9999);
             EXPECT_EQ(f.network.count(), sockets);
             f.timers.advance(1);
             EXPECT_EQ(f.network.count(), sockets + 1) << "a new socket at the expiry";
             f.openLast();
         },
         {"- Error: Over quota. Retrying...",
          // connect() replaces the open socket; its closing states show nothing
          "- Error: Over quota. Retrying...", "- Connecting...", "- Connecting...", "- Joining the print channel..."},
         {"1000 WebSocket: Error: Over quota", "11000 " + Attempt}},
        {"an error whose data is JSON text, decoded before it arrives",
         [](HomeFixture& f) {
             f.openLast();
             f.trail.clear();
             f.receive(QStringLiteral(R"({"event":"pusher:error","data":"{\"message\":\"Bad key\",\"code\":4001}"})"));
         },
         {"- Error: Bad key. Retrying..."},
         {"0 WebSocket: Error: Bad key"}},
        {"an error without a \"message\": the data stands for it on one line",
         [](HomeFixture& f) {
             f.openLast();
             f.trail.clear();
             f.receive(QStringLiteral(R"({"event":"pusher:error","data":{"code":4201}})"));
         },
         {R"(- Error: {"code":4201}. Retrying...)"},
         {R"(0 WebSocket: Error: {"code":4201})"}},
        {"\"Activity timeout\": the client's own text is the message",
         [](HomeFixture& f) {
             f.openLast();
             f.trail.clear();
             f.timers.advance(120000 + 30000);
             EXPECT_EQ(f.trail.value(0), "- Error: Activity timeout. Retrying...");
             f.timers.advance(10000);
         },
         {"- Error: Activity timeout. Retrying...", "- Error: Activity timeout. Retrying...",
          "- Disconnected. Retrying...", "- Connecting..."},
         // The socket let go after the error is a disconnection: the
         // shorter retry delay replaces the error's.
         {"150000 WebSocket: Error: Activity timeout", "154000 " + Attempt}},
        {"two arming reports 4 s apart give one expiry, 10 s after the second",
         [](HomeFixture& f) {
             f.openLast();
             f.trail.clear();
             f.pusherError("first");
             f.timers.advance(4000);
             f.pusherError("second");
             f.timers.advance(9999);
             EXPECT_TRUE(f.connection().reconnectTimerPending());
             f.timers.advance(1);
             f.openLast();
             f.timers.advance(60000);
         },
         {"- Error: first. Retrying...", "- Error: second. Retrying...", "- Error: second. Retrying...",
          "- Connecting...", "- Connecting...", "- Joining the print channel..."},
         {"0 WebSocket: Error: first", "4000 WebSocket: Error: second", "14000 " + Attempt}},
    };
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        HomeFixture f;
        f.signedIn();
        f.createAndStart();
        ASSERT_TRUE(f.client());
        s.play(f);
        EXPECT_EQ(f.trail, s.trail);
        EXPECT_EQ(f.supervisorLines(), s.lines);
    }
}

TEST(ConnectionSupervision, ReconnectNowCallsConnectAtOnceAndRestartsTheTimer)
{
    HomeFixture f;
    f.connectedThenError();
    f.trail.clear();
    f.timers.advance(3000);

    const int sockets = f.network.count();
    f.connection().reconnectNow();
    EXPECT_EQ(f.network.count(), sockets + 1) << "a new socket at once";
    EXPECT_EQ(f.shownStatus(), "- Error: Over quota. Retrying...");
    EXPECT_TRUE(f.connection().reconnectTimerPending());
    EXPECT_EQ(f.supervisorLines(), QStringList{"0 WebSocket: Error: Over quota"});

    // Changed rule: the replaced socket's disconnected state shows nothing;
    // the button restarts the timer itself. A new socket that hangs ends at
    // its own opening limit (10 s), and the retry delay (4 s) follows.
    EXPECT_TRUE(f.connection().reconnectUnderway()) << "the button shows that it works";
    f.step();
    EXPECT_FALSE(f.trail.contains("- Disconnected. Retrying..."));
    EXPECT_EQ(f.trail.last(), "- Connecting...");
    f.timers.advance(9999);
    EXPECT_TRUE(f.connection().reconnectUnderway());
    f.timers.advance(1);
    EXPECT_FALSE(f.connection().reconnectUnderway()) << "the try has ended";
    f.timers.advance(4000);
    EXPECT_EQ(f.supervisorLines(), QStringList({"0 WebSocket: Error: Over quota", "17000 " + Attempt}));
}

TEST(ConnectionSupervision, WithoutAStoredTokenThereIsNoClientAndNothingEverChanges)
{
    HomeFixture f;
    f.store(QStringLiteral("selected_printer_url"), QStringLiteral("ipp://localhost/printers/roll-a"));
    QFile file(f.prefsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    f.createAndStart();
    EXPECT_FALSE(f.connection().hasClient());
    EXPECT_TRUE(f.builtWith.empty());
    f.connection().reconnectNow();
    f.timers.advance(10 * 60 * 1000);
    f.connection().reconnectNow();
    EXPECT_EQ(f.network.count(), 0);
    EXPECT_EQ(f.shownStatus(), "- Disconnected");
    EXPECT_FALSE(f.connection().reconnectTimerPending());
    EXPECT_TRUE(f.lines.isEmpty()) << f.lines.join('\n').toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

namespace {

struct OptionsCase
{
    const char* what;
    Settings::Pairs pairs;
    const char* host;
    int port;
    bool tls;
    const char* authEndpoint;
};

} // namespace

TEST(ConnectionSupervision, OptionsComeFromTheSettingsAndTheStoredToken)
{
    // clang-format off
    const std::vector<OptionsCase> cases = {
        {"defaults", {}, "127.0.0.1", 6001, false, "https://api.dev.brindlecot.com/api/broadcasting/auth"},
        {"base URL ending in a slash: plain joining",
         {{"API_BASE_URL", "http://127.0.0.1:8000/"}},
         "127.0.0.1", 6001, false, "http://127.0.0.1:8000//api/broadcasting/auth"},
        {"scheme in capitals: plain",
         {{"NUXT_PUBLIC_PUSHER_SCHEME", "HTTPS"}, {"NUXT_PUBLIC_PUSHER_PORT", "443"}},
         "127.0.0.1", 443, false, "https://api.dev.brindlecot.com/api/broadcasting/auth"},
        {"port that is a word", {{"NUXT_PUBLIC_PUSHER_PORT", "sixty"}}, "127.0.0.1", 6001, false,
         "https://api.dev.brindlecot.com/api/broadcasting/auth"},
        {"https on 443: TLS, both ports 443",
         {{"NUXT_PUBLIC_PUSHER_SCHEME", "https"}, {"NUXT_PUBLIC_PUSHER_PORT", "443"},
          {"NUXT_PUBLIC_PUSHER_HOST", "ws.example.org"}, {"API_BASE_URL", "https://api.example.org"}},
         "ws.example.org", 443, true, "https://api.example.org/api/broadcasting/auth"},
    };
    // clang-format on
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RealtimeOptions o = ConnectionSupervisor::optionsFor(Settings(c.pairs), QStringLiteral(" tok en/+= "));
        EXPECT_EQ(o.host, c.host);
        EXPECT_EQ(o.wsPort, c.port);
        EXPECT_EQ(o.wssPort, c.port);
        EXPECT_EQ(o.useTls, c.tls);
        EXPECT_EQ(o.authEndpoint, c.authEndpoint);
        EXPECT_EQ(o.appKey, Settings(c.pairs).pusherAppKey());
        EXPECT_EQ(o.cluster, Settings(c.pairs).pusherCluster());
        EXPECT_EQ(o.authHeaders, (TextPairs{{"Authorization", "Bearer  tok en/+= "}, {"x-is-printer", "true"}}));
    }
}

TEST(ConnectionSupervision, TheClientIsBuiltOnceFromTheSettingsAndTheStoredToken)
{
    HomeFixture f;
    f.signedIn();
    f.createAndStart();
    ASSERT_EQ(f.builtWith.size(), 1u);
    EXPECT_EQ(f.builtWith[0].appKey, "app-key");
    EXPECT_EQ(f.builtWith[0].authEndpoint, "http://127.0.0.1:8000/api/broadcasting/auth");
    EXPECT_EQ(f.builtWith[0].authHeaders,
              (TextPairs{{"Authorization", "Bearer secret-token"}, {"x-is-printer", "true"}}));
    EXPECT_EQ(f.socket().url.host(), "127.0.0.1");
    EXPECT_EQ(f.socket().url.port(), 6001);

    // Every later socket comes from the same client.
    f.openLast();
    f.socket().serverClose(1006, QString());
    f.timers.advance(10 * 60 * 1000);
    f.connection().reconnectNow();
    f.step();
    EXPECT_EQ(f.builtWith.size(), 1u);
}

TEST(ConnectionSupervision, AClientThatCannotBeBuiltIsReportedOnceAndNotRetried)
{
    HomeFixture f;
    f.signedIn();
    f.buildFailure = "unsupported host";
    f.createAndStart();
    EXPECT_EQ(f.lines, QStringList{"Error initializing Echo: unsupported host"});
    EXPECT_EQ(f.shownStatus(), "- Error: unsupported host");
    EXPECT_FALSE(f.connection().hasClient());
    EXPECT_FALSE(f.connection().reconnectTimerPending());
    f.connection().reconnectNow();
    f.timers.advance(10 * 60 * 1000);
    EXPECT_EQ(f.builtWith.size(), 1u);
    EXPECT_EQ(f.network.count(), 0);
    EXPECT_EQ(f.lines.size(), 1);
}

// Tries that never open, whichever layer makes them, wait at most 5 s between
// them for as long as the screen lives: a server back from an outage of any
// length is found within seconds.
TEST(ConnectionSupervision, WhileTheServerStaysAwayTriesComeAtMostFiveSecondsApart)
{
    const struct
    {
        const char* name;
        double jitter;
        RealtimeError::Kind refusal;
    } cases[] = {
        {"refused, waits at their shortest", 0.0, K::ConnectionRefused},
        {"refused, waits at their longest", 0.999, K::ConnectionRefused},
        {"TLS failures: no reconnection of the client's own", 0.999, K::Tls},
        {"openings that hang until their limit", 0.999, K::OpeningTimeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeFixture f;
        f.jitter = [j = c.jitter] { return j; };
        f.signedIn();
        f.createAndStart();
        f.joined();
        QList<qint64> tries;
        f.network.onOpen = [&](ScriptedConnection& conn) {
            tries << f.timers.nowMs();
            if (c.refusal != K::OpeningTimeout)
                conn.refuse(c.refusal);
        };
        const qint64 droppedAt = f.timers.nowMs();
        f.socket().serverClose(1006, QString());
        f.timers.advance(10 * 60 * 1000);

        ASSERT_GE(tries.size(), 10);
        EXPECT_EQ(tries.first(), droppedAt) << "the first try at once";
        // An opening that hangs holds the next try back by its own limit.
        const qint64 allowed = 5000 + (c.refusal == K::OpeningTimeout ? RealtimeSocket::DefaultOpeningLimitMs : 0);
        qint64 longest = 0;
        for (int i = 1; i < tries.size(); ++i)
            longest = std::max(longest, tries[i] - tries[i - 1]);
        EXPECT_LE(longest, allowed);
        EXPECT_GE(tries.last(), droppedAt + 10 * 60 * 1000 - allowed) << "still trying after ten minutes";
        EXPECT_FALSE(f.connection().isConnected());

        // Back: the next try joins, and the status is green again.
        f.network.onOpen = [](ScriptedConnection& conn) { conn.accept(); };
        f.timers.advance(allowed);
        f.joinChannel(QStringLiteral("9.9"));
        EXPECT_TRUE(f.connection().isConnected()) << f.shownStatus().toStdString();
    }
}

// The socket whose recovery gave up is released; nothing that follows may
// reach it (the sanitizer build aborts on any use of its memory).
TEST(ConnectionSupervision, AfterTheSocketGivesUpEveryActionIsSafe)
{
    const struct
    {
        const char* name;
        std::function<void(HomeFixture&)> act;
    } cases[] = {
        {"the supervisor's timer", [](HomeFixture& f) { f.timers.advance(30000); }},
        {"Reconnect Now",
         [](HomeFixture& f) {
             f.connection().reconnectNow();
             f.timers.advance(30000);
         }},
        {"Reconnect Now twice",
         [](HomeFixture& f) {
             f.connection().reconnectNow();
             f.connection().reconnectNow();
             f.timers.advance(30000);
         }},
        {"the network comes back",
         [](HomeFixture& f) {
             f.connection().networkCameBack();
             f.timers.advance(30000);
         }},
        {"sign-out",
         [](HomeFixture& f) {
             f.screen->signOut();
             f.settle();
             f.timers.advance(30000);
             f.screen.reset();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeFixture f;
        f.signedIn();
        f.createAndStart();
        f.joined();
        f.network.onOpen = [](ScriptedConnection& conn) { conn.refuse(K::ConnectionRefused); };
        f.socket().serverClose(1006, QString());
        // Only the socket's own recovery: nothing else tries while it waits.
        f.timers.advance(RealtimeSocket::RecoveryGiveUpMs + 4000);
        ASSERT_TRUE(f.screen);
        ASSERT_FALSE(f.client()->hasCurrentSocket()) << "the finished socket is still current";
        const int before = f.network.count();
        c.act(f);
        if (f.screen && f.screen->isLive()) {
            EXPECT_GT(f.network.count(), before) << "the station goes on trying";
        }
    }
}

TEST(ConnectionSupervision, TheCardCountsDownToTheNextTryAndTheNetworkComingBackTriesAtOnce)
{
    HomeFixture f;
    f.signedIn();
    f.createAndStart();
    f.joined();
    EXPECT_EQ(f.connection().nextTry(), "");

    f.network.onOpen = [](ScriptedConnection& conn) { conn.refuse(K::ConnectionRefused); };
    f.socket().serverClose(1006, QString());
    // Let the socket's waits grow to their 4 s cap.
    f.timers.advance(20000);
    const qint64 at = f.connection().nextTryAtMs();
    ASSERT_GT(at, f.timers.nowMs());
    const qint64 left = at - f.timers.nowMs();
    EXPECT_EQ(f.connection().nextTry(), QStringLiteral("Next try in %1 s").arg((left + 999) / 1000));
    EXPECT_LE(left, 5000);
    // A second later it says one second less.
    if (left > 1500) {
        f.timers.advance(1000);
        EXPECT_EQ(f.connection().nextTry(), QStringLiteral("Next try in %1 s").arg((left - 1000 + 999) / 1000));
    }

    // The system reports the network back: a try at once, not at the wait's end.
    const int before = f.network.count();
    f.network.onOpen = [](ScriptedConnection& conn) { conn.accept(); };
    f.connection().networkCameBack();
    EXPECT_EQ(f.network.count(), before + 1);
    f.step();
    f.joinChannel(QStringLiteral("3.3"));
    EXPECT_TRUE(f.connection().isConnected());
    EXPECT_EQ(f.connection().nextTry(), "");
    EXPECT_TRUE(f.lines.contains("WebSocket: the network is back; reconnecting now"));

    // While green it changes nothing.
    f.connection().networkCameBack();
    EXPECT_EQ(f.network.count(), before + 1);
}

// The system's network reports reach the connection through the home screen;
// the backend is only loaded once the connection is first lost.
TEST(ConnectionSupervision, TheSystemSayingTheNetworkIsBackTriesAtOnce)
{
    using R = NetworkWatch::Reachability;
    const struct
    {
        R before, now;
        bool cameBack;
    } transitions[] = {
        {R::Disconnected, R::Online, true},  {R::Local, R::Online, true},  {R::Site, R::Online, true},
        {R::Online, R::Online, false},       {R::Online, R::Local, false}, {R::Disconnected, R::Local, false},
        {R::Online, R::Disconnected, false},
    };
    for (const auto& t : transitions) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(int(t.before)).arg(int(t.now)).toStdString());
        HomeFixture f;
        f.networkWatch.emplace();
        f.signedIn();
        f.createAndStart();
        f.joined();
        EXPECT_FALSE(f.networkWatch->isStarted()) << "no backend while nothing was lost";
        f.network.onOpen = [](ScriptedConnection& conn) { conn.refuse(K::ConnectionRefused); };
        f.socket().serverClose(1006, QString());
        f.timers.advance(20000); // the waits have grown to their cap
        EXPECT_TRUE(f.networkWatch->isStarted());

        f.networkWatch->noteReachability(t.before);
        const int before = f.network.count();
        f.network.onOpen = [](ScriptedConnection& conn) { conn.accept(); };
        f.networkWatch->noteReachability(t.now);
        EXPECT_EQ(f.network.count() > before, t.cameBack);
    }
}
