#pragma once

#include "core/notice_queue.h"
#include "home/connection_supervisor.h"
#include "home/diagnostics_state.h"
#include "home/held_requests_state.h"
#include "home/history_state.h"
#include "home/interrupted_cards_state.h"
#include "home/station_status.h"
#include "home/stations_state.h"
#include "printers/printer_state.h"
#include "signin/user.h"

#include <QObject>
#include <QPointer>
#include <QString>

class AutostartEntry;
struct PrintJobHooks;
class NetworkWatch;
class PrintHistory;
class PreferencesStore;
class SignInToken;
class PrintService;
class Settings;
class StartupReview;

// What the home screen is built from; `Station` wires these once.
struct HomeServices
{
    Timers* timers = nullptr;
    PreferencesStore* preferences = nullptr;
    // The bearer token, wherever it is kept.
    SignInToken* token = nullptr;
    const Settings* settings = nullptr;
    PrintService* printService = nullptr;
    NoticeQueue* notices = nullptr;
    ConnectionSupervisor::ClientFactory clientFactory;
    // Where this run's log goes; empty when it keeps none.
    QString logFile;
    // The user's autostart entry for this program; none: the screen offers
    // no "Start when I log in".
    AutostartEntry* autostart = nullptr;
    // Where every print request is recorded; none: nothing is.
    PrintHistory* history = nullptr;
    // Says when the network comes back; none: retries go by time alone.
    NetworkWatch* network = nullptr;
    // Spreads the connection's retry delay (RealtimeOptions::jitter's rule);
    // none: no spread.
    std::function<double()> retryJitter;
    // What this start found unfinished in the history; none: nothing is
    // offered.
    StartupReview* startupReview = nullptr;
    // Where the running station leaves the other stations it has heard, for
    // `print-station routes`; empty: nowhere.
    QString rosterFile;
};

// The state of the station's main screen (HomePage): the signed-in
// account, the printers and printing, and the live connection. QML binds to
// it; it owns everything it holds, and all of it ends with the screen.
class HomeState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    // The title's words before the name, which the bar may shorten apart.
    Q_PROPERTY(QString greeting READ greeting CONSTANT)
    // The line the screen opens with: can cards print now, and the last one.
    Q_PROPERTY(StationStatus* status READ status CONSTANT)
    Q_PROPERTY(QString userName READ userName CONSTANT)
    Q_PROPERTY(NoticeQueue* notices READ notices CONSTANT)
    Q_PROPERTY(PrinterState* printerState READ printerState CONSTANT)
    Q_PROPERTY(ConnectionSupervisor* connection READ connection CONSTANT)
    Q_PROPERTY(DiagnosticsState* diagnostics READ diagnostics CONSTANT)
    Q_PROPERTY(HistoryState* history READ history CONSTANT)
    // The cards the last run never sent, offered to be printed now.
    Q_PROPERTY(InterruptedCardsState* interruptedCards READ interruptedCards CONSTANT)
    // A burst of print requests waiting for a person's answer.
    Q_PROPERTY(HeldRequestsState* heldRequests READ heldRequests CONSTANT)
    // This station's name and the other stations of the account.
    Q_PROPERTY(StationsState* stations READ stations CONSTANT)
    Q_PROPERTY(bool isLive READ isLive NOTIFY isLiveChanged)
    // "Start when I log in": whether the user's session starts the station.
    Q_PROPERTY(bool offersStartAtLogin READ offersStartAtLogin CONSTANT)
    Q_PROPERTY(bool startsAtLogin READ startsAtLogin WRITE setStartsAtLogin NOTIFY startsAtLoginChanged)
public:
    HomeState(const User& user, const HomeServices& services, QObject* parent = nullptr);
    ~HomeState() override;

    QString title() const { return greeting() + m_userName; }
    static QString greeting() { return QStringLiteral("Welcome, "); }
    StationStatus* status() const { return m_status; }
    QString userName() const { return m_userName; }
    qint64 userId() const { return m_userId; }
    PrinterState* printerState() const { return m_printers; }
    ConnectionSupervisor* connection() const { return m_connection; }
    DiagnosticsState* diagnostics() const { return m_diagnostics; }
    HistoryState* history() const { return m_history; }
    InterruptedCardsState* interruptedCards() const { return m_interrupted; }
    HeldRequestsState* heldRequests() const { return m_held; }
    StationsState* stations() const { return m_stations; }
    bool offersStartAtLogin() const { return m_services.autostart != nullptr; }
    bool startsAtLogin() const;
    // The sample card's preview, as an image source.
    Q_INVOKABLE QString samplePreviewSource() const;
    // Writes or removes the autostart entry; a red notice when that fails,
    // and the switch goes back to what the entry is.
    void setStartsAtLogin(bool on);
    bool isLive() const { return m_live; }
    NoticeQueue* notices() const { return m_services.notices; }

    // Runs once, when the screen is first shown: the printer listing and the
    // connection set-up, neither waiting for the other.
    Q_INVOKABLE void start();
    // Sign-out: teardown, erase the sign-in, then `loggedOut` asks the window
    // to replace this screen by a new login screen.
    Q_INVOKABLE void signOut();
    // Offered when the server refused the stored sign-in: the same as
    // signing out, which leads to the login screen.
    Q_INVOKABLE void signInAgain();
    // The screen has been removed: teardown again; nothing changes any more.
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void loggedOut();
    void isLiveChanged();
    void startsAtLoginChanged();

private:
    StationsState* makeStations();
    PrintJobHooks printJobHooks();

    const qint64 m_userId;
    const QString m_userName;
    HomeServices m_services;
    PrinterState* m_printers = nullptr;
    ConnectionSupervisor* m_connection = nullptr;
    DiagnosticsState* m_diagnostics = nullptr;
    HistoryState* m_history = nullptr;
    InterruptedCardsState* m_interrupted = nullptr;
    StationStatus* m_status = nullptr;
    HeldRequestsState* m_held = nullptr;
    StationsState* m_stations = nullptr;
    bool m_started = false;
    bool m_live = true;
    bool m_loggingOut = false;
};
