// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "qstring_printer.h"
#include "realtime/channel_auth.h"
#include "realtime/realtime_message.h"
#include "realtime/realtime_url.h"

#include <gtest/gtest.h>

TEST(RealtimeUrl, IsBuiltFromTheHostSettingAndTheOptions)
{
    struct Case
    {
        QString host;
        bool useTls;
        QString expected;
        // True only when a non-empty host cannot be parsed and the cluster host is used instead;
        // an empty host gives the same URL without the flag.
        bool unreadable = false;
    };
    const QString q = "client=brindlecot-station&protocol=7&version=0.0.2&flash=false";
    // clang-format off
    const std::vector<Case> cases = {
        {"127.0.0.1", false, "ws://127.0.0.1:6001/app/app-key?" + q},
        {"127.0.0.1", true, "wss://127.0.0.1:6443/app/app-key?" + q},
        {"", false, "ws://ws-eu.pusher.com:6001/app/app-key?" + q},
        {"", true, "wss://ws-eu.pusher.com:6443/app/app-key?" + q},
        {"realtime.example.com:7000", true, "wss://realtime.example.com:7000/app/app-key?" + q},
        {"localhost:6001", false, "ws://localhost:6001/app/app-key?" + q},
        {"wss://realtime.example.com", false, "wss://realtime.example.com:6001/app/app-key?" + q},
        {"ws://h.example:81/ignored/path?region=eu-1&protocol=6&x=a+b%2B", true,
         "ws://h.example:81/app/app-key?client=brindlecot-station&protocol=6&version=0.0.2&flash=false&region=eu-1&x=a+b%2B"},
        {"h.example?tag=%C3%A9%26", false, "ws://h.example:6001/app/app-key?" + q + "&tag=%C3%A9%26"},
        {"[::1]:9000", false, "ws://[::1]:9000/app/app-key?" + q},
        {"bad host name with spaces", false, "ws://ws-eu.pusher.com:6001/app/app-key?" + q, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        RealtimeOptions o;
        o.appKey = "app-key";
        o.host = c.host;
        // The two ports differ so that the expected URL shows which one was picked.
        o.wsPort = 6001;
        o.wssPort = 6443;
        o.useTls = c.useTls;
        o.cluster = "eu";
        const RealtimeUrl url = buildRealtimeUrl(o);
        EXPECT_EQ(url.url, c.expected) << c.host.toStdString();
        EXPECT_EQ(url.hostUnreadable, c.unreadable) << c.host.toStdString();
    }
}

// Characters that would end the host name are percent-encoded, so "eu/x?y#z" stays inside the
// single label before .pusher.com.
TEST(RealtimeUrl, AClusterCannotMoveThePortPathOrQuery)
{
    RealtimeOptions o;
    o.appKey = "k";
    o.cluster = "eu/x?y#z";
    o.wsPort = 6001;
    EXPECT_TRUE(buildRealtimeUrl(o).url.startsWith("ws://ws-eu%2Fx%3Fy%23z.pusher.com:6001/app/k?client="));
}

TEST(RealtimeUrl, EncodesNamesAndValuesAsQueryComponents)
{
    // A space becomes "+", so a literal "+" has to become %2B to stay distinct; "é" is encoded as
    // its two UTF-8 bytes.
    EXPECT_EQ(encodeQueryComponent("a b&c=d/é~-._+"), "a+b%26c%3Dd%2F%C3%A9~-._%2B");
    EXPECT_EQ(channelAuthRequestBody("presence-user.7", "123.456"), "channel_name=presence-user.7&socket_id=123.456");
    EXPECT_EQ(channelAuthRequestBody("presence-a b&c", "1 2"), "channel_name=presence-a+b%26c&socket_id=1+2");
}

// A string in data is parsed as JSON a second time and kept as plain text when that fails. The
// internal prefix is replaced wherever it occurs in the event name, not just at the start.
TEST(RealtimeMessage, DecodesEventDataAndChannel)
{
    struct Case
    {
        QString text;
        // Empty means that decoding must fail; the row's data and channel are then not compared.
        std::optional<QString> event;
        Json data;
        // A channel that is not a string, such as 5, counts as absent and does not reject the
        // message.
        std::optional<QString> channel;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {R"({"event":"pusher_internal:subscription_succeeded","channel":"c","data":"{\"a\":1}"})",
         "pusher:subscription_succeeded", Json::parse(R"({"a":1})"), "c"},
        {R"({"event":"x-pusher_internal:pusher_internal:y"})", "x-pusher:pusher:y", Json(nullptr), std::nullopt},
        {R"({"event":"e","data":"text, not JSON"})", "e", Json("text, not JSON"), std::nullopt},
        {R"({"event":"e","data":"\"quoted\""})", "e", Json("quoted"), std::nullopt},
        {R"({"event":"e","data":{"k":7.0},"channel":5})", "e", Json::parse(R"({"k":7.0})"), std::nullopt},
        {R"({"event":"e","data":null})", "e", Json(nullptr), std::nullopt},
        {"not json", std::nullopt, {}, {}},
        {"[1]", std::nullopt, {}, {}},
        {R"({"data":1})", std::nullopt, {}, {}},
        {R"({"event":null})", std::nullopt, {}, {}},
        {"", std::nullopt, {}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        QString problem;
        const auto m = decodeRealtimeMessage(c.text, &problem);
        // ASSERT rather than EXPECT, because the lines below dereference both optionals; a
        // mismatch ends the whole test, including later rows.
        ASSERT_EQ(m.has_value(), c.event.has_value()) << c.text.toStdString();
        if (!m) {
            EXPECT_FALSE(problem.isEmpty());
            continue;
        }
        EXPECT_EQ(m->event, *c.event);
        EXPECT_EQ(m->data, c.data) << c.text.toStdString();
        EXPECT_EQ(m->channel, c.channel) << c.text.toStdString();
    }
}

TEST(RealtimeMessage, OutgoingMessagesAreCompactWithEventFirst)
{
    EXPECT_EQ(encodeRealtimeMessage("pusher:ping", Json(nullptr)), R"({"event":"pusher:ping","data":null})");
    Json data = Json::object();
    // "z" goes in before "a" to show that keys keep insertion order instead of being sorted.
    data["z"] = 1;
    data["a"] = "é \"q\"";
    EXPECT_EQ(encodeRealtimeMessage("e", data), R"({"event":"e","data":{"z":1,"a":"é \"q\""}})");
}

// One leading dot or backslash is removed and the rest is left alone, so ".a.b" gives "a.b".
// Without such a prefix every dot becomes a backslash.
TEST(RealtimeMessage, BindNamesAreFormatted)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {".NewPrintJob", "NewPrintJob"},
        {"\\App\\Event", "App\\Event"},
        {".a.b", "a.b"},
        {"App.Events.Print", "App\\Events\\Print"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(formatEventName(in), out) << in.toStdString();
}

TEST(ChannelAuth, ReadsTheAnswerObject)
{
    auto a = ChannelAuth::fromJson(Json::parse(R"({"auth":null,"channel_data":"{}","shared_secret":"s"})"));
    ASSERT_TRUE(a);
    // A null auth is read as an empty string and does not make the whole answer invalid.
    EXPECT_EQ(a->auth, "");
    EXPECT_EQ(a->channelData, QString("{}"));
    EXPECT_EQ(a->sharedSecret, QString("s"));
    auto b = ChannelAuth::fromJson(Json::parse(R"({"auth":"k:s"})"));
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->channelData);

    // Latin-1 without a declared charset for a non-JSON type; UTF-8 for JSON.
    ChannelAuthHttpResponse r;
    r.completed = true;
    r.status = 200;
    r.contentType = QByteArray("application/json");
    r.body = "{\"auth\":\"k:s\",\"channel_data\":\"{\\\"n\\\":\\\"\xC3\xA9\\\"}\"}";
    auto outcome = interpretChannelAuthResponse(r);
    ASSERT_TRUE(std::holds_alternative<ChannelAuth>(outcome));
    EXPECT_EQ(std::get<ChannelAuth>(outcome).channelData, QString::fromUtf8("{\"n\":\"é\"}"));
    // The body bytes stay the same and only the type changes: C3 A9 is now read as two characters,
    // "Ã" and "©", instead of one "é".
    r.contentType = QByteArray("text/plain");
    outcome = interpretChannelAuthResponse(r);
    ASSERT_TRUE(std::holds_alternative<ChannelAuth>(outcome));
    EXPECT_EQ(std::get<ChannelAuth>(outcome).channelData, QString::fromUtf8("{\"n\":\"Ã©\"}"));
}
