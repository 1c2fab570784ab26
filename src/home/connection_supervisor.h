#pragma once

#include "core/timers.h"
#include "realtime/realtime_client.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class PreferencesStore;
class Settings;

// The home screen's live connection: builds the real-time client from the
// settings and the stored token, keeps the status the screen shows, and asks
// for the connection again on a 10-second timer after a disconnection or a
// protocol error.
class ConnectionSupervisor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY statusChanged)
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY statusChanged)
    Q_PROPERTY(bool hasClient READ hasClient NOTIFY hasClientChanged)
public:
    static constexpr qint64 ReconnectDelayMs = 10000;

    // Builds a client from its options; production passes the real services
    // (QWebSocket transport, network authorisation), tests scripted ones.
    using ClientFactory = std::function<std::unique_ptr<RealtimeClient>(const RealtimeOptions&)>;
    // Joins the account's channel on a freshly connected client.
    using Subscriber = std::function<void(RealtimeClient&)>;

    ConnectionSupervisor(Timers& timers, PreferencesStore& preferences, const Settings& settings,
                         ClientFactory clientFactory, Subscriber subscriber, QObject* parent = nullptr);
    ~ConnectionSupervisor() override;

    // The options of the station's client for `settings` and the stored token.
    static RealtimeOptions optionsFor(const Settings& settings, const QString& token);
    // The short text that stands for a protocol error's data.
    static QString errorMessageOf(const Json& data);

    bool isConnected() const { return m_isConnected; }
    QString connectionStatus() const { return m_connectionStatus; }
    bool hasClient() const { return bool(m_client); }
    RealtimeClient* realtimeClient() const { return m_client.get(); }
    bool reconnectTimerPending() const { return m_reconnectTimer != Timers::None; }

    void createClient();
    void connectClient();
    void reconnectWithDelay();
    Q_INVOKABLE void reconnectNow();

    // Cancels the timer and disconnects the client; the status is left alone.
    void teardown();
    // The screen is gone: teardown again, and from now on nothing changes.
    void dispose();
    bool isLive() const { return m_live; }

Q_SIGNALS:
    void statusChanged();
    void hasClientChanged();

private:
    void setStatus(bool connected, const QString& status);
    void onState(const RealtimeState& state);
    void onError(const Json& data);
    void onTimerExpired();

    Timers& m_timers;
    PreferencesStore& m_preferences;
    const Settings& m_settings;
    ClientFactory m_clientFactory;
    Subscriber m_subscriber;

    std::unique_ptr<RealtimeClient> m_client;
    bool m_isConnected = false;
    QString m_connectionStatus = QStringLiteral("Disconnected");
    Timers::Id m_reconnectTimer = Timers::None;
    bool m_live = true;
};
