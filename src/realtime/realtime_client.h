#pragma once

#include "core/timers.h"
#include "realtime/channel_auth_http.h"
#include "realtime/channel_subscription.h"
#include "realtime/realtime_options.h"
#include "realtime/realtime_socket.h"
#include "realtime/reconnect_backoff.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The station's end of the live connection: Pusher Channels protocol 7 over
// one RealtimeSocket at a time. Everything runs on the one event loop; the
// callbacks may call connect() and disconnect(), but must not destroy the
// client.
class RealtimeClient
{
public:
    using StateCallback = std::function<void(const RealtimeState&)>;
    using ErrorCallback = std::function<void(const Json&)>;
    using SubscriptionCallback = std::function<void(const ChannelSubscription&)>;

    struct Services
    {
        Timers* timers = nullptr;
        SocketTransportFactory transportFactory;
        ChannelAuthHttp* authHttp = nullptr;
    };

    // Opens the first socket at once, as connect() does.
    RealtimeClient(RealtimeOptions options, Services services);
    ~RealtimeClient();
    RealtimeClient(const RealtimeClient&) = delete;
    RealtimeClient& operator=(const RealtimeClient&) = delete;

    void connect();
    void disconnect();

    void onStateChange(StateCallback callback);
    void onError(ErrorCallback callback);
    // Only the states of the latest socket, the one that stands for the
    // connection now: a replaced socket's late "disconnected" says nothing
    // about the connection that replaced it. Called before onStateChange's.
    void onLatestSocketState(StateCallback callback);
    // A channel was joined, could not be joined, or lost its connection.
    void onSubscriptionChange(SubscriptionCallback callback);

    // "presence-" + name (a name that already begins so is used unchanged).
    ChannelSubscription& subscribePresence(const QString& name);

    const RealtimeOptions& options() const { return m_options; }
    const std::optional<QString>& socketId() const { return m_socketId; }
    bool isConnected() const { return m_connected; }
    int reconnectCount() const { return m_reconnectCount; }
    bool hasCurrentSocket() const { return m_current != nullptr; }
    bool reconnectionPending() const { return m_pendingReconnect != Timers::None; }
    // The client or its socket is waiting out a wait of its own before its
    // next opening; replacing the socket now would only skip that wait.
    bool isWaitingToRetry() const;
    // The current socket is opening (a first opening or a recovery's try);
    // its own opening limit ends it if it never completes.
    bool isOpening() const
    {
        return m_current && !m_current->isOpen() && !m_current->isWaitingToRetry() && !m_current->isClosing()
            && !m_current->isFinished();
    }
    // When the next opening or channel join that the client or its socket
    // has planned is due, on the timers' clock; -1 when none is planned.
    qint64 nextTryAtMs() const;
    const ReconnectBackoff& backoff() const { return m_backoff; }
    const std::vector<std::unique_ptr<ChannelSubscription>>& subscriptions() const { return m_subscriptions; }

private:
    void onSocketState(RealtimeSocket* socket, const RealtimeState& state);
    void onSocketFrame(RealtimeSocket* socket, const IncomingFrame& frame);
    void onSocketFinished(RealtimeSocket* socket);
    void reactToFailedOpening(RealtimeSocket* socket, const RealtimeError& error);
    void letGoOfCurrent(std::optional<int> code, std::optional<QString> reason);

    void handleMessage(const RealtimeMessage& message);
    void onConnectionEstablished(const Json& data);
    void attemptSubscription(ChannelSubscription& subscription, bool fromConnectionEstablished);
    void onAuthorisation(const QString& channel, const QString& socketId, quint64 attempt,
                         const ChannelAuthHttpResponse& response);
    void send(const QString& event, const Json& data);

    void startKeepAlive();
    void stopKeepAlive();
    void onKeepAliveExpired();
    void onPongTimeout();
    void callErrorCallbacks(const Json& data);

    void onSubscriptionSucceeded(ChannelSubscription& subscription);
    void channelFailed(ChannelSubscription& subscription, const QString& reason, int httpStatus);
    qint64 nextChannelWaitMs(const QString& key);
    void cancelChannelRetries();
    void onConnectionLost();
    void notifySubscription(const ChannelSubscription& subscription);

    RealtimeOptions m_options;
    Services m_services;
    Timers& m_timers;
    // Shared by every socket of this client (they hold a reference to it).
    ReconnectBackoff m_backoff;

    std::vector<std::unique_ptr<RealtimeSocket>> m_sockets; // current and closing ones
    RealtimeSocket* m_current = nullptr;
    RealtimeSocket* m_latest = nullptr;

    std::optional<QString> m_socketId;
    // The server's announced activity timeout when shorter than ours; 0: none.
    qint64 m_serverActivityTimeoutMs = 0;
    bool m_connected = false;
    int m_reconnectCount = 0;
    Timers::Id m_keepAliveTimer = Timers::None;
    Timers::Id m_pongTimer = Timers::None;
    Timers::Id m_pendingReconnect = Timers::None;
    qint64 m_pendingReconnectAtMs = -1;

    std::vector<std::shared_ptr<const StateCallback>> m_stateCallbacks;
    std::vector<std::shared_ptr<const ErrorCallback>> m_errorCallbacks;
    std::vector<std::shared_ptr<const StateCallback>> m_latestStateCallbacks;
    std::vector<std::shared_ptr<const SubscriptionCallback>> m_subscriptionCallbacks;
    // Failed joins in a row and the pending retry, by channel name; the key
    // "" stands for a connection whose greeting had no usable socket id.
    std::map<QString, int> m_channelFailures;
    std::map<QString, Timers::Id> m_channelRetries;
    std::vector<std::unique_ptr<ChannelSubscription>> m_subscriptions;
    // The latest authorisation attempt of each channel; older answers are stale.
    std::map<QString, quint64> m_authAttempts;
    quint64 m_nextAuthAttempt = 1;

    // Lets posted work and late HTTP answers find out that the client is gone.
    std::shared_ptr<RealtimeClient*> m_self;
};
