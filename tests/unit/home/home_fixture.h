// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/diagnostics.h"
#include "core/settings.h"
#include "desk/card_desk.h"
#include "desk/card_dispatch.h"
#include "desk/desk_session.h"
#include "home/home_state.h"
#include "manual_timers.h"
#include "platform/network_watch.h"
#include "platform/preferences_store.h"
#include "qstring_printer.h"
#include "recording_print_service.h"
#include "scripted_auth_http.h"
#include "scripted_transport.h"
#include "signin/sign_in_token.h"
#include "signin/user.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>

using Json = nlohmann::ordered_json;

// A signed-in session's desk and the home screen over it, on the real
// RealtimeClient in virtual time: the network and the authorisation endpoint
// are played by the test, printing goes to the recording fake, and the
// preferences are a real store in a folder of its own.
struct HomeFixture
{
    static constexpr qint64 UserId = 7;

    HomeFixture()
    {
        EXPECT_TRUE(dir.isValid());
        prefs = std::make_unique<PreferencesStore>(prefsFile());
        token = std::make_unique<SignInToken>(*prefs, nullptr);
        previousListener = Diagnostics::setListener([this](const QString& l) {
            lines << l;
            lineTimes << timers.nowMs();
        });
    }
    ~HomeFixture()
    {
        screen.reset();
        session.reset(); // the client goes before the network it runs on
        Diagnostics::setListener(std::move(previousListener));
    }
    HomeFixture(const HomeFixture&) = delete;
    HomeFixture& operator=(const HomeFixture&) = delete;

    QString prefsFile() const { return dir.filePath(QStringLiteral("preferences.json")); }

    void store(const QString& key, const QString& value)
    {
        prefs->writeText(key, value);
        prefs->flush();
    }
    void signedIn()
    {
        store(QStringLiteral("auth_token"), QStringLiteral("secret-token"));
        store(QStringLiteral("user"), QStringLiteral(R"({"id":7,"name":"Ada","email":"ada@example.com"})"));
    }
    // The keys the file holds right now (read synchronously, as a next run would).
    QStringList keysOnDisk() const
    {
        prefs->flush();
        QFile f(prefsFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const Json file = Json::parse(f.readAll().toStdString(), nullptr, false);
        QStringList keys;
        if (file.is_object())
            for (const auto& [key, value] : file.items())
                keys << QString::fromStdString(key).remove(PreferencesStore::KeyPrefix);
        return keys;
    }

    DeskServices services()
    {
        DeskServices s;
        s.timers = &timers;
        s.preferences = prefs.get();
        s.token = token.get();
        s.settings = &settings;
        s.printService = &printService;
        s.notices = &notices;
        s.retryJitter = jitter;
        s.network = networkWatch ? &*networkWatch : nullptr;
        s.sleep = sleep;
        s.history = history;
        s.rosterFile = rosterFile;
        // The wall clock goes with the virtual one, plus whatever a test
        // lets pass while that one stands (a suspended computer).
        s.wallClockMs = [this] { return wallClockBaseMs + timers.nowMs() + wallClockAheadMs; };
        s.clientFactory = [this](const RealtimeOptions& options) {
            builtWith.push_back(options);
            if (buildFailure)
                throw std::runtime_error(*buildFailure);
            RealtimeOptions fixed = options;
            // Channel retries (and the spread waits) wait exactly their base,
            // unless a test spreads them.
            fixed.jitter = jitter ? jitter : [] { return 0.5; };
            return std::make_unique<RealtimeClient>(fixed, RealtimeClient::Services{&timers, network.factory(), &http});
        };
        return s;
    }

    // What the home screen shows besides the desk.
    HomeServices homeServices()
    {
        HomeServices s;
        s.settings = &settings;
        s.notices = &notices;
        s.history = history;
        return s;
    }
    // The run's session holder, made on first use with the fixture's
    // services as they are then.
    DeskSession& deskSession()
    {
        if (!session)
            session = std::make_unique<DeskSession>(services());
        return *session;
    }
    static User account()
    {
        User user;
        user.id = UserId;
        user.name = QStringLiteral("Ada");
        user.email = QStringLiteral("ada@example.com");
        return user;
    }

    // The sign-in was accepted: the session's desk opens, and the home
    // screen shows it.
    void create()
    {
        deskSession().open(account());
        screen = std::make_unique<HomeState>(*session, homeServices());
    }

    // Lets the store's rewrites land and the event loop run what was
    // posted so far.
    void settle()
    {
        prefs->flush();
        QCoreApplication::processEvents();
    }

    // The session starts: both tasks start; then the token has been read.
    // Once a client exists, every state and error it reports appends the
    // status the screen shows right after the supervisor has handled it.
    void start()
    {
        desk().start();
        settle();
        if (RealtimeClient* c = client()) {
            QObject::connect(c, &RealtimeClient::stateChanged, [this] { trail << shownStatus(); });
            QObject::connect(c, &RealtimeClient::protocolError, [this] { trail << shownStatus(); });
        }
    }
    void createAndStart()
    {
        create();
        start();
    }

    // "+ " with the green check, "- " with the red error icon.
    QString shownStatus() const
    {
        return (connection().isConnected() ? QStringLiteral("+ ") : QStringLiteral("- "))
            + connection().connectionStatus();
    }

    // The state under test: the fixture's own, or the one a page made.
    HomeState& home() const { return screen ? *screen : *pageState; }
    CardDesk& desk() const { return *session->desk(); }
    ConnectionSupervisor& connection() const { return desk().connection(); }
    CardDispatch& printers() const { return desk().dispatch(); }
    RealtimeClient* client() const { return connection().realtimeClient(); }
    ScriptedConnection& socket() { return network.last(); }

    void step() { timers.runDue(); }
    void openLast() { network.openLast(); }
    void receive(const QString& frame)
    {
        socket().receive(frame);
        step();
    }
    void establish(const QString& socketId = QStringLiteral("1.1"))
    {
        receive(
            QStringLiteral(
                R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"%1\",\"activity_timeout\":120}"})")
                .arg(socketId));
    }
    void pusherError(const QString& message)
    {
        receive(QStringLiteral(R"({"event":"pusher:error","data":{"message":"%1"}})").arg(message));
    }
    // Signed in, started and connected, then an error from the server left a
    // reconnect timer pending (armed at virtual time 0).
    void connectedThenError()
    {
        signedIn();
        createAndStart();
        openLast();
        pusherError(QStringLiteral("Over quota"));
    }

    // Connected and joined to presence-user.7, with the trail cleared.
    void joined()
    {
        openLast();
        joinChannel();
        trail.clear();
        linesWhileJoining = lines;
        lines.clear();
        lineTimes.clear();
    }
    // On the open socket: greeted, authorised and confirmed.
    void joinChannel(const QString& socketId = QStringLiteral("1.1"))
    {
        establish(socketId);
        Json body = Json::object();
        body["auth"] = "app-key:0123abcd";
        body["channel_data"] = R"({"user_id":7})";
        http.answerLast(ScriptedAuthHttp::json(200, QByteArray::fromStdString(body.dump())));
        step();
        receive(QStringLiteral(
            R"({"event":"pusher_internal:subscription_succeeded","channel":"presence-user.7","data":"{\"presence\":{\"count\":1}}"})"));
    }
    void sendOnChannel(const char* event, const Json& data)
    {
        Json frame = Json::object();
        frame["event"] = event;
        frame["channel"] = "presence-user.7";
        frame["data"] = data;
        receive(QString::fromStdString(frame.dump()));
    }
    // Lists one printer, "Roll A", and waits for the answer to be applied.
    void listOnePrinter()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !printService.listings.empty(); }));
        printService.answerListing(printService.listings.size() - 1,
                                   {Json{{"url", "ipp://localhost/printers/roll-a"}, {"name", "Roll A"}}});
        ASSERT_FALSE(printers().isLoadingPrinters());
    }

    // Every notice waiting, as "colour duration: text", shown one after the
    // other by moving the clock on by each one's duration.
    QStringList drainNotices()
    {
        QStringList seen;
        while (notices.isVisible()) {
            seen << QStringLiteral("%1 %2: %3").arg(notices.colourName()).arg(notices.durationMs()).arg(notices.text());
            timers.advance(notices.current().durationMs);
        }
        return seen;
    }
    // The lines that begin with `prefix`, each after the virtual time (ms) at
    // which it was written.
    QStringList timedLines(const QString& prefix) const
    {
        QStringList timed;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix))
                timed << QString::number(lineTimes[i]) + QLatin1Char(' ') + lines[i];
        return timed;
    }
    QStringList supervisorLines() const { return timedLines(QStringLiteral("WebSocket: ")); }

    QTemporaryDir dir;
    ManualTimers timers;
    qint64 wallClockBaseMs = 1'800'000'000'000;
    qint64 wallClockAheadMs = 0;
    ScriptedNetwork network{timers};
    // Spreads every retry wait when set (RealtimeOptions::jitter's rule).
    std::function<double()> jitter;
    // The system's network reports, played by the test when set.
    std::optional<NetworkWatch> networkWatch;
    // What keeps the computer awake; none: the system's sleep is left alone.
    SystemSleep* sleep = nullptr;
    ScriptedAuthHttp http{timers};
    NoticeQueue notices{timers};
    RecordingPrintService printService;
    // Where requests are recorded, when a test gives one.
    PrintHistory* history = nullptr;
    // Where the session leaves the stations it heard, when a test gives one.
    QString rosterFile;
    Settings settings{Settings::Pairs{{"API_BASE_URL", "http://127.0.0.1:8000"},
                                      {"NUXT_PUBLIC_PUSHER_APP_KEY", "app-key"},
                                      {"NUXT_PUBLIC_PUSHER_HOST", "127.0.0.1"},
                                      {"NUXT_PUBLIC_PUSHER_PORT", "6001"},
                                      {"NUXT_PUBLIC_PUSHER_SCHEME", "http"},
                                      {"NUXT_PUBLIC_PUSHER_APP_CLUSTER", "eu"}}};
    std::unique_ptr<PreferencesStore> prefs;
    // The token in that file: these tests bring no keyring.
    std::unique_ptr<SignInToken> token;
    std::vector<RealtimeOptions> builtWith;
    std::optional<std::string> buildFailure; // the client factory throws this
    QStringList trail;
    QStringList lines;
    QList<qint64> lineTimes;
    QStringList linesWhileJoining;
    std::unique_ptr<DeskSession> session;
    std::unique_ptr<HomeState> screen;
    HomeState* pageState = nullptr;

private:
    Diagnostics::Listener previousListener;
};
