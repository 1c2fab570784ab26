// Whisper latency on loopback: the time from a whisper sent by a pusher-js
// member to the station's callback receiving it, beside the same figure for a
// second pusher-js client (the reference) receiving the same whispers, in the
// same run. Starts its own soketi and service double; prints figures only.
//
//   realtime_latency_bench [whispers=1000] [gapMs=5]
#include "event_wait.h"
#include "node_peer.h"
#include "platform/qt_timers.h"
#include "realtime/network_channel_auth_http.h"
#include "realtime/qwebsocket_transport.h"
#include "realtime/realtime_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const QString Token = QStringLiteral("7|bench-token");

double wallClockMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

struct Figures {
    double median = 0, p99 = 0, mean = 0, max = 0;
    size_t count = 0;
};

Figures figuresOf(std::vector<double> samples)
{
    Figures f;
    f.count = samples.size();
    if (samples.empty())
        return f;
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * double(samples.size() - 1) + 0.5))]; };
    f.median = at(0.5);
    f.p99 = at(0.99);
    f.max = samples.back();
    double sum = 0;
    for (double s : samples)
        sum += s;
    f.mean = sum / double(samples.size());
    return f;
}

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
    const QString peers = QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../tests/peers"));
    const QRegularExpression ready(QStringLiteral("^member ready "));

    NodePeer service, soketi, sender, reference;
    if (!service.start({"service/server.mjs", "--port", "0", "--token", Token, "--user-id", "7"}, peers))
        return fail("cannot start the service double", service);
    auto serviceMatch = service.waitForLine(QRegularExpression("service-double listening (\\S+)"));
    if (!serviceMatch.hasMatch())
        return fail("the service double did not start", service);
    const QString authUrl = serviceMatch.captured(1) + "/api/broadcasting/auth";
    if (!soketi.start({"realtime/soketi.mjs"}, peers))
        return fail("cannot start soketi", soketi);
    auto soketiMatch = soketi.waitForLine(QRegularExpression("^soketi ready (\\d+)$"), 30000);
    if (!soketiMatch.hasMatch())
        return fail("soketi did not start", soketi);
    const QString port = soketiMatch.captured(1);

    // The station.
    QtTimers timers;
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
    bool measuring = false;
    sub.onSubscriptionSucceeded([&](const Json&) { stationReady = true; });
    sub.bindClientEvent("print-game", [&](const Json& data) {
        const double now = wallClockMs();
        if (measuring && data.contains("sentAtMs") && data["sentAtMs"].is_number())
            station.push_back(now - data["sentAtMs"].get<double>());
    });
    if (!waitUntil([&] { return stationReady; }, 20000)) {
        std::fprintf(stderr, "the station did not join the channel\n");
        return 1;
    }

    // The reference receiver and the sender, both pusher-js.
    const QStringList memberArgs = {"realtime/member.mjs", "--port", port, "--channel", "presence-user.7",
                                    "--auth-url", authUrl, "--token", Token};
    reference.onLine = [&](const QString& line) {
        if (!measuring || !line.startsWith("received client-print-game "))
            return;
        const QStringList parts = line.split(' ');
        const Json data = Json::parse(parts.mid(3).join(' ').toStdString(), nullptr, false);
        if (data.is_object() && data.contains("sentAtMs"))
            referenceSamples.push_back(parts[2].toDouble() - data["sentAtMs"].get<double>());
    };
    if (!reference.start(memberArgs, peers) || !reference.waitForLine(ready).hasMatch())
        return fail("the reference client did not join", reference);
    if (!sender.start(memberArgs, peers) || !sender.waitForLine(ready).hasMatch())
        return fail("the sender did not join", sender);

    // Warm up both receivers, then measure.
    const QRegularExpression sent(QStringLiteral("^whispered "));
    sender.write(QStringLiteral("burst 50 %1").arg(gapMs));
    sender.waitForLine(sent, 60000);
    waitUntil([] { return false; }, 500);
    measuring = true;
    sender.write(QStringLiteral("burst %1 %2").arg(whispers).arg(gapMs));
    sender.waitForLine(sent, 120000);
    waitUntil([&] { return int(station.size()) >= whispers && int(referenceSamples.size()) >= whispers; }, 30000);

    const Figures s = figuresOf(station), r = figuresOf(referenceSamples);
    std::printf("whisper latency on loopback, %d whispers %d ms apart (ms)\n", whispers, gapMs);
    std::printf("%-28s %8s %8s %8s %8s %8s\n", "receiver", "count", "median", "p99", "mean", "max");
    std::printf("%-28s %8zu %8.3f %8.3f %8.3f %8.3f\n", "station (RealtimeClient)", s.count, s.median, s.p99, s.mean, s.max);
    std::printf("%-28s %8zu %8.3f %8.3f %8.3f %8.3f\n", "reference (pusher-js)", r.count, r.median, r.p99, r.mean, r.max);
    std::fflush(stdout);
    return s.count == size_t(whispers) && r.count == size_t(whispers) ? 0 : 2;
}
