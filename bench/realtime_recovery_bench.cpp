// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Recovery of the live connection on loopback, beside pusher-js in the same
// run, through the home screen's own supervision (ConnectionSupervisor on
// the real RealtimeClient):
//
//  1. server-side drops: a relay in front of soketi cuts every connection at
//     once; the time from the cut to the account channel joined again;
//  2. server restarts: soketi killed and started again on its port; the same
//     time, where it goes (soketi's own restart, then each client's lag
//     behind it: the station's to its socket open and on to the channel
//     joined), and one whisper after each rejoin that must reach the
//     station;
//  3. openings per minute against a server that completes each handshake and
//     closes at once (soketi with another app key: pusher:error 4001 and a
//     close), counted by a relay, minute by minute;
//  4. a half-open route: each client's relay stops carrying its connection
//     without closing it (no FIN, no RST; new connections go through) while a
//     third member whispers once a second; seconds deaf and whispers lost;
//  5. the server away for a long time, killed or stopped gracefully: the
//     time from its return to the channel joined.
//
//   realtime_recovery_bench [drops=100] [restarts=10] [stormMinutes=3]
//                           [halfOpenWhispers=150] [outageSeconds=90] [gracefulSeconds=80]
//
// A count of 0 leaves that part out.
//
// Starts its own soketi, service double and relays; prints figures only.
#include "bench_peers.h"
#include "channel_events.h"
#include "core/settings.h"
#include "event_wait.h"
#include "desk/connection_supervisor.h"
#include "platform/preferences_store.h"
#include "platform/qt_timers.h"
#include "realtime/network_channel_auth_http.h"
#include "realtime/qwebsocket_transport.h"
#include "sample_spread.h"
#include "signin/sign_in_token.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QString Token = QStringLiteral("7|bench-token");

void printRow(const char* who, const Spread& f)
{
    std::printf("%-34s %6zu %10.1f %10.1f %10.1f\n", who, f.count, f.median, f.p99, f.max);
}

int countOf(NodePeer& relay)
{
    relay.write("count");
    auto m = relay.waitForLine(QRegularExpression("^count (\\d+)$"));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The station's supervision on its own settings and stored token.
struct Station
{
    QTemporaryDir dir;
    PreferencesStore prefs{dir.filePath("preferences.json")};
    SignInToken token{prefs, nullptr}; // the file's, as on a machine without a keyring
    std::unique_ptr<Settings> settings;
    QtTimers timers;
    NetworkChannelAuthHttp http;
    std::unique_ptr<ConnectionSupervisor> supervisor;
    int joins = 0;
    double openedAt = 0; // wall clock of the latest socket's opening
    QList<int> whispersSeen; // the "seq" of each whisper that arrived

    bool start(const QString& serviceUrl, const QString& port)
    {
        prefs.writeText("auth_token", Token);
        settings = std::make_unique<Settings>(Settings::Pairs{{"API_BASE_URL", serviceUrl},
                                                              {"NUXT_PUBLIC_PUSHER_APP_KEY", "app-key"},
                                                              {"NUXT_PUBLIC_PUSHER_HOST", "127.0.0.1"},
                                                              {"NUXT_PUBLIC_PUSHER_PORT", port},
                                                              {"NUXT_PUBLIC_PUSHER_SCHEME", "http"},
                                                              {"NUXT_PUBLIC_PUSHER_APP_CLUSTER", "eu"}});
        supervisor = std::make_unique<ConnectionSupervisor>(
            timers, token, *settings,
            [this](const RealtimeOptions& o) {
                return std::make_unique<RealtimeClient>(
                    o, RealtimeClient::Services{&timers, QWebSocketTransport::factory(), &http});
            });
        QObject::connect(
            supervisor.get(), &ConnectionSupervisor::clientConnecting, supervisor.get(), [this](RealtimeClient& client) {
                QObject::connect(&client, &RealtimeClient::latestSocketStateChanged, &client,
                                 [this](const RealtimeState& state) {
                                     if (state.isOpen())
                                         openedAt = wallClockMs();
                                 });
                auto& channel = client.subscribePresence("user.7");
                QObject::connect(&channel, &ChannelSubscription::subscriptionSucceeded,
                                 [this](const Json&) { ++joins; });
                onWhisper(channel, "print-game", [this](const Json& data) {
                    if (data.is_object() && data.contains("seq") && data["seq"].is_number_integer())
                        whispersSeen << data["seq"].get<int>();
                });
            });
        supervisor->createClient();
        return waitUntil([&] { return supervisor->isConnected(); }, 20000);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int drops = argc > 1 ? std::atoi(argv[1]) : 100;
    const int restarts = argc > 2 ? std::atoi(argv[2]) : 10;
    const int stormMinutes = argc > 3 ? std::atoi(argv[3]) : 3;
    const int halfOpenWhispers = argc > 4 ? std::atoi(argv[4]) : 150;
    const int outageSeconds = argc > 5 ? std::atoi(argv[5]) : 90;
    const int gracefulSeconds = argc > 6 ? std::atoi(argv[6]) : 80;

    RealtimePeers stack;
    NodePeer relay, reference;
    QString relayPort;
    if (!stack.start(Token, 7)
        || !startPeer(relay, {"realtime/drop_proxy.mjs", "--target", stack.soketiPort}, "^proxy ready (\\d+)$",
                      &relayPort))
        return 1;
    NodePeer& soketi = stack.soketi;
    const QString& serviceUrl = stack.serviceUrl;
    const QString& soketiPort = stack.soketiPort;

    Station station;
    if (!station.start(serviceUrl, relayPort)) {
        std::fprintf(stderr, "the station did not join its channel\n");
        return 1;
    }
    int referenceJoins = 0;
    reference.onLine = [&](const QString& line) {
        if (line.startsWith("member ready "))
            ++referenceJoins;
    };
    if (!reference.start({"realtime/member.mjs", "--port", relayPort, "--channel", "presence-user.7", "--auth-url",
                          serviceUrl + "/api/broadcasting/auth", "--token", Token},
                         benchPeersDir())
        || !waitUntil([&] { return referenceJoins == 1; }, 20000)) {
        std::fprintf(stderr, "the pusher-js reference did not join\n%s\n", qPrintable(reference.output()));
        return 1;
    }

    // When each client joined its channel again after the counts given;
    // 0 for one that did not within the limit.
    const auto waitForBothJoins = [&](int joinsBefore, int referenceBefore, int limitMs, double* ourAt,
                                      double* theirAt) {
        waitUntil(
            [&] {
                if (!*ourAt && station.joins > joinsBefore)
                    *ourAt = wallClockMs();
                if (!*theirAt && referenceJoins > referenceBefore)
                    *theirAt = wallClockMs();
                return *ourAt && *theirAt;
            },
            limitMs);
    };

    // One drop: both clients lose their connection in the same instant.
    // `drop` returns when the server can take connections again.
    struct Rejoins
    {
        std::vector<double> ours, theirs; // from the cut to the channel joined
        std::vector<double> serverBack; // from the cut to the server ready again
        std::vector<double> ourOpenLag, ourJoinLag, theirJoinLag; // behind the server's return
    };
    auto measure = [&](const std::function<void()>& drop, Rejoins& r) {
        const int joinsBefore = station.joins, referenceBefore = referenceJoins;
        const double cut = wallClockMs();
        drop();
        const double back = wallClockMs();
        double ourAt = 0, theirAt = 0;
        waitForBothJoins(joinsBefore, referenceBefore, 60000, &ourAt, &theirAt);
        r.serverBack.push_back(back - cut);
        if (ourAt) {
            r.ours.push_back(ourAt - cut);
            r.ourOpenLag.push_back(station.openedAt - back);
            r.ourJoinLag.push_back(ourAt - back);
        }
        if (theirAt) {
            r.theirs.push_back(theirAt - cut);
            r.theirJoinLag.push_back(theirAt - back);
        }
        waitUntil([] { return false; }, 200); // let both settle before the next cut
    };

    Rejoins dropped, restarted;
    for (int i = 0; i < drops; ++i)
        measure([&] { relay.write("drop"); }, dropped);
    // After each restart, once both are back, pusher-js whispers once: the
    // station must hear every one.
    int restartWhispersLost = 0;
    for (int i = 0; i < restarts; ++i) {
        measure(
            [&] {
                soketi.kill();
                startPeer(soketi, {"realtime/soketi.mjs", "--port", soketiPort}, "^soketi ready (\\d+)$");
            },
            restarted);
        const int seq = 1000 + i;
        reference.write(QStringLiteral("whisper {\"seq\":%1}").arg(seq));
        if (!waitUntil([&] { return station.whispersSeen.contains(seq); }, 3000))
            ++restartWhispersLost;
    }

    // A half-open route: both clients' connections stop carrying traffic
    // (each through a relay of its own, new connections still go through)
    // while a third member whispers once a second.
    struct HalfOpen
    {
        int lostOurs = 0, lostTheirs = 0;
        double deafOurs = -1, deafTheirs = -1;
    } halfOpen;
    if (halfOpenWhispers > 0) {
        NodePeer ourRelay, theirRelay, sender;
        QString ourRelayPort, theirRelayPort, ignored;
        if (!startPeer(ourRelay, {"realtime/drop_proxy.mjs", "--target", soketiPort}, "^proxy ready (\\d+)$",
                       &ourRelayPort)
            || !startPeer(theirRelay, {"realtime/drop_proxy.mjs", "--target", soketiPort}, "^proxy ready (\\d+)$",
                          &theirRelayPort))
            return 1;
        Station throughRelay;
        if (!throughRelay.start(serviceUrl, ourRelayPort)) {
            std::fprintf(stderr, "the station did not join through its relay\n");
            return 1;
        }
        QList<int> theirSeen;
        QList<double> theirAt, ourAt;
        NodePeer listener;
        listener.onLine = [&](const QString& line) {
            static const QRegularExpression received(QStringLiteral("^received client-print-game \\S+ (.*)$"));
            const auto m = received.match(line);
            if (!m.hasMatch())
                return;
            const Json data = Json::parse(m.captured(1).toStdString(), nullptr, false);
            if (data.is_object() && data.contains("seq")) {
                theirSeen << data["seq"].get<int>();
                theirAt << wallClockMs();
            }
        };
        if (!startPeer(listener,
                       {"realtime/member.mjs", "--port", theirRelayPort, "--channel", "presence-user.7", "--auth-url",
                        stack.authUrl(), "--token", Token},
                       "^member ready (\\S+)$")
            || !startPeer(sender,
                          {"realtime/member.mjs", "--port", soketiPort, "--channel", "presence-user.7", "--auth-url",
                           stack.authUrl(), "--token", Token},
                          "^member ready (\\S+)$"))
            return 1;
        int ourCount = 0;
        const double burstStart = wallClockMs();
        sender.write(QStringLiteral("burst %1 1000").arg(halfOpenWhispers));
        // The route drops ten whispers in.
        waitUntil([&] { return wallClockMs() >= burstStart + 9500; }, 20000);
        const double stalledAt = wallClockMs();
        ourRelay.write("stall-held");
        theirRelay.write("stall-held");
        waitUntil(
            [&] {
                while (ourCount < throughRelay.whispersSeen.size()) {
                    ourAt << wallClockMs();
                    ++ourCount;
                }
                return wallClockMs() >= burstStart + 1000.0 * halfOpenWhispers + 3000;
            },
            1000 * halfOpenWhispers + 10000);
        // Deaf: from the drop to the first whisper heard after it.
        const auto firstAfter = [stalledAt](const QList<double>& at) {
            for (double t : at)
                if (t > stalledAt + 50)
                    return (t - stalledAt) / 1000.0;
            return -1.0;
        };
        halfOpen.deafOurs = firstAfter(ourAt);
        halfOpen.deafTheirs = firstAfter(theirAt);
        halfOpen.lostOurs = halfOpenWhispers
            - int(QSet<int>(throughRelay.whispersSeen.begin(), throughRelay.whispersSeen.end()).size());
        halfOpen.lostTheirs = halfOpenWhispers - int(QSet<int>(theirSeen.begin(), theirSeen.end()).size());
        throughRelay.supervisor->end();
    }

    // The server away for a long time, then back on its port.
    const auto outage = [&](int seconds, bool graceful, double* ours, double* theirs) {
        const int joinsBefore = station.joins, referenceBefore = referenceJoins;
        if (graceful)
            soketi.stop();
        else
            soketi.kill();
        waitUntil([] { return false; }, seconds * 1000);
        startPeer(soketi, {"realtime/soketi.mjs", "--port", soketiPort}, "^soketi ready (\\d+)$");
        const double back = wallClockMs();
        double ourAt = 0, theirAt = 0;
        waitForBothJoins(joinsBefore, referenceBefore, 120000, &ourAt, &theirAt);
        *ours = ourAt ? (ourAt - back) / 1000.0 : -1;
        *theirs = theirAt ? (theirAt - back) / 1000.0 : -1;
    };
    double outageOurs = -1, outageTheirs = -1, gracefulOurs = -1, gracefulTheirs = -1;
    if (outageSeconds > 0)
        outage(outageSeconds, false, &outageOurs, &outageTheirs);
    if (gracefulSeconds > 0)
        outage(gracefulSeconds, true, &gracefulOurs, &gracefulTheirs);

    std::printf("channel joined again after a server-side loss, loopback (ms)\n");
    std::printf("%-34s %6s %10s %10s %10s\n", "client", "count", "median", "p99", "max");
    std::printf("-- %d drops (every connection cut, server up)\n", drops);
    printRow("station (supervisor + client)", Spread::of(dropped.ours));
    printRow("pusher-js 8.6.0", Spread::of(dropped.theirs));
    std::printf("-- %d restarts (soketi killed and started again)\n", restarts);
    printRow("station (supervisor + client)", Spread::of(restarted.ours));
    printRow("pusher-js 8.6.0", Spread::of(restarted.theirs));
    if (restarts > 0) {
        std::printf("   where it goes: soketi's own restart, then each client behind it\n");
        printRow("soketi killed -> ready again", Spread::of(restarted.serverBack));
        printRow("station: ready -> socket open", Spread::of(restarted.ourOpenLag));
        printRow("station: ready -> channel joined", Spread::of(restarted.ourJoinLag));
        printRow("pusher-js: ready -> channel joined", Spread::of(restarted.theirJoinLag));
        std::printf("   whispers from pusher-js after each rejoin lost by the station: %d of %d\n",
                    restartWhispersLost, restarts);
        const double ours = Spread::of(restarted.ours).median, theirs = Spread::of(restarted.theirs).median;
        std::printf("   station median %s pusher-js median (%.1f vs %.1f ms)\n", ours <= theirs ? "<=" : ">", ours,
                    theirs);
    }
    if (halfOpenWhispers > 0) {
        std::printf("-- half-open route, %d whispers one a second, the route dropped after ten\n", halfOpenWhispers);
        std::printf("%-34s %12s %8s\n", "client", "deaf (s)", "lost");
        std::printf("%-34s %12.1f %8d\n", "station (supervisor + client)", halfOpen.deafOurs, halfOpen.lostOurs);
        std::printf("%-34s %12.1f %8d\n", "pusher-js 8.6.0", halfOpen.deafTheirs, halfOpen.lostTheirs);
    }
    if (outageSeconds > 0 || gracefulSeconds > 0) {
        std::printf("-- server away, from its return to the channel joined (s)\n");
        std::printf("%-34s %12s %12s\n", "client", "killed", "graceful");
        std::printf("%-34s %12.1f %12.1f\n", "station (supervisor + client)", outageOurs, gracefulOurs);
        std::printf("%-34s %12.1f %12.1f\n", "pusher-js 8.6.0", outageTheirs, gracefulTheirs);
        std::printf("(killed: %d s away; graceful: SIGTERM, %d s away)\n", outageSeconds, gracefulSeconds);
    }
    std::fflush(stdout);
    reference.stop();
    station.supervisor->end();

    if (stormMinutes <= 0)
        return 0;

    // A server that turns every connection away after the handshake.
    NodePeer refusing, ourRelay, theirRelay, refused;
    QString refusingPort, ourRelayPort, theirRelayPort;
    if (!startPeer(refusing, {"realtime/soketi.mjs", "--app-key", "another-key"}, "^soketi ready (\\d+)$",
                   &refusingPort)
        || !startPeer(ourRelay, {"realtime/drop_proxy.mjs", "--target", refusingPort}, "^proxy ready (\\d+)$",
                      &ourRelayPort)
        || !startPeer(theirRelay, {"realtime/drop_proxy.mjs", "--target", refusingPort}, "^proxy ready (\\d+)$",
                      &theirRelayPort))
        return 1;
    const double stormStart = wallClockMs();
    Station turnedAway;
    turnedAway.start(serviceUrl, ourRelayPort); // never joins: gives up waiting after 20 s
    refused.start({"realtime/member.mjs", "--port", theirRelayPort, "--channel", "presence-user.7", "--auth-url",
                   serviceUrl + "/api/broadcasting/auth", "--token", Token},
                  benchPeersDir());
    std::printf("\nopenings per minute against a server that closes each connection at once (pusher:error 4001)\n");
    std::printf("%-8s %10s %10s\n", "minute", "station", "pusher-js");
    int ourBefore = 0, theirBefore = 0;
    for (int m = 1; m <= stormMinutes; ++m) {
        waitUntil([&] { return wallClockMs() >= stormStart + 60000.0 * m; }, 70000);
        const int ours = countOf(ourRelay), theirs = countOf(theirRelay);
        std::printf("%-8d %10d %10d\n", m, ours - ourBefore, theirs - theirBefore);
        std::fflush(stdout);
        ourBefore = ours;
        theirBefore = theirs;
    }
    std::printf("station status: %s | %s\n", qPrintable(turnedAway.supervisor->connectionStatus()),
                qPrintable(turnedAway.supervisor->reason()));
    return 0;
}
