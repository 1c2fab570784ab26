// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "channel_events.h"
#include "client_fixture.h"

#include <gtest/gtest.h>

namespace {

// channel_data as an endpoint signs it: escapes, non-ASCII, a number written
// with a trailing zero, and an extra member. It must reach the server as the
// very same text.
const std::string SignedChannelData =
    R"({"user_id":7,"user_info":{"name":"Zo\u00eb \"Z\" \/ O'Neil","rate":1.50},"extra":[true,null]})";

// Puts channelData in as a text member, so dump() escapes it once and a single parse gives back
// the same characters. Writing it as a nested object would lose the spelling the tests compare.
QByteArray authBody(const std::string& channelData)
{
    Json body = Json::object();
    body["auth"] = "app-key:0123abcd";
    body["channel_data"] = channelData;
    return QByteArray::fromStdString(body.dump());
}

} // namespace

// Follows one subscription through its whole life: request, signed subscribe frame, confirmation,
// events, a lost connection and the second authorisation.
TEST(RealtimeClientProtocol, AuthorisesWithTheFormRequestAndSubscribesWithTheSignedDataUnchanged)
{
    ClientFixture f;
    f.create();
    ChannelSubscription& sub = f.client->subscribePresence(QStringLiteral("user.7"));
    // Comparing addresses shows that the short and the prefixed name lead to one object, not to
    // two that would each ask for authorisation.
    EXPECT_EQ(&f.client->subscribePresence(QStringLiteral("presence-user.7")), &sub) << "the same subscription";
    EXPECT_EQ(sub.name(), "presence-user.7");
    EXPECT_TRUE(f.http.requests.empty()) << "nothing to authorise before the connection is established";

    f.openLast();
    f.establish(QStringLiteral("123.456"));
    ASSERT_EQ(f.http.requests.size(), 1u);
    const ChannelAuthHttp::Request& request = f.http.requests[0].request;
    EXPECT_EQ(request.url, QUrl("http://127.0.0.1:8000/api/broadcasting/auth"));
    using H = std::vector<std::pair<QByteArray, QByteArray>>;
    // The vectors are compared in order: the headers from the options come first, as configured,
    // and the content type is added after them.
    EXPECT_EQ(request.headers,
              (H{{"Authorization", "Bearer secret-token"},
                 {"x-is-printer", "true"},
                 {"content-type", "application/x-www-form-urlencoded; charset=utf-8"}}));
    EXPECT_EQ(request.body, "channel_name=presence-user.7&socket_id=123.456");

    f.http.answerLast(ScriptedAuthHttp::json(200, authBody(SignedChannelData)));
    f.step();
    // Nothing but the subscribe frame may have gone out, which also makes the index below valid.
    ASSERT_EQ(f.sent().size(), 1);
    Json expected = Json::object();
    expected["event"] = "pusher:subscribe";
    expected["data"] = {
        {"channel", "presence-user.7"}, {"auth", "app-key:0123abcd"}, {"channel_data", SignedChannelData}};
    // Compares the text of the frame, so the order of members and the spacing count as well as the
    // values.
    EXPECT_EQ(f.sent()[0].toStdString(), expected.dump());
    // Undoes the one layer of escaping that the frame adds. Had the client parsed and rewritten
    // channel_data, 1.50 could have come back as 1.5 and the escapes in the name in another
    // spelling, and the signature would no longer match.
    EXPECT_EQ(Json::parse(f.sent()[0].toStdString())["data"]["channel_data"].get<std::string>(), SignedChannelData);
    EXPECT_FALSE(f.sent()[0].contains(QLatin1Char(' ')) && !f.sent()[0].contains("Zo")) << "compact";

    // The server confirms; members come and go; a whisper arrives.
    QStringList seen;
    // The recorders share one list, so the comparison below checks the order across the different
    // kinds of event as well as their data.
    QObject::connect(&sub, &ChannelSubscription::subscriptionSucceeded,
                     [&](const Json& d) { seen << "succeeded " + QString::fromStdString(d.dump()); });
    QObject::connect(&sub, &ChannelSubscription::memberJoined,
                     [&](const Json& d) { seen << "joined " + QString::fromStdString(d.dump()); });
    QObject::connect(&sub, &ChannelSubscription::memberLeft,
                     [&](const Json& d) { seen << "left " + QString::fromStdString(d.dump()); });
    // The name is given without the "client-" prefix that the frame carries.
    onWhisper(sub, QStringLiteral("print-game"),
              [&](const Json& d) { seen << "print " + QString::fromStdString(d.dump()); });
    // Here data is JSON inside text, while the whisper further down carries a plain object; the
    // callbacks must receive a decoded value in both cases.
    f.conn().receive(
        R"({"event":"pusher_internal:subscription_succeeded","channel":"presence-user.7","data":"{\"presence\":{\"count\":1}}"})");
    f.conn().receive(
        R"({"event":"pusher_internal:member_added","channel":"presence-user.7","data":"{\"user_id\":\"8\",\"user_info\":{}}"})");
    f.conn().receive(R"({"event":"client-print-game","channel":"presence-user.7","data":{"id":42,"name":"Final"}})");
    f.conn().receive(
        R"({"event":"pusher_internal:member_removed","channel":"presence-user.7","data":"{\"user_id\":\"8\"}"})");
    // Same event name but another channel: it must leave no entry in seen.
    f.conn().receive(R"({"event":"client-print-game","channel":"presence-user.99","data":{"id":1}})");
    f.step();
    EXPECT_TRUE(sub.subscribed());
    EXPECT_EQ(seen,
              QStringList({R"(succeeded {"presence":{"count":1}})", R"(joined {"user_id":"8","user_info":{}})",
                           R"(print {"id":42,"name":"Final"})", R"(left {"user_id":"8"})"}));

    // After the connection comes back, a new authorisation with the new id.
    f.conn().serverClose(1006, "");
    f.openLast();
    EXPECT_EQ(f.http.requests.size(), 1u) << "waits for connection-established";
    f.establish(QStringLiteral("789.1"));
    ASSERT_EQ(f.http.requests.size(), 2u);
    EXPECT_EQ(f.http.requests[1].request.body, "channel_name=presence-user.7&socket_id=789.1");
    // Being joined does not carry over to the new connection; it needs its own confirmation,
    // although the subscription object is the same.
    EXPECT_FALSE(sub.subscribed());
    f.http.answerLast(ScriptedAuthHttp::json(200, authBody(SignedChannelData)));
    f.step();
    // sent() reads the latest connection only, so this counts the subscribe on the new socket and
    // not the one sent before the drop.
    EXPECT_EQ(f.sent().size(), 1);
}

// Runs each kind of bad answer through the same checks: no subscribe frame, one diagnostic line
// giving the reason, a channel error only where expected, and another request after 1 s on the
// same socket.
TEST(RealtimeClientProtocol, AnAuthorisationThatFailsInAnyWayEndsWithoutSubscribeAndTheConnectionGoesOn)
{
    struct Case
    {
        const char* name;
        ChannelAuthHttpResponse response;
        // A fragment of the diagnostic, searched for anywhere in the line that names the channel.
        const char* line;
        // True for the answers whose HTTP status is the failure (403, 500, 302). An unusable body
        // under status 200 and an unreachable endpoint are reported in the diagnostics alone.
        bool channelErrorCallback;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"status 403", ScriptedAuthHttp::json(403, R"({"message":"Forbidden"})"), "answered with status 403", true},
        {"status 500 with HTML", ScriptedAuthHttp::json(500, "<html>oops</html>", "text/html"), "answered with status 500", true},
        {"redirect", ScriptedAuthHttp::json(302, ""), "answered with status 302", true},
        {"object without auth", ScriptedAuthHttp::json(200, R"({"channel_data":"{}"})"), "no \"auth\" member", false},
        {"JSON array", ScriptedAuthHttp::json(200, R"(["auth"])"), "JSON but not an object", false},
        {"JSON text", ScriptedAuthHttp::json(200, R"("auth")"), "JSON but not an object", false},
        {"auth a number", ScriptedAuthHttp::json(200, R"({"auth":5})"), "\"auth\" is not text", false},
        {"channel_data an object", ScriptedAuthHttp::json(200, R"({"auth":"a","channel_data":{}})"), "\"channel_data\" is not text", false},
        {"200 with HTML", ScriptedAuthHttp::json(200, "<html>login</html>", "text/html"), "not JSON", false},
        {"200 with broken UTF-8", ScriptedAuthHttp::json(200, "{\"auth\":\"\xC3\"}", "application/json"), "cannot be decoded", false},
        {"endpoint unreachable", ScriptedAuthHttp::unreachable(), "the request failed: Connection refused", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClientFixture f;
        f.create();
        ChannelSubscription& sub = f.client->subscribePresence(QStringLiteral("user.7"));
        QStringList channelErrors;
        // The leading dot asks for the event name as written, without a namespace in front, so
        // this listens for "pusher:error" on the channel.
        onChannelEvent(sub, ChannelSubscription::applicationEventName(QStringLiteral(".pusher:error")),
                       [&](const Json& d) { channelErrors << QString::fromStdString(d.dump()); });
        f.openLast();
        f.establish(QStringLiteral("1.2"));
        f.http.answerLast(c.response);
        f.step();
        EXPECT_TRUE(f.sent().isEmpty()) << c.name;
        // Both parts must stand in the same line; a reason logged without the channel name would
        // not count.
        bool lineFound = false;
        for (const QString& l : f.diagnostics.lines)
            lineFound =
                lineFound || (l.startsWith("Realtime: no subscription to presence-user.7") && l.contains(c.line));
        EXPECT_TRUE(lineFound) << c.name << "\n" << f.diagnostics.lines.join('\n').toStdString();
        EXPECT_EQ(channelErrors.size(), c.channelErrorCallback ? 1 : 0) << c.name;
        if (c.channelErrorCallback) {
            // value(0) yields an empty string when nothing was recorded, so a missing callback
            // fails the check instead of reading past the end of the list.
            EXPECT_TRUE(channelErrors.value(0).contains("presence-user.7")
                        && channelErrors.value(0).contains(QString::number(c.response.status)));
        }
        // The bearer token from the options goes out with the request and must not turn up in the
        // log when that request fails.
        for (const QString& l : f.diagnostics.lines)
            EXPECT_FALSE(l.contains("secret-token")) << c.name;
        // Changed rule: asked again 1 s later while the socket stays open (a
        // station that gave up here would stay connected and deaf); the
        // connection itself is untouched and answers pings.
        f.timers.advance(999);
        EXPECT_EQ(f.http.requests.size(), 1u) << c.name;
        f.timers.advance(1);
        // This second request is left unanswered, so the pong is the only frame the comparison
        // below can expect.
        EXPECT_EQ(f.http.requests.size(), 2u) << c.name;
        EXPECT_EQ(f.network.count(), 1) << c.name;
        f.conn().receive(R"({"event":"pusher:ping","data":{}})");
        f.step();
        EXPECT_EQ(f.sent(), QStringList({R"({"event":"pusher:pong","data":{}})"})) << c.name;
        EXPECT_TRUE(f.client->isConnected()) << c.name;
    }
}

// A channel signature covers the socket id, so an answer obtained for 1.1 is of no use on 2.2. The
// two auth texts differ to show which one was sent.
TEST(RealtimeClientProtocol, AnAnswerForAnEarlierConnectionIsNotSent)
{
    ClientFixture f;
    f.create();
    f.client->subscribePresence(QStringLiteral("user.7"));
    f.openLast();
    f.establish(QStringLiteral("1.1"));
    f.conn().serverClose(1006, "");
    f.openLast();
    f.establish(QStringLiteral("2.2"));
    ASSERT_EQ(f.http.requests.size(), 2u);
    // Answers by index because answerLast() is meant for the newest request, and here the older
    // one has to be answered while the newer is still waiting.
    f.http.answer(0, ScriptedAuthHttp::json(200, R"({"auth":"for-1.1"})"));
    f.step();
    // sent() already refers to the second connection, which is where a late answer would wrongly
    // have gone.
    EXPECT_TRUE(f.sent().isEmpty());
    f.http.answer(1, ScriptedAuthHttp::json(200, R"({"auth":"for-2.2"})"));
    f.step();
    ASSERT_EQ(f.sent().size(), 1);
    EXPECT_TRUE(f.sent()[0].contains("for-2.2"));
}

// Each frame goes to an established connection. Afterwards a ping must still be answered, no state
// change may have been reported, and the socket id must be the same.
TEST(RealtimeClientProtocol, BadFramesAreDroppedWithALineAndTheConnectionSurvives)
{
    struct Case
    {
        const char* name;
        // Takes the connection rather than a text, because one case has to deliver a binary frame.
        std::function<void(ScriptedConnection&)> send;
        // The start of the expected line. The huge frame therefore needs only the first few
        // characters of its excerpt here.
        const char* line;
    };
    // 4,194,304 characters, far above the 1000 that a diagnostic line has to stay below.
    const QString huge = QString(4 * 1024 * 1024, QLatin1Char('x'));
    // clang-format off
    const std::vector<Case> cases = {
        {"binary", [](ScriptedConnection& c) { c.receiveBinary(); }, "Realtime: dropped a frame that is not text"},
        {"not JSON", [](ScriptedConnection& c) { c.receive("hello"); }, "Realtime: dropped a frame (not JSON): hello"},
        {"JSON array", [](ScriptedConnection& c) { c.receive(R"(["event"])"); }, "Realtime: dropped a frame (not a JSON object)"},
        {"without event", [](ScriptedConnection& c) { c.receive(R"({"data":{}})"); }, "Realtime: dropped a frame (no \"event\" member)"},
        {"event not text", [](ScriptedConnection& c) { c.receive(R"({"event":1})"); }, "Realtime: dropped a frame (\"event\" is not text)"},
        {"huge, not JSON", [huge](ScriptedConnection& c) { c.receive(huge); }, "Realtime: dropped a frame (not JSON): xxxx"},
        {"nested beyond reason", [](ScriptedConnection& c) { c.receive(QString(100000, '[') + QString(100000, ']')); },
         "Realtime: dropped a frame (not JSON)"},
        {"number beyond a double", [](ScriptedConnection& c) { c.receive(R"({"event":"e","n":1e999})"); },
         "Realtime: dropped a frame (not JSON)"},
        {"lone surrogate escape", [](ScriptedConnection& c) { c.receive(R"({"event":"\ud800"})"); },
         "Realtime: dropped a frame (not JSON)"},
        {"raw NUL", [](ScriptedConnection& c) { c.receive(QStringLiteral("{\"event\":\"a") + QChar(0) + QStringLiteral("\"}")); },
         "Realtime: dropped a frame (not JSON)"},
        {"lone surrogate in the text", [](ScriptedConnection& c) { c.receive(QStringLiteral("{\"event\":\"") + QChar(0xD800) + QStringLiteral("\",")); },
         "Realtime: dropped a frame (not JSON)"},
        {"connection established without socket id",
         [](ScriptedConnection& c) { c.receive(R"({"event":"pusher:connection_established","data":"{}"})"); },
         "Realtime: dropped a connection-established message without a socket id"},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClientFixture f;
        // connected() clears the recorded states, so whatever is in the list later was caused by
        // the bad frame.
        f.connected();
        c.send(f.conn());
        f.step();
        EXPECT_TRUE(f.diagnostics.anyStartsWith(c.line)) << c.name << "\n"
                                                         << f.diagnostics.lines.join('\n').left(2000).toStdString();
        for (const QString& l : f.diagnostics.lines)
            EXPECT_LT(l.size(), 1000) << c.name << ": a diagnostic line holds no more than an excerpt";
        // The data is the text "7", and the pong carries the number 7: text that holds JSON is
        // decoded before it is sent back.
        f.conn().receive(R"({"event":"pusher:ping","data":"7"})");
        f.step();
        EXPECT_EQ(f.sent(), QStringList({R"({"event":"pusher:pong","data":7})"})) << c.name;
        EXPECT_TRUE(f.states.isEmpty()) << c.name;
        // Matters most for the greeting without an id: on a connection that already has one, it is
        // dropped and the old id stays in force.
        EXPECT_EQ(f.client->socketId(), QString("1.1")) << c.name;
    }
}

// Checks two things at once: how data is decoded, and which event names a callback registered
// under an application name answers to.
TEST(RealtimeClientProtocol, EventDataReachesCallbacksDecodedAsText)
{
    ClientFixture f;
    f.create();
    ChannelSubscription& sub = f.client->subscribePresence(QStringLiteral("user.7"));
    std::vector<Json> got;
    // A leading dot is removed and the rest taken literally, so ".NewPrintJob" matches the event
    // "NewPrintJob" but not one that is itself sent with the dot.
    onChannelEvent(sub, ChannelSubscription::applicationEventName(QStringLiteral(".NewPrintJob")),
                   [&](const Json& d) { got.push_back(d); });
    std::vector<Json> dotted;
    // Without a leading dot, the dots stand for namespace separators: this matches
    // App\Events\Print, which brings 3, and not the dotted spelling, which brings 4.
    onChannelEvent(sub, ChannelSubscription::applicationEventName(QStringLiteral("App.Events.Print")),
                   [&](const Json& d) { dotted.push_back(d); });
    // The socket is open but never greeted, so these events are delivered by channel name without
    // the channel having been joined.
    f.openLast();
    const QStringList frames = {
        R"({"event":"NewPrintJob","channel":"presence-user.7","data":"not json"})",
        R"({"event":"NewPrintJob","channel":"presence-user.7","data":{"a":[1,2.0]}})",
        R"({"event":"NewPrintJob","channel":"presence-user.7"})",
        R"({"event":"NewPrintJob","channel":"presence-user.7","data":"{\"b\":true}"})",
        R"({"event":".NewPrintJob","channel":"presence-user.7","data":1})",
        R"({"event":"NewPrintJob","data":2})",
        R"({"event":"App\\Events\\Print","channel":"presence-user.7","data":3})",
        R"({"event":"App.Events.Print","channel":"presence-user.7","data":4})",
    };
    for (const QString& text : frames)
        f.conn().receive(text);
    f.step();
    // Text that is not JSON stays text, an object passes through, missing data becomes null and
    // text holding JSON is decoded. The event without a channel, with data 2, must not appear.
    EXPECT_EQ(got,
              (std::vector<Json>{Json("not json"), Json::parse(R"({"a":[1,2.0]})"), Json(nullptr),
                                 Json::parse(R"({"b":true})")}));
    // Json treats 2 and 2.0 as equal, so the comparison above would not notice a float that had
    // turned into an integer.
    EXPECT_TRUE(got[1]["a"][1].is_number_float());
    EXPECT_EQ(dotted, std::vector<Json>{Json(3)});
}

// Whispers whose data the reader must refuse reach no callback; large or odd
// but valid data reaches it whole.
TEST(RealtimeClientProtocol, WhisperDataIsRefusedOrDeliveredWhole)
{
    // 1 << 20 is 1,048,576 characters, sent as a name that must arrive uncut.
    const QString bigName = QString(1 << 20, QLatin1Char('x'));
    const struct
    {
        const char* name;
        QString frame;
        // Empty when the frame itself cannot be parsed. The same bad content inside a text member
        // leaves the frame valid; only the inner decoding fails, and the callback then gets the
        // text as it was sent. So 1e999 as a bare number is refused, while "{\"legs\":1e999}" is
        // delivered as a string.
        std::optional<Json> delivered;
    } cases[] = {
        {"number beyond a double", R"({"event":"client-print-game","channel":"presence-user.7","data":{"legs":1e999}})",
         std::nullopt},
        {"as text, number beyond a double",
         R"({"event":"client-print-game","channel":"presence-user.7","data":"{\"legs\":1e999}"})",
         Json("{\"legs\":1e999}")},
        {"100,000 levels deep",
         R"({"event":"client-print-game","channel":"presence-user.7","data":)" + QString(100000, '[')
             + QString(100000, ']') + "}",
         std::nullopt},
        {"as text, 100,000 levels deep",
         R"({"event":"client-print-game","channel":"presence-user.7","data":")" + QString(100000, '[')
             + QString(100000, ']') + "\"}",
         Json(std::string(100000, '[') + std::string(100000, ']'))},
        {"lone surrogate escape",
         R"({"event":"client-print-game","channel":"presence-user.7","data":{"name":"\udfff"}})", std::nullopt},
        {"1 MiB name",
         R"({"event":"client-print-game","channel":"presence-user.7","data":{"name":")" + bigName + "\"}}",
         Json{{"name", bigName.toStdString()}}},
        {"escaped NUL", R"({"event":"client-print-game","channel":"presence-user.7","data":{"name":"a\u0000"}})",
         Json{{"name", std::string("a\0", 2)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        f.create();
        std::vector<Json> got;
        onWhisper(f.client->subscribePresence(QStringLiteral("user.7")), QStringLiteral("print-game"),
                  [&](const Json& d) { got.push_back(d); });
        f.openLast();
        f.conn().receive(c.frame);
        f.step();
        // Compares whole lists, so a whisper delivered twice fails just like one that is missing
        // or altered.
        EXPECT_EQ(got, c.delivered ? std::vector<Json>{*c.delivered} : std::vector<Json>{});
    }
}

TEST(RealtimeClientProtocol, ServerErrorsReachTheErrorCallbacksAndPingsAreAnswered)
{
    ClientFixture f;
    f.connected();
    int channelCallbacks = 0;
    // Neither error below names this channel, so its callback must stay silent although it listens
    // for the same event name.
    onChannelEvent(f.client->subscribePresence("user.1"), "pusher:error", [&](const Json&) { ++channelCallbacks; });
    f.conn().receive(R"({"event":"pusher:error","data":{"message":"Over quota","code":4004}})");
    // An error naming a channel that was never subscribed still reaches the client's error signal,
    // with its text data decoded.
    f.conn().receive(
        R"({"event":"pusher:error","channel":"presence-other","data":"{\"message\":\"x\",\"code\":4009}"})");
    // The ping's data is nested, to show that the pong returns the whole structure and not only
    // simple values.
    f.conn().receive(R"({"event":"pusher:ping","data":{"n":[1,"two"]}})");
    f.step();
    EXPECT_EQ(f.errors,
              (std::vector<Json>{Json::parse(R"({"message":"Over quota","code":4004})"),
                                 Json::parse(R"({"message":"x","code":4009})")}));
    EXPECT_EQ(channelCallbacks, 0);
    EXPECT_TRUE(f.states.isEmpty()) << "the client does not close for an error";
    EXPECT_EQ(f.sent().last(), R"({"event":"pusher:pong","data":{"n":[1,"two"]}})");
}

TEST(RealtimeClientProtocol, MessagesToSendWithoutAnOpenSocketAreDropped)
{
    ClientFixture f;
    f.create();
    f.client->subscribePresence("user.7");
    f.openLast();
    f.establish("1.1");
    // Holds the socket in the middle of closing, so that the authorisation answer arrives after
    // disconnect() but before the close has finished.
    f.network.closeCompletes = false;
    f.client->disconnect();
    f.http.answerLast(ScriptedAuthHttp::json(200, R"({"auth":"a"})"));
    f.step();
    EXPECT_TRUE(f.sent().isEmpty());
    // disconnect() ended that connection's socket id with it, so the answer
    // is known as stale before anything tries to send it.
    EXPECT_TRUE(
        f.diagnostics.contains("Realtime: discarded the authorisation of presence-user.7 for an earlier connection"))
        << f.diagnostics.lines.join('\n').toStdString();
}
