// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/connection_supervisor.h"

#include "core/cleartext_warnings.h"
#include "core/json_text.h"
#include "core/log_categories.h"
#include "core/retry_schedule.h"
#include "core/settings.h"
#include "signin/sign_in_token.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <tuple>

ConnectionSupervisor::ConnectionSupervisor(Timers& timers, const SignInToken& token, const Settings& settings,
                                           ClientFactory clientFactory, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_token(token)
    , m_settings(settings)
    , m_clientFactory(std::move(clientFactory))
{ }

ConnectionSupervisor::~ConnectionSupervisor()
{
    // The client may still report while it is torn down; this object is no
    // longer there to hear it.
    m_ended = true;
    m_client.reset();
    m_timers.cancel(m_reconnectTimer);
    m_timers.cancel(m_countdownTimer);
}

RealtimeOptions ConnectionSupervisor::optionsFor(const Settings& settings, const QString& token)
{
    RealtimeOptions options;
    options.appKey = settings.pusherAppKey();
    options.host = settings.pusherHost();
    options.wsPort = settings.pusherPort();
    options.wssPort = options.wsPort;
    options.useTls = settings.useTls();
    options.cluster = settings.pusherCluster();
    options.authEndpoint = settings.apiBaseUrl() + QStringLiteral("/api/broadcasting/auth");
    options.authHeaders = {
        {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token},
        {QStringLiteral("x-is-printer"), QStringLiteral("true")},
    };
    return options;
}

QString ConnectionSupervisor::errorMessageOf(const Json& data)
{
    if (data.is_object()) {
        const auto it = data.find("message");
        if (it != data.end())
            return it->is_string() ? QString::fromStdString(it->get<std::string>()) : compactJson(*it);
    }
    // The client's own "Activity timeout" arrives as plain text; anything
    // else is shown as its compact JSON so the status stays one short line.
    if (data.is_string())
        return QString::fromStdString(data.get<std::string>());
    return compactJson(data);
}

void ConnectionSupervisor::createClient()
{
    // The screen's first frame is drawn before the connection starts.
    QMetaObject::invokeMethod(this, &ConnectionSupervisor::buildClient, Qt::QueuedConnection);
}

void ConnectionSupervisor::buildClient()
{
    // A screen that went away before this turn builds no client: its
    // teardown has already run and would never stop it.
    if (m_ended)
        return;
    const std::optional<QString> token = m_token.value();
    if (!token)
        return;
    try {
        auto client = m_clientFactory(optionsFor(m_settings, *token));
        if (!client)
            throw std::runtime_error("the real-time client could not be created");
        m_client = std::move(client);
        Q_EMIT hasClientChanged();
        connectClient();
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        qCWarning(lcConnection).noquote() << (QStringLiteral("Error initializing Echo: ") + text);
        setStatus(m_isConnected, QStringLiteral("Error: ") + text);
    }
}

void ConnectionSupervisor::connectClient()
{
    if (!m_client)
        return;
    // Once per client, however often it is connected again.
    QObject::disconnect(m_client.get(), nullptr, this, nullptr);
    QObject::connect(m_client.get(), &RealtimeClient::latestSocketStateChanged, this, &ConnectionSupervisor::onState);
    QObject::connect(m_client.get(), &RealtimeClient::subscriptionChanged, this,
                     &ConnectionSupervisor::onSubscriptionChange);
    QObject::connect(m_client.get(), &RealtimeClient::protocolError, this, &ConnectionSupervisor::onError);
    m_client->connect();
    Q_EMIT clientConnecting(*m_client);
}

void ConnectionSupervisor::onState(const RealtimeState& state)
{
    if (m_ended)
        return;
    using K = RealtimeState::Kind;
    if (state.kind != K::Disconnecting)
        m_socketOpen = state.isOpen();
    if (state.kind == K::Connected || state.kind == K::Reconnected || state.kind == K::Disconnected)
        setReconnectUnderway(false);
    switch (state.kind) {
    case K::Connecting: setStatus(false, QStringLiteral("Connecting...")); break;
    case K::Connected:
    case K::Reconnected:
        m_openText = state.kind == K::Connected ? QStringLiteral("Connected") : QStringLiteral("Reconnected");
        m_errorSinceOpen = false;
        showOpenConnection();
        break;
    case K::Reconnecting: setStatus(false, QStringLiteral("Reconnecting...")); break;
    case K::Disconnected:
        // A server that closes with a reason of its own (a wrong key, a
        // disabled app, over quota) says why; keep it in view.
        if (state.closeCode && *state.closeCode >= 4000 && state.closeReason && !state.closeReason->isEmpty())
            m_reason = QStringLiteral("%1 (%2)").arg(*state.closeReason).arg(*state.closeCode);
        setStatus(false, QStringLiteral("Disconnected. Retrying..."));
        reconnectWithDelay(retryDelayMs());
        Q_EMIT connectionLost();
        break;
    case K::Disconnecting: break;
    }
}

bool ConnectionSupervisor::channelsJoined() const
{
    if (!m_client)
        return false;
    for (const auto& s : m_client->subscriptions())
        if (!s->subscribed())
            return false;
    return true;
}

void ConnectionSupervisor::showOpenConnection()
{
    if (channelsJoined()) {
        m_reason.clear();
        m_signInRefused = false;
        setStatus(true, m_openText);
        return;
    }
    // Open but deaf: no print request can arrive until the channel is joined.
    const ChannelSubscription* troubled = nullptr;
    for (const auto& s : m_client->subscriptions())
        if (!s->subscribed() && s->trouble())
            troubled = s.get();
    if (!troubled) {
        setStatus(false, QStringLiteral("Joining the print channel..."));
        return;
    }
    const auto& trouble = *troubled->trouble();
    m_reason = trouble.reason;
    m_signInRefused = trouble.httpStatus == 401 || trouble.httpStatus == 403;
    setStatus(false,
              m_signInRefused ? QStringLiteral("Sign-in refused. Please sign in again.")
                              : QStringLiteral("Not receiving print requests. Retrying..."));
}

void ConnectionSupervisor::onSubscriptionChange()
{
    // A socket that was let go (teardown, a replacement) loses its channel
    // before its own last states arrive; those states tell the story.
    if (m_ended || !m_socketOpen || m_errorSinceOpen || !m_client->hasCurrentSocket())
        return;
    showOpenConnection();
}

QString ConnectionSupervisor::lastPrintRequest() const
{
    if (!m_lastPrintRequest.isValid())
        return {};
    return QStringLiteral("Last print request: ") + m_lastPrintRequest.toString(QStringLiteral("HH:mm"));
}

void ConnectionSupervisor::notePrintRequest(const QTime& at)
{
    if (m_ended)
        return;
    const QString before = lastPrintRequest();
    m_lastPrintRequest = at;
    if (lastPrintRequest() != before)
        Q_EMIT lastPrintRequestChanged();
}

void ConnectionSupervisor::onError(const Json& data)
{
    if (m_ended)
        return;
    const QString message = errorMessageOf(data);
    qCWarning(lcWebSocket).noquote() << (QStringLiteral("Error: ") + message);
    m_reason = message;
    m_errorSinceOpen = m_socketOpen;
    setStatus(false, QStringLiteral("Error: ") + message + QStringLiteral(". Retrying..."));
    reconnectWithDelay();
}

qint64 ConnectionSupervisor::retryDelayMs() const
{
    return RetrySchedule::spread(RetryDelayMs, m_jitter);
}

void ConnectionSupervisor::reconnectWithDelay(qint64 delayMs)
{
    if (m_reconnectTimer != Timers::None)
        m_timers.cancel(m_reconnectTimer);
    QPointer<ConnectionSupervisor> self(this);
    m_reconnectAtMs = m_timers.nowMs() + delayMs;
    m_reconnectTimer = m_timers.start(delayMs, [self] {
        if (self)
            self->onTimerExpired();
    });
    updateNextTry();
}

qint64 ConnectionSupervisor::nextTryAtMs() const
{
    if (m_isConnected || !m_client)
        return -1;
    qint64 next = m_client->nextTryAtMs();
    // The timer only acts when no layer below is waiting (see onTimerExpired).
    if (m_reconnectTimer != Timers::None && !m_client->isWaitingToRetry() && !m_client->isOpening()
        && !(m_socketOpen && !m_errorSinceOpen) && (next < 0 || m_reconnectAtMs < next))
        next = m_reconnectAtMs;
    return next;
}

void ConnectionSupervisor::updateNextTry()
{
    if (m_ended)
        return;
    const qint64 at = nextTryAtMs();
    QString text;
    if (at >= 0) {
        const qint64 seconds = std::max<qint64>(1, (at - m_timers.nowMs() + 999) / 1000);
        text = QStringLiteral("Next try in %1 s").arg(seconds);
    }
    if (text != m_nextTry) {
        m_nextTry = text;
        Q_EMIT nextTryChanged();
    }
    // Counts down while anything is planned or the status is red; a green
    // station keeps no timer for it.
    m_timers.cancel(m_countdownTimer);
    m_countdownTimer = Timers::None;
    if (!m_isConnected && m_client) {
        QPointer<ConnectionSupervisor> self(this);
        m_countdownTimer = m_timers.startCoarse(1000, [self] {
            if (!self)
                return;
            self->m_countdownTimer = Timers::None;
            self->updateNextTry();
        });
    }
}

void ConnectionSupervisor::setReconnectUnderway(bool underway)
{
    if (m_reconnectUnderway == underway)
        return;
    m_reconnectUnderway = underway;
    Q_EMIT reconnectUnderwayChanged();
}

void ConnectionSupervisor::networkCameBack()
{
    if (m_ended || !m_client || m_isConnected || (m_socketOpen && !m_errorSinceOpen))
        return;
    qCInfo(lcWebSocket).noquote() << (QStringLiteral("the network is back; reconnecting now"));
    m_client->connect();
    reconnectWithDelay(retryDelayMs());
}

void ConnectionSupervisor::onTimerExpired()
{
    m_reconnectTimer = Timers::None;
    if (m_isConnected || !m_client)
        return;
    // The lower layers are still at work: a socket waiting out its recovery
    // wait or opening (its own limit ends a try that hangs), or the client's
    // own reconnection, or an open socket whose channel is being retried.
    // Replacing the socket now would only cut a slow opening short or skip
    // the waits that keep a failing server from being hammered; when they
    // give up, their last "disconnected" arms this timer again.
    if (m_client->isWaitingToRetry() || m_client->isOpening() || (m_socketOpen && !m_errorSinceOpen))
        return;
    qCInfo(lcWebSocket).noquote() << (QStringLiteral("Attempting to reconnect..."));
    m_client->connect();
    // The replaced socket's "disconnected" no longer reaches us, so we arm
    // the next expiry ourselves; the new socket's own states normally arm
    // it sooner, and one that opens makes it a no-op.
    reconnectWithDelay();
}

void ConnectionSupervisor::reconnectNow()
{
    if (!m_client)
        return;
    setReconnectUnderway(true);
    m_client->connect();
    reconnectWithDelay(retryDelayMs());
}

void ConnectionSupervisor::teardown()
{
    if (m_reconnectTimer != Timers::None) {
        m_timers.cancel(m_reconnectTimer);
        m_reconnectTimer = Timers::None;
    }
    m_timers.cancel(m_countdownTimer);
    m_countdownTimer = Timers::None;
    setReconnectUnderway(false);
    if (m_client)
        m_client->disconnect();
}

void ConnectionSupervisor::end()
{
    teardown();
    m_ended = true;
}

void ConnectionSupervisor::setStatus(bool connected, const QString& status)
{
    if (connected) {
        m_reason.clear();
        m_signInRefused = false;
    }
    m_isConnected = connected;
    m_connectionStatus = status;
    updateNextTry();
    // The reason and the refusal may change under an unchanged status text;
    // announce any change of what the card shows, and nothing else.
    auto shown = std::make_tuple(m_isConnected, m_connectionStatus, m_reason, m_signInRefused);
    if (shown == m_announced)
        return;
    m_announced = std::move(shown);
    m_changes.append({QDateTime::currentDateTime(), m_connectionStatus, m_reason});
    if (m_changes.size() > KeptChanges)
        m_changes.removeFirst();
    Q_EMIT statusChanged();
}

QStringList ConnectionSupervisor::cleartextWarnings() const
{
    return ::cleartextWarnings(m_settings);
}
