// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/realtime_client.h"

#include "core/log_categories.h"
#include "core/retry_schedule.h"
#include "realtime/realtime_url.h"

#include <algorithm>

namespace {

// Keeps presence channels joined over a connection that may be replaced at any time. connect()
// makes a socket whose signals feed the state, frame and finish handlers; the server's greeting
// then brings the socket id, each channel is authorised over HTTP with it, and the signed answer
// goes out as pusher:subscribe. m_current is the socket that frames are read from and sent on,
// while m_latest drives the bookkeeping and may still name a socket that is closing. Failures lead
// to timers: one for a new socket, one per channel, and one under the empty name for an unusable
// greeting.
const QString PresencePrefix = QStringLiteral("presence-");

} // namespace

// The parameters are moved from, so the timers and the jitter are read from the members. The
// timers pointer is dereferenced here and must not be null. The first connection starts before the
// constructor returns.
RealtimeClient::RealtimeClient(RealtimeOptions options, Services services, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_services(std::move(services))
    , m_timers(*m_services.timers)
    , m_backoff(m_options.jitter)
{
    connect();
}

RealtimeClient::~RealtimeClient()
{
    // Timer callbacks capture this object, so none may still be running when it is gone.
    for (Timers::Id id : {m_keepAliveTimer, m_pongTimer, m_pendingReconnect})
        m_timers.cancel(id);
    for (const auto& [name, id] : m_channelRetries)
        m_timers.cancel(id);
    // The sockets hold the backoff, a member: they go before it does.
    qDeleteAll(findChildren<RealtimeSocket*>(Qt::FindDirectChildrenOnly));
}

bool RealtimeClient::isWaitingToRetry() const
{
    // The retry after an unusable greeting shares the map with the channel retries under the empty
    // name, which no channel has, as each name starts with "presence-". Retries of single channels
    // do not count here.
    const auto greeting = m_channelRetries.find(QString());
    return m_pendingReconnect != Timers::None || (m_current && m_current->isWaitingToRetry())
        || (greeting != m_channelRetries.end() && greeting->second != Timers::None);
}

qint64 RealtimeClient::nextTryAtMs() const
{
    // -1 stands for no time and never wins: of 5000, -1 and 3000 the first is taken, the second is
    // skipped and the third replaces it, so the result is 3000.
    qint64 next = -1;
    const auto consider = [&next](qint64 at) {
        if (at >= 0 && (next < 0 || at < next))
            next = at;
    };
    if (m_pendingReconnect != Timers::None)
        consider(m_pendingReconnectAtMs);
    if (m_current)
        consider(m_current->nextTryAtMs());
    // Channel retries are read from the trouble of each channel. The greeting retry shows up here
    // too, since onConnectionEstablished() puts its time on every channel.
    for (const auto& s : m_subscriptions)
        if (!s->subscribed() && s->trouble())
            consider(s->trouble()->retryAtMs);
    return next;
}

void RealtimeClient::connect()
{
    // A new socket is on its way; a reconnection still waiting would only
    // replace it.
    m_timers.cancel(m_pendingReconnect);
    m_pendingReconnect = Timers::None;
    letGoOfCurrent(std::nullopt, std::nullopt);

    const RealtimeUrl url = buildRealtimeUrl(m_options);
    if (url.hostUnreadable)
        qCWarning(lcRealtime).noquote() << QStringLiteral(
                                               "the host setting cannot be read as a URI, using the defaults: ")
                + m_options.host;
    qCInfo(lcConnection).noquote() << QStringLiteral("Attempting to connect to: ") + url.url;

    // The socket emits nothing from inside its constructor, so these
    // connections see its first state.
    auto* socket = new RealtimeSocket(QUrl(url.url), m_timers, m_services.transportFactory, m_options.openingLimitMs,
                                      &m_backoff, this);
    socket->setRecoveryGiveUpMs(m_options.recoveryGiveUpMs);
    // Each handler gets its own socket's address, because a closing socket can still report while
    // its successor is already opening.
    QObject::connect(socket, &RealtimeSocket::stateChanged, this,
                     [this, socket](const RealtimeState& state) { onSocketState(socket, state); });
    QObject::connect(socket, &RealtimeSocket::frameReceived, this,
                     [this, socket](const IncomingFrame& frame) { onSocketFrame(socket, frame); });
    QObject::connect(socket, &RealtimeSocket::finished, this, [this, socket] { onSocketFinished(socket); });
    // Both start out the same. letGoOfCurrent() clears only m_current, so the last states of a
    // closed socket still reach the bookkeeping until a newer socket takes over m_latest.
    m_current = m_latest = socket;
}

void RealtimeClient::disconnect()
{
    // Done before the check for a socket: between a failed opening and its reconnection there is
    // no current socket, yet the timer would open one.
    m_timers.cancel(m_pendingReconnect);
    m_pendingReconnect = Timers::None;
    if (!m_current) {
        qCDebug(lcRealtime).noquote() << QStringLiteral("disconnect() with no current socket: nothing to close");
        return;
    }
    letGoOfCurrent(std::nullopt, std::nullopt);
}

void RealtimeClient::letGoOfCurrent(std::optional<int> code, std::optional<QString> reason)
{
    RealtimeSocket* socket = m_current;
    // Cleared before close(), so that whatever the closing sets off finds this socket no longer
    // current. reactToFailedOpening() relies on that to leave a deliberately closed socket without
    // a reconnection.
    m_current = nullptr;
    if (!socket)
        return;
    socket->close(code, std::move(reason));
    // Whatever was joined or pending on that connection ends with it, even
    // though its last states may now come from a socket that is no longer
    // the latest.
    m_socketId.reset();
    m_connected = false;
    stopKeepAlive();
    // This runs again if the socket is still the latest when it reports Disconnected. No channel
    // is joined by then, so the second pass announces only those in trouble.
    onConnectionLost();
}

// Releases a socket for good. When an old socket finishes after its replacement was made, neither
// pointer names it and both stay as they are.
void RealtimeClient::onSocketFinished(RealtimeSocket* socket)
{
    // A socket may finish by itself (its recovery gave up) while it is still
    // current; nothing may keep its address once it is released below.
    if (m_current == socket)
        m_current = nullptr;
    if (m_latest == socket)
        m_latest = nullptr;
    // Called from inside the socket's own signal: it goes once that returns,
    // and has nothing more to say meanwhile.
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->deleteLater();
}

void RealtimeClient::onSocketState(RealtimeSocket* socket, const RealtimeState& state)
{
    // The client's own bookkeeping follows the latest socket only, and comes
    // before the callbacks so that they see its outcome.
    if (socket == m_latest) {
        switch (state.kind) {
        // An open socket is not enough to join channels: attemptSubscription() also needs the
        // socket id, which comes later with the greeting.
        case RealtimeState::Kind::Connected:
        case RealtimeState::Kind::Reconnected:
            m_connected = true;
            // The limit is for failures in a row, so one successful opening starts the count
            // again.
            m_reconnectCount = 0;
            startKeepAlive();
            break;
        case RealtimeState::Kind::Disconnected:
            m_connected = false;
            m_socketId.reset();
            // The announced timeout belongs to the connection that ended; until another greeting
            // names one, the interval from the options applies.
            m_serverActivityTimeoutMs = 0;
            stopKeepAlive();
            onConnectionLost();
            // The client's own reconnection is only considered for a state that carries an error;
            // a plain end just clears the bookkeeping.
            if (state.error)
                reactToFailedOpening(socket, *state.error);
            break;
        case RealtimeState::Kind::Connecting:
        case RealtimeState::Kind::Reconnecting:
        case RealtimeState::Kind::Disconnecting: m_connected = false; break;
        }
    }
    // Compared anew, since a slot called during the bookkeeping may have run connect() and made
    // another socket the latest. stateChanged below reports every socket, superseded ones
    // included.
    if (socket == m_latest)
        Q_EMIT latestSocketStateChanged(state);
    Q_EMIT stateChanged(state);
}

void RealtimeClient::reactToFailedOpening(RealtimeSocket* socket, const RealtimeError& error)
{
    qCWarning(lcRealtime).noquote()
        << QStringLiteral("the opening failed (%1): %2").arg(realtimeErrorKindName(error.kind), error.message);
    // Ends the socket's own recovery; it reports 1006 with the message.
    socket->close(1006, error.message);
    // A failure that was already on its way when disconnect() or connect()
    // let the socket go must not bring a connection back by itself.
    if (m_current != socket)
        return;
    m_current = nullptr;
    // Only a transport failure is worth another try by itself; after another kind of error the
    // client stays without a socket until connect() is called.
    if (!error.isTransportLevel())
        return;
    // With a limit of 3, failures that find the count at 0, 1 and 2 each schedule a reconnection,
    // and the one that finds it at 3 schedules none.
    if (m_reconnectCount >= m_options.maxReconnectAttempts) {
        qCWarning(lcRealtime).noquote()
            << QStringLiteral("%1 reconnections in a row failed; waiting for the next connect()").arg(m_reconnectCount);
        return;
    }
    ++m_reconnectCount;
    m_timers.cancel(m_pendingReconnect);
    // Kept beside the timer because nextTryAtMs() reports the due time, which the timer id does
    // not give.
    m_pendingReconnectAtMs = m_timers.nowMs() + m_options.reconnectGapMs;
    m_pendingReconnect = m_timers.start(m_options.reconnectGapMs, [this] {
        m_pendingReconnect = Timers::None;
        connect();
    });
}

void RealtimeClient::onSocketFrame(RealtimeSocket* socket, const IncomingFrame& frame)
{
    // Stricter than the state handler, which follows the latest socket: once a socket is let go,
    // its remaining messages are ignored even while it is closing.
    if (socket != m_current)
        return;
    if (!frame.isText) {
        qCWarning(lcRealtime).noquote() << QStringLiteral("dropped a frame that is not text");
        return;
    }
    // A frame that cannot be decoded costs only itself; the connection stays up and the log gets
    // an excerpt.
    QString problem;
    const std::optional<RealtimeMessage> message = decodeRealtimeMessage(frame.text, &problem);
    if (!message) {
        qCWarning(lcRealtime).noquote()
            << QStringLiteral("dropped a frame (%1): %2").arg(problem, excerptForDiagnostics(frame.text));
        return;
    }
    handleMessage(*message);
}

// Works in two steps: connection-level events are answered first, then a message that names a
// channel goes on to that channel. The first step does not return early, so one message can pass
// through both.
void RealtimeClient::handleMessage(const RealtimeMessage& message)
{
    if (message.event == QLatin1String("pusher:connection_established")) {
        onConnectionEstablished(message.data);
    } else if (message.event == QLatin1String("pusher:ping")) {
        // The ping's data goes back unchanged in the pong.
        send(QStringLiteral("pusher:pong"), message.data);
    } else if (message.event == QLatin1String("pusher:pong")) {
        // Restarting the keep-alive also cancels the pong timer. Without this the connection would
        // be dropped although the server had answered.
        startKeepAlive();
    } else if (message.event == QLatin1String("pusher:error")) {
        qCWarning(lcRealtime).noquote() << QStringLiteral("the server reported an error: ")
                + excerptForDiagnostics(compactJson(message.data));
        Q_EMIT protocolError(message.data);
    }

    if (!message.channel)
        return;
    auto it = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                           [&](const auto& s) { return s->name() == *message.channel; });
    if (it == m_subscriptions.end())
        return;
    // Refers to the channel object itself, which stays in place when a slot subscribes to another
    // channel and the list grows; the iterator might not survive that.
    ChannelSubscription& subscription = **it;
    if (message.event == QLatin1String("pusher:subscription_succeeded")) {
        onSubscriptionSucceeded(subscription);
    } else if (message.event == QLatin1String("pusher:subscription_error")) {
        const Json& data = message.data;
        QString reason = QStringLiteral("the server refused the subscription");
        int status = 0;
        // The refusal is read leniently: {"error":"full","status":403} gives the reason "full" and
        // status 403, a bare string gives only the reason, and members of another type leave the
        // defaults.
        if (data.is_object()) {
            if (auto e = data.find("error"); e != data.end() && e->is_string())
                reason = QString::fromStdString(e->get<std::string>());
            if (auto st = data.find("status"); st != data.end() && st->is_number_integer())
                status = st->get<int>();
        } else if (data.is_string()) {
            reason = QString::fromStdString(data.get<std::string>());
        }
        channelFailed(subscription, reason, status);
    }
    // Comes after the client's own handling, so slots already see the new subscribed() and
    // trouble(). A subscription error has no signal of its own there and arrives through
    // eventReceived.
    subscription.dispatch(message.event, message.data, message.userId.value_or(QString()));
}

void RealtimeClient::onSubscriptionSucceeded(ChannelSubscription& subscription)
{
    subscription.setSubscribed(true);
    subscription.setTrouble(std::nullopt);
    // A join ends two series of failures, the channel's own and that of unusable greetings under
    // the empty key. The next failure of either kind starts from the first wait again.
    m_channelFailures.erase(subscription.name());
    m_channelFailures.erase(QString());
    // A retry left running would mark the joined channel as not joined and authorise it once more.
    if (auto r = m_channelRetries.find(subscription.name()); r != m_channelRetries.end()) {
        m_timers.cancel(r->second);
        m_channelRetries.erase(r);
    }
    // Joined: this connection works end to end, so the next drop is retried
    // at once again.
    m_backoff.reset();
    notifySubscription(subscription);
}

qint64 RealtimeClient::nextChannelWaitMs(const QString& key)
{
    // A new key starts at 0, so the first failure asks for the wait of failure 1 and the next for
    // that of failure 2. The counts outlive a lost connection and are erased by a successful join,
    // so the schedule itself needs no memory.
    const int failures = ++m_channelFailures[key];
    return RetrySchedule(m_options.channelRetryFirstMs, m_options.channelRetryCapMs, m_options.jitter).waitMs(failures);
}

// Both kinds of refusal end here, from the authorisation endpoint and from the server's
// subscription error. The channel keeps at most one pending retry, and its listeners are told
// last, when trouble and due time are set.
void RealtimeClient::channelFailed(ChannelSubscription& subscription, const QString& reason, int httpStatus)
{
    subscription.setSubscribed(false);
    const QString name = subscription.name();
    if (auto r = m_channelRetries.find(name); r != m_channelRetries.end()) {
        m_timers.cancel(r->second);
        m_channelRetries.erase(r);
    }
    // The channel is what the station is for: a connection that stays up
    // without it is deaf, so keep asking while this socket stays open.
    const qint64 wait = nextChannelWaitMs(name);
    qCWarning(lcRealtime).noquote()
        << QStringLiteral("no subscription to %1 (%2); trying again in %3 ms").arg(name, reason).arg(wait);
    // Cancelled by the destructor, as every entry of m_channelRetries is.
    m_channelRetries[name] = m_timers.start(wait, [this, name] {
        // The timer has fired, so its id leaves the map before anything else looks at it.
        m_channelRetries.erase(name);
        for (const auto& s : m_subscriptions) {
            if (s->name() != name)
                continue;
            // The try is now under way and no longer pending, hence -1. The reason and status stay
            // visible until a join clears them or a new failure replaces them.
            if (s->trouble())
                s->setTrouble(ChannelSubscription::Trouble{s->trouble()->reason, s->trouble()->httpStatus, -1});
            attemptSubscription(*s, true);
            notifySubscription(*s);
        }
    });
    // The due time is absolute: a wait of 2000 at clock 10000 is stored as 12000.
    subscription.setTrouble(ChannelSubscription::Trouble{reason, httpStatus, m_timers.nowMs() + wait});
    notifySubscription(subscription);
}

// This includes the greeting retry under the empty name. The failure counts are left alone, so
// waits go on from where they were.
void RealtimeClient::cancelChannelRetries()
{
    for (const auto& [name, id] : m_channelRetries)
        m_timers.cancel(id);
    m_channelRetries.clear();
}

void RealtimeClient::onConnectionLost()
{
    // Retries belong to the connection they were meant for; the next
    // connection-established message makes its own attempt.
    cancelChannelRetries();
    for (const auto& s : m_subscriptions) {
        // Read before the flag is cleared, because it decides below whether listeners hear of the
        // loss.
        const bool wasJoined = s->subscribed();
        s->setSubscribed(false);
        // The retry was cancelled above, so its time must not be shown any more; -1 says that the
        // channel waits for the next connection.
        if (s->trouble() && s->trouble()->retryAtMs >= 0)
            s->setTrouble(ChannelSubscription::Trouble{s->trouble()->reason, s->trouble()->httpStatus, -1});
        // A channel that was neither joined nor in trouble has nothing new to tell.
        if (wasJoined || s->trouble())
            notifySubscription(*s);
    }
}

void RealtimeClient::notifySubscription(const ChannelSubscription& subscription)
{
    Q_EMIT subscriptionChanged(subscription);
}

void RealtimeClient::onConnectionEstablished(const Json& data)
{
    const auto id = data.is_object() ? data.find("socket_id") : data.end();
    // The type is tested again first, so the iterator is only followed when it came from find() on
    // an object. An empty id is refused like a missing one.
    if (!data.is_object() || id == data.end() || !id->is_string() || id->get<std::string>().empty()) {
        qCWarning(lcRealtime).noquote() << QStringLiteral(
                                               "dropped a connection-established message without a socket id: ")
                + excerptForDiagnostics(compactJson(data));
        // Without a socket id no channel can be authorised, and this server
        // will not greet the same connection again: open a new one, after a
        // wait that grows while the greetings stay unusable.
        const QString reason = QStringLiteral("the server's greeting carried no usable socket id");
        const qint64 wait = nextChannelWaitMs(QString());
        // An earlier greeting retry is cancelled before its id is overwritten, as it could not be
        // reached afterwards.
        m_timers.cancel(m_channelRetries[QString()]);
        m_channelRetries[QString()] = m_timers.start(wait, [this] {
            m_channelRetries.erase(QString());
            connect();
        });
        // No channel can join without the socket id, so all of them show the same trouble. The
        // status is 0 because no HTTP answer was involved.
        for (const auto& s : m_subscriptions) {
            s->setTrouble(ChannelSubscription::Trouble{reason, 0, m_timers.nowMs() + wait});
            notifySubscription(*s);
        }
        return;
    }
    // Both members must be set before the loop at the end, since attemptSubscription() does
    // nothing without them.
    m_socketId = QString::fromStdString(id->get<std::string>());
    m_connected = true;
    // A server that closes idle connections sooner than our own keep-alive
    // would ping (soketi closes after 120 s of client silence, exactly our
    // interval) must hear from us in time, or the station drops off the
    // channel every two minutes and misses what is sent meanwhile.
    const auto announced = data.find("activity_timeout");
    // The server speaks in seconds, the option is in milliseconds. With activityTimeoutMs at
    // 120000, an announced 30 is below 120 and becomes 30000 ms; an equal or larger value, zero or
    // a negative one changes nothing.
    if (announced != data.end() && announced->is_number_integer() && announced->get<qint64>() > 0
        && announced->get<qint64>() < m_options.activityTimeoutMs / 1000) {
        m_serverActivityTimeoutMs = announced->get<qint64>() * 1000;
        // With no keep-alive timer running, a pong may be awaited, and a restart would cancel that
        // wait. The shorter interval then applies from the next start.
        if (m_keepAliveTimer != Timers::None)
            startKeepAlive();
    }
    // Every channel is authorised and joined anew on every new connection.
    for (size_t i = 0; i < m_subscriptions.size(); ++i)
        attemptSubscription(*m_subscriptions[i], true);
}

ChannelSubscription& RealtimeClient::subscribePresence(const QString& name)
{
    // "station" and "presence-station" mean the same channel, and asking for either twice returns
    // the existing object.
    const QString full = name.startsWith(PresencePrefix) ? name : PresencePrefix + name;
    for (const auto& s : m_subscriptions)
        if (s->name() == full)
            return *s;
    m_subscriptions.push_back(std::make_unique<ChannelSubscription>(full));
    ChannelSubscription& subscription = *m_subscriptions.back();
    // The channel is already in the list, so if there is no connection yet this call does nothing
    // and the next greeting joins it. The returned reference stays valid as the list grows,
    // because the list holds pointers.
    attemptSubscription(subscription, false);
    return subscription;
}

void RealtimeClient::attemptSubscription(ChannelSubscription& subscription, bool fromConnectionEstablished)
{
    if (!m_connected || !m_socketId)
        return;
    // On a connection just established, or for a retry, an earlier joined state does not count and
    // the channel is authorised again.
    if (subscription.subscribed() && !fromConnectionEstablished)
        return;
    subscription.setSubscribed(false);
    // Without an HTTP service the attempt ends with a log line; no failure is counted and no retry
    // is started.
    if (!m_services.authHttp) {
        qCWarning(lcRealtime).noquote() << QStringLiteral("no way to authorise ") + subscription.name();
        return;
    }

    ChannelAuthHttp::Request request;
    request.url = QUrl(m_options.authEndpoint);
    for (const auto& [name, value] : m_options.authHeaders)
        request.headers.emplace_back(name.toUtf8(), value.toUtf8());
    request.headers.emplace_back("content-type", "application/x-www-form-urlencoded; charset=utf-8");
    request.body = channelAuthRequestBody(subscription.name(), *m_socketId);

    // Two requests for one channel can be under way at once. The number recorded last marks the
    // one whose answer counts, in whatever order they arrive.
    const quint64 attempt = m_nextAuthAttempt++;
    m_authAttempts[subscription.name()] = attempt;
    // The endpoint may answer after this client is gone.
    QPointer<RealtimeClient> self(this);
    // The callback holds copies of the name and socket id, since both may have changed or gone by
    // the time the answer comes.
    m_services.authHttp->post(request,
                              [self, channel = subscription.name(), socketId = *m_socketId,
                               attempt](const ChannelAuthHttpResponse& response) {
                                  if (self)
                                      self->onAuthorisation(channel, socketId, attempt, response);
                              });
}

void RealtimeClient::onAuthorisation(const QString& channel, const QString& socketId, quint64 attempt,
                                     const ChannelAuthHttpResponse& response)
{
    auto it = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                           [&](const auto& s) { return s->name() == channel; });
    if (it == m_subscriptions.end())
        return;
    ChannelSubscription& subscription = **it;
    // A signature is only good for the socket id it was asked for.
    if (m_authAttempts[channel] != attempt || m_socketId != socketId) {
        // Not treated as a failure, so no wait grows and no retry starts: a newer attempt has its
        // own answer coming, or the next greeting will make one.
        qCInfo(lcRealtime).noquote()
            << QStringLiteral("discarded the authorisation of %1 for an earlier connection").arg(channel);
        return;
    }
    auto outcome = interpretChannelAuthResponse(response);
    if (auto* failure = std::get_if<ChannelAuthFailure>(&outcome)) {
        channelFailed(subscription, QStringLiteral("authorisation: ") + failure->reason, failure->status);
        // A status is set only when the endpoint answered with something other than 200. Listeners
        // then also get a pusher:error through eventReceived, after the trouble is already in
        // place.
        if (failure->status != 0) {
            subscription.dispatch(QStringLiteral("pusher:error"),
                                  Json(QStringLiteral("Authorisation of %1 failed with status %2")
                                           .arg(channel)
                                           .arg(failure->status)
                                           .toStdString()));
        }
        return;
    }
    const ChannelAuth& auth = std::get<ChannelAuth>(outcome);
    Json data = Json::object();
    data["channel"] = channel.toStdString();
    data["auth"] = auth.auth.toStdString();
    // The member is always sent, as null when the endpoint gave no member data.
    data["channel_data"] = auth.channelData ? Json(auth.channelData->toStdString()) : Json(nullptr);
    // The channel is not joined yet; that waits for the server's subscription_succeeded. If the
    // socket has closed meanwhile, send() drops the request.
    send(QStringLiteral("pusher:subscribe"), data);
}

// True means the message was handed to an open socket, not that it reached anyone. A whisper is
// refused until the channel is joined, and nothing is queued for later.
bool RealtimeClient::trigger(const ChannelSubscription& channel, const QString& name, const Json& data)
{
    if (!channel.subscribed() || !m_connected || !m_current || !m_current->isOpen())
        return false;
    // Built by hand because send() passes on only an event and its data, while a whisper must also
    // name its channel. "typing" goes out as "client-typing".
    Json message = Json::object();
    message["event"] = (QStringLiteral("client-") + name).toStdString();
    message["channel"] = channel.name().toStdString();
    message["data"] = data;
    m_current->send(compactJson(message));
    return true;
}

void RealtimeClient::send(const QString& event, const Json& data)
{
    // Messages are not kept for the next connection: subscriptions are requested anew there, and a
    // late ping or pong would have no use.
    if (!m_current || !m_current->isOpen()) {
        qCWarning(lcRealtime).noquote() << QStringLiteral("dropped the outgoing %1: no socket is open").arg(event);
        return;
    }
    m_current->send(encodeRealtimeMessage(event, data));
}

void RealtimeClient::startKeepAlive()
{
    // Ends any wait for a pong as well, so each start begins a fresh round: interval, ping, then a
    // limited wait for the answer.
    stopKeepAlive();
    const qint64 interval = m_serverActivityTimeoutMs > 0 ? m_serverActivityTimeoutMs : m_options.activityTimeoutMs;
    m_keepAliveTimer = m_timers.start(interval, [this] {
        m_keepAliveTimer = Timers::None;
        onKeepAliveExpired();
    });
}

void RealtimeClient::stopKeepAlive()
{
    m_timers.cancel(m_keepAliveTimer);
    m_timers.cancel(m_pongTimer);
    m_keepAliveTimer = m_pongTimer = Timers::None;
}

void RealtimeClient::onKeepAliveExpired()
{
    send(QStringLiteral("pusher:ping"), Json(nullptr));
    // The keep-alive timer stays off until the pong restarts it, so two pings are never awaited at
    // once.
    m_pongTimer = m_timers.start(m_options.pongTimeoutMs, [this] {
        m_pongTimer = Timers::None;
        onPongTimeout();
    });
}

void RealtimeClient::onPongTimeout()
{
    qCWarning(lcRealtime).noquote()
        << QStringLiteral("no pong within %1 ms: Activity timeout").arg(m_options.pongTimeoutMs);
    // Listeners get the same signal as for an error reported by the server, here with a plain JSON
    // string as its data.
    Q_EMIT protocolError(Json("Activity timeout"));
    letGoOfCurrent(std::nullopt, QStringLiteral("Activity timeout"));
}
