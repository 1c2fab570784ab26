/*
 * Owns the real-time client and turns its reports into the status the screen shows. createClient()
 * reads the stored token, builds the client through the factory and hands over to connectClient(),
 * which installs the handlers, connects and subscribes. From then on onState() and onError() drive
 * setStatus(), and a disconnection or an error starts the retry timer, whose expiry connects the
 * same client again. m_live gates the client's reports and the building of a client, and callbacks
 * hold a QPointer because they may run after this object is gone.
 */
#include "home/connection_supervisor.h"

#include "core/json_text.h"
#include "core/diagnostics.h"
#include "core/settings.h"
#include "platform/preferences_store.h"

#include <QPointer>

#include <exception>

ConnectionSupervisor::ConnectionSupervisor(Timers& timers, PreferencesStore& preferences,
                                           const Settings& settings, ClientFactory clientFactory,
                                           Subscriber subscriber, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_preferences(preferences)
    , m_settings(settings)
    , m_clientFactory(std::move(clientFactory))
    , m_subscriber(std::move(subscriber))
{
}

ConnectionSupervisor::~ConnectionSupervisor()
{
    // The client may still report while it is torn down; this object is no
    // longer there to hear it.
    m_live = false;
    m_client.reset();
    if (m_reconnectTimer != Timers::None)
        m_timers.cancel(m_reconnectTimer);
}

// The settings have a single port, so it serves both the plain and the TLS connection, and useTls
// picks between them. The token travels as a bearer header for the authorisation endpoint.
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

// A "message" field wins: {"message": "Over quota"} gives Over quota. If that field is not a
// string, its own JSON is shown; an object without it is shown whole.
QString ConnectionSupervisor::errorMessageOf(const Json& data)
{
    if (data.is_object()) {
        const auto it = data.find("message");
        if (it != data.end())
            return it->is_string() ? QString::fromStdString(it->get<std::string>())
                                   : compactJson(*it);
    }
    // The client's own "Activity timeout" arrives as plain text; anything
    // else is shown as its compact JSON so the status stays one short line.
    if (data.is_string())
        return QString::fromStdString(data.get<std::string>());
    return compactJson(data);
}

void ConnectionSupervisor::createClient()
{
    QPointer<ConnectionSupervisor> self(this);
    m_preferences.open(this, [this, self](PreferencesStore* store) {
        if (!self)
            return;
        // A screen that went away while the token was being read builds no
        // client: its teardown has already run and would never stop it.
        if (!m_live)
            return;
        const std::optional<QString> token = store->readText(QStringLiteral("auth_token"));
        // Without a stored token there is nothing to authorise with, so no client is built and the
        // status keeps its text.
        if (!token)
            return;
        try {
            auto client = m_clientFactory(optionsFor(m_settings, *token));
            // Thrown so that a factory returning null ends in the same log line and status as one
            // that throws.
            if (!client)
                throw std::runtime_error("the real-time client could not be created");
            m_client = std::move(client);
            Q_EMIT hasClientChanged();
            connectClient();
        } catch (const std::exception& e) {
            const QString text = QString::fromUtf8(e.what());
            Diagnostics::line(QStringLiteral("Error initializing Echo: ") + text);
            // Checked again because the signal and the connect above run other code, which may
            // have disposed of this object. The connected flag is passed back unchanged; only the
            // text is new.
            if (m_live)
                setStatus(m_isConnected, QStringLiteral("Error: ") + text);
        }
    });
}

void ConnectionSupervisor::connectClient()
{
    if (!m_client)
        return;
    QPointer<ConnectionSupervisor> self(this);
    // Both handlers are in place before connect(), so a state or error reported during that call
    // is not lost. Later retries call connect() on the client directly and do not pass through
    // here, so they do not subscribe again.
    m_client->onStateChange([self](const RealtimeState& state) {
        if (self)
            self->onState(state);
    });
    m_client->onError([self](const Json& data) {
        if (self)
            self->onError(data);
    });
    m_client->connect();
    if (m_subscriber)
        m_subscriber(*m_client);
}

void ConnectionSupervisor::onState(const RealtimeState& state)
{
    if (!m_live)
        return;
    using K = RealtimeState::Kind;
    switch (state.kind) {
    case K::Connecting:
        setStatus(false, QStringLiteral("Connecting..."));
        break;
    case K::Connected:
        setStatus(true, QStringLiteral("Connected"));
        break;
    case K::Reconnecting:
        setStatus(false, QStringLiteral("Reconnecting..."));
        break;
    case K::Reconnected:
        setStatus(true, QStringLiteral("Reconnected"));
        break;
    case K::Disconnected:
        setStatus(false, QStringLiteral("Disconnected. Retrying..."));
        reconnectWithDelay();
        break;
    // A passing state: the status stays as it is and no retry is planned.
    case K::Disconnecting:
        break;
    }
}

void ConnectionSupervisor::onError(const Json& data)
{
    if (!m_live)
        return;
    const QString message = errorMessageOf(data);
    Diagnostics::line(QStringLiteral("WebSocket: Error: ") + message);
    setStatus(false, QStringLiteral("Error: ") + message + QStringLiteral(". Retrying..."));
    reconnectWithDelay();
}

// At most one retry is pending, and each new call starts the wait afresh: an error at 0 s followed
// by a disconnection at 3 s leads to one try at 13 s.
void ConnectionSupervisor::reconnectWithDelay()
{
    if (m_reconnectTimer != Timers::None)
        m_timers.cancel(m_reconnectTimer);
    QPointer<ConnectionSupervisor> self(this);
    m_reconnectTimer = m_timers.start(ReconnectDelayMs, [self] {
        if (self)
            self->onTimerExpired();
    });
}

void ConnectionSupervisor::onTimerExpired()
{
    // The timer is spent, so its id is cleared first; otherwise reconnectTimerPending() would stay
    // true and a later call would cancel an id that has already fired.
    m_reconnectTimer = Timers::None;
    // Reaching Connected does not cancel a pending timer, so one may expire while the connection
    // is up, and then has nothing to do.
    if (m_isConnected || !m_client)
        return;
    Diagnostics::line(QStringLiteral("WebSocket: Attempting to reconnect..."));
    m_client->connect();
}

// Tries at once and leaves a pending timer running; if that expires while still disconnected, it
// makes a further try.
void ConnectionSupervisor::reconnectNow()
{
    if (m_client)
        m_client->connect();
}

void ConnectionSupervisor::teardown()
{
    if (m_reconnectTimer != Timers::None) {
        m_timers.cancel(m_reconnectTimer);
        m_reconnectTimer = Timers::None;
    }
    if (m_client)
        m_client->disconnect();
}

void ConnectionSupervisor::dispose()
{
    teardown();
    m_live = false;
}

void ConnectionSupervisor::setStatus(bool connected, const QString& status)
{
    // Both values must match to stay silent: the same text with a different connected flag still
    // counts as a change.
    if (m_isConnected == connected && m_connectionStatus == status)
        return;
    m_isConnected = connected;
    m_connectionStatus = status;
    Q_EMIT statusChanged();
}
