// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/notice_queue.h"
#include "home/connection_state.h"
#include "home/diagnostics_state.h"
#include "home/held_requests_state.h"
#include "home/history_state.h"
#include "home/interrupted_cards_state.h"
#include "home/printer_state.h"
#include "home/station_status.h"
#include "home/stations_state.h"

#include <QObject>
#include <QString>

class AutostartEntry;
class CardDesk;
class DeskSession;
class PrintHistory;
class Settings;
class StartupReview;

// What the home screen shows besides the session's desk; `Station` wires
// these once.
struct HomeServices
{
    const Settings* settings = nullptr;
    NoticeQueue* notices = nullptr;
    // Where this run's log goes; empty when it keeps none.
    QString logFile;
    // The user's autostart entry for this program; none: the screen offers
    // no "Start when I log in".
    AutostartEntry* autostart = nullptr;
    // The history screen's entries; none: there is no history screen.
    PrintHistory* history = nullptr;
    // What this start found unfinished in the history; none: nothing is
    // offered.
    StartupReview* startupReview = nullptr;
};

// The state of the station's main screen (HomePage): the signed-in account
// and the cards of the screen, each a view of the session's desk. The desk
// outlives this screen; everything this holds ends with it.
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
    Q_PROPERTY(ConnectionState* connection READ connection CONSTANT)
    Q_PROPERTY(DiagnosticsState* diagnostics READ diagnostics CONSTANT)
    Q_PROPERTY(HistoryState* history READ history CONSTANT)
    // The cards the last run never sent, offered to be printed now.
    Q_PROPERTY(InterruptedCardsState* interruptedCards READ interruptedCards CONSTANT)
    // A burst of print requests waiting for a person's answer.
    Q_PROPERTY(HeldRequestsState* heldRequests READ heldRequests CONSTANT)
    // This station's name and the other stations of the account.
    Q_PROPERTY(StationsState* stations READ stations CONSTANT)
    // The session is running (not signed out or quit).
    Q_PROPERTY(bool isLive READ isLive NOTIFY isLiveChanged)
    // "Start when I log in": whether the user's session starts the station.
    Q_PROPERTY(bool offersStartAtLogin READ offersStartAtLogin CONSTANT)
    Q_PROPERTY(bool startsAtLogin READ startsAtLogin WRITE setStartsAtLogin NOTIFY startsAtLoginChanged)
    // "Keep this computer awake while signed in": the run's switch, stored
    // in the preferences.
    Q_PROPERTY(bool keepsAwake READ keepsAwake WRITE setKeepsAwake NOTIFY keepsAwakeChanged)
public:
    // `session` holds an open desk: the screen shows that one.
    HomeState(DeskSession& session, const HomeServices& services, QObject* parent = nullptr);
    ~HomeState() override;

    QString title() const { return greeting() + userName(); }
    static QString greeting() { return QStringLiteral("Welcome, "); }
    StationStatus* status() const { return m_status; }
    QString userName() const;
    qint64 userId() const;
    CardDesk& desk() const { return m_desk; }
    PrinterState* printerState() const { return m_printers; }
    ConnectionState* connection() const { return m_connection; }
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
    bool keepsAwake() const;
    void setKeepsAwake(bool on);
    bool isLive() const;
    NoticeQueue* notices() const { return m_services.notices; }

    // The history lists only the games the burst prompt or the interrupted
    // cards' offer names, before the screen opens it.
    Q_INVOKABLE void showHeldInHistory();
    Q_INVOKABLE void showInterruptedInHistory();

    // Sign-out: the session ends and the sign-in is erased, then
    // `loggedOut` asks the window to replace this screen by a new login
    // screen.
    Q_INVOKABLE void signOut();
    // Offered when the server refused the stored sign-in: the same as
    // signing out, which leads to the login screen.
    Q_INVOKABLE void signInAgain();

Q_SIGNALS:
    void loggedOut();
    void isLiveChanged();
    void startsAtLoginChanged();
    void keepsAwakeChanged();

private:
    DeskSession& m_session;
    CardDesk& m_desk;
    HomeServices m_services;
    PrinterState* m_printers = nullptr;
    ConnectionState* m_connection = nullptr;
    DiagnosticsState* m_diagnostics = nullptr;
    HistoryState* m_history = nullptr;
    InterruptedCardsState* m_interrupted = nullptr;
    StationStatus* m_status = nullptr;
    HeldRequestsState* m_held = nullptr;
    StationsState* m_stations = nullptr;
    bool m_loggingOut = false;
};
