// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/retry_schedule.h"
#include "core/timers.h"
#include "realtime/realtime_client.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>
#include <tuple>

class SignInToken;
class Settings;

// One change of what the connection card shows, kept for the diagnostics.
struct ConnectionChange
{
    QDateTime at;
    QString status;
    QString reason;
};

// The session's live connection: builds the real-time client from the
// settings and the stored token, keeps the status the connection card shows
// (through the home screen's ConnectionState), and asks for the connection
// again on a 10-second timer after a disconnection or a protocol error.
//
// Green means print requests can arrive: the latest socket is open and the
// account's channel is joined on it. Anything short of that is red, with the
// reason, and offers "Reconnect Now".
class ConnectionSupervisor : public QObject
{
    Q_OBJECT
public:
    // After a protocol error the server has its say first.
    static constexpr qint64 ReconnectDelayMs = 10000;
    // After a disconnection that no layer below is waiting out: short, so a
    // server or network back from an outage of any length is found within
    // seconds. Spread by 0.8 to 1.2 when a jitter is set.
    static constexpr qint64 RetryDelayMs = 4000;
    // How many of the latest changes the diagnostics keep.
    static constexpr int KeptChanges = 20;

    // Builds a client from its options; production passes the real services
    // (QWebSocket transport, network authorisation), tests scripted ones.
    using ClientFactory = std::function<std::unique_ptr<RealtimeClient>(const RealtimeOptions&)>;
    ConnectionSupervisor(Timers& timers, const SignInToken& token, const Settings& settings,
                         ClientFactory clientFactory, QObject* parent = nullptr);
    ~ConnectionSupervisor() override;

    // A number in [0, 1) that spreads the retry delay, so that the stations
    // of a venue do not all come back in the same instant; none: no spread.
    void setJitter(RetrySchedule::Jitter jitter) { m_jitter = std::move(jitter); }

    // The options of the station's client for `settings` and the stored token.
    static RealtimeOptions optionsFor(const Settings& settings, const QString& token);
    // The short text that stands for a protocol error's data.
    static QString errorMessageOf(const Json& data);

    bool isConnected() const { return m_isConnected; }
    QString connectionStatus() const { return m_connectionStatus; }
    QString reason() const { return m_reason; }
    bool offersReconnect() const { return !m_isConnected; }
    bool signInRefused() const { return m_signInRefused; }
    QString lastPrintRequest() const;
    // A print request reached the station at `at` (local time).
    void notePrintRequest(const QTime& at);
    bool hasClient() const { return bool(m_client); }
    // The latest changes of what the card shows, oldest first.
    const QList<ConnectionChange>& recentChanges() const { return m_changes; }
    RealtimeClient* realtimeClient() const { return m_client.get(); }
    bool reconnectTimerPending() const { return m_reconnectTimer != Timers::None; }
    QString nextTry() const { return m_nextTry; }
    bool reconnectUnderway() const { return m_reconnectUnderway; }
    QStringList cleartextWarnings() const;
    // When the next try is due on the timers' clock, whichever layer makes
    // it; -1 when none is planned (connected, or a try is under way).
    qint64 nextTryAtMs() const;

    void createClient();
    void connectClient();
    void reconnectWithDelay(qint64 delayMs = ReconnectDelayMs);
    void reconnectNow();
    // The system says the network is back: try at once rather than wait.
    void networkCameBack();

    // Cancels the timer and disconnects the client; the status is left alone.
    void teardown();
    // The session ended: teardown, and from now on nothing changes.
    void end();

Q_SIGNALS:
    // A client was made and told to connect: its channels are joined now,
    // before any frame can arrive.
    void clientConnecting(RealtimeClient& client);
    void statusChanged();
    void hasClientChanged();
    void lastPrintRequestChanged();
    void nextTryChanged();
    // The latest socket reported disconnected.
    void connectionLost();
    void reconnectUnderwayChanged();

private:
    void buildClient();
    void setStatus(bool connected, const QString& status);
    void onState(const RealtimeState& state);
    void onError(const Json& data);
    void onSubscriptionChange();
    void onTimerExpired();
    // The status while the latest socket is open, from the channel's state.
    void showOpenConnection();
    bool channelsJoined() const;
    qint64 retryDelayMs() const;
    void updateNextTry();
    void setReconnectUnderway(bool underway);

    Timers& m_timers;
    const SignInToken& m_token;
    const Settings& m_settings;
    ClientFactory m_clientFactory;

    std::unique_ptr<RealtimeClient> m_client;
    bool m_isConnected = false;
    QString m_connectionStatus = QStringLiteral("Disconnected");
    QString m_reason;
    bool m_signInRefused = false;
    QTime m_lastPrintRequest;
    // The latest socket is open, and how it opened ("Connected" or
    // "Reconnected" once the channel is joined).
    bool m_socketOpen = false;
    QString m_openText;
    // The server reported an error on the open socket: the expiry replaces it.
    bool m_errorSinceOpen = false;
    std::tuple<bool, QString, QString, bool> m_announced{false, QStringLiteral("Disconnected"), QString(), false};
    QList<ConnectionChange> m_changes;
    Timers::Id m_reconnectTimer = Timers::None;
    qint64 m_reconnectAtMs = -1;
    // Refreshes the countdown once a second while the status is red.
    Timers::Id m_countdownTimer = Timers::None;
    QString m_nextTry;
    bool m_reconnectUnderway = false;
    RetrySchedule::Jitter m_jitter;
    bool m_ended = false;
};
