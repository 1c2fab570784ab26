// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "channel_events.h"
#include "diagnostic_capture.h"
#include "event_wait.h"
#include "node_peer.h"
#include "platform/qt_timers.h"
#include "realtime/network_channel_auth_http.h"
#include "realtime/qwebsocket_transport.h"
#include "realtime/realtime_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace {

// Shared by three parties: the service double is started with it, the client sends it as its
// bearer header, and the whispering member is given it as an argument. The test ends by checking
// that it was not logged.
const QString Token = QStringLiteral("7|station-test-token");
// Matches a whole output line of the member script, by which it tells that it has joined. The test
// waits for it before it writes commands to the script.
const QRegularExpression MemberReady(QStringLiteral("^member ready (\\S+)$"));

// The authorisation requests the service double received, oldest first.
std::vector<Json> authRequests(const QString& serviceUrl)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(serviceUrl + "/__control/requests")));
    // Turns the asynchronous request into a plain call: events are processed until the reply is
    // complete.
    waitUntil([&] { return reply->isFinished(); });
    // Parsing without exceptions: an empty or broken answer gives a value that is no array, and so
    // an empty result, and the caller's check of the count fails instead of the test throwing.
    const Json all = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    std::vector<Json> found;
    if (all.is_array())
        for (const Json& r : all)
            if (r.value("url", "") == "/api/broadcasting/auth")
                found.push_back(r);
    return found;
}

// Starts the real peers for a test: a service double that answers authorisation requests and a
// soketi server. The whispering member is started by the test itself, since it can join only once
// both are running.
struct SoketiFixture : ::testing::Test
{
    NodePeer service, soketi, whisperer;
    QString serviceUrl;
    int port = 0;

    void SetUp() override
    {
        // A missing node is a failure and not a skip, so the test cannot drop out unnoticed. The
        // fatal failure also keeps the test body from running.
        if (QStandardPaths::findExecutable("node").isEmpty())
            GTEST_FAIL() << "node is needed for the real peers";
        serviceUrl = startServicePeer(service, Token, 7);
        ASSERT_FALSE(serviceUrl.isEmpty()) << service.output().toStdString();
        startSoketi(0);
    }

    // Stores the port in use in the fixture. The first start passes 0 and takes what it gets; a
    // restart passes the stored port, as the client goes on using the one it was configured with.
    void startSoketi(int onPort)
    {
        const QString error = startSoketiPeer(soketi, onPort, &port);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // Reads the service address and the port at the time of the call, so it is of use only after
    // SetUp.
    RealtimeOptions options() const
    {
        RealtimeOptions o;
        o.appKey = "app-key";
        o.host = "127.0.0.1";
        o.wsPort = o.wssPort = port;
        o.cluster = "eu";
        o.authEndpoint = serviceUrl + "/api/broadcasting/auth";
        // The order counts: the test checks that the service receives authorization ahead of
        // x-is-printer.
        o.authHeaders = {{"Authorization", "Bearer " + Token}, {"x-is-printer", "true"}};
        return o;
    }

    // The script comes first, then the options common to all members; the extra ones decide how a
    // member is authorised, by signing for a given user or by asking the service.
    QStringList memberArgs(const QStringList& extra) const
    {
        return QStringList{"realtime/member.mjs", "--port", QString::number(port), "--channel", "presence-user.7"}
        + extra;
    }
};

} // namespace

TEST_F(SoketiFixture, JoinsThePresenceChannelReceivesWhispersAndComesBackAfterARestart)
{
    // Created first, so that it records from the start; the lines serve as failure messages and
    // for the token check at the end.
    DiagnosticCapture diagnostics;
    QtTimers timers;
    NetworkChannelAuthHttp http;
    // The timers and the HTTP object are handed over as pointers, so they are declared above and
    // outlive the client.
    RealtimeClient client(options(), {&timers, QWebSocketTransport::factory(), &http});
    QStringList states;
    std::vector<Json> errors;
    QObject::connect(&client, &RealtimeClient::stateChanged, [&](const RealtimeState& s) { states << s.toString(); });
    QObject::connect(&client, &RealtimeClient::protocolError, [&](const Json& e) { errors.push_back(e); });
    client.connect(); // as the connection set-up does, in the creation step

    // The name is given without its prefix; on the wire it becomes presence-user.7, as the
    // authorisation request below shows.
    ChannelSubscription& sub = client.subscribePresence("user.7");
    // Counts successful subscriptions: 1 after the first joining, 2 once the client has subscribed
    // again after the restart.
    int succeeded = 0;
    std::vector<Json> joined, left, whispers;
    QObject::connect(&sub, &ChannelSubscription::subscriptionSucceeded, [&](const Json& d) {
        ++succeeded;
        EXPECT_TRUE(d.contains("presence")) << d.dump();
    });
    QObject::connect(&sub, &ChannelSubscription::memberJoined, [&](const Json& d) { joined.push_back(d); });
    QObject::connect(&sub, &ChannelSubscription::memberLeft, [&](const Json& d) { left.push_back(d); });
    onWhisper(sub, "print-game", [&](const Json& d) { whispers.push_back(d); });

    ASSERT_TRUE(waitUntil([&] { return succeeded == 1; }, 20000)) << diagnostics.lines.join('\n').toStdString();
    EXPECT_EQ(states, QStringList({"connecting", "connecting", "connected"}));
    const QString firstSocketId = client.socketId().value_or(QString());
    ASSERT_FALSE(firstSocketId.isEmpty());

    // The authorisation request as the endpoint received it.
    auto requests = authRequests(serviceUrl);
    // Exactly one, because no other member has asked the service yet; the visitor started later
    // signs for itself.
    ASSERT_EQ(requests.size(), 1u);
    const Json& request = requests[0];
    EXPECT_EQ(request["body"], ("channel_name=presence-user.7&socket_id=" + firstSocketId).toStdString());
    // Header names in the order received, put in lower case because HTTP does not distinguish case
    // in them.
    std::vector<std::string> names;
    for (const Json& h : request["headers"])
        names.push_back(QString::fromStdString(h[0].get<std::string>()).toLower().toStdString());
    // Gives the position of a name, or the size of the list if it is missing. A missing
    // x-is-printer thus fails its comparison with content-type, since nothing lies beyond the
    // size.
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    ASSERT_LT(at("authorization"), long(names.size()));
    EXPECT_LT(at("authorization"), at("x-is-printer"));
    EXPECT_LT(at("x-is-printer"), at("content-type"));
    for (const Json& h : request["headers"])
        if (QString::fromStdString(h[0].get<std::string>()).toLower() == "content-type") {
            EXPECT_EQ(h[1], "application/x-www-form-urlencoded; charset=utf-8");
        }

    // Another user comes and goes.
    NodePeer visitor;
    ASSERT_TRUE(visitor.start(memberArgs({"--sign-as", "8"}), peersDir()));
    ASSERT_TRUE(visitor.waitForLine(MemberReady).hasMatch()) << visitor.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return joined.size() == 1; }));
    EXPECT_EQ(joined[0]["user_id"], "8");
    EXPECT_EQ(joined[0]["user_info"]["name"], "member 8");
    visitor.write("leave");
    ASSERT_TRUE(waitUntil([&] { return left.size() == 1; }));
    // The whole object is compared: a leaving member is reported by its id alone, without the
    // user_info that came with the joining.
    EXPECT_EQ(left[0], Json::parse(R"({"user_id":"8"})"));

    // The web app's member whispers a print request.
    ASSERT_TRUE(whisperer.start(memberArgs({"--auth-url", serviceUrl + "/api/broadcasting/auth", "--token", Token}),
                                peersDir()));
    ASSERT_TRUE(whisperer.waitForLine(MemberReady).hasMatch()) << whisperer.output().toStdString();
    // Commands go to the script as text, here the word whisper followed by the JSON to send.
    whisperer.write(R"(whisper {"id":1,"name":"Semi-final"})");
    ASSERT_TRUE(waitUntil([&] { return whispers.size() == 1; })) << diagnostics.lines.join('\n').toStdString();
    EXPECT_EQ(whispers[0]["id"], 1);
    EXPECT_EQ(whispers[0]["name"], "Semi-final");

    // The server dies without a word and comes back on the same port.
    states.clear();
    soketi.kill();
    // The loss must have been noticed before the server returns, so that the test really goes
    // through the recovery.
    ASSERT_TRUE(waitUntil([&] { return states.contains("reconnecting"); }));
    startSoketi(port);
    // The test does not subscribe again, so a second success means that the client renewed the
    // subscription by itself.
    ASSERT_TRUE(waitUntil([&] { return succeeded == 2; }, 30000)) << states.join(", ").toStdString() << "\n"
                                                                  << diagnostics.lines.join('\n').toStdString();
    // Only the first two states and the last are fixed; what lies between depends on how many
    // tries fail while the server is starting.
    EXPECT_EQ(states.mid(0, 2), QStringList({"disconnected(1006,\"\")", "reconnecting"}));
    EXPECT_EQ(states.last(), "reconnected");
    const QString secondSocketId = client.socketId().value_or(QString());
    // A new connection gets a new socket id. As the authorisation request names that id, the
    // client has to ask again.
    EXPECT_NE(secondSocketId, firstSocketId);
    requests = authRequests(serviceUrl);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.back()["body"], ("channel_name=presence-user.7&socket_id=" + secondSocketId).toStdString());

    // pusher-js reconnects by itself; once it is back, the next whisper arrives.
    ASSERT_TRUE(whisperer.waitForLine(MemberReady, 30000).hasMatch()) << whisperer.output().toStdString();
    whisperer.write(R"(whisper {"id":2,"name":"Final"})");
    ASSERT_TRUE(waitUntil([&] { return whispers.size() == 2; })) << diagnostics.lines.join('\n').toStdString();
    EXPECT_EQ(whispers[1]["id"], 2);
    EXPECT_TRUE(errors.empty());
    // Covers everything captured during the run, including the loss of the connection and the
    // recovery.
    for (const QString& line : diagnostics.lines)
        EXPECT_FALSE(line.contains(Token)) << line.toStdString();
}
