// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/api_client.h"

#include "service_double.h"
#include "signin_wait.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// The headers the station itself names, in the order they arrived (the HTTP
// client adds its standard ones around them).
QList<QByteArray> givenHeaders(const ServiceDouble::Request& r)
{
    // The comparison is case-sensitive, so a header spelled in another case would be missing from
    // the list and fail the tests that use it.
    QList<QByteArray> out;
    for (const QByteArray& name : r.headerNames())
        if (name == "Content-Type" || name == "Accept" || name == "Authorization")
            out << name;
    return out;
}

// Each test has its own service, so requests recorded and answers set in one test do not reach
// another.
class ApiClientTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test talks to a service
    // that did not start.
    void SetUp() override { ASSERT_TRUE(service.started()) << service.startError().toStdString(); }

    // Runs one sign-in to its end and returns the result, or nothing if none came in time. A null
    // base means the fixture's service; an empty but non-null one is passed on as it is, which the
    // failure cases rely on.
    std::optional<ApiResult> login(const QString& email, const QString& password, QString base = {})
    {
        // The client is local but outlives the exchange, because awaitExchange returns only when
        // the result is in or the wait is over.
        ApiClient client(base.isNull() ? service.baseUrl() : base);
        return awaitExchange([&](auto cb) { client.postLogin(email, password, nullptr, cb); });
    }
    std::optional<ApiResult> user(const QString& token, QString base = {})
    {
        ApiClient client(base.isNull() ? service.baseUrl() : base);
        return awaitExchange([&](auto cb) { client.getCurrentUser(token, nullptr, cb); });
    }

    ServiceDouble service;
};

TEST_F(ApiClientTest, LoginSendsHeadersInOrderAndTheBodyExactlyAsTyped)
{
    // Spaces kept, only what JSON requires escaped, the rest as UTF-8.
    const QString email = QStringLiteral("  ada@example.org ");
    // One character of each kind: a quote, a backslash, a line break and a control character that
    // JSON must escape, then é and € as UTF-8, then a slash and angle brackets that must stay
    // unescaped.
    const QString password = QString::fromUtf8("p\"w\\d\n\x01 \xC3\xA9\xE2\x82\xAC/<>");
    const auto result = login(email, password);
    ASSERT_TRUE(result && result->ok()) << (result ? result->error.toStdString() : "timeout");
    // ok() says that an answer arrived, not that the sign-in succeeded: a refusal with 403 is an
    // ordinary result.
    EXPECT_EQ(result->response->status, 403);

    const auto requests = service.requests();
    // Fatal, since the next line takes the first request by index.
    ASSERT_EQ(requests.size(), 1);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, "/api/login");
    EXPECT_EQ(r.body,
              QByteArray("{\"email\":\"  ada@example.org \",\"password\":\"p\\\"w\\\\d\\n\\u0001 "
                         "\xC3\xA9\xE2\x82\xAC/<>\"}"));
    EXPECT_EQ(givenHeaders(r), (QList<QByteArray>{"Content-Type", "Accept"}))
        << r.headerNames().join(", ").toStdString();
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.header("Accept"), "application/json");
    // The length counts bytes, not characters: é takes two and € three.
    EXPECT_EQ(r.header("Content-Length"), QByteArray::number(r.body.size()));
    EXPECT_EQ(r.header("User-Agent"), ApiClient::userAgent());
    EXPECT_TRUE(r.header("User-Agent").startsWith("BrindlecotPrintStation/" STATION_VERSION " (Qt "));
    EXPECT_FALSE(r.header("Host").isEmpty());
}

TEST_F(ApiClientTest, EmptyFieldsAreSentAsEmptyTexts)
{
    // A null QString has to be sent as an empty JSON string, neither as null nor left out.
    ASSERT_TRUE(login(QString(), QString()));
    // value(0) gives a default request if none was recorded, so the test fails on the comparison
    // instead of reading past the end.
    EXPECT_EQ(service.requests().value(0).body, QByteArray("{\"email\":\"\",\"password\":\"\"}"));
}

TEST_F(ApiClientTest, UserRequestCarriesTheBearerTokenThenAccept)
{
    const auto result = user(service.options().token);
    ASSERT_TRUE(result && result->ok()) << (result ? result->error.toStdString() : "timeout");
    EXPECT_EQ(result->response->status, 200);
    EXPECT_EQ(result->response->contentTypeHeader, QByteArray("application/json"));
    const auto r = service.requests().value(0);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.url, "/api/user");
    EXPECT_EQ(givenHeaders(r), (QList<QByteArray>{"Authorization", "Accept"}))
        << r.headerNames().join(", ").toStdString();
    // The token is the one the service accepts, so the 200 above also shows that it took the
    // header in this form.
    EXPECT_EQ(r.header("Authorization"), "Bearer " + service.options().token.toUtf8());
    EXPECT_TRUE(r.body.isEmpty());
    // A GET has no body and so must not announce a type for one. A missing header reads as an
    // empty array.
    EXPECT_EQ(r.header("Content-Type"), QByteArray());
}

TEST_F(ApiClientTest, BaseUrlIsJoinedAsPlainText)
{
    // The base already ends in a slash and the path begins with one. Both are kept, which shows
    // that the client joins the texts without tidying them.
    const ApiClient client(service.baseUrl() + "/");
    EXPECT_EQ(client.loginUrl(), service.baseUrl() + "//api/login");
    EXPECT_EQ(client.userUrl(), service.baseUrl() + "//api/user");
    // Qt's HTTP stack sends the path with the doubled slash folded; the
    // exchange itself still works.
    const auto result = user(service.options().token, service.baseUrl() + "/");
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ(result->response->status, 200);
}

// The answer the service is told to give, followed by what the client must report for it.
struct StatusCase
{
    const char* name;
    json answer;
    int status;
    // nullopt stands for an answer without this header, which differs from an empty value. Answers
    // given as "json" are expected to carry application/json although the case does not name it.
    std::optional<QByteArray> contentType;
    QByteArray body;
};

TEST_F(ApiClientTest, EveryStatusIsAnOrdinaryResponse)
{
    // clang-format off
    const StatusCase cases[] = {
        {"html 500", {{"status", 500}, {"contentType", "text/html"}, {"body", "<h1>Server Error</h1>"}},
         500, QByteArray("text/html"), "<h1>Server Error</h1>"},
        {"403 not json", {{"status", 403}, {"contentType", "text/plain"}, {"body", "nope"}}, 403, QByteArray("text/plain"), "nope"},
        {"422 message", {{"status", 422}, {"json", {{"message", ""}}}}, 422, QByteArray("application/json"), R"({"message":""})"},
        {"no content type", {{"status", 200}, {"body", "raw"}}, 200, std::nullopt, "raw"},
        {"204 empty", {{"status", 204}}, 204, std::nullopt, ""},
        {"404", {{"status", 404}, {"contentType", "application/json"}, {"body", "{}"}}, 404, QByteArray("application/json"), "{}"},
        {"418", {{"status", 418}, {"body", "teapot"}}, 418, std::nullopt, "teapot"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the place of the answer set by the case before, so one service serves the whole
        // table.
        service.override(QStringLiteral("GET /api/user"), c.answer);
        const auto result = user(QStringLiteral("t"));
        // Even a 500 must count as ok(), because judging the status is left to the caller.
        ASSERT_TRUE(result && result->ok()) << (result ? result->error.toStdString() : "timeout");
        EXPECT_EQ(result->response->status, c.status);
        EXPECT_EQ(result->response->contentTypeHeader, c.contentType);
        // The body is compared byte for byte, with no decoding in between.
        EXPECT_EQ(result->response->bodyData, c.body);
    }
}

TEST_F(ApiClientTest, BodyTextDecodesByTheAnswersCharset)
{
    // Five bytes that read differently by charset: as UTF-8 they are the four letters "café", as
    // Latin-1 they are five characters, since C3 and A9 each become one.
    const QByteArray utf8 = "caf\xC3\xA9";
    struct Case
    {
        const char* contentType;
        // nullopt means that the body cannot be turned into text. us-ascii has no place for bytes
        // above 7F, and the last header is malformed. JSON without a charset is read as UTF-8,
        // text/html without one as Latin-1.
        std::optional<QString> text;
    };
    // clang-format off
    const Case cases[] = {
        {"application/json", QString::fromUtf8(utf8)},
        {"text/html", QString::fromLatin1(utf8)},
        {"text/html; charset=UTF-8", QString::fromUtf8(utf8)},
        {"text/plain; charset=us-ascii", std::nullopt},
        {"text/html;;charset", std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        // Base64 carries the body through the JSON description of the answer without any change to
        // its bytes.
        service.override(
            QStringLiteral("GET /api/user"),
            {{"status", 200}, {"contentType", c.contentType}, {"bodyBase64", utf8.toBase64().toStdString()}});
        const auto result = user(QStringLiteral("t"));
        ASSERT_TRUE(result && result->ok());
        QString error;
        // Both sides are optional, so the same comparison covers a decoded text and a refusal to
        // decode.
        EXPECT_EQ(result->response->bodyText(&error), c.text) << error.toStdString();
    }
}

TEST_F(ApiClientTest, RedirectsFollowOurOwnRules)
{
    struct Case
    {
        const char* name;
        const char* route;
        int redirectStatus;
        int count;
        std::optional<int> finalStatus; // nullopt: the exchange fails
        // Counts the first request and every hop followed. Five redirects make 1 + 5 = 6 requests
        // and end in 200. With six, the sixth redirect is refused, so again 6 requests are seen
        // but the exchange fails.
        int requestsSeen;
    };
    // clang-format off
    const Case cases[] = {
        {"GET 301", "GET /api/user", 301, 1, 200, 2},
        {"GET 302", "GET /api/user", 302, 1, 200, 2},
        {"GET 303", "GET /api/user", 303, 1, 200, 2},
        {"GET 307", "GET /api/user", 307, 1, 200, 2},
        {"GET 308", "GET /api/user", 308, 1, 200, 2},
        {"GET five in a row", "GET /api/user", 302, 5, 200, 6},
        {"GET six in a row", "GET /api/user", 302, 6, std::nullopt, 6},
        {"POST 303 continues as GET", "POST /api/login", 303, 1, 200, 2},
        {"POST 301 not followed", "POST /api/login", 301, 1, 301, 1},
        {"POST 302 not followed", "POST /api/login", 302, 1, 302, 1},
        {"POST 307 not followed", "POST /api/login", 307, 1, 307, 1},
        {"POST 308 not followed", "POST /api/login", 308, 1, 308, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the requests recorded so far; otherwise the counts below would include those of
        // earlier cases.
        service.reset();
        // The service redirects the route "count" times and then gives the answer under "then". A
        // POST that is not followed stops at the first redirect and reports its status, as in 307
        // with one request.
        service.override(QString::fromLatin1(c.route),
                         {{"redirects",
                           {{"count", c.count},
                            {"status", c.redirectStatus},
                            {"then", {{"status", 200}, {"json", {{"token", "t"}}}}}}}});
        const bool isGet = QByteArray(c.route).startsWith("GET");
        const auto result = isGet ? user(service.options().token) : login(QStringLiteral("a@b"), QStringLiteral("pw"));
        ASSERT_TRUE(result.has_value());
        if (c.finalStatus) {
            ASSERT_TRUE(result->ok()) << result->error.toStdString();
            EXPECT_EQ(result->response->status, *c.finalStatus);
        } else {
            EXPECT_FALSE(result->ok());
            EXPECT_EQ(result->failure, ApiResult::Failure::Exchange);
            EXPECT_TRUE(result->error.contains(QLatin1String("redirect"), Qt::CaseInsensitive))
                << result->error.toStdString();
        }
        const auto requests = service.requests();
        // Fatal, as the loop below depends on the count being right.
        ASSERT_EQ(requests.size(), c.requestsSeen);
        // Starts at 1 because request 0 is the original one, which may be a POST with a body.
        for (int i = 1; i < requests.size(); ++i) {
            // Every hop is a GET without a body; the token stays on the same origin.
            EXPECT_EQ(requests[i].method, "GET");
            EXPECT_TRUE(requests[i].body.isEmpty());
            EXPECT_EQ(requests[i].header("Content-Type"), QByteArray());
            EXPECT_EQ(requests[i].header("Accept"), "application/json");
            // A login sends no token, so there is none to look for on its hops.
            if (isGet) {
                EXPECT_EQ(requests[i].header("Authorization"), "Bearer " + service.options().token.toUtf8());
            }
        }
    }
}

TEST_F(ApiClientTest, RedirectToAnotherOriginDropsTheToken)
{
    // A second service running beside the first has an address of its own, which makes it a
    // different origin.
    ServiceDouble other;
    ASSERT_TRUE(other.started());
    service.override(QStringLiteral("GET /api/user"),
                     {{"status", 302}, {"headers", {{"Location", (other.baseUrl() + "/api/user").toStdString()}}}});
    const auto result = user(service.options().token);
    ASSERT_TRUE(result && result->ok()) << (result ? result->error.toStdString() : "timeout");
    // The other service would answer 200 to the token, so 401 shows that it did not get one. The
    // recorded request is checked as well.
    EXPECT_EQ(result->response->status, 401);
    const auto seen = other.requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].header("Authorization"), QByteArray());
}

TEST_F(ApiClientTest, FailuresCompleteWithATextAndNoResponse)
{
    // Listening without a port lets the system pick a free one. Once the server is closed nothing
    // listens there, and a connection to that port is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    struct Case
    {
        const char* name;
        // The empty base is written QString("") because a plain QString() is null, and the helpers
        // would then use the working service.
        QString base;
        // Only a base that cannot be parsed as a URL counts as InvalidUrl. One that parses but
        // leads nowhere, such as a relative path or another scheme, fails in the exchange.
        ApiResult::Failure failure;
    };
    // clang-format off
    const Case cases[] = {
        {"empty base", QString(""), ApiResult::Failure::Exchange},
        {"relative base", QStringLiteral("/service"), ApiResult::Failure::Exchange},
        {"other scheme", QStringLiteral("ftp://127.0.0.1:21"), ApiResult::Failure::Exchange},
        {"port not a number", QStringLiteral("http://127.0.0.1:port"), ApiResult::Failure::InvalidUrl},
        {"connection refused", refused, ApiResult::Failure::Exchange},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both calls must fail in the same way, as both build their address from the same base.
        for (bool isLogin : {true, false}) {
            const auto result =
                isLogin ? login(QStringLiteral("a"), QStringLiteral("b"), c.base) : user(QStringLiteral("t"), c.base);
            // A bad address still has to reach the callback; if it did not, the wait would end
            // without a result.
            ASSERT_TRUE(result.has_value());
            EXPECT_FALSE(result->ok());
            EXPECT_EQ(result->failure, c.failure);
            EXPECT_FALSE(result->error.isEmpty());
        }
    }
}

TEST_F(ApiClientTest, ConnectionDroppedBeforeAnAnswerFails)
{
    // The service accepts the request and cuts the connection without sending an answer.
    service.override(QStringLiteral("GET /api/user"), {{"destroy", true}});
    const auto result = user(QStringLiteral("t"));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->ok());
}

// A black-holed service must not keep the caller waiting for ever: the
// whole exchange, redirects included, ends within the client's limit.
TEST_F(ApiClientTest, AnExchangeEndsWithinTheTimeLimit)
{
    struct Case
    {
        const char* name;
        const char* route;
        // What the service does with the route. The redirect case makes two quick hops and then
        // waits 20 seconds, so it passes only if the 500 ms cover the whole exchange and not the
        // first hop alone.
        json answer;
        int limitMs;
        // The limit is worded in whole seconds where it comes out even, 1000 becoming "1 s", and
        // in milliseconds otherwise, as in "300 ms".
        const char* timedOut; // the failure's text; null: the answer arrives
    };
    // clang-format off
    const Case cases[] = {
        {"slow, within the limit", "GET /api/user", {{"delayMs", 200}, {"status", 200}, {"json", {{"id", 1}}}}, 5000, nullptr},
        {"never answers", "GET /api/user", {{"hang", true}}, 300, "The service did not answer within 300 ms"},
        {"never answers, whole seconds", "GET /api/user", {{"hang", true}}, 1000, "The service did not answer within 1 s"},
        {"slow at the end of redirects", "GET /api/user",
         {{"redirects", {{"count", 2}, {"status", 302}, {"then", {{"delayMs", 20000}, {"status", 200}, {"json", {{"id", 1}}}}}}}},
         500, "The service did not answer within 500 ms"},
        {"login never answers", "POST /api/login", {{"hang", true}}, 300, "The service did not answer within 300 ms"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reset();
        service.override(QString::fromLatin1(c.route), c.answer);
        // Made here and not through the fixture's helpers, because those leave the limit at its
        // default.
        ApiClient client(service.baseUrl(), c.limitMs);
        int calls = 0;
        const auto result = awaitExchange([&](auto cb) {
            // Counts the calls on their way to the waiting callback. Stopping a request that ran
            // out of time could report a second result, and the check at the end of the loop would
            // show it.
            auto counted = [&calls, cb](const ApiResult& r) {
                ++calls;
                cb(r);
            };
            if (QByteArray(c.route).startsWith("POST"))
                client.postLogin(QStringLiteral("a@x"), QStringLiteral("p"), nullptr, counted);
            else
                client.getCurrentUser(QStringLiteral("t"), nullptr, counted);
        });
        ASSERT_TRUE(result.has_value());
        if (!c.timedOut) {
            ASSERT_TRUE(result->ok()) << result->error.toStdString();
            EXPECT_EQ(result->response->status, 200);
        } else {
            EXPECT_FALSE(result->ok());
            // Running out of time has its own kind of failure, so callers can tell it from a
            // refused or broken connection.
            EXPECT_EQ(result->failure, ApiResult::Failure::TimedOut);
            EXPECT_EQ(result->error, QString::fromLatin1(c.timedOut));
        }
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(ApiClientTest, AbandonedWhenTheContextGoesAway)
{
    // The delay leaves time to delete the context while the request is still under way.
    service.override(QStringLiteral("GET /api/user"), {{"delayMs", 300}, {"status", 200}, {"body", "{}"}});
    ApiClient client(service.baseUrl());
    bool called = false;
    // A plain pointer, because the object has to go at a chosen moment and not at the end of the
    // scope.
    auto* context = new QObject;
    client.getCurrentUser(QStringLiteral("t"), context, [&](const ApiResult&) { called = true; });
    // Runs the event loop so that the request gets going before its context is deleted.
    QTest::qWait(50);
    delete context;
    // Waits well past the 300 ms after which the answer is due, so a callback that was still
    // coming would have been seen.
    QTest::qWait(600);
    EXPECT_FALSE(called);
}

// Stands outside the fixture because it needs a service started with https, while the fixture
// starts its own with the default options.
TEST(ApiClientHttps, SelfSignedCertificateIsRefused)
{
    ServiceDouble::Options options;
    options.https = true;
    ServiceDouble service(options);
    ASSERT_TRUE(service.started()) << service.startError().toStdString();
    // Makes sure that the service really speaks https; over plain http there would be no
    // certificate to refuse.
    ASSERT_TRUE(service.baseUrl().startsWith(QLatin1String("https://")));
    ApiClient client(service.baseUrl());
    // The token is valid, so the certificate is what is left to make the exchange fail.
    const auto result = awaitExchange([&](auto cb) { client.getCurrentUser(options.token, nullptr, cb); });
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(result->failure, ApiResult::Failure::Exchange);
    EXPECT_TRUE(result->error.contains(QLatin1String("SSL"), Qt::CaseInsensitive)) << result->error.toStdString();
    // The handshake failed, so no request reached the service.
    EXPECT_TRUE(service.requests().isEmpty());
}

} // namespace
