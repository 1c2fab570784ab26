// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"
#include "realtime/realtime_state.h"
#include "realtime/reconnect_backoff.h"
#include "realtime/socket_transport.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <deque>
#include <optional>
#include <variant>

// One incoming frame as the socket hands it on: text, or a frame that cannot
// be decoded as text (binary).
struct IncomingFrame
{
    bool isText = true;
    QString text;
};

// One WebSocket connection to one URL, with its own recovery after a
// connection that ended by itself, reporting its life as RealtimeState values.
//
// Every state and frame is emitted from a posted step of the event loop,
// never from inside the call that caused it, in order, and a state equal to
// the one emitted just before is skipped. A receiver may close the socket from
// its slots, but must not delete it there: `finished` says when it may be
// released, with deleteLater().
class RealtimeSocket : public QObject
{
    Q_OBJECT
public:
    // An opening that has not completed by then is given up and tried again:
    // on a route that drops packets the handshake may never complete, and a
    // try started while the route was down must not hold up the first one
    // after it is back.
    static constexpr qint64 DefaultOpeningLimitMs = 10000;
    // While open, a WebSocket ping goes out this often, and a connection that
    // has carried nothing at all (no pong, no frame) for DeadAfterMs is let go
    // as dead. A route that stops carrying traffic without a FIN or RST (Wi-Fi
    // roaming, a NAT that forgot the connection) is otherwise only noticed by
    // the protocol's keep-alive, minutes later.
    static constexpr qint64 LivenessPingMs = 5000;
    static constexpr qint64 DeadAfterMs = 10000;
    // A check that fires this much later than due found the process itself
    // stood still.
    static constexpr qint64 LateCheckMs = 5000;
    static inline const QString DeadRouteReason = QStringLiteral("no answer from the server for 10 s");
    // The waits after tries that never opened, added up, that end a
    // recovery (at the failed try whose wait would reach it). A server that keeps accepting and dropping is waited for
    // (up to a minute between tries) but never given up on.
    static constexpr qint64 RecoveryGiveUpMs = 60000;
    // A connection that stays open this long has proved itself: the recovery
    // waits start over. One that is dropped sooner keeps the grown waits, so a
    // server that accepts and drops every connection is not hammered.
    static constexpr qint64 StableOpenMs = 10000;

    // `backoff`, when given, is shared with the creator's other sockets and
    // must outlive this one; without it the socket keeps its own. The first
    // state is emitted from a later step, so whoever connects right after
    // construction sees every one.
    RealtimeSocket(QUrl url, Timers& timers, SocketTransportFactory transportFactory,
                   qint64 openingLimitMs = DefaultOpeningLimitMs, ReconnectBackoff* backoff = nullptr,
                   QObject* parent = nullptr);
    ~RealtimeSocket() override;

    const QUrl& url() const { return m_url; }
    void setRecoveryGiveUpMs(qint64 ms) { m_recoveryGiveUpMs = ms; }
    // The condition as of now, which may not have been emitted yet.
    const RealtimeState& currentState() const { return m_current; }
    bool isOpen() const { return m_transportOpen && !m_closing; }
    bool isClosing() const { return m_closing; }
    bool isFinished() const { return m_finished; }
    // Waiting out a recovery wait before its next try.
    bool isWaitingToRetry() const { return m_recoveryTimer != Timers::None; }
    // When that wait ends, on the timers' clock; -1 while there is none.
    qint64 nextTryAtMs() const { return m_recoveryTimer != Timers::None ? m_recoveryAtMs : -1; }

    // One text frame when the connection is open; dropped otherwise. Returns
    // whether it went out.
    bool send(const QString& text);

    // Closes for good. The code and reason are only reported in the final
    // disconnected state; they are never put on the wire.
    void close(std::optional<int> code = std::nullopt, std::optional<QString> reason = std::nullopt);

Q_SIGNALS:
    void stateChanged(const RealtimeState& state);
    void frameReceived(const IncomingFrame& frame);
    // Emitted once, after the last state.
    void finished();

private:
    using Item = std::variant<RealtimeState, IncomingFrame>;

    void openTransport();
    void dropTransport();
    void onOpened();
    void onFailed(RealtimeError::Kind kind, const QString& message);
    void onClosed(std::optional<int> code, const QString& reason);
    void onFrame(IncomingFrame frame);
    void onLife();
    void startLiveness();
    void stopLiveness();
    void scheduleLiveness(qint64 waitMs);
    void checkLiveness();
    void onOpeningLimit();
    void scheduleNextTry(qint64 waitMs);
    void tryAgain();
    void finish(RealtimeState last);

    void report(RealtimeState state);
    void enqueue(Item item);
    void deliver();

    QUrl m_url;
    Timers& m_timers;
    SocketTransportFactory m_transportFactory;
    qint64 m_openingLimitMs;

    RealtimeState m_current = RealtimeState::of(RealtimeState::Kind::Connecting);
    std::optional<RealtimeState> m_lastDelivered;
    std::deque<Item> m_queue;
    Timers::Id m_deliveryPost = Timers::None;
    // True until the first delivery: a close made before it is not delivered.
    bool m_inCreationStep = true;
    bool m_silenced = false;
    bool m_finishedEmitted = false;

    // A child; a dropped one is let go with deleteLater().
    SocketTransport* m_transport = nullptr;
    bool m_transportOpen = false;
    bool m_recovering = false;
    bool m_closing = false;
    bool m_finished = false;
    std::optional<int> m_closeCode;
    std::optional<QString> m_closeReason;

    ReconnectBackoff m_ownBackoff;
    ReconnectBackoff& m_backoff;
    qint64 m_recoveryWaitSumMs = 0;
    qint64 m_recoveryGiveUpMs = RecoveryGiveUpMs;
    Timers::Id m_recoveryTimer = Timers::None;
    qint64 m_recoveryAtMs = -1;
    Timers::Id m_stableTimer = Timers::None;
    Timers::Id m_openingTimer = Timers::None;
    Timers::Id m_livenessTimer = Timers::None;
    qint64 m_lastLifeMs = 0;
    qint64 m_livenessDueMs = 0; // when the running check should fire
};
