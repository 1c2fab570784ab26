// Recovery of the live connection on loopback, beside pusher-js in the same
// run, through the home screen's own supervision (ConnectionSupervisor on
// the real RealtimeClient):
//
//  1. server-side drops: a relay in front of soketi cuts every connection at
//     once; the time from the cut to the account channel joined again;
//  2. server restarts: soketi killed and started again on its port; the same
//     time;
//  3. openings per minute against a server that completes each handshake and
//     closes at once (soketi with another app key: pusher:error 4001 and a
//     close), counted by a relay, minute by minute.
//
//   realtime_recovery_bench [drops=100] [restarts=10] [stormMinutes=3]
//
// Starts its own soketi, service double and relays; prints figures only.
#include "bench_peers.h"
#include "event_wait.h"
#include "sample_spread.h"
#include "core/settings.h"
#include "home/connection_supervisor.h"
#include "platform/preferences_store.h"
#include "platform/qt_timers.h"
#include "realtime/network_channel_auth_http.h"
#include "realtime/qwebsocket_transport.h"

#include <QCoreApplication>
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
struct Station {
    QTemporaryDir dir;
    PreferencesStore prefs{dir.filePath("preferences.json")};
    std::unique_ptr<Settings> settings;
    QtTimers timers;
    NetworkChannelAuthHttp http;
    std::unique_ptr<ConnectionSupervisor> supervisor;
    int joins = 0;

    bool start(const QString& serviceUrl, const QString& port)
    {
        bool stored = false;
        prefs.open(nullptr, [&](PreferencesStore* s) {
            s->writeText("auth_token", Token, nullptr, [&](bool) { stored = true; });
        });
        waitUntil([&] { return stored; });
        settings = std::make_unique<Settings>(Settings::Pairs{{"API_BASE_URL", serviceUrl},
                                                             {"NUXT_PUBLIC_PUSHER_APP_KEY", "app-key"},
                                                             {"NUXT_PUBLIC_PUSHER_HOST", "127.0.0.1"},
                                                             {"NUXT_PUBLIC_PUSHER_PORT", port},
                                                             {"NUXT_PUBLIC_PUSHER_SCHEME", "http"},
                                                             {"NUXT_PUBLIC_PUSHER_APP_CLUSTER", "eu"}});
        supervisor = std::make_unique<ConnectionSupervisor>(
            timers, prefs, *settings,
            [this](const RealtimeOptions& o) {
                return std::make_unique<RealtimeClient>(o, RealtimeClient::Services{&timers, QWebSocketTransport::factory(), &http});
            },
            [this](RealtimeClient& client) {
                client.subscribePresence("user.7").onSubscriptionSucceeded([this](const Json&) { ++joins; });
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

    RealtimePeers stack;
    NodePeer relay, reference;
    QString relayPort;
    if (!stack.start(Token, 7)
        || !startPeer(relay, {"realtime/drop_proxy.mjs", "--target", stack.soketiPort}, "^proxy ready (\\d+)$", &relayPort))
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

    // One drop: both clients lose their connection in the same instant.
    auto measure = [&](const std::function<void()>& drop, std::vector<double>& ours, std::vector<double>& theirs) {
        const int joinsBefore = station.joins, referenceBefore = referenceJoins;
        const double cut = wallClockMs();
        drop();
        double ourAt = 0, theirAt = 0;
        waitUntil([&] {
            if (!ourAt && station.joins > joinsBefore)
                ourAt = wallClockMs();
            if (!theirAt && referenceJoins > referenceBefore)
                theirAt = wallClockMs();
            return ourAt && theirAt;
        }, 60000);
        if (ourAt)
            ours.push_back(ourAt - cut);
        if (theirAt)
            theirs.push_back(theirAt - cut);
        waitUntil([] { return false; }, 200); // let both settle before the next cut
    };

    std::vector<double> dropOurs, dropTheirs, restartOurs, restartTheirs;
    for (int i = 0; i < drops; ++i)
        measure([&] { relay.write("drop"); }, dropOurs, dropTheirs);
    for (int i = 0; i < restarts; ++i)
        measure([&] {
            soketi.kill();
            startPeer(soketi, {"realtime/soketi.mjs", "--port", soketiPort}, "^soketi ready (\\d+)$");
        }, restartOurs, restartTheirs);

    std::printf("channel joined again after a server-side loss, loopback (ms)\n");
    std::printf("%-34s %6s %10s %10s %10s\n", "client", "count", "median", "p99", "max");
    std::printf("-- %d drops (every connection cut, server up)\n", drops);
    printRow("station (supervisor + client)", Spread::of(dropOurs));
    printRow("pusher-js 8.6.0", Spread::of(dropTheirs));
    std::printf("-- %d restarts (soketi killed and started again)\n", restarts);
    printRow("station (supervisor + client)", Spread::of(restartOurs));
    printRow("pusher-js 8.6.0", Spread::of(restartTheirs));
    std::fflush(stdout);
    reference.stop();
    station.supervisor->dispose();

    // A server that turns every connection away after the handshake.
    NodePeer refusing, ourRelay, theirRelay, refused;
    QString refusingPort, ourRelayPort, theirRelayPort;
    if (!startPeer(refusing, {"realtime/soketi.mjs", "--app-key", "another-key"}, "^soketi ready (\\d+)$", &refusingPort)
        || !startPeer(ourRelay, {"realtime/drop_proxy.mjs", "--target", refusingPort}, "^proxy ready (\\d+)$", &ourRelayPort)
        || !startPeer(theirRelay, {"realtime/drop_proxy.mjs", "--target", refusingPort}, "^proxy ready (\\d+)$", &theirRelayPort))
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
