// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/connection_state.h"

#include "desk/connection_supervisor.h"

// Exposes the session's ConnectionSupervisor to the screen without keeping any state of its own.
// Getters read the supervisor at the moment of the call, and its change signals are passed on
// under the same names. The supervisor is held by reference and must outlive this object.
ConnectionState::ConnectionState(ConnectionSupervisor& supervisor, QObject* parent)
    : QObject(parent)
    , m_supervisor(supervisor)
{
    // This one signal announces the connected flag, the status text, the reason, the reconnect
    // offer and the refused sign-in together.
    connect(&supervisor, &ConnectionSupervisor::statusChanged, this, &ConnectionState::statusChanged);
    connect(&supervisor, &ConnectionSupervisor::hasClientChanged, this, &ConnectionState::hasClientChanged);
    connect(&supervisor, &ConnectionSupervisor::lastPrintRequestChanged, this,
            &ConnectionState::lastPrintRequestChanged);
    connect(&supervisor, &ConnectionSupervisor::nextTryChanged, this, &ConnectionState::nextTryChanged);
    connect(&supervisor, &ConnectionSupervisor::reconnectUnderwayChanged, this,
            &ConnectionState::reconnectUnderwayChanged);
}

bool ConnectionState::isConnected() const
{
    return m_supervisor.isConnected();
}

QString ConnectionState::connectionStatus() const
{
    return m_supervisor.connectionStatus();
}

QString ConnectionState::reason() const
{
    return m_supervisor.reason();
}

bool ConnectionState::offersReconnect() const
{
    return m_supervisor.offersReconnect();
}

bool ConnectionState::signInRefused() const
{
    return m_supervisor.signInRefused();
}

QString ConnectionState::lastPrintRequest() const
{
    return m_supervisor.lastPrintRequest();
}

bool ConnectionState::hasClient() const
{
    return m_supervisor.hasClient();
}

QString ConnectionState::nextTry() const
{
    return m_supervisor.nextTry();
}

bool ConnectionState::reconnectUnderway() const
{
    return m_supervisor.reconnectUnderway();
}

// Declared CONSTANT, so no signal is passed on for it and a binding does not read it again.
QStringList ConnectionState::cleartextWarnings() const
{
    return m_supervisor.cleartextWarnings();
}

// Returns no result; what comes of the try shows through the signals passed on above.
void ConnectionState::reconnectNow()
{
    m_supervisor.reconnectNow();
}
