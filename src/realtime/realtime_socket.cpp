// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/realtime_socket.h"

#include "core/log_categories.h"

#include <algorithm>
#include <utility>

RealtimeSocket::RealtimeSocket(QUrl url, Timers& timers, SocketTransportFactory transportFactory, qint64 openingLimitMs,
                               ReconnectBackoff* backoff, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_timers(timers)
    , m_transportFactory(std::move(transportFactory))
    , m_openingLimitMs(openingLimitMs)
    , m_backoff(backoff ? *backoff : m_ownBackoff)
{
    enqueue(m_current);
    openTransport();
}

RealtimeSocket::~RealtimeSocket()
{
    for (Timers::Id id : {m_deliveryPost, m_recoveryTimer, m_openingTimer, m_stableTimer, m_livenessTimer})
        m_timers.cancel(id);
}

bool RealtimeSocket::send(const QString& text)
{
    if (!isOpen() || !m_transport)
        return false;
    return m_transport->sendText(text);
}

void RealtimeSocket::close(std::optional<int> code, std::optional<QString> reason)
{
    if (m_closing || m_finished)
        return;
    m_closing = true;
    m_closeCode = code;
    m_closeReason = std::move(reason);
    if (m_inCreationStep)
        m_silenced = true;
    m_timers.cancel(m_recoveryTimer);
    m_recoveryTimer = Timers::None;
    m_timers.cancel(m_openingTimer);
    m_openingTimer = Timers::None;
    m_timers.cancel(m_stableTimer);
    m_stableTimer = Timers::None;
    stopLiveness();
    m_recoveryWaitSumMs = 0;

    if (m_current.isOpen() || m_current.kind == RealtimeState::Kind::Disconnecting)
        report(RealtimeState::of(RealtimeState::Kind::Disconnecting));

    if (m_transport && m_transportOpen) {
        // The disconnected state follows when the closing handshake is done.
        m_transport->close();
        return;
    }
    if (m_transport) {
        // Still opening: abandon the attempt; should it open after all, the
        // transport closes it without a word.
        m_transport->close();
        dropTransport();
    }
    finish(RealtimeState::disconnected(m_closeCode, m_closeReason));
}

void RealtimeSocket::openTransport()
{
    m_transport = m_transportFactory(this);
    m_transportOpen = false;
    connect(m_transport, &SocketTransport::opened, this, &RealtimeSocket::onOpened);
    connect(m_transport, &SocketTransport::textReceived, this, [this](const QString& text) {
        onFrame(IncomingFrame{true, text});
    });
    connect(m_transport, &SocketTransport::binaryReceived, this, [this](const QByteArray&) {
        onFrame(IncomingFrame{false, {}});
    });
    connect(m_transport, &SocketTransport::pong, this, &RealtimeSocket::onLife);
    connect(m_transport, &SocketTransport::closed, this, &RealtimeSocket::onClosed);
    connect(m_transport, &SocketTransport::failed, this, &RealtimeSocket::onFailed);
    m_openingTimer = m_timers.start(m_openingLimitMs, [this] { onOpeningLimit(); });
    m_transport->open(m_url);
}

void RealtimeSocket::dropTransport()
{
    if (!m_transport)
        return;
    // Usually called from inside one of the transport's own signals: it hears
    // nothing more from it, and lets it go once that signal has returned.
    m_transport->disconnect(this);
    std::exchange(m_transport, nullptr)->deleteLater();
    m_transportOpen = false;
}

void RealtimeSocket::onOpened()
{
    m_timers.cancel(m_openingTimer);
    m_openingTimer = Timers::None;
    m_transportOpen = true;
    if (m_closing) {
        m_transport->close();
        return;
    }
    report(RealtimeState::of(m_recovering ? RealtimeState::Kind::Reconnected : RealtimeState::Kind::Connected));
    m_recovering = false;
    m_recoveryWaitSumMs = 0;
    m_stableTimer = m_timers.start(StableOpenMs, [this] {
        m_stableTimer = Timers::None;
        m_backoff.reset();
    });
    startLiveness();
}

void RealtimeSocket::startLiveness()
{
    stopLiveness();
    m_lastLifeMs = m_timers.nowMs();
    scheduleLiveness(LivenessPingMs);
}

void RealtimeSocket::stopLiveness()
{
    m_timers.cancel(m_livenessTimer);
    m_livenessTimer = Timers::None;
}

void RealtimeSocket::scheduleLiveness(qint64 waitMs)
{
    m_livenessDueMs = m_timers.nowMs() + waitMs;
    m_livenessTimer = m_timers.start(waitMs, [this] { checkLiveness(); });
}

void RealtimeSocket::onLife()
{
    // Only noted: the check looks at it when it falls due, so a busy
    // connection costs no timer per frame.
    m_lastLifeMs = m_timers.nowMs();
}

// One timer both pings and judges the silence: an idle station wakes once
// per ping, not once for the ping and again for the check.
void RealtimeSocket::checkLiveness()
{
    m_livenessTimer = Timers::None;
    const qint64 now = m_timers.nowMs();
    // Far later than due: this process stood still (stopped, suspended),
    // and the silence was its own. What the server sent meanwhile waits in
    // the socket; dropping the connection now would lose it. The route gets
    // a fresh window and a ping.
    if (now - m_livenessDueMs > LateCheckMs)
        m_lastLifeMs = now;
    const qint64 quietMs = now - m_lastLifeMs;
    if (quietMs < DeadAfterMs) {
        if (m_transport && m_transportOpen)
            m_transport->sendPing();
        // The next ping, or the end of the silence allowed if that comes
        // first (the pong of this ping resets it).
        scheduleLiveness(std::min(LivenessPingMs, DeadAfterMs - quietMs));
        return;
    }
    qCWarning(lcRealtime).noquote() << QStringLiteral("%1 (%2); letting the connection go")
                                           .arg(DeadRouteReason,
                                                m_url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    // A closing handshake would never complete on a dead route: end it here
    // and recover as from any connection that ended by itself.
    if (m_transport)
        m_transport->abort();
    onClosed(1006, DeadRouteReason);
}

void RealtimeSocket::onFailed(RealtimeError::Kind kind, const QString& message)
{
    m_timers.cancel(m_openingTimer);
    m_openingTimer = Timers::None;
    dropTransport();
    if (m_closing)
        return;
    if (m_recovering) {
        // A failed try during recovery is silent.
        const qint64 wait = m_backoff.nextWaitMs(ReconnectBackoff::Cause::OpeningFailed);
        // Only a server that cannot be reached at all runs out the minute.
        // Given up now rather than after one more wait: the layers above
        // take over with a wait of their own, and the two must not add up.
        if (m_recoveryWaitSumMs + wait >= m_recoveryGiveUpMs) {
            close(1006, QStringLiteral("connection timeout"));
            return;
        }
        m_recoveryWaitSumMs += wait;
        scheduleNextTry(wait);
        return;
    }
    auto error = std::make_shared<const RealtimeError>(
        RealtimeError{kind, message, QStringLiteral("opening ") + m_url.toString(QUrl::RemoveUserInfo)});
    report(RealtimeState::disconnected(std::nullopt, std::nullopt, std::move(error)));
    report(RealtimeState::of(RealtimeState::Kind::Reconnecting));
    m_recovering = true;
    tryAgain();
}

void RealtimeSocket::onOpeningLimit()
{
    m_openingTimer = Timers::None;
    if (m_transport)
        m_transport->close();
    onFailed(RealtimeError::Kind::OpeningTimeout,
             QStringLiteral("the opening did not complete within %1 ms").arg(m_openingLimitMs));
}

void RealtimeSocket::onClosed(std::optional<int> code, const QString& reason)
{
    m_timers.cancel(m_openingTimer);
    m_openingTimer = Timers::None;
    m_timers.cancel(m_stableTimer);
    m_stableTimer = Timers::None;
    stopLiveness();
    dropTransport();
    if (m_closing) {
        finish(RealtimeState::disconnected(m_closeCode, m_closeReason));
        return;
    }
    // Ended by itself: the server closed it or the stream dropped. The close
    // code says how soon the server wants us back.
    report(RealtimeState::disconnected(code, reason));
    report(RealtimeState::of(RealtimeState::Kind::Reconnecting));
    m_recovering = true;
    const qint64 wait = m_backoff.nextWaitMs(ReconnectBackoff::Cause::ConnectionEnded, code);
    if (wait == 0)
        tryAgain();
    else
        scheduleNextTry(wait);
}

void RealtimeSocket::onFrame(IncomingFrame frame)
{
    if (m_closing || m_finished)
        return;
    onLife();
    enqueue(std::move(frame));
}

void RealtimeSocket::scheduleNextTry(qint64 wait)
{
    m_recoveryAtMs = m_timers.nowMs() + wait;
    m_recoveryTimer = m_timers.start(wait, [this] {
        m_recoveryTimer = Timers::None;
        tryAgain();
    });
}

void RealtimeSocket::tryAgain()
{
    openTransport();
}

void RealtimeSocket::finish(RealtimeState last)
{
    report(std::move(last));
    m_finished = true;
    if (m_deliveryPost == Timers::None)
        m_deliveryPost = m_timers.post([this] { deliver(); });
}

void RealtimeSocket::report(RealtimeState state)
{
    m_current = state;
    enqueue(std::move(state));
}

void RealtimeSocket::enqueue(Item item)
{
    if (m_silenced)
        return;
    m_queue.push_back(std::move(item));
    if (m_deliveryPost == Timers::None)
        m_deliveryPost = m_timers.post([this] { deliver(); });
}

void RealtimeSocket::deliver()
{
    m_deliveryPost = Timers::None;
    m_inCreationStep = false;
    // Items that the receivers' own calls add are emitted in this same run,
    // after the call that caused them has returned.
    while (!m_queue.empty()) {
        Item item = std::move(m_queue.front());
        m_queue.pop_front();
        if (auto* state = std::get_if<RealtimeState>(&item)) {
            if (m_lastDelivered && *m_lastDelivered == *state)
                continue;
            m_lastDelivered = *state;
            Q_EMIT stateChanged(*state);
        } else if (!m_closing) {
            Q_EMIT frameReceived(std::get<IncomingFrame>(item));
        }
    }
    if (m_finished && !m_finishedEmitted) {
        m_finishedEmitted = true;
        Q_EMIT finished();
    }
}
