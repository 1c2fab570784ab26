// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/station.h"
#include "app/theme.h"
#include "fake_secret_store.h"
#include "signin/sign_in_state_factory.h"
#include "signin/user.h"
#include "signin_fixture.h"
#include "test_files.h"
#include "window_driver.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>

namespace {

// The real window, as the station builds it, on the sign-in services.
class Window
{
public:
    // The station gets plain pointers to the store, the client and the keyring, so the caller must
    // keep them alive longer than this object. m_window is initialised last because loading it
    // needs both the station and the engine; the engine is built in between, although the list
    // does not name it.
    Window(PreferencesStore* preferences, ApiClient* api, SecretStore* keyring = nullptr,
           const QString& envFile = QStringLiteral("/nonexistent/.env"))
        : m_station(Station::Paths{envFile, {}, {}}, overrides(preferences, api, keyring))
        , m_window(WindowDriver::loadStationWindow(m_station, m_engine))
    { }

    QQuickWindow* window() const { return m_window; }
    const Theme& theme() const { return m_station.theme(); }

    QQuickItem* waitForPage(const char* objectName) { return WindowDriver::waitForPage(m_window, objectName); }
    QQuickItem* item(QQuickItem* page, const char* objectName) const { return WindowDriver::item(page, objectName); }
    void type(QQuickItem* field, const QString& text) { WindowDriver::type(m_window, field, text); }
    void click(QQuickItem* target) { WindowDriver::click(m_window, target); }

private:
    // Static because it runs in the constructor's initialiser list, where no member has been built
    // yet.
    static Station::Overrides overrides(PreferencesStore* preferences, ApiClient* api, SecretStore* keyring)
    {
        Station::Overrides o;
        o.preferences = preferences;
        o.api = api;
        o.keyring = keyring;
        return o;
    }

    // The order of these members matters: the station is built first and destroyed last, so the
    // engine and its QML objects go while the station they were loaded with still exists. m_window
    // is a plain pointer that this class does not delete.
    Station m_station;
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
};

class LoginWindowTest : public SignInFixture
{
protected:
    // Qt Quick Controls takes its style when the first QML that imports it is loaded, so this has
    // to run once before any test builds a window.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }
};

// Goes through one whole sign-in by keyboard, a refusal first and then a success, and then starts
// again on the same preferences file to show that the stored token alone leads home.
TEST_F(LoginWindowTest, SignInThroughTheWindowThenTheNextStartGoesStraightHome)
{
    {
        // The block ends this window before restart() further down destroys the preferences store
        // that its station was given.
        Window w(&preferences(), &api());
        ASSERT_TRUE(w.window());
        QQuickItem* login = w.waitForPage("LoginPage");
        ASSERT_TRUE(login);
        QQuickItem* email = w.item(login, "emailField");
        QQuickItem* password = w.item(login, "passwordField");
        QQuickItem* button = w.item(login, "loginButton");
        QQuickItem* message = w.item(login, "errorMessage");
        ASSERT_TRUE(email && password && button && message);
        EXPECT_FALSE(message->isVisible());

        // Typing goes to the e-mail field from the start; Tab moves on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return email->hasActiveFocus(); }, 3000));
        // keyClick() takes one char at a time, so the address goes through the field's own key
        // handling; toLatin1() is enough for the plain ASCII used here.
        for (const QChar c : service->options().email)
            QTest::keyClick(w.window(), c.toLatin1());
        EXPECT_EQ(email->property("text").toString(), service->options().email);
        QTest::keyClick(w.window(), Qt::Key_Tab);
        ASSERT_TRUE(password->hasActiveFocus());
        for (const QChar c : QStringLiteral("wrong"))
            QTest::keyClick(w.window(), c.toLatin1());
        // displayText is what the field draws, while text would hold the real characters: the five
        // letters of "wrong" must show as five U+2022 bullets.
        EXPECT_EQ(password->property("displayText").toString(), QString(5, QChar(0x2022)));

        // Return submits; the refusal shows on the fields, and the form
        // stays where it was.
        const QPointF emailAt = email->mapToScene(QPointF(0, 0));
        // Both positions are in scene coordinates, so a shift of any parent item would also show
        // when they are compared after the refusal.
        const QPointF buttonAt = button->mapToScene(QPointF(0, 0));
        QTest::keyClick(w.window(), Qt::Key_Return);
        // Searched for inside the password field, so that it is this field's supporting text and
        // not the one of another field.
        QQuickItem* supporting = WindowDriver::itemInTree(password, QStringLiteral("supportingText"));
        ASSERT_TRUE(supporting);
        EXPECT_TRUE(QTest::qWaitFor([&] { return supporting->isVisible(); }, 10000));
        EXPECT_EQ(supporting->property("text").toString(), QStringLiteral("Invalid email or password"));
        EXPECT_EQ(supporting->property("color").value<QColor>(), w.theme().error());
        // The text stands under the password only, yet the e-mail field is marked as well, since
        // the refusal does not tell which of the two was wrong. The separate message line stays
        // hidden for this kind of answer.
        EXPECT_TRUE(email->property("hasError").toBool());
        EXPECT_FALSE(message->isVisible());
        EXPECT_EQ(email->mapToScene(QPointF(0, 0)), emailAt);
        EXPECT_EQ(button->mapToScene(QPointF(0, 0)), buttonAt);
        EXPECT_TRUE(button->isVisible());
        // One Return must give one request. It is an ASSERT because the next line reads the first
        // element, which an empty list does not have.
        ASSERT_EQ(service->requests().size(), 1);
        EXPECT_EQ(service->requests()[0].body, R"({"email":"demo@brindlecot.test","password":"wrong"})");
        // The picture is kept for people to look at and is not compared with anything. mkpath()
        // creates the missing parent folders and also succeeds when the folder is already there.
        QImage shot = w.window()->grabWindow();
        QDir().mkpath(QStringLiteral(STATION_BINARY_DIR "/artifacts/screens"));
        shot.save(QStringLiteral(STATION_BINARY_DIR "/artifacts/screens/login-refused.png"));

        // Fix the password and try again.
        QMetaObject::invokeMethod(password, "selectAll");
        // The old text was selected just before, so what is typed takes the place of "wrong"
        // instead of being added to it.
        w.type(password, service->options().password);
        // Key_Enter is the key on the number pad, a different code from the Key_Return used above;
        // both have to submit the form.
        QTest::keyClick(w.window(), Qt::Key_Enter);
        QQuickItem* home = w.waitForPage("HomePage");
        ASSERT_TRUE(home);
        const auto* header = home->property("header").value<QQuickItem*>();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->property("title").toString(), QStringLiteral("Welcome, Ada Lovelace"));
    }
    // stored() flushes the store before it reads the file, so a write still pending when the
    // window closed is counted too.
    EXPECT_EQ(stored("auth_token"), service->options().token.toStdString());
    // Offered again at the next sign-in; never the password.
    EXPECT_EQ(stored("last_email"), service->options().email.toStdString());

    // Forgets the requests of the first start, so that the count below covers the second start
    // alone.
    service->reset();
    Window next(&restart(), &api());
    QQuickItem* home = next.waitForPage("HomePage");
    ASSERT_TRUE(home);
    const auto requests = service->requests();
    // The single request is the check of the stored token; a second sign-in would have shown up
    // here as a request to the login address.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].url, "/api/user");
}

// The e-mail of the last sign-in is offered again; a failed attempt never
// replaces it.
TEST_F(LoginWindowTest, TheLastEmailIsOfferedAgain)
{
    // Has to come before restart(), which builds the store from this file. The key carries the
    // "station." prefix that stored() puts in front of the names it is given.
    seedPreferences(R"({"station.last_email":"steward@club.test"})");
    {
        Window w(&restart(), &api());
        QQuickItem* login = w.waitForPage("LoginPage");
        ASSERT_TRUE(login);
        QQuickItem* email = w.item(login, "emailField");
        EXPECT_EQ(email->property("text").toString(), QStringLiteral("steward@club.test"));
        EXPECT_EQ(w.item(login, "passwordField")->property("text").toString(), QString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return email->hasActiveFocus(); }, 3000));
        // The password is still empty at this point, and the form sends the request all the same.
        QTest::keyClick(w.window(), Qt::Key_Return);
        // Two waits, in this order: the request must first reach the service, and then the
        // progress indicator must go away, which tells that the answer was handled. The second
        // wait alone could pass before the attempt had begun.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service->requests().isEmpty(); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.item(login, "loginProgress")->isVisible(); }, 10000));
    }
    EXPECT_EQ(stored("last_email"), "steward@club.test");
}

// A server's message that looks like markup is drawn as written: the line is
// as wide as its characters, tags and entity included, not as the few words
// that rich text would leave.
TEST_F(LoginWindowTest, AServerMessageIsDrawnAsWrittenNotAsMarkup)
{
    // As written this is 31 characters; read as markup it would shrink to "Closed & shut", which
    // is 13, so the two widths are far apart.
    const QString message = QStringLiteral("<b>Closed</b> &amp; <i>shut</i>");
    // Replaces the service's answer for this one route, so the empty fields submitted below do not
    // matter. A 422 shows in the form's own message line, which stays hidden after a wrong
    // password.
    service->override(QStringLiteral("POST /api/login"),
                      {{"status", 422}, {"json", {{"message", message.toStdString()}}}});
    Window w(&preferences(), &api());
    ASSERT_TRUE(w.window());
    QQuickItem* login = w.waitForPage("LoginPage");
    ASSERT_TRUE(login);
    QQuickItem* line = w.item(login, "errorMessage");
    ASSERT_TRUE(line);
    w.click(w.item(login, "loginButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->isVisible(); }, 10000));

    EXPECT_EQ(line->property("text").toString(), message);
    // The expected width comes from the item's own font, so the check does not depend on which
    // font the machine has; 3 pixels are left for rounding. It holds only for unwrapped text,
    // hence the line count below.
    const QFontMetricsF metrics(line->property("font").value<QFont>());
    EXPECT_NEAR(line->property("contentWidth").toReal(), metrics.horizontalAdvance(message), 3.0);
    EXPECT_EQ(line->property("lineCount").toInt(), 1);
    EXPECT_EQ(line->property("textFormat").toInt(), int(Qt::PlainText));
}

// Started before the network is up: the gate keeps the sign-in and says so
// in red, with the reason drawn as written, while it keeps trying.
TEST_F(LoginWindowTest, StartedOfflineTheGateSaysWhyWhileItKeepsTrying)
{
    // Listening without a port number makes the system pick a free one. Once the probe is closed
    // nothing answers there, so a connection is refused quickly instead of running into a time
    // limit.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    // Only after the port was read: a closed server reports port 0.
    probe.close();
    seedPreferences(QByteArray(R"({"station.auth_token":")") + service->options().token.toUtf8() + R"("})");

    Window w(&restart(), &api(unreachable));
    ASSERT_TRUE(w.window());
    QQuickItem* gate = w.waitForPage("AuthCheckPage");
    ASSERT_TRUE(gate);
    QQuickItem* status = w.item(gate, "offlineStatus");
    QQuickItem* reason = w.item(gate, "offlineReason");
    QQuickItem* progress = w.item(gate, "authCheckProgress");
    ASSERT_TRUE(status && reason && progress);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->isVisible(); }, 10000));

    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Offline — retrying"));
    EXPECT_EQ(status->property("color").value<QColor>(), w.theme().error());
    EXPECT_TRUE(reason->isVisible());
    // Only one word is looked for, in either case, because the rest of the wording comes from the
    // network layer.
    EXPECT_TRUE(reason->property("text").toString().contains(QLatin1String("refused"), Qt::CaseInsensitive))
        << reason->property("text").toString().toStdString();
    EXPECT_EQ(reason->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_GT(reason->y(), status->y());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(progress->property("running").toBool());
    // An unreachable service has not refused the token, so it must still be in the file for the
    // next try.
    EXPECT_EQ(stored("auth_token"), service->options().token.toStdString());
}

// While the service fails at start the screen reads from across the hall: a
// heading, the reason in large type, "Try now", which asks at once rather
// than at the end of the wait, and the diagnostics the home screen offers.
TEST_F(LoginWindowTest, WhileTheServiceFailsTheStartScreenSaysWhyAndTryNowAsksAtOnce)
{
    service->override(QStringLiteral("GET /api/user"), {{"status", 502}, {"body", "Bad Gateway"}});
    seedPreferences(QByteArray(R"({"station.auth_token":")") + service->options().token.toUtf8() + R"("})");
    Window w(&restart(), &api());
    QQuickItem* gate = w.waitForPage("AuthCheckPage");
    ASSERT_TRUE(gate);
    QQuickItem* title = w.item(gate, "offlineTitle");
    QQuickItem* reason = w.item(gate, "offlineReason");
    QQuickItem* next = w.item(gate, "offlineNextTry");
    QQuickItem* tryNow = w.item(gate, "tryNowButton");
    ASSERT_TRUE(title && reason && next && tryNow);
    // The third failure waits 4 s: long enough to tell "at once" apart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->requests().size() == 3 && next->property("text").toString() == "Next try in 4 s"; },
                                10000));
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Cannot reach the service"));
    EXPECT_EQ(reason->property("text").toString(), QStringLiteral("The service answered with status 502"));
    // QFontInfo gives the size of the font really in use, in pixels, also when the font was set in
    // points, where QFont::pixelSize() would return -1.
    const auto pixels = [](QQuickItem* label) { return QFontInfo(label->property("font").value<QFont>()).pixelSize(); };
    // At least a quarter larger, in whole numbers: beside a 16 pixel label the reason needs 16 * 5
    // / 4 = 20. Multiplying first matters, since 5 / 4 alone would be 1.
    EXPECT_GE(pixels(reason), pixels(next) * 5 / 4) << "the reason in large type";
    EXPECT_GT(pixels(title), pixels(reason));
    EXPECT_LT(title->mapToScene(QPointF(0, 0)).y(), reason->mapToScene(QPointF(0, 0)).y());
    ASSERT_TRUE(tryNow->isVisible() && tryNow->isEnabled());
    EXPECT_EQ(tryNow->property("text").toString(), QStringLiteral("Try now"));

    w.click(tryNow);
    // The limit of 3 s is shorter than the 4 s wait, so the scheduled try cannot be what makes the
    // fourth request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return service->requests().size() == 4; }, 3000))
        << "asked at once, not at the end of the 4 s wait";
    // A try made by hand counts as a failure like the others: the wait was 4 s after the third and
    // doubles to 8 s after the fourth.
    EXPECT_TRUE(QTest::qWaitFor([&] { return next->property("text").toString() == "Next try in 8 s"; }, 3000));

    // The diagnostics, with why the start failed.
    w.click(w.item(gate, "showStartupDiagnostics"));
    QQuickItem* address = w.window()->findChild<QQuickItem*>("diagnosticsApiAddress");
    // The && keeps the wait from running on a null pointer when the item is not found.
    ASSERT_TRUE(address && QTest::qWaitFor([&] { return address->isVisible(); }, 3000));
    EXPECT_FALSE(address->property("text").toString().isEmpty());
    // Taken as a plain QObject because a Qt Quick Controls popup is not a QQuickItem.
    QObject* dialog = w.window()->findChild<QObject*>("startupDiagnosticsDialog");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->property("diagnostics")
                    .value<QObject*>()
                    ->property("report")
                    .toString()
                    .contains(QStringLiteral("Connection: Offline — retrying. The service answered with status 502.")));
    // Closed before the picture is taken and before "Try now" is clicked again, as the dialog
    // would otherwise lie over the page.
    QMetaObject::invokeMethod(dialog, "close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 3000));
    QImage shot = w.window()->grabWindow();
    QDir().mkpath(QStringLiteral(STATION_BINARY_DIR "/artifacts/screens"));
    shot.save(QStringLiteral(STATION_BINARY_DIR "/artifacts/screens/start-offline.png"));

    // Drops the 502 set at the beginning, so the next check of the same stored token succeeds and
    // leads home.
    service->reset();
    w.click(tryNow);
    EXPECT_TRUE(w.waitForPage("HomePage"));
}

// A keyring locked at start (an automatic log-in) is said on the start-up
// screen, which keeps waiting for it, and "Sign in again" leads on from there.
TEST_F(LoginWindowTest, ALockedKeyringIsSaidOnTheStartScreenWithAWayToSignInAgain)
{
    // The file says only that the token is in the keyring and does not hold the token itself, so
    // this start depends on the keyring.
    seedPreferences(R"({"station.token_in_keyring":"true"})");
    FakeSecretStore keyring;
    // The entry's key is derived from the path of the preferences file, so it must be the same
    // path that restart() opens. Entry and state are both set before the window, because the
    // keyring is read during the start.
    keyring.entries.insert(SignInToken::keyFor(prefsPath()), service->options().token);
    keyring.setState(FakeSecretStore::State::LockedFailing);
    Window w(&restart(), &api(), &keyring);
    QQuickItem* gate = w.waitForPage("AuthCheckPage");
    ASSERT_TRUE(gate);
    QQuickItem* status = w.item(gate, "offlineStatus");
    QQuickItem* again = w.item(gate, "signInAgainButton");
    QQuickItem* next = w.item(gate, "offlineNextTry");
    ASSERT_TRUE(status && again && next);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->isVisible(); }, 10000));
    EXPECT_EQ(status->property("text").toString(),
              QStringLiteral("The keyring is locked: unlock it to resume, or sign in again"));
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(next->property("text").toString(), QStringLiteral("Next try in 30 s"));
    // The status line already gives the cause, so the separate reason used for network failures
    // stays hidden.
    EXPECT_FALSE(w.item(gate, "offlineReason")->isVisible());
    // Gives the event loop time for a wrong change of page to happen. The look that follows waits
    // 0 ms and compares pointers, so a gate that was replaced by a new one would fail as well.
    QTest::qWait(100);
    EXPECT_EQ(WindowDriver::waitForPage(w.window(), "AuthCheckPage", 0), gate)
        << "the gate stays while the keyring is locked";

    w.click(again);
    ASSERT_TRUE(w.waitForPage("LoginPage"));
    // The token could not be read, so there was nothing to ask the service with, and opening the
    // login page sends nothing by itself.
    EXPECT_TRUE(service->requests().isEmpty());
}

// TOKEN_IN_PREFERENCES_FILE=true: a kiosk's keyring is never asked for the
// token, which stays in the file; without it the same start moves it into
// the keyring.
TEST_F(LoginWindowTest, TheSettingKeepsTheTokenInTheFileForKiosks)
{
    for (const bool inFile : {true, false}) {
        SCOPED_TRACE(inFile ? "TOKEN_IN_PREFERENCES_FILE=true" : "not set");
        const QString env = prefsDir.filePath(QStringLiteral("station.env"));
        // In the second pass the file still exists but holds an unrelated setting, so the two
        // passes differ in the setting and not in whether there is a file.
        writeFile(env, inFile ? "TOKEN_IN_PREFERENCES_FILE=true\n" : "PRINT_BURST_LIMIT=60\n");
        seedPreferences(QByteArray(R"({"station.auth_token":")") + service->options().token.toUtf8() + R"("})");
        // A new keyring for each pass, so that reads and entries left by the first cannot count in
        // the second.
        FakeSecretStore keyring;
        {
            Window w(&restart(), &api(), &keyring, env);
            ASSERT_TRUE(w.waitForPage("HomePage"));
            QTest::qWait(50); // a keyring write would land here
        }
        // The venue code follows the token: not asked of the keyring either.
        EXPECT_EQ(keyring.reads > 0, !inFile);
        EXPECT_EQ(keyring.entries.value(SignInToken::keyFor(prefsPath())),
                  inFile ? QString() : service->options().token);
        // nullopt means that the key is gone from the file: moving the token must remove it there,
        // not leave a second copy or an empty value.
        EXPECT_EQ(stored("auth_token"), inFile ? std::optional(service->options().token.toStdString()) : std::nullopt);
    }
}

// A sign-in that could not be loaded is said, not silently asked for again.
TEST_F(LoginWindowTest, ASignInThatCouldNotBeLoadedIsSaid)
{
    // The object ends after a comma with no closing brace, so it is not valid JSON, although a
    // token can be seen in it.
    seedPreferences(R"({"station.auth_token":"t",)");
    Window w(&restart(), &api());
    QQuickItem* login = w.waitForPage("LoginPage");
    ASSERT_TRUE(login);
    QQuickItem* problem = w.item(login, "storedSignInProblem");
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->isVisible());
    // Only the beginning is compared, since the text goes on after "not valid JSON" with details
    // that are not fixed here.
    EXPECT_TRUE(problem->property("text").toString().startsWith(
        QStringLiteral("The saved sign-in could not be loaded: the preferences file was damaged (not valid JSON")))
        << problem->property("text").toString().toStdString();
    // The token "t" must not be picked out of the damaged file and tried.
    EXPECT_TRUE(service->requests().isEmpty());

    // With a good file there is nothing to say.
    seedPreferences(R"({"station.selected_printer_url":"ipp://p"})");
    Window next(&restart(), &api());
    // A valid file without a token leads to the same page, but as an ordinary sign-in, so the page
    // alone does not tell the two cases apart.
    QQuickItem* again = next.waitForPage("LoginPage");
    ASSERT_TRUE(again);
    EXPECT_FALSE(next.item(again, "storedSignInProblem")->isVisible());
}

// A closed station prints nothing: while signed in, closing asks first and
// "Keep running" keeps it; before sign-in the window closes at once.
TEST_F(LoginWindowTest, ClosingWhileSignedInAsksFirst)
{
    {
        Window w(&preferences(), &api());
        ASSERT_TRUE(w.waitForPage("LoginPage"));
        w.window()->close();
        // Checked without a wait, because before sign-in close() hides the window before it
        // returns.
        EXPECT_FALSE(w.window()->isVisible());
    }

    seedPreferences(QByteArray(R"({"station.auth_token":")") + service->options().token.toUtf8() + R"("})");
    Window w(&restart(), &api());
    ASSERT_TRUE(w.waitForPage("HomePage"));
    QObject* question = w.window()->findChild<QObject*>(QStringLiteral("quitConfirmation"));
    ASSERT_TRUE(question);
    // "opened" turns true only when the dialog has finished appearing, so its buttons are in their
    // final place when they are clicked.
    auto asked = [&] { return QTest::qWaitFor([&] { return question->property("opened").toBool(); }, 3000); };
    auto button = [&](const char* name) { return w.window()->findChild<QQuickItem*>(QLatin1String(name)); };

    w.window()->close();
    ASSERT_TRUE(asked());
    EXPECT_EQ(question->property("title").toString(), QStringLiteral("Stop receiving print requests?"));
    // The close request was turned down while the question is open; otherwise the window would be
    // hidden by now.
    EXPECT_TRUE(w.window()->isVisible());
    ASSERT_TRUE(button("keepRunning"));
    w.click(button("keepRunning"));
    // Waits for "visible" and not "opened", which turns false as soon as closing begins; the first
    // question has to be gone before the second close below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !question->property("visible").toBool(); }, 3000));
    EXPECT_TRUE(w.window()->isVisible());
    EXPECT_TRUE(w.waitForPage("HomePage"));

    // "Keep running" answers for one attempt only, so closing again has to ask again.
    w.window()->close();
    ASSERT_TRUE(asked());
    w.click(button("quitStation"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.window()->isVisible(); }, 3000));
}

} // namespace
