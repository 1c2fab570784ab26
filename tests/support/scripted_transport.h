// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"
#include "manual_timers.h"
#include "realtime/socket_transport.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A transport whose peer is the test. Each transport the socket creates is
// recorded; the test then plays the server: accept(), refuse(), receive(),
// serverClose(). Every signal reaches the socket from a posted step, as a
// real transport's would.
class ScriptedTransport;

struct ScriptedConnection
{
    QUrl url;
    QStringList sent;
    bool closeCalled = false;
    bool abandoned = false; // closed while still opening
    bool aborted = false; // ended at once, without a closing handshake
    int pings = 0; // WebSocket pings the socket sent on it
    QPointer<ScriptedTransport> transport; // none once the socket's release has run

    void accept();
    void refuse(RealtimeError::Kind kind, const QString& message = QStringLiteral("scripted failure"));
    void receive(const QString& text);
    void receiveBinary(const QByteArray& data = QByteArrayLiteral("\x01\x02"));
    void serverClose(std::optional<int> code, const QString& reason);
};

class ScriptedNetwork
{
public:
    explicit ScriptedNetwork(ManualTimers& timers)
        : m_timers(timers)
    { }

    SocketTransportFactory factory();

    // Runs for each new connection right after open(); e.g. refuse them all.
    std::function<void(ScriptedConnection&)> onOpen;
    // Whether our own close completes by itself (a posted `closed`).
    bool closeCompletes = true;
    // Whether the server answers WebSocket pings, as every RFC 6455 server
    // does by itself; false stands for a route that stopped carrying traffic.
    bool answersPings = true;

    int count() const { return int(m_connections.size()); }
    ScriptedConnection& at(int i) { return *m_connections.at(size_t(i)); }
    ScriptedConnection& last() { return *m_connections.back(); }
    Timers& timers() { return m_timers; }

    // The step that makes the newest connection runs, the server accepts it,
    // and the next step tells the socket it is open: a connection up, as
    // every test that is not about the opening needs it.
    void openLast()
    {
        m_timers.runDue();
        last().accept();
        m_timers.runDue();
    }

    void add(std::shared_ptr<ScriptedConnection> c) { m_connections.push_back(std::move(c)); }

private:
    ManualTimers& m_timers;
    std::vector<std::shared_ptr<ScriptedConnection>> m_connections;
};

class ScriptedTransport final : public SocketTransport
{
    Q_OBJECT
public:
    enum class Phase { Idle, Opening, Open, Closing, Done };

    ScriptedTransport(ScriptedNetwork& network, std::shared_ptr<ScriptedConnection> record, QObject* parent)
        : SocketTransport(parent)
        , m_network(network)
        , m_record(std::move(record))
    {
        m_record->transport = this;
    }

    void open(const QUrl& url) override
    {
        m_record->url = url;
        m_phase = Phase::Opening;
        if (m_network.onOpen)
            m_network.onOpen(*m_record);
    }
    bool sendText(const QString& text) override
    {
        if (m_phase != Phase::Open)
            return false;
        m_record->sent << text;
        return true;
    }
    void close() override
    {
        m_record->closeCalled = true;
        if (m_phase == Phase::Opening || m_phase == Phase::Idle) {
            m_record->abandoned = true;
            m_phase = Phase::Done;
            return;
        }
        if (m_phase != Phase::Open)
            return;
        m_phase = Phase::Closing;
        if (m_network.closeCompletes)
            later([this] { finishClose(1000, QString()); });
    }

    void sendPing() override
    {
        if (m_phase != Phase::Open)
            return;
        ++m_record->pings;
        if (m_network.answersPings)
            later([this] {
                if (m_phase == Phase::Open && m_network.answersPings)
                    Q_EMIT pong();
            });
    }
    void abort() override
    {
        m_record->closeCalled = true;
        if (m_phase == Phase::Open || m_phase == Phase::Closing)
            m_record->aborted = true;
        else if (m_phase == Phase::Opening || m_phase == Phase::Idle)
            m_record->abandoned = true;
        m_phase = Phase::Done;
    }

    Phase phase() const { return m_phase; }

    // The peer's side; each runs in its own posted step, unless the
    // transport is gone by then.
    void later(std::function<void()> step)
    {
        m_network.timers().post([self = QPointer<ScriptedTransport>(this), step = std::move(step)] {
            if (self)
                step();
        });
    }
    void doAccept()
    {
        if (m_phase != Phase::Opening)
            return; // abandoned: opens unseen and closes at once
        m_phase = Phase::Open;
        Q_EMIT opened();
    }
    void doRefuse(RealtimeError::Kind kind, const QString& message)
    {
        if (m_phase != Phase::Opening)
            return;
        m_phase = Phase::Done;
        Q_EMIT failed(kind, message);
    }
    void doReceive(const QString& text)
    {
        if (m_phase == Phase::Open)
            Q_EMIT textReceived(text);
    }
    void doReceiveBinary(const QByteArray& data)
    {
        if (m_phase == Phase::Open)
            Q_EMIT binaryReceived(data);
    }
    void finishClose(std::optional<int> code, const QString& reason)
    {
        if (m_phase != Phase::Open && m_phase != Phase::Closing)
            return;
        m_phase = Phase::Done;
        Q_EMIT closed(code, reason);
    }

private:
    ScriptedNetwork& m_network;
    std::shared_ptr<ScriptedConnection> m_record;
    Phase m_phase = Phase::Idle;
};

inline SocketTransportFactory ScriptedNetwork::factory()
{
    return [this](QObject* parent) {
        auto record = std::make_shared<ScriptedConnection>();
        add(record);
        return new ScriptedTransport(*this, record, parent);
    };
}

// The test's actions are steps of their own: they happen "now" and the
// transport reports them from a posted step. A released transport ignores them.
inline void ScriptedConnection::accept()
{
    if (transport)
        transport->later([t = transport] { t->doAccept(); });
}
inline void ScriptedConnection::refuse(RealtimeError::Kind kind, const QString& message)
{
    if (transport)
        transport->later([t = transport, kind, message] { t->doRefuse(kind, message); });
}
inline void ScriptedConnection::receive(const QString& text)
{
    if (transport)
        transport->later([t = transport, text] { t->doReceive(text); });
}
inline void ScriptedConnection::receiveBinary(const QByteArray& data)
{
    if (transport)
        transport->later([t = transport, data] { t->doReceiveBinary(data); });
}
inline void ScriptedConnection::serverClose(std::optional<int> code, const QString& reason)
{
    if (transport)
        transport->later([t = transport, code, reason] { t->finishClose(code, reason); });
}
