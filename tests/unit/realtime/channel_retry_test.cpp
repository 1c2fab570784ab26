// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "client_fixture.h"

#include <gtest/gtest.h>

// The account channel is what the station is for: a socket that is up while
// the channel is not joined receives nothing. These cases play the server and
// the authorisation endpoint to show that every way of failing to join is
// tried again, on growing waits, for as long as the socket stays open.

namespace {

// Plays failed joins of one presence channel in virtual time. JoinFixture brings the client to an
// established socket with its first authorisation request waiting; a case then answers that
// request badly, runs step(), reads the failure from the subscription's trouble() and moves the
// clock to the retry. The second request and the subscription's state show what the client did
// about it. Because the fixture's jitter is 0.5, the expected waits are exact numbers, except in
// the case that sets its own jitter. The last case does without start(), since it needs a greeting
// that start() would not send.
const QByteArray Signed = R"({"auth":"app-key:abcd","channel_data":"{\"user_id\":7}"})";
const QString Channel = QStringLiteral("presence-user.7");

struct JoinFixture : ClientFixture
{
    // Null until start() or the case itself subscribes.
    ChannelSubscription* sub = nullptr;
    QStringList changes; // "joined" or "trouble:<status>:<retry at>" per report

    // Leaves the client established as socket 1.1 with one authorisation request unanswered. The
    // recorder is connected before subscribing, so that reports made from the subscription onwards
    // land in changes.
    void start(RealtimeOptions o = options())
    {
        create(std::move(o));
        // Joined is tested before trouble, and a report with neither is written as "not joined", a
        // third form beside the two named at the field.
        QObject::connect(client.get(), &RealtimeClient::subscriptionChanged, [this](const ChannelSubscription& s) {
            if (s.subscribed())
                changes << "joined";
            else if (s.trouble())
                changes << QStringLiteral("trouble:%1:%2").arg(s.trouble()->httpStatus).arg(s.trouble()->retryAtMs);
            else
                changes << "not joined";
        });
        sub = &client->subscribePresence(QStringLiteral("user.7"));
        openLast();
        establish(QStringLiteral("1.1"));
    }
    // Request times (virtual ms) of every authorisation so far.
    QList<qint64> requestTimes;
    // Answers each request with the same response while jumping the clock from one due timer to
    // the next. Counting starts at request 0, so call it before anything else has been answered.
    // It can stop short of until: when the next timer lies beyond that, the clock stays at the
    // last one that ran.
    void failEveryRequestWith(const ChannelAuthHttpResponse& response, qint64 until)
    {
        size_t answered = 0;
        int pongs = 0;
        while (timers.nowMs() < until) {
            while (answered < http.requests.size()) {
                requestTimes << timers.nowMs();
                http.answer(answered++, response);
            }
            // The server stays healthy meanwhile: it answers the keep-alive.
            if (sent().filter("pusher:ping").size() > pongs) {
                ++pongs;
                conn().receive(QStringLiteral(R"({"event":"pusher:pong","data":{}})"));
            }
            step();
            // A negative time means that no timer is pending, and without this exit the clock
            // would be moved backwards.
            const qint64 next = timers.nextDueMs();
            if (next < 0 || next > until)
                break;
            timers.advance(next - timers.nowMs());
        }
    }
    void confirm()
    {
        conn().receive(QStringLiteral(
            R"({"event":"pusher_internal:subscription_succeeded","channel":"presence-user.7","data":"{}"})"));
        step();
    }
};

} // namespace

TEST(ChannelRetry, EveryWayOfFailingToJoinIsTriedAgainWhileTheSocketStaysOpen)
{
    struct Case
    {
        const char* name;
        // Produces the failure from the state start() leaves; the loop below runs the step that
        // follows it.
        std::function<void(JoinFixture&)> fail;
        // What trouble() must report: the endpoint's refusing status, 0 when no answer came or a
        // 200 had an unusable body, and the status inside the error frame when the server itself
        // refuses.
        int httpStatus;
        const char* reason;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"the endpoint is unreachable",
         [](JoinFixture& f) { f.http.answerLast(ScriptedAuthHttp::unreachable()); }, 0, "Connection refused"},
        {"a 500 while the API restarts",
         [](JoinFixture& f) { f.http.answerLast(ScriptedAuthHttp::json(500, "<html>down</html>", "text/html")); }, 500,
         "status 500"},
        {"a refused token (401)",
         [](JoinFixture& f) { f.http.answerLast(ScriptedAuthHttp::json(401, R"({"message":"Unauthenticated."})")); },
         401, "status 401"},
        {"a forbidden channel (403)",
         [](JoinFixture& f) { f.http.answerLast(ScriptedAuthHttp::json(403, R"({"message":"Forbidden"})")); }, 403,
         "status 403"},
        {"a body of the wrong shape",
         [](JoinFixture& f) { f.http.answerLast(ScriptedAuthHttp::json(200, R"({"token":"x"})")); }, 0, "no \"auth\""},
        {"the server refuses the signature",
         [](JoinFixture& f) {
             f.http.answerLast(ScriptedAuthHttp::json(200, Signed));
             // The good answer has to be processed first, so that the refusal meets a subscription
             // already asked for.
             f.step();
             f.conn().receive(QStringLiteral(
                 R"({"event":"pusher:subscription_error","channel":"presence-user.7","data":{"type":"AuthError","error":"Invalid signature","status":401}})"));
         },
         401, "Invalid signature"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoinFixture f;
        f.start();
        ASSERT_EQ(f.http.requests.size(), 1u);
        c.fail(f);
        f.step();
        ASSERT_TRUE(f.sub->trouble());
        EXPECT_FALSE(f.sub->subscribed());
        EXPECT_EQ(f.sub->trouble()->httpStatus, c.httpStatus);
        EXPECT_TRUE(f.sub->trouble()->reason.contains(c.reason)) << f.sub->trouble()->reason.toStdString();
        EXPECT_EQ(f.sub->trouble()->retryAtMs, f.timers.nowMs() + 1000);

        // One second later it asks again, on the same socket and socket id.
        f.timers.advance(1000);
        // Stops the case here if no retry was made, because the next line reads requests[1].
        ASSERT_EQ(f.http.requests.size(), 2u);
        EXPECT_TRUE(f.http.requests[1].request.body.endsWith("socket_id=1.1"));
        f.http.answerLast(ScriptedAuthHttp::json(200, Signed));
        f.step();
        EXPECT_TRUE(f.sent().last().contains("pusher:subscribe"));
        f.confirm();
        EXPECT_TRUE(f.sub->subscribed());
        EXPECT_FALSE(f.sub->trouble());
        EXPECT_EQ(f.changes.last(), "joined");
        EXPECT_EQ(f.network.count(), 1) << "no socket was replaced for it";
    }
}

TEST(ChannelRetry, WaitsDoubleFromOneSecondToThirtyAndStartOverOnceJoined)
{
    JoinFixture f;
    f.start();
    // The waits are 1, 2, 4, 8, 16 and then 30 s, so requests fall at 0, 1, 3, 7, 15, 31 and 61 s
    // and every 30 s after that. The one at 181 s is the last inside the limit; the next is due at
    // 211 s and is left for the lines below to answer.
    f.failEveryRequestWith(ScriptedAuthHttp::json(503, "busy", "text/plain"), 200000);
    EXPECT_EQ(f.requestTimes, QList<qint64>({0, 1000, 3000, 7000, 15000, 31000, 61000, 91000, 121000, 151000, 181000}));

    // It answers at last; the next failure waits 1 s again.
    f.timers.advance(f.sub->trouble()->retryAtMs - f.timers.nowMs());
    f.http.answerLast(ScriptedAuthHttp::json(200, Signed));
    f.step();
    f.confirm();
    ASSERT_TRUE(f.sub->subscribed());
    const qint64 joinedAt = f.timers.nowMs();
    // The refusal arrives after a successful join and at the same virtual time, so joinedAt + 1000
    // shows that the wait fell back from 30 s to 1 s.
    f.conn().receive(QStringLiteral(
        R"({"event":"pusher:subscription_error","channel":"presence-user.7","data":{"error":"kicked","status":500}})"));
    f.step();
    EXPECT_EQ(f.sub->trouble()->retryAtMs, joinedAt + 1000);
}

TEST(ChannelRetry, TheSpreadScalesEachWaitBetweenFourFifthsAndSixFifths)
{
    // The expected waits fit 1000 * (0.8 + 0.4 * jitter) with the fraction dropped: 0.999 gives
    // 1199.6, hence 1199.
    for (auto [jitter, wait] : std::vector<std::pair<double, qint64>>{{0.0, 800}, {0.5, 1000}, {0.999, 1199}}) {
        SCOPED_TRACE(jitter);
        JoinFixture f;
        RealtimeOptions o = ClientFixture::options();
        o.jitter = [j = jitter] { return j; };
        f.start(o);
        f.http.answerLast(ScriptedAuthHttp::unreachable());
        f.step();
        EXPECT_EQ(f.sub->trouble()->retryAtMs - f.timers.nowMs(), wait);
    }
}

TEST(ChannelRetry, ARetryBelongsToItsConnectionAndTheNextConnectionAsksAtOnce)
{
    JoinFixture f;
    f.start();
    f.http.answerLast(ScriptedAuthHttp::json(500, "x", "text/plain"));
    f.step();
    ASSERT_TRUE(f.sub->trouble());
    // The socket drops before the retry is due: no request without a socket id.
    f.conn().serverClose(1006, QString());
    f.step();
    // The failure is still reported, but -1 says that no retry is scheduled for it.
    EXPECT_EQ(f.sub->trouble()->retryAtMs, -1);
    // Goes well past the 1 s at which the cancelled retry would have asked, and also lets the
    // client open the connection accepted below.
    f.timers.advance(5000);
    EXPECT_EQ(f.http.requests.size(), 1u);
    // It comes back: the greeting asks at once, with the new socket id.
    f.conn().accept();
    f.step();
    f.establish(QStringLiteral("2.2"));
    ASSERT_EQ(f.http.requests.size(), 2u);
    EXPECT_TRUE(f.http.requests[1].request.body.endsWith("socket_id=2.2"));
}

TEST(ChannelRetry, AGreetingWithoutAUsableSocketIdOpensANewConnectionAfterAWait)
{
    // The id is missing, empty, or a number instead of text.
    for (const char* greeting : {R"({"event":"pusher:connection_established","data":"{}"})",
                                 R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"\"}"})",
                                 R"({"event":"pusher:connection_established","data":"{\"socket_id\":7}"})"}) {
        SCOPED_TRACE(greeting);
        JoinFixture f;
        f.create();
        f.sub = &f.client->subscribePresence(QStringLiteral("user.7"));
        f.openLast();
        f.conn().receive(QString::fromLatin1(greeting));
        f.step();
        EXPECT_TRUE(f.http.requests.empty());
        ASSERT_TRUE(f.sub->trouble());
        EXPECT_TRUE(f.client->isWaitingToRetry());
        // Stopping 1 ms short and then adding it pins the wait at exactly 1000 ms.
        f.timers.advance(999);
        EXPECT_EQ(f.network.count(), 1);
        f.timers.advance(1);
        EXPECT_EQ(f.network.count(), 2) << "a new connection, which the server may greet properly";
        f.openLast();
        f.establish(QStringLiteral("3.3"));
        EXPECT_EQ(f.http.requests.size(), 1u);
    }
}
