// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "home/home_state.h"
#include "signin/auth_check_state.h"
#include "signin/user.h"

#include <QObject>

class DeskSession;

// Hands each home page its state object: a view of the session's desk, on
// the services that `Station` wired once. The state is owned by the page
// that asked for it and ends with that page; the desk does not.
class HomeStateFactory : public QObject
{
    Q_OBJECT
public:
    HomeStateFactory(DeskSession& session, HomeServices services, QObject* parent = nullptr);

    // `user`: the account that the gate or the login screen accepted. Its
    // session's desk is opened (and started) if it is not yet.
    Q_INVOKABLE HomeState* createHomeState(const User& user, QObject* page);
    // The start-up screen's diagnostics, before any session: the same facts
    // as the home screen's, with what the start-up check `gate` last met as
    // the connection. Owned by `page`.
    Q_INVOKABLE DiagnosticsState* createStartupDiagnostics(AuthCheckState* gate, QObject* page);

    const HomeServices& services() const { return m_services; }

Q_SIGNALS:
    // A home screen's state was made: what is told outside the window
    // follows the screen on show.
    void homeStateCreated(HomeState* state);

private:
    DeskSession& m_session;
    HomeServices m_services;
};
