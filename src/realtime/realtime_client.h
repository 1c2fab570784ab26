#pragma once

#include "core/timers.h"
#include "realtime/channel_auth_http.h"
#include "realtime/channel_subscription.h"
#include "realtime/realtime_options.h"
#include "realtime/realtime_socket.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The station's end of the live connection: Pusher Channels protocol 7 over
// one RealtimeSocket at a time. Everything runs on the one event loop; the
// callbacks may call connect() and disconnect(), but must not destroy the
// client.
class RealtimeClient {
public:
    using StateCallback = std::function<void(const RealtimeState&)>;
    using ErrorCallback = std::function<void(const Json&)>;

    struct Services {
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

    // "presence-" + name (a name that already begins so is used unchanged).
    ChannelSubscription& subscribePresence(const QString& name);

    const RealtimeOptions& options() const { return m_options; }
    const std::optional<QString>& socketId() const { return m_socketId; }
    bool isConnected() const { return m_connected; }
    int reconnectCount() const { return m_reconnectCount; }
    bool hasCurrentSocket() const { return m_current != nullptr; }
    bool reconnectionPending() const { return m_pendingReconnect != Timers::None; }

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

    RealtimeOptions m_options;
    Services m_services;
    Timers& m_timers;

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

    std::vector<std::shared_ptr<const StateCallback>> m_stateCallbacks;
    std::vector<std::shared_ptr<const ErrorCallback>> m_errorCallbacks;
    std::vector<std::unique_ptr<ChannelSubscription>> m_subscriptions;
    // The latest authorisation attempt of each channel; older answers are stale.
    std::map<QString, quint64> m_authAttempts;
    quint64 m_nextAuthAttempt = 1;

    // Lets posted work and late HTTP answers find out that the client is gone.
    std::shared_ptr<RealtimeClient*> m_self;
};
