// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/login_state.h"

#include "signin_fixture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

using json = nlohmann::ordered_json;

class LoginStateTest : public SignInFixture
{
protected:
    // A message and a user exclude each other: attempt() checks that the home screen was asked for
    // exactly when there is no message.
    struct Outcome
    {
        std::optional<QString> message; // absent: the home screen was asked for
        std::optional<User> user;
        QStringList diagnostics;
    };

    // Makes a new screen for each call, so no message or field text carries over, while the
    // preferences and the token are the fixture's and do carry over. The client is a parameter so
    // that a test can aim at another address.
    Outcome attempt(ApiClient& client, const QString& email, const QString& password)
    {
        LoginState screen(&preferences(), &token(), &client);
        screen.setEmailField(email);
        screen.setPasswordField(password);
        // The spies have to exist before signIn(), or they would miss signals sent during it.
        QSignalSpy finished(&screen, &LoginState::loginFinished);
        QSignalSpy home(&screen, &LoginState::showHome);
        // Begins just before the attempt, so tests can compare the complete list of lines with
        // what one sign-in should log.
        DiagnosticCapture diagnostics;
        screen.signIn();
        // The exchange ends in the event loop, which does not run before wait(), so the screen has
        // to be busy here, however fast the service answers.
        EXPECT_TRUE(screen.busy());
        EXPECT_FALSE(screen.hasErrorMessage());
        EXPECT_TRUE(finished.wait(20000));
        EXPECT_FALSE(screen.busy());
        // The fields keep what was typed.
        EXPECT_EQ(screen.emailField(), email);
        EXPECT_EQ(screen.passwordField(), password);
        Outcome out;
        out.message = screen.errorMessage();
        // The signed-in user travels as the first argument of showHome.
        if (home.size() == 1)
            out.user = home[0][0].value<User>();
        EXPECT_EQ(home.isEmpty(), out.message.has_value());
        out.diagnostics = diagnostics.lines;
        for (const QString& line : diagnostics.lines) {
            // Neither the password nor the token may reach the log. An empty password is left out,
            // because contains() is true for an empty string on any line.
            EXPECT_FALSE(!password.isEmpty() && line.contains(password)) << line.toStdString();
            EXPECT_FALSE(line.contains(service->options().token)) << line.toStdString();
        }
        return out;
    }

    Outcome attempt(const QString& email, const QString& password) { return attempt(api(), email, password); }
    Outcome signIn() { return attempt(service->options().email, service->options().password); }
};

TEST_F(LoginStateTest, SignsInStoresTokenAndUserAndAsksForHome)
{
    // "other" does not belong to the station and the printer was chosen earlier; both have to
    // survive the sign-in, in their places.
    seedPreferences(R"({"station.selected_printer_url":"ipp://p","other":1})");
    const auto out = signIn();
    ASSERT_FALSE(out.message) << out.message->toStdString();
    EXPECT_EQ(*out.user, (User{7, QStringLiteral("Ada Lovelace"), QStringLiteral("demo@brindlecot.test")}));
    // The list is compared as a whole, so a successful sign-in logs this line and nothing about
    // the second request.
    EXPECT_EQ(out.diagnostics,
              QStringList{QStringLiteral("Attempting to connect to: ") + service->baseUrl() + "/api/login"});

    const auto requests = service->requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method + " " + requests[0].url, "POST /api/login");
    EXPECT_EQ(requests[0].body, "{\"email\":\"demo@brindlecot.test\",\"password\":\"correct horse\"}");
    EXPECT_EQ(requests[1].method + " " + requests[1].url, "GET /api/user");
    // The second request has to carry the token just received from the first.
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + service->options().token.toUtf8());

    // The user is kept as the text of the service's answer, not rebuilt from User:
    // "email_verified_at" and "created_at" are stored although the User compared above is made of
    // an id, a name and an email. New members are added after those already there.
    EXPECT_EQ(preferencesFile().dump(),
              R"({"station.selected_printer_url":"ipp://p","other":1,"station.auth_token":"42|station-test-token",)"
              R"("station.user":"{\"id\":7,\"name\":\"Ada Lovelace\",\"email\":\"demo@brindlecot.test\",)"
              R"(\"email_verified_at\":null,\"created_at\":\"2024-01-01T00:00:00.000000Z\"}",)"
              // Offered again on the login screen after a sign-out; not a secret.
              R"("station.last_email":"demo@brindlecot.test"})");
}

// One row of the table below: the answers the service is made to give, and what the user, the
// preferences and the log should show afterwards.
struct LoginCase
{
    const char* name;
    json loginAnswer; // null: the service's own answer
    json userAnswer; // null: the service's own answer
    QString message; // the whole message, or its start when `prefixOnly`
    bool prefixOnly;
    // True as soon as the login step has succeeded, even if fetching the user fails afterwards.
    bool tokenStored;
    // Absent has two meanings: with no token stored, no user may be stored either; with a token
    // stored, the user is not checked.
    std::optional<std::string> userStored;
    QString diagnosticStart; // a second diagnostic line, if any
};

// For a refused login the message depends on the type of "message" in the answer: a string is
// shown as it is, even when empty; a missing or null one gives "Login failed"; a number gives the
// status too, as in "Login failed: 422". A 200 that cannot be used ends in "An error occurred: "
// when the answer cannot be read, and in "no token received" when it can but holds no token.
TEST_F(LoginStateTest, EveryFailureEndsWithItsMessage)
{
    // The attempts below use a wrong password, so the service's own answer to the login is a
    // refusal. Rows about the user request put this answer in its place to get past the first
    // step.
    const json ok = {{"status", 200}, {"json", {{"token", "42|station-test-token"}}}};
    // clang-format off
    const LoginCase cases[] = {
        {"wrong password", nullptr, nullptr, "Invalid email or password", false, false, std::nullopt, {}},
        {"403 not JSON", {{"status", 403}, {"contentType", "text/html"}, {"body", "<b>no</b>"}}, nullptr,
         "Invalid email or password", false, false, std::nullopt, {}},
        {"422 message", {{"status", 422}, {"json", {{"message", "The email field is required."}}}}, nullptr,
         "The email field is required.", false, false, std::nullopt, {}},
        {"422 empty message", {{"status", 422}, {"json", {{"message", ""}}}}, nullptr, "", false, false, std::nullopt, {}},
        {"422 no message", {{"status", 422}, {"json", {{"errors", {}}}}}, nullptr, "Login failed", false, false, std::nullopt, {}},
        {"429 null message", {{"status", 429}, {"json", {{"message", nullptr}}}}, nullptr, "Login failed", false, false, std::nullopt, {}},
        {"422 message a number", {{"status", 422}, {"json", {{"message", 5}}}}, nullptr, "Login failed: 422", false, false, std::nullopt, {}},
        {"500 html", {{"status", 500}, {"contentType", "text/html"}, {"body", "<h1>Server Error</h1>"}}, nullptr,
         "Login failed: 500", false, false, std::nullopt, {}},
        {"502 array", {{"status", 502}, {"json", json::array()}}, nullptr, "Login failed: 502", false, false, std::nullopt, {}},
        {"401 bad UTF-8", {{"status", 401}, {"contentType", "application/json"}, {"bodyBase64", "/w=="}}, nullptr,
         "Login failed: 401", false, false, std::nullopt, {}},
        {"302 not followed", {{"status", 302}, {"headers", {{"Location", "/api/login"}}}}, nullptr,
         "Login failed: 302", false, false, std::nullopt, {}},
        {"200 without token", {{"status", 200}, {"json", json::object()}}, nullptr,
         "Invalid response: no token received", false, false, std::nullopt, {}},
        {"200 token null", {{"status", 200}, {"json", {{"token", nullptr}}}}, nullptr,
         "Invalid response: no token received", false, false, std::nullopt, {}},
        {"200 token a number", {{"status", 200}, {"json", {{"token", 42}}}}, nullptr,
         "An error occurred: ", true, false, std::nullopt, "General error: "},
        {"200 not JSON", {{"status", 200}, {"contentType", "application/json"}, {"body", "{\"token\":"}}, nullptr,
         "An error occurred: ", true, false, std::nullopt, "General error: "},
        {"200 array", {{"status", 200}, {"json", json::array({"t"})}}, nullptr,
         "An error occurred: ", true, false, std::nullopt, "General error: "},
        {"user refused", ok, {{"status", 401}, {"json", {{"message", "Unauthenticated."}}}},
         "Failed to fetch user data.", false, true, std::nullopt, {}},
        {"user 500", ok, {{"status", 500}, {"body", "x"}}, "Failed to fetch user data.", false, true, std::nullopt, {}},
        {"user is an array", ok, {{"status", 200}, {"json", json::array({{{"id", 7}}})}},
         "Failed to parse user data: ", true, true, R"([{"id":7}])", "Error parsing user data: "},
        {"user id 7.0", ok, {{"status", 200}, {"contentType", "application/json"}, {"body", R"({"id":7.0,"name":"n","email":"e"})"}},
         "Failed to parse user data: type error: \"id\"", true, true, R"({"id":7.0,"name":"n","email":"e"})", "Error parsing user data: "},
        {"user without email", ok, {{"status", 200}, {"json", {{"id", 7}, {"name", "n"}}}},
         "Failed to parse user data: type error: \"email\"", true, true, R"({"id":7,"name":"n"})", "Error parsing user data: "},
        {"user not JSON", ok, {{"status", 200}, {"contentType", "text/html"}, {"body", "<html>"}},
         "Failed to parse user data: ", true, true, std::nullopt, "Error parsing user data: "},
        {"user connection dropped", ok, {{"destroy", true}}, "An error occurred: ", true, true, std::nullopt, "General error: "},
        {"login connection dropped", {{"destroy", true}}, nullptr, "An error occurred: ", true, false, std::nullopt, "General error: "},
        // Bodies that once crashed the station.
        {"login answer with a number beyond a double",
         {{"status", 200}, {"contentType", "application/json"}, {"body", R"({"token":"t","n":1e999})"}}, nullptr,
         "An error occurred: The answer is not valid JSON: a number too large", true, false, std::nullopt, "General error: "},
        {"login answer 100,000 levels deep",
         {{"status", 200}, {"contentType", "application/json"}, {"body", std::string(100000, '[') + std::string(100000, ']')}},
         nullptr, "An error occurred: The answer is not valid JSON: nested deeper than", true, false, std::nullopt, "General error: "},
        {"login answer with a lone surrogate escape",
         {{"status", 200}, {"contentType", "application/json"}, {"body", R"({"token":"\udc00"})"}}, nullptr,
         "An error occurred: The answer is not valid JSON", true, false, std::nullopt, "General error: "},
        {"422 with a number beyond a double", {{"status", 422}, {"contentType", "application/json"}, {"body", R"({"message":1e999})"}},
         nullptr, "Login failed: 422", false, false, std::nullopt, {}},
        {"user with a number beyond a double", ok,
         {{"status", 200}, {"contentType", "application/json"}, {"body", R"({"id":1e999,"name":"n","email":"e"})"}},
         "Failed to parse user data: The answer is not valid JSON: a number too large", true, true, std::nullopt, "Error parsing user data: "},
        {"user 100,000 levels deep", ok,
         {{"status", 200}, {"contentType", "application/json"}, {"body", R"({"id":7,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}"}},
         "Failed to parse user data: The answer is not valid JSON: nested deeper than", true, true, std::nullopt, "Error parsing user data: "},
        {"user with a raw NUL", ok,
         {{"status", 200}, {"contentType", "application/json"}, {"body", std::string(R"({"id":7,"name":")") + '\0' + R"(","email":"e"})"}},
         "Failed to parse user data: The answer is not valid JSON: syntax error at byte", true, true, std::nullopt, "Error parsing user data: "},
        {"user not UTF-8", ok, {{"status", 200}, {"contentType", "application/json"}, {"bodyBase64", "eyJpZCI6N30K/w=="}},
         "Failed to parse user data: Invalid UTF-8", true, true, std::nullopt, "Error parsing user data: "},
        {"six redirects after 303", {{"redirects", {{"count", 6}, {"status", 303}, {"then", ok}}}}, nullptr,
         "An error occurred: Too many redirects", true, false, std::nullopt, "General error: "},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->reset();
        // The file goes before restart(), so that the station starts without the token and user of
        // the row before.
        QFile::remove(prefsPath());
        restart();
        // A null row value leaves the service's own behaviour in place. That is what the "wrong
        // password" row relies on.
        if (!c.loginAnswer.is_null())
            service->override(QStringLiteral("POST /api/login"), c.loginAnswer);
        if (!c.userAnswer.is_null())
            service->override(QStringLiteral("GET /api/user"), c.userAnswer);

        // Deliberately not the service's password: a row reaches the second step through its login
        // answer alone.
        const auto out = attempt(service->options().email, QStringLiteral("wrong"));
        // Each row is a failure, so a missing message stops the test before it is dereferenced
        // below.
        ASSERT_TRUE(out.message.has_value());
        if (c.prefixOnly)
            EXPECT_TRUE(out.message->startsWith(c.message)) << out.message->toStdString();
        else
            EXPECT_EQ(*out.message, c.message);
        // A token that was received stays stored after a failed user request; a failed login
        // stores none.
        EXPECT_EQ(stored("auth_token"),
                  c.tokenStored ? std::optional<std::string>("42|station-test-token") : std::nullopt);
        // Skips the rows that expect a token but name no user, such as "user 500". In the others
        // an absent value means that nothing may be stored.
        if (c.userStored || !c.tokenStored) {
            EXPECT_EQ(stored("user"), c.userStored);
        }

        ASSERT_GE(out.diagnostics.size(), 1);
        EXPECT_EQ(out.diagnostics[0], QStringLiteral("Attempting to connect to: ") + service->baseUrl() + "/api/login");
        // Rows without a second line have to log the connection line alone, so an ordinary refusal
        // is not logged as an error.
        if (c.diagnosticStart.isEmpty()) {
            EXPECT_EQ(out.diagnostics.size(), 1);
        } else {
            // The text after the known start has to match the end of the message. For "General
            // error: X" the first 15 characters are cut off, and "An error occurred: X" has to end
            // with X.
            ASSERT_EQ(out.diagnostics.size(), 2);
            EXPECT_TRUE(out.diagnostics[1].startsWith(c.diagnosticStart)) << out.diagnostics[1].toStdString();
            // The diagnostic names the same error the user sees.
            EXPECT_TRUE(out.message->endsWith(out.diagnostics[1].mid(c.diagnosticStart.size())));
        }
    }
}

TEST_F(LoginStateTest, FieldsGoOutExactlyAsTyped)
{
    const QString email = QStringLiteral(" ada@example.org  ");
    // Accented letters, quotes, a backslash and a space at the end. In the JSON body the accents
    // stay UTF-8 bytes, just the quotes and the backslash gain a backslash, and nothing is
    // trimmed.
    const QString password = QString::fromUtf8("\xC3\xA9t\xC3\xA9 \"q\" \\ ");
    attempt(email, password);
    // value(0) gives an empty request if none was sent, so the comparison fails where an index
    // would be out of range.
    EXPECT_EQ(service->requests().value(0).body,
              QByteArray("{\"email\":\" ada@example.org  \",\"password\":\"\xC3\xA9t\xC3\xA9 \\\"q\\\" \\\\ \"}"));
    // Empty fields are sent as well and not refused on the spot. The first attempt ended at the
    // login step with one request, so this one is found at index 1.
    const auto out = attempt(QString(), QString());
    EXPECT_EQ(service->requests().value(1).body, QByteArray(R"({"email":"","password":""})"));
    EXPECT_EQ(out.message, QStringLiteral("The email and password fields are required."));
}

TEST_F(LoginStateTest, SeeOtherAfterThePostContinuesAsAGet)
{
    // One hop with status 303, which asks for the next request to be a GET. The table above has a
    // 302 that must not be followed, so the status decides.
    service->override(QStringLiteral("POST /api/login"),
                      {{"redirects",
                        {{"count", 1},
                         {"status", 303},
                         {"then", {{"status", 200}, {"json", {{"token", "42|station-test-token"}}}}}}}});
    const auto out = signIn();
    EXPECT_FALSE(out.message);
    const auto requests = service->requests();
    // The POST, the hop it was sent on to, and then the request for the user.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_TRUE(requests[1].url.startsWith("/__hop/"));
}

TEST_F(LoginStateTest, ExchangeFailuresSayWhatWentWrong)
{
    // Listening for a moment makes the system pick a free port; once closed, a connection to it is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Read while the server still listens, since serverPort() is 0 after close().
    const QString refused = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    ServiceDouble::Options secureOptions;
    secureOptions.https = true;
    ServiceDouble secure(secureOptions);
    // If this double were not running, the certificate row would meet a refused connection and not
    // a TLS error.
    ASSERT_TRUE(secure.started());

    // "mentions" is a part of the message, not the whole, because the rest of the wording differs
    // with the cause.
    struct Case
    {
        const char* name;
        QString base;
        const char* mentions;
    };
    // clang-format off
    const Case cases[] = {
        {"refused", refused, "refused"},
        {"no host", QString(""), "No host"},
        {"not a URL", QStringLiteral("http://127.0.0.1:port"), "Invalid URL"},
        {"self-signed certificate", secure.baseUrl(), "SSL"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The password is a text that would not occur in a log by chance, so the check in
        // attempt() means something on these error paths too.
        const auto out = attempt(api(c.base), QStringLiteral("a@x"), QStringLiteral("pass-phrase-9"));
        ASSERT_TRUE(out.message);
        EXPECT_TRUE(out.message->startsWith(QLatin1String("An error occurred: "))) << out.message->toStdString();
        // Letter case is ignored so that the check rests on the cause and not on how the text is
        // written.
        EXPECT_TRUE(out.message->contains(QLatin1String(c.mentions), Qt::CaseInsensitive))
            << out.message->toStdString();
        EXPECT_EQ(stored("auth_token"), std::nullopt);
    }
    // The certificate is turned down during the handshake, before any HTTP is sent, so the email
    // and password did not leave.
    EXPECT_TRUE(secure.requests().isEmpty());
}

TEST_F(LoginStateTest, OneAttemptAtATimeWithTheTextsItStartedWith)
{
    // The delay keeps the first attempt underway while the test edits the field and calls signIn()
    // again.
    service->override(QStringLiteral("POST /api/login"), {{"delayMs", 400}, {"status", 403}, {"body", ""}});
    LoginState screen(&preferences(), &token(), &api());
    screen.setEmailField(QStringLiteral("first@x"));
    QSignalSpy finished(&screen, &LoginState::loginFinished);
    screen.signIn();
    screen.setEmailField(QStringLiteral("edited@x")); // the field stays editable
    screen.signIn(); // ignored while busy
    ASSERT_TRUE(finished.wait(5000));
    // wait() returns at the first finish. A second attempt started wrongly would end at about the
    // same time, so this pause gives its signal the chance to show up in the count.
    QTest::qWait(100);
    EXPECT_EQ(finished.size(), 1);
    const auto requests = service->requests();
    ASSERT_EQ(requests.size(), 1);
    // The email sent is the one present when signIn() was called, not the later edit.
    EXPECT_TRUE(requests[0].body.contains("first@x"));

    // A new attempt clears the old message at once.
    QSignalSpy messages(&screen, &LoginState::errorMessageChanged);
    screen.signIn();
    EXPECT_FALSE(screen.hasErrorMessage());
    // One change, from the old message to none, and it comes before the event loop has run, so the
    // old text does not stay up during the new attempt.
    EXPECT_EQ(messages.size(), 1);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(screen.errorMessage(), QStringLiteral("Invalid email or password"));
}

} // namespace

// Where the password is typed, the screen says when it would travel in the
// clear to another machine, before anything is sent.
TEST_F(LoginStateTest, APlainApiOnAnotherMachineIsSaidBeforeSigningIn)
{
    const struct
    {
        const char* api;
        bool said;
    } cases[] = {
        {"http://api.brindlecot.com", true},
        {"HTTP://10.0.0.5:8000", true},
        {"https://api.brindlecot.com", false},
        {"http://127.0.0.1:8000", false},
        {"http://localhost:8000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        ApiClient client{QString::fromUtf8(c.api)};
        // signIn() is not called, so the warning has to follow from the client's address alone, as
        // soon as the screen exists.
        const LoginState screen(&preferences(), &token(), &client);
        EXPECT_EQ(!screen.cleartextWarning().isEmpty(), c.said) << screen.cleartextWarning().toStdString();
        if (c.said)
            EXPECT_TRUE(screen.cleartextWarning().startsWith(QStringLiteral("Not encrypted: API_BASE_URL is \"")))
                << screen.cleartextWarning().toStdString();
    }
}
