// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/settings.h"
#include "home/out_of_sight_alerts.h"
#include "platform/print_service.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWindow>

#include <memory>
#include <optional>

class ApiClient;
class AutostartEntry;
class DeskSession;
class HomeStateFactory;
class NetworkChannelAuthHttp;
class NetworkWatch;
class NoticeQueue;
class DbusDesktopNotifier;
class QQuickWindow;
class StatusNotifierTray;
class PrintHistory;
class PreferencesStore;
class QQmlEngine;
class QtTimers;
class SecretStore;
class SignInToken;
class SignInStateFactory;
class StartupReview;
class SystemSleep;
class Theme;

// Services a test brings of its own; whatever is left empty is created as in
// production. Borrowed objects must outlive the station.
struct StationOverrides
{
    PreferencesStore* preferences = nullptr;
    // The keyring; none: the one of the user's session, through QtKeychain.
    SecretStore* keyring = nullptr;
    ApiClient* api = nullptr;
    std::unique_ptr<PrintService> printService;
    // The desktop's bus for the tray and the notifications; none: the
    // user's session bus.
    std::optional<QDBusConnection> desktopBus;
    // How long a state holds before the desktop is told of it.
    qint64 outOfSightSettleMs = OutOfSightAlerts::DefaultSettleMs;
};

// Every service of the desktop station, created and wired once: the settings
// (loaded before anything else), the one preferences store, the API client,
// the timers, the notices, the print service and the real-time client's
// transport. The window's QML reaches them as the Brindlecot.Station
// module's singletons once `exposeTo` has attached them to its engine.
class Station : public QObject
{
    Q_OBJECT
public:
    struct Paths
    {
        QString envFile; // the settings file
        QString preferencesFile; // empty: the user's own data folder
        QString logFile; // where this run logs; empty: no log
        QString envGiven; // --env FILE as given, which a start at log-in repeats; empty: none
        // The station's own runtime folder, where it leaves what it hears of
        // the account's other stations; empty: nowhere.
        QString runtimeFolder;
    };

    // The file in the runtime folder that `print-station routes` reads.
    static QString rosterFileIn(const QString& runtimeFolder);

    using Overrides = StationOverrides;

    explicit Station(const Paths& paths, Overrides overrides = Overrides(), QObject* parent = nullptr);
    ~Station() override;

    // Looks at what the last run left unfinished in the history (see
    // StartupReview). Only the session's one desktop station does this, right
    // after it is built and before any screen exists: another process would
    // take a running station's requests for unfinished ones.
    void reviewHistoryAtStart();

    // The clean end, before the window goes (a quit, or SIGTERM, SIGINT or
    // SIGHUP): jobs CUPS has taken are left to CUPS, requests still waiting
    // for their turn are recorded as interrupted and never sent, and the
    // history and the preferences are written out. Only the first call does anything.
    void endCleanly();

    // The window's sight decides what is told outside it (the tray icon,
    // the desktop's notifications); the tray brings it back.
    void watchWindow(QQuickWindow* window);
    static OutOfSightAlerts::Sight sightOf(QWindow::Visibility visibility, bool active);

    // Makes the theme, the notices and the state factories the singletons
    // of `engine`'s QML; call before it loads `MainQml`.
    void exposeTo(QQmlEngine& engine);

    // The window, by its path inside the module's resources.
    static const QUrl MainQml;

    const Settings& settings() const { return m_settings; }
    PreferencesStore& preferences() const { return *m_preferences; }
    SignInToken& token() const { return *m_token; }
    NoticeQueue& notices() const { return *m_notices; }
    PrintService& printService() const { return *m_printService; }
    Theme& theme() const { return *m_theme; }
    HomeStateFactory& homeStates() const { return *m_home; }
    // The signed-in session's desk, opened when a sign-in is accepted.
    DeskSession& session() const { return *m_session; }
    // Null when there is no folder for it.
    PrintHistory* history() const { return m_history.get(); }
    // Null when there is no history.
    StartupReview* startupReview() const { return m_startupReview.get(); }
    OutOfSightAlerts& outOfSight() const { return *m_outOfSight; }

private:
    const Settings m_settings;
    std::unique_ptr<QtTimers> m_timers;
    std::unique_ptr<PreferencesStore> m_ownPreferences;
    std::unique_ptr<ApiClient> m_ownApi;
    PreferencesStore* m_preferences = nullptr;
    std::unique_ptr<SecretStore> m_ownKeyring;
    std::unique_ptr<SignInToken> m_token;
    ApiClient* m_api = nullptr;
    std::unique_ptr<NoticeQueue> m_notices;
    std::unique_ptr<AutostartEntry> m_autostart;
    std::unique_ptr<PrintHistory> m_history;
    std::unique_ptr<PrintService> m_printService;
    std::unique_ptr<StartupReview> m_startupReview;
    std::unique_ptr<NetworkChannelAuthHttp> m_authHttp;
    std::unique_ptr<NetworkWatch> m_network;
    // Before the session, which lets go of its lock as it ends.
    std::unique_ptr<SystemSleep> m_sleep;
    std::unique_ptr<SignInStateFactory> m_signIn;
    std::unique_ptr<DeskSession> m_session;
    std::unique_ptr<HomeStateFactory> m_home;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<DbusDesktopNotifier> m_notifier;
    std::unique_ptr<StatusNotifierTray> m_tray;
    // Before the tray and the notifier it tells.
    std::unique_ptr<OutOfSightAlerts> m_outOfSight;
    bool m_ended = false;
};
