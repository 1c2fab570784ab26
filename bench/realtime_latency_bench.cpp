// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Whisper latency on loopback: the time from a whisper sent by a pusher-js
// member to the station's callback receiving it, beside the same figure for a
// second pusher-js client (the reference) receiving the same whispers, in the
// same run. Starts its own soketi and service double; prints figures only.
//
//   realtime_latency_bench [whispers=1000] [gapMs=5]
#include "bench_peers.h"
#include "channel_events.h"
#include "event_wait.h"
#include "platform/qt_timers.h"
#include "realtime/network_channel_auth_http.h"
#include "realtime/qwebsocket_transport.h"
#include "realtime/realtime_client.h"
#include "sample_spread.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QString Token = QStringLiteral("7|bench-token");

// Prints the peer's own output under the message, since the reason a member did not join shows up
// there, and returns 1 so that main can pass it straight on as the exit code.
int fail(const char* what, const NodePeer& peer)
{
    std::fprintf(stderr, "%s\n%s\n", what, qPrintable(peer.output()));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int whispers = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int gapMs = argc > 2 ? std::atoi(argv[2]) : 5;
    const QRegularExpression ready(QStringLiteral("^member ready "));

    RealtimePeers stack;
    // The same token goes to the peers here, into the station's auth header and to both members;
    // the 7 recurs in the channel names below, so these change together.
    if (!stack.start(Token, 7))
        return 1;
    const QString authUrl = stack.authUrl();
    const QString port = stack.soketiPort;
    NodePeer sender, reference;

    // The station.
    QtTimers timers;
    // The client is handed pointers to the timers and this object, so both are declared before it
    // and destroyed after it.
    NetworkChannelAuthHttp http;
    RealtimeOptions options;
    options.appKey = "app-key";
    options.host = "127.0.0.1";
    options.wsPort = options.wssPort = port.toInt();
    options.cluster = "eu";
    options.authEndpoint = authUrl;
    options.authHeaders = {{"Authorization", "Bearer " + Token}, {"x-is-printer", "true"}};
    RealtimeClient client(options, {&timers, QWebSocketTransport::factory(), &http});
    ChannelSubscription& sub = client.subscribePresence("user.7");
    bool stationReady = false;
    std::vector<double> station, referenceSamples;
    // Both receivers check this flag and drop what arrives while it is false, which keeps the
    // warm-up whispers out of the samples.
    bool measuring = false;
    QObject::connect(&sub, &ChannelSubscription::subscriptionSucceeded, [&](const Json&) { stationReady = true; });
    onWhisper(sub, "print-game", [&](const Json& data) {
        // The clock is read before the data is looked at, so the lookup does not count as latency.
        // Send and receive times come from different processes, hence wall-clock time rather than
        // a timer local to one of them.
        const double now = wallClockMs();
        if (measuring && data.contains("sentAtMs") && data["sentAtMs"].is_number())
            station.push_back(now - data["sentAtMs"].get<double>());
    });
    if (!waitUntil([&] { return stationReady; }, 20000)) {
        std::fprintf(stderr, "the station did not join the channel\n");
        return 1;
    }

    // The reference receiver and the sender, both pusher-js.
    const QStringList memberArgs = {"realtime/member.mjs", "--port", port,      "--channel", "presence-user.7",
                                    "--auth-url",          authUrl,  "--token", Token};
    // The third field of the line is the receive time and the rest is the data, joined again
    // because the JSON may hold spaces. A line "received client-print-game 1500.5
    // {"sentAtMs":1498.0}" gives a sample of 2.5 ms. Using the time in the line leaves out the
    // delay of reading it here.
    reference.onLine = [&](const QString& line) {
        if (!measuring || !line.startsWith("received client-print-game "))
            return;
        const QStringList parts = line.split(' ');
        const Json data = Json::parse(parts.mid(3).join(' ').toStdString(), nullptr, false);
        if (data.is_object() && data.contains("sentAtMs"))
            referenceSamples.push_back(parts[2].toDouble() - data["sentAtMs"].get<double>());
    };
    if (!reference.start(memberArgs, benchPeersDir()) || !reference.waitForLine(ready).hasMatch())
        return fail("the reference client did not join", reference);
    if (!sender.start(memberArgs, benchPeersDir()) || !sender.waitForLine(ready).hasMatch())
        return fail("the sender did not join", sender);

    // Warm up both receivers, then measure.
    const QRegularExpression sent(QStringLiteral("^whispered "));
    sender.write(QStringLiteral("burst 50 %1").arg(gapMs));
    sender.waitForLine(sent, 60000);
    // The condition is never true, so this is a plain pause of 500 ms: warm-up whispers still on
    // their way arrive before measuring starts and cannot raise the counts.
    waitUntil([] { return false; }, 500);
    measuring = true;
    sender.write(QStringLiteral("burst %1 %2").arg(whispers).arg(gapMs));
    sender.waitForLine(sent, 120000);
    // Running out of time here does not end the run: the figures are still printed, and the counts
    // decide the exit code.
    waitUntil([&] { return int(station.size()) >= whispers && int(referenceSamples.size()) >= whispers; }, 30000);

    const Spread s = Spread::of(station), r = Spread::of(referenceSamples);
    std::printf("whisper latency on loopback, %d whispers %d ms apart (ms)\n", whispers, gapMs);
    std::printf("%-28s %8s %8s %8s %8s %8s\n", "receiver", "count", "median", "p99", "mean", "max");
    std::printf("%-28s %8zu %8.3f %8.3f %8.3f %8.3f\n", "station (RealtimeClient)", s.count, s.median, s.p99, s.mean,
                s.max);
    std::printf("%-28s %8zu %8.3f %8.3f %8.3f %8.3f\n", "reference (pusher-js)", r.count, r.median, r.p99, r.mean,
                r.max);
    std::fflush(stdout);
    // Each receiver must have exactly one sample per whisper: 999 of 1000 gives 2, while a failed
    // set-up gives 1.
    return s.count == size_t(whispers) && r.count == size_t(whispers) ? 0 : 2;
}
