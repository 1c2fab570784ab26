// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/diagnostics.h"
#include "core/notice_queue.h"
#include "core/settings.h"
#include "event_wait.h"
#include "desk/card_desk.h"
#include "node_peer.h"
#include "platform/preferences_store.h"
#include "platform/qt_timers.h"
#include "realtime/network_channel_auth_http.h"
#include "realtime/qwebsocket_transport.h"
#include "recording_print_service.h"
#include "signin/sign_in_token.h"
#include "signin/user.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The session's live connection against the real peers: soketi, the
// service double as the authorisation endpoint, and a pusher-js member that
// whispers print requests. Printing stops at the recording print service;
// the end-to-end test takes it on to CUPS.

namespace {

const QString Token = QStringLiteral("7|live-connection-token");
const QRegularExpression MemberReady(QStringLiteral("^member ready (\\S+)$"));

QByteArray httpCall(const QString& method, const QString& url, const QByteArray& body = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = method == "GET" ? network.get(request) : network.post(request, body);
    waitUntil([&] { return reply->isFinished(); });
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

struct LiveStation : ::testing::Test
{
    NodePeer service, soketi, whisperer;
    QString serviceUrl;
    int port = 0;
    QTemporaryDir dir;
    std::unique_ptr<PreferencesStore> prefs;
    // The token in that file: these tests bring no keyring.
    std::unique_ptr<SignInToken> token;
    std::unique_ptr<Settings> settings;
    QtTimers timers;
    NoticeQueue notices{timers};
    RecordingPrintService printService;
    NetworkChannelAuthHttp authHttp;
    std::unique_ptr<CardDesk> desk;
    QStringList statuses; // each status the card showed, in order
    QStringList lines;
    Diagnostics::Listener previous;
    // The socket's own recovery gives up after this (a minute in the station).
    qint64 socketRecoveryGiveUpMs = RealtimeOptions{}.recoveryGiveUpMs;

    void SetUp() override
    {
        if (QStandardPaths::findExecutable("node").isEmpty())
            GTEST_FAIL() << "node is needed for the real peers";
        previous = Diagnostics::setListener([this](const QString& l) { lines << l; });
        serviceUrl = startServicePeer(service, Token, 7);
        ASSERT_FALSE(serviceUrl.isEmpty()) << service.output().toStdString();
    }
    void TearDown() override
    {
        desk.reset();
        Diagnostics::setListener(std::move(previous));
    }

    void startSoketi(int onPort, const QString& appKey = QStringLiteral("app-key"))
    {
        const QString error = startSoketiPeer(soketi, onPort, &port, {QStringLiteral("--app-key"), appKey});
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    void startStation()
    {
        prefs = std::make_unique<PreferencesStore>(dir.filePath("preferences.json"));
        prefs->writeText("auth_token", Token);
        token = std::make_unique<SignInToken>(*prefs, nullptr);
        settings = std::make_unique<Settings>(Settings::Pairs{{"API_BASE_URL", serviceUrl},
                                                              {"NUXT_PUBLIC_PUSHER_APP_KEY", "app-key"},
                                                              {"NUXT_PUBLIC_PUSHER_HOST", "127.0.0.1"},
                                                              {"NUXT_PUBLIC_PUSHER_PORT", QString::number(port)},
                                                              {"NUXT_PUBLIC_PUSHER_SCHEME", "http"},
                                                              {"NUXT_PUBLIC_PUSHER_APP_CLUSTER", "eu"}});
        DeskServices s;
        s.timers = &timers;
        s.preferences = prefs.get();
        s.token = token.get();
        s.settings = settings.get();
        s.printService = &printService;
        s.notices = &notices;
        s.clientFactory = [this](const RealtimeOptions& o) {
            RealtimeOptions options = o;
            options.recoveryGiveUpMs = socketRecoveryGiveUpMs;
            return std::make_unique<RealtimeClient>(
                options, RealtimeClient::Services{&timers, QWebSocketTransport::factory(), &authHttp});
        };
        desk = std::make_unique<CardDesk>(7, QStringLiteral("Live"), s);
        QObject::connect(&desk->connection(), &ConnectionSupervisor::statusChanged, [this] {
            statuses << (desk->connection().isConnected() ? "+ " : "- ") + desk->connection().connectionStatus();
        });
        desk->start();
        ASSERT_TRUE(waitUntil([&] { return !printService.listings.empty(); }));
        printService.answerListing(0, {Json{{"url", "ipp://localhost/printers/roll-a"}, {"name", "Roll A"}}});
    }

    bool green(int timeoutMs = 20000)
    {
        return waitUntil([&] { return desk->connection().isConnected(); }, timeoutMs);
    }

    void startWhisperer()
    {
        ASSERT_TRUE(
            whisperer.start({"realtime/member.mjs", "--port", QString::number(port), "--channel", "presence-user.7",
                             "--auth-url", serviceUrl + "/api/broadcasting/auth", "--token", Token},
                            peersDir()));
        ASSERT_TRUE(whisperer.waitForLine(MemberReady).hasMatch()) << whisperer.output().toStdString();
    }

    // The game names of the print requests that reached the station, in
    // order of arrival (each one that arrives starts one job).
    QStringList receivedNames() const
    {
        QStringList names;
        for (const QString& l : lines.filter("Print-game whisper received: ")) {
            const Json data = Json::parse(l.section(": ", 1).toStdString(), nullptr, false);
            names << QString::fromStdString(data.value("name", std::string("?")));
        }
        return names;
    }

    std::vector<Json> authRequests()
    {
        const Json all = Json::parse(httpCall("GET", serviceUrl + "/__control/requests").toStdString(), nullptr, false);
        std::vector<Json> found;
        for (const Json& r : all)
            if (r.value("url", "") == "/api/broadcasting/auth")
                found.push_back(r);
        return found;
    }
    int openingsAsked() const { return lines.filter("Attempting to connect to: ").size(); }
};

} // namespace

TEST_F(LiveStation, AnAuthorisationThatFailsTwiceIsRetriedAndTheNextWhisperPrintsWithoutASocketDrop)
{
    // The API restarts: two 500s, the first also setting a cookie that
    // must never come back.
    httpCall("POST", serviceUrl + "/__control/override",
             R"({"route":"POST /api/broadcasting/auth","status":500,"times":2,"contentType":"text/html",
                 "body":"<html>restarting</html>","headers":[["Set-Cookie","session=account-a; Path=/"]]})");
    startSoketi(0);
    startStation();
    ASSERT_TRUE(green()) << statuses.join('\n').toStdString() << "\n" << lines.join('\n').toStdString();
    EXPECT_TRUE(statuses.contains("- Not receiving print requests. Retrying...")) << statuses.join('\n').toStdString();
    EXPECT_FALSE(statuses.contains("- Reconnecting...")) << "the socket stayed up";
    EXPECT_EQ(openingsAsked(), 2) << "creation and the set-up's connect(), nothing more";

    const auto requests = authRequests();
    ASSERT_EQ(requests.size(), 3u);
    for (const Json& r : requests)
        for (const Json& h : r["headers"])
            EXPECT_NE(QString::fromStdString(h[0].get<std::string>()).toLower(), "cookie") << r.dump();

    startWhisperer();
    whisperer.write(R"(whisper {"id":1,"name":"After the restart"})");
    ASSERT_TRUE(waitUntil([&] { return printService.jobs.size() == 1; })) << lines.join('\n').toStdString();
    EXPECT_FALSE(desk->connection().lastPrintRequest().isEmpty());
}

TEST_F(LiveStation, AServerWithAnotherAppKeyIsShownInRedAndTheStationRecoversOnceTheKeyIsRight)
{
    startSoketi(0, QStringLiteral("another-key"));
    startStation();
    ASSERT_TRUE(waitUntil([&] { return !desk->connection().reason().isEmpty(); }))
        << statuses.join('\n').toStdString();
    EXPECT_FALSE(desk->connection().isConnected());
    EXPECT_TRUE(desk->connection().reason().contains("app-key")) << desk->connection().reason().toStdString();
    EXPECT_TRUE(desk->connection().offersReconnect());

    // The configuration is fixed on the server; nobody touches the station.
    soketi.kill();
    startSoketi(port, QStringLiteral("app-key"));
    ASSERT_TRUE(green(60000)) << statuses.join('\n').toStdString() << "\n" << lines.join('\n').toStdString();
    EXPECT_TRUE(desk->connection().reason().isEmpty());
    startWhisperer();
    whisperer.write(R"(whisper {"id":1,"name":"Right key"})");
    ASSERT_TRUE(waitUntil([&] { return printService.jobs.size() == 1; })) << lines.join('\n').toStdString();
}

TEST_F(LiveStation, TwentyServerRestartsInARowEachWhisperAfterTheRejoinPrintsExactlyOnce)
{
    startSoketi(0);
    startStation();
    ASSERT_TRUE(green());
    startWhisperer();
    QStringList expected;
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE(i);
        soketi.kill();
        ASSERT_TRUE(waitUntil([&] { return !desk->connection().isConnected(); }));
        startSoketi(port);
        ASSERT_TRUE(green()) << statuses.join('\n').toStdString();
        whisperer.write("reconnect");
        // A ready line before "reconnecting" may be the old connection's.
        ASSERT_TRUE(whisperer.waitForLine(QRegularExpression(QStringLiteral("^reconnecting$"))).hasMatch());
        ASSERT_TRUE(whisperer.waitForLine(MemberReady).hasMatch()) << whisperer.output().toStdString();
        const QString name = QStringLiteral("Restart %1").arg(i);
        whisperer.write(QStringLiteral(R"(whisper {"id":%1,"name":"%2"})").arg(i).arg(name));
        expected << name;
        ASSERT_TRUE(waitUntil([&] { return printService.jobs.size() == size_t(i); })) << lines.join('\n').toStdString();
        printService.answerJob(size_t(i - 1), PrintOutcome{true, std::nullopt, 0, QString()});
    }
    // Nothing arrives twice, late.
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(receivedNames(), expected);
    EXPECT_EQ(printService.jobs.size(), 20u);
}

// A route that stops carrying traffic without closing anything (Wi-Fi
// roaming, a NAT that forgot the connection): the relay between the station
// and soketi stalls. The card turns red within seconds, not when the
// protocol's keep-alive runs out two minutes later, and the connection is
// back within seconds of the route.
TEST_F(LiveStation, AHalfOpenRouteTurnsRedWithinSecondsAndHealsWithinSecondsOfItsReturn)
{
    startSoketi(0);
    const int soketiPort = port;
    NodePeer relay;
    ASSERT_TRUE(relay.start({"realtime/drop_proxy.mjs", "--target", QString::number(soketiPort)}, peersDir()));
    const auto ready = relay.waitForLine(QRegularExpression(QStringLiteral("^proxy ready (\\d+)$")));
    ASSERT_TRUE(ready.hasMatch()) << relay.output().toStdString();
    port = ready.captured(1).toInt(); // the station goes through the relay
    startStation();
    ASSERT_TRUE(green()) << statuses.join('\n').toStdString();
    port = soketiPort; // the web app's member does not
    startWhisperer();
    whisperer.write(R"(whisper {"id":1,"name":"Before the drop"})");
    ASSERT_TRUE(waitUntil([&] { return printService.jobs.size() == 1; })) << lines.join('\n').toStdString();

    relay.write("stall");
    ASSERT_TRUE(relay.waitForLine(QRegularExpression(QStringLiteral("^stalled \\d+$"))).hasMatch());
    // At most 10 s without a pong; a little slack for a loaded machine.
    ASSERT_TRUE(waitUntil([&] { return !desk->connection().isConnected(); }, 12000))
        << statuses.join('\n').toStdString() << "\n"
        << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.filter("no answer from the server for 10 s").isEmpty()) << lines.join('\n').toStdString();

    // Down for a while: tries are made meanwhile and hang or fail.
    waitUntil([] { return false; }, 8000);
    EXPECT_FALSE(desk->connection().isConnected());
    relay.write("resume");
    ASSERT_TRUE(relay.waitForLine(QRegularExpression(QStringLiteral("^resumed \\d+$"))).hasMatch());
    // A try that started while the route was down may hang to its 10 s
    // limit; the next one comes within 5 s of it.
    ASSERT_TRUE(green(17000)) << statuses.join('\n').toStdString() << "\n" << lines.join('\n').toStdString();

    whisperer.write(R"(whisper {"id":2,"name":"After the drop"})");
    ASSERT_TRUE(waitUntil([&] { return printService.jobs.size() == 2; })) << lines.join('\n').toStdString();
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(receivedNames(), QStringList({"Before the drop", "After the drop"}));
}

// The server away far longer than the socket's own recovery lasts: the
// station keeps trying every few seconds and is back within seconds of the
// server's return. (The sanitizer build runs this too: the socket that gave
// up must not be touched again.)
TEST_F(LiveStation, LongAfterTheSocketGaveUpTheChannelIsJoinedWithinSecondsOfTheServersReturn)
{
    // The minute the socket's own recovery waits, shortened: what is tested
    // is the time after it, when only the supervisor's tries remain.
    socketRecoveryGiveUpMs = 15000;
    startSoketi(0);
    startStation();
    ASSERT_TRUE(green());
    soketi.kill();
    ASSERT_TRUE(waitUntil([&] { return !desk->connection().isConnected(); }));
    waitUntil([] { return false; }, socketRecoveryGiveUpMs + 5000);
    const int openings = openingsAsked();
    waitUntil([] { return false; }, 30000);
    EXPECT_FALSE(desk->connection().isConnected());
    // Long after the socket's own recovery gave up, still a try every few
    // seconds.
    EXPECT_GE(openingsAsked() - openings, 5) << lines.join('\n').toStdString();

    startSoketi(port);
    // Tries come at most 4.8 s apart; the opening and the join take little.
    ASSERT_TRUE(green(6500)) << statuses.join('\n').toStdString() << "\n" << lines.join('\n').toStdString();
    startWhisperer();
    whisperer.write(R"(whisper {"id":1,"name":"After the outage"})");
    ASSERT_TRUE(waitUntil([&] { return printService.jobs.size() == 1; })) << lines.join('\n').toStdString();
}
