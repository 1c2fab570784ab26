// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/station.h"

#include "app/qml_singletons.h"
#include "app/status_notifier_tray.h"
#include "app/theme.h"
#include "core/log_categories.h"
#include "core/notice_queue.h"
#include "desk/desk_session.h"
#include "history/print_history.h"
#include "home/home_state_factory.h"
#include "home/out_of_sight_alerts.h"
#include "home/startup_review.h"
#include "platform/autostart_entry.h"
#include "platform/cups_print_service.h"
#include "platform/dbus_desktop_notifier.h"
#include "platform/keychain_secret_store.h"
#include "platform/logind_system_sleep.h"
#include "platform/network_watch.h"
#include "platform/preferences_store.h"
#include "platform/qt_timers.h"
#include "realtime/network_channel_auth_http.h"
#include "realtime/qwebsocket_transport.h"
#include "realtime/realtime_client.h"
#include "signin/api_client.h"
#include "signin/sign_in_state_factory.h"
#include "signin/sign_in_token.h"
#include "signin/user.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QQmlEngine>
#include <QQuickWindow>

Station::Station(const Paths& paths, Overrides overrides, QObject* parent)
    : QObject(parent)
    , m_settings(Settings::load(paths.envFile))
    , m_timers(std::make_unique<QtTimers>())
    , m_notices(std::make_unique<NoticeQueue>(*m_timers))
    , m_autostart(std::make_unique<AutostartEntry>(
          AutostartEntry::forCurrentUser(QCoreApplication::applicationFilePath(), paths.envGiven)))
    , m_printService(overrides.printService ? std::move(overrides.printService) : std::make_unique<CupsPrintService>())
    , m_authHttp(std::make_unique<NetworkChannelAuthHttp>())
    , m_theme(std::make_unique<Theme>(Theme::stationScheme()))
{
    m_preferences = overrides.preferences;
    if (!m_preferences) {
        m_ownPreferences = std::make_unique<PreferencesStore>(
            paths.preferencesFile.isEmpty() ? PreferencesStore::defaultFilePath() : paths.preferencesFile);
        m_preferences = m_ownPreferences.get();
    }
    m_api = overrides.api;
    if (!m_api) {
        m_ownApi = std::make_unique<ApiClient>(m_settings.apiBaseUrl());
        m_api = m_ownApi.get();
    }
    SecretStore* keyring = overrides.keyring;
    if (!keyring) {
        m_ownKeyring = std::make_unique<KeychainSecretStore>(KeychainSecretStore::StationService);
        keyring = m_ownKeyring.get();
    }
    // Asked now, so the answer is usually in by the time the start-up check
    // wants it (that check waits for it otherwise). A kiosk whose automatic
    // log-in leaves the keyring locked keeps it in the file instead.
    SecretStore* tokenKeyring = m_settings.tokenInPreferencesFile() ? nullptr : keyring;
    m_token =
        std::make_unique<SignInToken>(*m_preferences, tokenKeyring, SignInToken::keyFor(m_preferences->filePath()));
    m_token->load();
    m_signIn =
        std::make_unique<SignInStateFactory>(m_preferences, m_token.get(), m_api, m_timers.get(), m_notices.get());
    // The history lives beside the preferences, in the user's data folder.
    if (!m_preferences->filePath().isEmpty()) {
        m_history = std::make_unique<PrintHistory>(PrintHistory::pathBeside(m_preferences->filePath()));
        m_startupReview = std::make_unique<StartupReview>(*m_history, *m_printService);
    }

    DeskServices desk;
    desk.timers = m_timers.get();
    desk.preferences = m_preferences;
    desk.token = m_token.get();
    desk.keyring = keyring;
    desk.settings = &m_settings;
    desk.printService = m_printService.get();
    desk.notices = m_notices.get();
    desk.history = m_history.get();
    m_network = std::make_unique<NetworkWatch>();
    desk.network = m_network.get();
    // Without a system bus this says so in its state line, and nothing else.
    m_sleep = std::make_unique<LogindSystemSleep>(QDBusConnection::systemBus());
    connect(m_sleep.get(), &SystemSleep::aboutToSleep, this,
            [] { qCInfo(lcPower).noquote() << QStringLiteral("System going to sleep"); });
    connect(m_sleep.get(), &SystemSleep::resumed, this,
            [] { qCInfo(lcPower).noquote() << QStringLiteral("System woke up"); });
    desk.sleep = m_sleep.get();
    desk.retryJitter = RealtimeOptions::defaultJitter();
    desk.rosterFile = rosterFileIn(paths.runtimeFolder);
    Timers* timers = m_timers.get();
    ChannelAuthHttp* authHttp = m_authHttp.get();
    desk.clientFactory = [timers, authHttp](const RealtimeOptions& options) {
        RealtimeClient::Services services;
        services.timers = timers;
        services.transportFactory = QWebSocketTransport::factory();
        services.authHttp = authHttp;
        return std::make_unique<RealtimeClient>(options, services);
    };
    m_session = std::make_unique<DeskSession>(desk);
    // The session begins when a sign-in is accepted, not when a page shows.
    connect(m_signIn.get(), &SignInStateFactory::signInAccepted, m_session.get(),
            [session = m_session.get()](const User& user) { session->open(user).start(); });

    HomeServices home;
    home.settings = &m_settings;
    home.notices = m_notices.get();
    home.logFile = paths.logFile;
    home.autostart = m_autostart.get();
    home.history = m_history.get();
    home.startupReview = m_startupReview.get();
    m_home = std::make_unique<HomeStateFactory>(*m_session, home);

    // Without a session bus (or a notification service on it) nothing is
    // shown, and the log says so once.
    const QDBusConnection desktopBus = overrides.desktopBus.value_or(QDBusConnection::sessionBus());
    m_notifier = std::make_unique<DbusDesktopNotifier>(desktopBus, OutOfSightAlerts::AppName,
                                                       QStringLiteral("com.brindlecot.PrintStation"));
    m_tray = std::make_unique<StatusNotifierTray>(desktopBus,
                                                  [theme = m_theme.get()](Tone tone) { return theme->tone(tone); });
    m_outOfSight =
        std::make_unique<OutOfSightAlerts>(*m_timers, *m_notifier, m_tray.get(), overrides.outOfSightSettleMs);
    connect(m_home.get(), &HomeStateFactory::homeStateCreated, m_outOfSight.get(), &OutOfSightAlerts::follow);
}

OutOfSightAlerts::Sight Station::sightOf(QWindow::Visibility visibility, bool active)
{
    if (visibility == QWindow::Hidden || visibility == QWindow::Minimized)
        return OutOfSightAlerts::Sight::Away;
    return active ? OutOfSightAlerts::Sight::Active : OutOfSightAlerts::Sight::Behind;
}

void Station::watchWindow(QQuickWindow* window)
{
    const auto look = [this, window] { m_outOfSight->noteSight(sightOf(window->visibility(), window->isActive())); };
    connect(window, &QWindow::visibilityChanged, m_outOfSight.get(), look);
    connect(window, &QWindow::activeChanged, m_outOfSight.get(), look);
    look();
    connect(m_tray.get(), &StatusNotifierTray::activated, window, [window] {
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->requestActivate();
    });
}

// Screens, then the session (and the real-time client it owns), go before
// the services they use.
Station::~Station()
{
    m_outOfSight.reset();
    m_home.reset();
    m_signIn.reset();
    m_session.reset();
    // Jobs it follows again report to the history: they go first.
    m_startupReview.reset();
    // The last answers are recorded before the history's thread ends.
    m_history.reset();
}

QString Station::rosterFileIn(const QString& runtimeFolder)
{
    return runtimeFolder.isEmpty() ? QString() : runtimeFolder + QStringLiteral("/stations.json");
}

void Station::reviewHistoryAtStart()
{
    if (m_startupReview)
        m_startupReview->run();
}

void Station::endCleanly()
{
    if (m_ended)
        return;
    m_ended = true;
    // The others hear that this station goes, and what still waits for a
    // person is filed as interrupted; a card the session still hands on as
    // it ends joins the printers' lines before they are interrupted below.
    m_session->close();
    const int interrupted = m_printService->interruptWaiting();
    // The answers, the interrupted ones too, wait on the event loop; the
    // desk that records them is still there, the loop may not turn again.
    QCoreApplication::sendPostedEvents();
    if (m_history)
        m_history->flush();
    m_preferences->flush();
    qCInfo(lcStation).noquote()
        << (interrupted ? QStringLiteral("Ended cleanly; %1 print request(s) not yet sent were recorded as interrupted")
                              .arg(interrupted)
                        : QStringLiteral("Ended cleanly; every print request had been handed to the print service"));
}

const QUrl Station::MainQml(QStringLiteral("qrc:/qt-project.org/imports/Brindlecot/Station/Main.qml"));

void Station::exposeTo(QQmlEngine& engine)
{
    QmlSingletons::attach(engine, {m_theme.get(), m_notices.get(), m_signIn.get(), m_home.get()});
}
