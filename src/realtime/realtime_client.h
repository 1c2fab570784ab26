// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"
#include "realtime/channel_auth_http.h"
#include "realtime/channel_subscription.h"
#include "realtime/realtime_options.h"
#include "realtime/realtime_socket.h"
#include "realtime/reconnect_backoff.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The station's end of the live connection: Pusher Channels protocol 7 over
// one RealtimeSocket at a time, each a child of the client. Everything runs on
// the one event loop; slots connected to its signals may call connect() and
// disconnect(), but must not delete the client (deleteLater() it).
class RealtimeClient : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        Timers* timers = nullptr;
        SocketTransportFactory transportFactory;
        ChannelAuthHttp* authHttp = nullptr;
    };

    // Opens the first socket at once, as connect() does; its first state is
    // emitted from a later step, so receivers connected right after
    // construction see every one.
    RealtimeClient(RealtimeOptions options, Services services, QObject* parent = nullptr);
    ~RealtimeClient() override;

    // Named as Pusher's client names them; QObject's own connect() and
    // disconnect() are static or take arguments, and stay reachable as
    // QObject::connect.
    void connect();
    void disconnect();

    // "presence-" + name (a name that already begins so is used unchanged).
    ChannelSubscription& subscribePresence(const QString& name);

    // Sends the client event "client-" + `name` on `channel`, as pusher-js's
    // channel.trigger does: {"event","channel","data"} with the data as an
    // object. The server passes it to every other connection on the channel
    // and stamps it with the sender's user_id. False (nothing sent) unless
    // the channel is joined on an open socket: a client event sent before
    // the join is refused by the server.
    bool trigger(const ChannelSubscription& channel, const QString& name, const Json& data);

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

Q_SIGNALS:
    // Only the states of the latest socket, the one that stands for the
    // connection now: a replaced socket's late "disconnected" says nothing
    // about the connection that replaced it. Emitted before stateChanged.
    void latestSocketStateChanged(const RealtimeState& state);
    // Every socket's states, the replaced ones' included.
    void stateChanged(const RealtimeState& state);
    // The server's pusher:error data, or the client's own "Activity timeout".
    void protocolError(const Json& data);
    // A channel was joined, could not be joined, or lost its connection.
    void subscriptionChanged(const ChannelSubscription& subscription);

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

    // The current and closing sockets are children; a finished one is let
    // go with deleteLater(), as it finishes from inside its own signal.
    QPointer<RealtimeSocket> m_current;
    QPointer<RealtimeSocket> m_latest;

    std::optional<QString> m_socketId;
    // The server's announced activity timeout when shorter than ours; 0: none.
    qint64 m_serverActivityTimeoutMs = 0;
    bool m_connected = false;
    int m_reconnectCount = 0;
    Timers::Id m_keepAliveTimer = Timers::None;
    Timers::Id m_pongTimer = Timers::None;
    Timers::Id m_pendingReconnect = Timers::None;
    qint64 m_pendingReconnectAtMs = -1;

    // Failed joins in a row and the pending retry, by channel name; the key
    // "" stands for a connection whose greeting had no usable socket id.
    std::map<QString, int> m_channelFailures;
    std::map<QString, Timers::Id> m_channelRetries;
    std::vector<std::unique_ptr<ChannelSubscription>> m_subscriptions;
    // The latest authorisation attempt of each channel; older answers are stale.
    std::map<QString, quint64> m_authAttempts;
    quint64 m_nextAuthAttempt = 1;
};
