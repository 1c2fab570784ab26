#include "signin_fixture.h"

#include "signin/auth_check_state.h"

#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>

namespace {

using json = nlohmann::ordered_json;

constexpr char Printer[] = "ipp://localhost/printers/roll";

json jsonBody(const std::string& body)
{
    return {{"status", 200}, {"contentType", "application/json"}, {"body", body}};
}

struct GateCase {
    const char* name;
    json answer;                 // override of GET /api/user; null: the service's own answer
    bool home;                   // otherwise the login screen
    bool tokenKept;
    std::optional<std::string> userStored;   // what "user" holds afterwards
};

class AuthCheckStateTest : public SignInFixture {
protected:
    // Runs the gate to its end; true when it chose the home screen.
    std::optional<bool> runGate(ApiClient& client, User* user = nullptr)
    {
        AuthCheckState gate(&preferences(), &client);
        QSignalSpy home(&gate, &AuthCheckState::showHome);
        QSignalSpy login(&gate, &AuthCheckState::showLogin);
        gate.checkStoredSignIn();
        (void)QTest::qWaitFor([&] { return home.size() + login.size() > 0; }, 20000);
        QTest::qWait(50);   // a second exit would show here
        if (home.size() + login.size() != 1)
            return std::nullopt;
        if (user && home.size() == 1)
            *user = home[0][0].value<User>();
        return home.size() == 1;
    }

    void seedSignedIn(const QString& token)
    {
        seedPreferences(QByteArray(R"({"theme":"dark","station.selected_printer_url":")") + Printer
                        + R"(","station.auth_token":")" + token.toUtf8() + R"(","station.user":"{\"id\":7}"})");
    }
};

TEST_F(AuthCheckStateTest, WithoutATokenGoesToLoginAndAsksNothing)
{
    seedPreferences(R"({"station.selected_printer_url":"ipp://p"})");
    DiagnosticCapture diagnostics;
    EXPECT_EQ(runGate(api()), false);
    EXPECT_TRUE(service->requests().isEmpty());
    EXPECT_TRUE(diagnostics.lines.isEmpty());
    EXPECT_EQ(stored("selected_printer_url"), "ipp://p");
}

TEST_F(AuthCheckStateTest, AnswersDecideBetweenHomeAndLogin)
{
    const std::string token = service->options().token.toStdString();
    const GateCase cases[] = {
        {"accepted", nullptr, true, true,
         R"({"id":7,"name":"Ada Lovelace","email":"demo@brindlecot.test","email_verified_at":null,"created_at":"2024-01-01T00:00:00.000000Z"})"},
        {"accepted with white space and extra members",
         {{"status", 200}, {"contentType", "application/json"},
          {"body", "{ \"team\" : [1, 2.50], \"id\" : 9, \"name\" : \"Zo\xC3\xAB\", \"email\" : \"z@x\" }"}},
         true, true, R"({"team":[1,2.5],"id":9,"name":"Zoë","email":"z@x"})"},
        {"401", {{"status", 401}, {"json", {{"message", "Unauthenticated."}}}}, false, false, std::nullopt},
        {"500 html", {{"status", 500}, {"contentType", "text/html"}, {"body", "<h1>oops</h1>"}}, false, false, std::nullopt},
        {"200 array", {{"status", 200}, {"json", json::array({{{"id", 7}}})}}, false, false, std::nullopt},
        {"id with fraction", {{"status", 200}, {"contentType", "application/json"}, {"body", R"({"id":7.0,"name":"n","email":"e"})"}},
         false, false, std::nullopt},
        {"id as text", {{"status", 200}, {"json", {{"id", "7"}, {"name", "n"}, {"email", "e"}}}}, false, false, std::nullopt},
        {"not JSON", {{"status", 200}, {"contentType", "application/json"}, {"body", "<html>"}}, false, false, std::nullopt},
        {"not UTF-8", {{"status", 200}, {"contentType", "application/json"}, {"bodyBase64", "eyJpZCI6N30K/w=="}},
         false, false, std::nullopt},
        {"unparsable content type", {{"status", 200}, {"contentType", "json"}, {"body", R"({"id":7,"name":"n","email":"e"})"}},
         false, false, std::nullopt},
        {"five redirects", {{"redirects", {{"count", 5}, {"status", 302}}}}, true, true, std::nullopt},
        {"six redirects", {{"redirects", {{"count", 6}, {"status", 302}}}}, false, false, std::nullopt},
        {"connection dropped", {{"destroy", true}}, false, false, std::nullopt},
        // Bodies that once crashed the station at every start.
        {"number beyond a double", jsonBody(R"({"id":7,"name":"n","email":"e","rating":1e999})"), false, false, std::nullopt},
        {"400-digit integer", jsonBody(R"({"id":)" + std::string(400, '9') + R"(,"name":"n","email":"e"})"), false, false, std::nullopt},
        {"id beyond 64 bits", jsonBody(R"({"id":9223372036854775808,"name":"n","email":"e"})"), false, false, std::nullopt},
        {"100,000 levels deep", jsonBody(std::string(100000, '[') + std::string(100000, ']')), false, false, std::nullopt},
        {"lone surrogate escape", jsonBody(R"({"id":7,"name":"\ud800","email":"e"})"), false, false, std::nullopt},
        {"raw NUL", jsonBody(std::string(R"({"id":7,"name":"a)") + '\0' + R"(","email":"e"})"), false, false, std::nullopt},
        {"1 MiB name", jsonBody(R"({"id":7,"name":")" + std::string(1 << 20, 'x') + R"(","email":"e"})"), true, true,
         R"({"id":7,"name":")" + std::string(1 << 20, 'x') + R"(","email":"e"})"},
        {"escaped NUL in the name", jsonBody(R"({"id":7,"name":"a\u0000b","email":"e"})"), true, true,
         R"({"id":7,"name":"a\u0000b","email":"e"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->reset();
        if (!c.answer.is_null())
            service->override(QStringLiteral("GET /api/user"), c.answer);
        seedSignedIn(service->options().token);
        restart();   // each start reads the file anew

        DiagnosticCapture diagnostics;
        User user;
        EXPECT_EQ(runGate(api(), &user), c.home);
        EXPECT_TRUE(diagnostics.lines.isEmpty()) << diagnostics.lines.join('\n').toStdString();

        const auto requests = service->requests();
        ASSERT_GE(requests.size(), 1);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + service->options().token.toUtf8());

        EXPECT_EQ(stored("auth_token"), c.tokenKept ? std::optional(token) : std::nullopt);
        if (c.userStored) {
            EXPECT_EQ(stored("user"), c.userStored);
        }
        if (!c.home) {
            EXPECT_EQ(stored("user"), std::nullopt);
        }
        // Neither the printer choice nor anyone else's member is touched.
        EXPECT_EQ(stored("selected_printer_url"), Printer);
        EXPECT_EQ(preferencesFile().value("theme", ""), "dark");
        if (c.home && !c.answer.is_object()) {
            EXPECT_EQ(user, (User{7, QStringLiteral("Ada Lovelace"), QStringLiteral("demo@brindlecot.test")}));
        }
    }
}

TEST_F(AuthCheckStateTest, UnreachableServerErasesTheSignInAndTheNextStartGoesStraightToLogin)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    seedSignedIn(QStringLiteral("tok"));
    EXPECT_EQ(runGate(api(base)), false);
    EXPECT_EQ(stored("auth_token"), std::nullopt);
    EXPECT_EQ(stored("user"), std::nullopt);
    EXPECT_EQ(stored("selected_printer_url"), Printer);

    AuthCheckState gate(&restart(), &api());
    QSignalSpy login(&gate, &AuthCheckState::showLogin);
    gate.checkStoredSignIn();
    EXPECT_TRUE(login.wait(5000));
    EXPECT_TRUE(service->requests().isEmpty());
}

TEST_F(AuthCheckStateTest, SelfSignedHttpsIsRefusedLikeABadToken)
{
    ServiceDouble::Options options;
    options.https = true;
    ServiceDouble secure(options);
    ASSERT_TRUE(secure.started()) << secure.startError().toStdString();
    seedSignedIn(options.token);
    EXPECT_EQ(runGate(api(secure.baseUrl())), false);
    EXPECT_EQ(stored("auth_token"), std::nullopt);
    EXPECT_TRUE(secure.requests().isEmpty());
}

TEST_F(AuthCheckStateTest, ABaseUrlThatIsNoUrlGoesToLoginAndKeepsTheToken)
{
    seedSignedIn(QStringLiteral("tok"));
    EXPECT_EQ(runGate(api(QStringLiteral("http://127.0.0.1:port"))), false);
    EXPECT_EQ(stored("auth_token"), "tok");
}

TEST_F(AuthCheckStateTest, ADamagedPreferencesFileStillReachesTheLoginScreen)
{
    seedPreferences(R"({"station.auth_token":"tok")");
    DiagnosticCapture diagnostics;
    EXPECT_EQ(runGate(api()), false);
    EXPECT_TRUE(service->requests().isEmpty());
    // The store's own line about the damaged file; the gate adds none.
    ASSERT_EQ(diagnostics.lines.size(), 1);
    EXPECT_TRUE(diagnostics.lines[0].contains(QLatin1String(".corrupt-")));
}

} // namespace
