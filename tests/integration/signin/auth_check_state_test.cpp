// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/auth_check_state.h"

#include "fake_secret_store.h"
#include "manual_timers.h"
#include "signin_fixture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

using json = nlohmann::ordered_json;

constexpr char Printer[] = "ipp://localhost/printers/roll";
constexpr char EarlierUser[] = R"({"id":7})"; // what the last run stored
const QString Offline = QStringLiteral("Offline — retrying");

json jsonBody(const std::string& body)
{
    return {{"status", 200}, {"contentType", "application/json"}, {"body", body}};
}

// A loopback port that nothing listens on, until a test starts something there.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The gate on virtual-time timers, with its two exits watched.
struct Gate
{
    Gate(PreferencesStore& store, ApiClient& api, Timers& timers)
        : token(store, nullptr)
        , state(&store, &token, &api, &timers)
    { }

    int exits() const { return int(home.size() + login.size()); }

    // Runs the event loop until the current try is over: the gate has left,
    // or it waits to try again.
    bool awaitTryEnd()
    {
        return QTest::qWaitFor([this] { return exits() > 0 || state.secondsUntilRetry() > 0; }, 20000);
    }

    SignInToken token;
    AuthCheckState state;
    QSignalSpy home{&state, &AuthCheckState::showHome};
    QSignalSpy login{&state, &AuthCheckState::showLogin};
};

class AuthCheckStateTest : public SignInFixture
{
protected:
    void seedSignedIn(const QString& token)
    {
        seedPreferences(QByteArray(R"({"theme":"dark","station.selected_printer_url":")") + Printer
                        + R"(","station.auth_token":")" + token.toUtf8() + R"(","station.user":"{\"id\":7}"})");
    }

    // The start ended with one exit, and stays ended.
    static void expectOneExit(Gate& gate)
    {
        QTest::qWait(50); // a second exit would show here
        EXPECT_EQ(gate.exits(), 1);
    }

    void expectSignInKept(const QString& token)
    {
        EXPECT_EQ(stored("auth_token"), token.toStdString());
        EXPECT_EQ(stored("user"), EarlierUser);
        EXPECT_EQ(stored("selected_printer_url"), Printer);
    }

    // With no sign-in it could check (none stored, or the file unreadable),
    // the gate goes to the login screen at once and asks the service nothing.
    void expectLoginWithoutAsking()
    {
        Gate gate(preferences(), api(), timers);
        gate.state.checkStoredSignIn();
        ASSERT_TRUE(gate.awaitTryEnd());
        expectOneExit(gate);
        EXPECT_EQ(gate.login.size(), 1);
        EXPECT_TRUE(service->requests().isEmpty());
    }

    ManualTimers timers;
};

TEST_F(AuthCheckStateTest, WithoutATokenGoesToLoginAndAsksNothing)
{
    seedPreferences(R"({"station.selected_printer_url":"ipp://p"})");
    DiagnosticCapture diagnostics;
    expectLoginWithoutAsking();
    EXPECT_TRUE(diagnostics.lines.isEmpty());
    EXPECT_EQ(stored("selected_printer_url"), "ipp://p");
}

// Every answer of the service, and every way the exchange can fail, ends
// one of three ways: an account goes home; 401 or 403 erases the sign-in
// and goes to login; anything else keeps the sign-in, says why, and tries
// again after 1 s, 2 s, 4 s until the service answers with the account.
TEST_F(AuthCheckStateTest, OnlyARefusalErasesTheSignInEverythingElseIsTriedAgain)
{
    enum class Outcome { Home, Login, KeptAndRetried };
    struct Case
    {
        const char* name;
        json answer; // override of GET /api/user; null: the service's own answer
        Outcome outcome;
        std::optional<std::string> userStored = std::nullopt; // what "user" holds on the way home
        const char* reasonMentions = "";
        int timeLimitMs = ApiClient::DefaultTimeLimitMs;
    };
    const std::string token = service->options().token.toStdString();
    const std::string ada =
        R"({"id":7,"name":"Ada Lovelace","email":"demo@brindlecot.test","email_verified_at":null,"created_at":"2024-01-01T00:00:00.000000Z"})";
    // clang-format off
    const Case cases[] = {
        {"accepted", nullptr, Outcome::Home, ada},
        {"accepted with white space and extra members",
         {{"status", 200}, {"contentType", "application/json"},
          {"body", "{ \"team\" : [1, 2.50], \"id\" : 9, \"name\" : \"Zo\xC3\xAB\", \"email\" : \"z@x\" }"}},
         Outcome::Home, R"({"team":[1,2.5],"id":9,"name":"Zoë","email":"z@x"})"},
        {"five redirects", {{"redirects", {{"count", 5}, {"status", 302}}}}, Outcome::Home, ada},
        {"1 MiB name", jsonBody(R"({"id":7,"name":")" + std::string(1 << 20, 'x') + R"(","email":"e"})"), Outcome::Home,
         R"({"id":7,"name":")" + std::string(1 << 20, 'x') + R"(","email":"e"})"},
        {"escaped NUL in the name", jsonBody(R"({"id":7,"name":"a\u0000b","email":"e"})"), Outcome::Home,
         R"({"id":7,"name":"a\u0000b","email":"e"})"},

        {"401", {{"status", 401}, {"json", {{"message", "Unauthenticated."}}}}, Outcome::Login},
        {"403", {{"status", 403}, {"json", {{"message", "This token was revoked."}}}}, Outcome::Login},

        {"500 html", {{"status", 500}, {"contentType", "text/html"}, {"body", "<h1>oops</h1>"}}, Outcome::KeptAndRetried,
         std::nullopt, "status 500"},
        {"503 without a body", {{"status", 503}, {"body", ""}}, Outcome::KeptAndRetried, std::nullopt, "status 503"},
        {"429", {{"status", 429}, {"json", {{"message", "Too Many Attempts."}}}}, Outcome::KeptAndRetried, std::nullopt,
         "status 429"},
        {"captive portal page",
         {{"status", 200}, {"contentType", "text/html; charset=utf-8"}, {"body", "<html><body>Sign in to Guest Wi-Fi</body></html>"}},
         Outcome::KeptAndRetried, std::nullopt, "text/html"},
        {"200 array", {{"status", 200}, {"json", json::array({{{"id", 7}}})}}, Outcome::KeptAndRetried, std::nullopt,
         "must be a JSON object"},
        {"id with fraction", jsonBody(R"({"id":7.0,"name":"n","email":"e"})"), Outcome::KeptAndRetried, std::nullopt,
         "\"id\""},
        {"id as text", {{"status", 200}, {"json", {{"id", "7"}, {"name", "n"}, {"email", "e"}}}},
         Outcome::KeptAndRetried, std::nullopt, "\"id\""},
        {"not JSON", jsonBody("<html>"), Outcome::KeptAndRetried, std::nullopt, "JSON"},
        {"not UTF-8", {{"status", 200}, {"contentType", "application/json"}, {"bodyBase64", "eyJpZCI6N30K/w=="}},
         Outcome::KeptAndRetried, std::nullopt, "UTF-8"},
        {"unparsable content type", {{"status", 200}, {"contentType", "json"}, {"body", R"({"id":7,"name":"n","email":"e"})"}},
         Outcome::KeptAndRetried, std::nullopt, "(json)"},
        {"six redirects", {{"redirects", {{"count", 6}, {"status", 302}}}}, Outcome::KeptAndRetried, std::nullopt,
         "redirects"},
        {"connection dropped", {{"destroy", true}}, Outcome::KeptAndRetried, std::nullopt, "closed"},
        {"never answers", {{"hang", true}}, Outcome::KeptAndRetried, std::nullopt,
         "The service did not answer within 300 ms", 300},
        // Bodies that once crashed the station at every start.
        {"number beyond a double", jsonBody(R"({"id":7,"name":"n","email":"e","rating":1e999})"),
         Outcome::KeptAndRetried, std::nullopt, "JSON"},
        {"400-digit integer", jsonBody(R"({"id":)" + std::string(400, '9') + R"(,"name":"n","email":"e"})"),
         Outcome::KeptAndRetried, std::nullopt, "JSON"},
        {"id beyond 64 bits", jsonBody(R"({"id":9223372036854775808,"name":"n","email":"e"})"),
         Outcome::KeptAndRetried, std::nullopt, "\"id\""},
        {"100,000 levels deep", jsonBody(std::string(100000, '[') + std::string(100000, ']')),
         Outcome::KeptAndRetried, std::nullopt, "JSON"},
        {"lone surrogate escape", jsonBody(R"({"id":7,"name":"\ud800","email":"e"})"), Outcome::KeptAndRetried,
         std::nullopt, "JSON"},
        {"raw NUL", jsonBody(std::string(R"({"id":7,"name":"a)") + '\0' + R"(","email":"e"})"), Outcome::KeptAndRetried,
         std::nullopt, "JSON"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->reset();
        if (!c.answer.is_null())
            service->override(QStringLiteral("GET /api/user"), c.answer);
        seedSignedIn(service->options().token);

        DiagnosticCapture diagnostics;
        Gate gate(restart(), api(QString(), c.timeLimitMs), timers); // each start reads the file anew
        gate.state.checkStoredSignIn();
        ASSERT_TRUE(gate.awaitTryEnd());

        if (c.outcome == Outcome::KeptAndRetried) {
            const int waits[] = {1, 2, 4};
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(i + 1);
                EXPECT_EQ(gate.exits(), 0);
                EXPECT_TRUE(gate.state.offline());
                EXPECT_EQ(gate.state.status(), Offline);
                EXPECT_TRUE(gate.state.reason().contains(QLatin1String(c.reasonMentions)))
                    << gate.state.reason().toStdString();
                expectSignInKept(service->options().token);
                ASSERT_EQ(gate.state.secondsUntilRetry(), waits[i]);
                timers.advance(waits[i] * 1000 - 1);
                EXPECT_EQ(gate.state.secondsUntilRetry(), 1) << "tried again before the wait was over";
                if (i == 2) {
                    // Every try asked with the stored token.
                    const auto failed = service->requests();
                    EXPECT_GE(failed.size(), 3);
                    for (const auto& r : failed)
                        EXPECT_EQ(r.header("Authorization"), "Bearer " + service->options().token.toUtf8());
                    service->reset(); // the service is itself again
                }
                timers.advance(1);
                EXPECT_EQ(gate.state.secondsUntilRetry(), 0);
                ASSERT_TRUE(gate.awaitTryEnd());
            }
            ASSERT_EQ(service->requests().size(), 1);
            EXPECT_EQ(service->requests()[0].header("Authorization"), "Bearer " + service->options().token.toUtf8());
        }

        expectOneExit(gate);
        const bool home = c.outcome != Outcome::Login;
        EXPECT_EQ(gate.home.size(), home ? 1 : 0);
        EXPECT_EQ(timers.pendingCount(), 0);
        EXPECT_EQ(stored("auth_token"), home ? std::optional(token) : std::nullopt);
        if (home) {
            EXPECT_EQ(stored("user"), c.outcome == Outcome::Home ? c.userStored : std::optional(ada));
        } else {
            EXPECT_EQ(stored("user"), std::nullopt);
            EXPECT_FALSE(gate.state.offline());
        }
        const bool servicesOwnAnswer = c.outcome == Outcome::KeptAndRetried || c.answer.is_null();
        if (servicesOwnAnswer) {
            EXPECT_EQ(gate.home[0][0].value<User>(),
                      (User{7, QStringLiteral("Ada Lovelace"), QStringLiteral("demo@brindlecot.test")}));
        }
        // Neither the printer choice nor anyone else's member is touched.
        EXPECT_EQ(stored("selected_printer_url"), Printer);
        EXPECT_EQ(preferencesFile().value("theme", ""), "dark");

        // One line per failed try, with the reason and never the token.
        EXPECT_EQ(diagnostics.lines.size(), c.outcome == Outcome::KeptAndRetried ? 3 : 0)
            << diagnostics.lines.join('\n').toStdString();
        for (const QString& line : diagnostics.lines) {
            EXPECT_TRUE(line.startsWith(QLatin1String("Start-up check failed ("))) << line.toStdString();
            EXPECT_FALSE(line.contains(service->options().token)) << line.toStdString();
        }
    }
}

TEST_F(AuthCheckStateTest, WaitsDoubleUpToThirtySecondsAndTheCountdownShowsWhatIsLeft)
{
    service->override(QStringLiteral("GET /api/user"), {{"status", 502}, {"body", "Bad Gateway"}});
    seedSignedIn(service->options().token);
    Gate gate(preferences(), api(), timers);
    gate.state.checkStoredSignIn();
    ASSERT_TRUE(gate.awaitTryEnd());

    const int waits[] = {1, 2, 4, 8, 16, 30, 30, 30};
    for (int i = 0; i < 8; ++i) {
        const int wait = waits[i];
        SCOPED_TRACE(wait);
        ASSERT_EQ(gate.exits(), 0);
        EXPECT_TRUE(gate.state.offline());
        for (int left = wait; left > 1; --left) {
            ASSERT_EQ(gate.state.secondsUntilRetry(), left);
            timers.advance(1000);
        }
        timers.advance(999);
        ASSERT_EQ(gate.state.secondsUntilRetry(), 1);
        if (i == 7)
            service->reset();
        timers.advance(1);
        ASSERT_EQ(gate.state.secondsUntilRetry(), 0);
        ASSERT_TRUE(gate.awaitTryEnd());
    }
    expectOneExit(gate);
    ASSERT_EQ(gate.home.size(), 1);
    EXPECT_EQ(gate.home[0][0].value<User>().name, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(timers.pendingCount(), 0);
    EXPECT_EQ(stored("auth_token"), service->options().token.toStdString());
}

// "Try now" asks at once instead of at the end of the wait, once however
// often it is pressed while the try runs; a try that fails again waits as
// the next in the schedule, and one that succeeds goes home.
TEST_F(AuthCheckStateTest, TryNowAsksAtOnceAndKeepsTheSchedule)
{
    service->override(QStringLiteral("GET /api/user"), {{"status", 502}, {"body", "Bad Gateway"}});
    seedSignedIn(service->options().token);
    Gate gate(preferences(), api(), timers);
    EXPECT_FALSE(gate.state.canTryNow());
    gate.state.checkStoredSignIn();
    ASSERT_TRUE(gate.awaitTryEnd());
    for (const int waited : {1000, 2000}) {
        timers.advance(waited);
        ASSERT_TRUE(gate.awaitTryEnd());
    }
    ASSERT_EQ(service->requests().size(), 3);
    ASSERT_EQ(gate.state.secondsUntilRetry(), 4);
    EXPECT_EQ(gate.state.title(), QStringLiteral("Cannot reach the service"));
    EXPECT_TRUE(gate.state.canTryNow());

    gate.state.tryNow();
    EXPECT_EQ(gate.state.secondsUntilRetry(), 0);
    EXPECT_FALSE(gate.state.canTryNow());
    gate.state.tryNow(); // pressed again while the try runs
    ASSERT_TRUE(gate.awaitTryEnd());
    EXPECT_EQ(service->requests().size(), 4) << "asked once, with no time gone by";
    EXPECT_EQ(gate.state.secondsUntilRetry(), 8);
    EXPECT_EQ(timers.pendingCount(), 2) << "one try and its countdown wait";

    service->reset();
    gate.state.tryNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.exits() > 0; }, 20000));
    expectOneExit(gate);
    EXPECT_EQ(gate.home.size(), 1);
    EXPECT_EQ(timers.pendingCount(), 0);
}

// A token refused after the service came back is erased like one refused
// at once.
TEST_F(AuthCheckStateTest, ARefusalAfterFailedTriesStillErasesTheSignIn)
{
    service->override(QStringLiteral("GET /api/user"), {{"status", 500}, {"body", ""}});
    seedSignedIn(QStringLiteral("revoked-token"));
    Gate gate(preferences(), api(), timers);
    gate.state.checkStoredSignIn();
    ASSERT_TRUE(gate.awaitTryEnd());
    timers.advance(1000);
    ASSERT_TRUE(gate.awaitTryEnd());
    ASSERT_EQ(gate.exits(), 0);
    expectSignInKept(QStringLiteral("revoked-token"));

    service->reset(); // its own answer to a token it does not know: 401
    timers.advance(2000);
    ASSERT_TRUE(gate.awaitTryEnd());
    expectOneExit(gate);
    EXPECT_EQ(gate.login.size(), 1);
    EXPECT_EQ(stored("auth_token"), std::nullopt);
    EXPECT_EQ(stored("user"), std::nullopt);
    EXPECT_EQ(stored("selected_printer_url"), Printer);
    EXPECT_EQ(timers.pendingCount(), 0);
}

// The station started before the network: nothing listens where the
// service should be, then the service comes up there.
TEST_F(AuthCheckStateTest, UnreachableAtStartKeepsTheSignInAndGoesHomeOnceTheServiceAnswers)
{
    const quint16 port = closedPort();
    ASSERT_NE(port, 0);
    seedSignedIn(service->options().token);
    Gate gate(preferences(), api(QStringLiteral("http://127.0.0.1:%1").arg(port)), timers);
    gate.state.checkStoredSignIn();
    ASSERT_TRUE(gate.awaitTryEnd());
    EXPECT_EQ(gate.exits(), 0);
    EXPECT_TRUE(gate.state.offline());
    EXPECT_EQ(gate.state.status(), Offline);
    EXPECT_TRUE(gate.state.reason().contains(QLatin1String("refused"), Qt::CaseInsensitive))
        << gate.state.reason().toStdString();
    expectSignInKept(service->options().token);

    ServiceDouble::Options options;
    options.port = port;
    ServiceDouble late(options);
    ASSERT_TRUE(late.started()) << late.startError().toStdString();
    timers.advance(1000);
    ASSERT_TRUE(gate.awaitTryEnd());
    expectOneExit(gate);
    ASSERT_EQ(gate.home.size(), 1);
    EXPECT_EQ(gate.home[0][0].value<User>(),
              (User{7, QStringLiteral("Ada Lovelace"), QStringLiteral("demo@brindlecot.test")}));
    EXPECT_EQ(late.requests().size(), 1);
    EXPECT_EQ(stored("auth_token"), service->options().token.toStdString());
}

// A certificate that fails, or a name that does not resolve, says nothing
// about the token either.
TEST_F(AuthCheckStateTest, TlsAndNameFailuresKeepTheSignIn)
{
    ServiceDouble::Options options;
    options.https = true;
    ServiceDouble secure(options);
    ASSERT_TRUE(secure.started()) << secure.startError().toStdString();
    struct Case
    {
        const char* name;
        QString base;
    };
    // clang-format off
    const Case cases[] = {
        {"self-signed certificate", secure.baseUrl()},
        {"name that does not resolve", QStringLiteral("http://station-check.invalid")},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seedSignedIn(QStringLiteral("tok"));
        Gate gate(restart(), api(c.base, 10000), timers);
        gate.state.checkStoredSignIn();
        ASSERT_TRUE(gate.awaitTryEnd());
        EXPECT_EQ(gate.exits(), 0);
        EXPECT_TRUE(gate.state.offline());
        EXPECT_FALSE(gate.state.reason().isEmpty());
        EXPECT_EQ(gate.state.secondsUntilRetry(), 1);
        expectSignInKept(QStringLiteral("tok"));
    }
    EXPECT_TRUE(secure.requests().isEmpty());
}

// The page, and with it the state, can go while a retry is pending (the
// window closed); the wait must not outlive it.
TEST_F(AuthCheckStateTest, AGateThatGoesAwayLeavesNoRetryBehind)
{
    service->override(QStringLiteral("GET /api/user"), {{"status", 500}, {"body", ""}});
    seedSignedIn(service->options().token);
    auto gate = std::make_unique<Gate>(preferences(), api(), timers);
    gate->state.checkStoredSignIn();
    ASSERT_TRUE(gate->awaitTryEnd());
    ASSERT_GT(timers.pendingCount(), 0);
    gate.reset();
    EXPECT_EQ(timers.pendingCount(), 0);
    timers.advance(60000);
    QTest::qWait(50);
    EXPECT_EQ(service->requests().size(), 1);
}

TEST_F(AuthCheckStateTest, ABaseUrlThatIsNoUrlGoesToLoginAndKeepsTheToken)
{
    seedSignedIn(QStringLiteral("tok"));
    Gate gate(preferences(), api(QStringLiteral("http://127.0.0.1:port")), timers);
    gate.state.checkStoredSignIn();
    ASSERT_TRUE(gate.awaitTryEnd());
    expectOneExit(gate);
    EXPECT_EQ(gate.login.size(), 1);
    EXPECT_FALSE(gate.state.offline());
    EXPECT_EQ(timers.pendingCount(), 0);
    EXPECT_EQ(stored("auth_token"), "tok");
}

TEST_F(AuthCheckStateTest, ADamagedPreferencesFileStillReachesTheLoginScreen)
{
    seedPreferences(R"({"station.auth_token":"tok")");
    DiagnosticCapture diagnostics;
    expectLoginWithoutAsking();
    // The store's own line about the damaged file; the gate adds none.
    ASSERT_EQ(diagnostics.lines.size(), 1);
    EXPECT_TRUE(diagnostics.lines[0].contains(QLatin1String(".corrupt-")));
}

// A token kept in a keyring that is locked at start (an automatic log-in):
// the gate says so, asks the keyring again every 30 s, and goes home by
// itself when it opens; or the user signs in again instead.
TEST_F(AuthCheckStateTest, ALockedKeyringIsSaidAndWaitedForNotTakenForSignedOut)
{
    enum class Then { Unlocked, SignInAgain };
    for (const Then then : {Then::Unlocked, Then::SignInAgain}) {
        SCOPED_TRACE(then == Then::Unlocked ? "unlocked" : "sign in again");
        service->reset();
        seedPreferences(QByteArray(R"({"station.token_in_keyring":"true","station.user":"{\"id\":7}"})"));
        FakeSecretStore keyring;
        const QString key = SignInToken::keyFor(prefsPath());
        keyring.entries.insert(key, service->options().token);
        keyring.setState(FakeSecretStore::State::LockedEmpty);
        PreferencesStore& store = restart();
        SignInToken token(store, &keyring, key);
        AuthCheckState state(&store, &token, &api(), &timers);
        QSignalSpy home(&state, &AuthCheckState::showHome);
        QSignalSpy login(&state, &AuthCheckState::showLogin);
        token.load(); // as the station does, before the page exists
        QTest::qWait(0);
        state.checkStoredSignIn();

        ASSERT_TRUE(state.keyringLocked());
        EXPECT_EQ(state.status(), QStringLiteral("The keyring is locked: unlock it to resume, or sign in again"));
        EXPECT_EQ(state.title(), QStringLiteral("Keyring locked"));
        EXPECT_FALSE(state.offline());
        EXPECT_EQ(state.secondsUntilRetry(), 30);
        // "Try now" asks the keyring at once, and the wait starts again.
        timers.advance(10000);
        state.tryNow();
        EXPECT_EQ(keyring.reads, 2);
        QTest::qWait(0);
        EXPECT_TRUE(state.keyringLocked());
        EXPECT_EQ(state.secondsUntilRetry(), 30);
        keyring.reads = 1; // the tries below count from the first read
        for (int i = 0; i < 3; ++i) { // still locked at each try
            timers.advance(29999);
            EXPECT_EQ(keyring.reads, 1 + i);
            timers.advance(1);
            EXPECT_EQ(keyring.reads, 2 + i);
            QTest::qWait(0);
            EXPECT_TRUE(state.keyringLocked());
            EXPECT_EQ(state.secondsUntilRetry(), 30);
        }
        EXPECT_TRUE(service->requests().isEmpty());
        EXPECT_EQ(home.size() + login.size(), 0);

        if (then == Then::SignInAgain) {
            state.signInAgain();
            EXPECT_EQ(login.size(), 1);
            EXPECT_EQ(timers.pendingCount(), 0);
            keyring.setState(FakeSecretStore::State::Open);
            QTest::qWait(50);
            EXPECT_EQ(home.size() + login.size(), 1);
            continue;
        }
        keyring.setState(FakeSecretStore::State::Open);
        timers.advance(30000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return home.size() + login.size() > 0; }, 20000));
        EXPECT_EQ(home.size(), 1);
        EXPECT_FALSE(state.keyringLocked());
        EXPECT_EQ(state.status(), QString());
        ASSERT_EQ(service->requests().size(), 1);
        EXPECT_EQ(service->requests()[0].header("Authorization"), "Bearer " + service->options().token.toUtf8());
        EXPECT_EQ(timers.pendingCount(), 0);
        EXPECT_EQ(stored("auth_token"), std::nullopt) << "the token stays in the keyring";
    }
}

} // namespace
