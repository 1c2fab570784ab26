// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/home_state_factory.h"

#include "desk/desk_session.h"
#include "signin/user.h"

#include <QQmlEngine>

HomeStateFactory::HomeStateFactory(DeskSession& session, HomeServices services, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_services(std::move(services))
{ }

HomeState* HomeStateFactory::createHomeState(const User& user, QObject* page)
{
    // Has to come before the HomeState is built, because its constructor dereferences the
    // session's desk.
    m_session.open(user).start();
    auto* screen = new HomeState(m_session, m_services, page);
    // The page owns it, not the JavaScript engine.
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    // Emitted once the state is fully built and its ownership settled, but before the page
    // receives it: directly connected listeners run first.
    Q_EMIT homeStateCreated(screen);
    return screen;
}

DiagnosticsState* HomeStateFactory::createStartupDiagnostics(AuthCheckState* gate, QObject* page)
{
    // The two nulls stand for the connection and the card dispatch, which belong to a desk; the
    // start-up check supplies the connection facts instead.
    auto* diagnostics =
        new DiagnosticsState(*m_services.settings, m_services.logFile, nullptr, nullptr, m_services.notices, page);
    diagnostics->setAccount(QStringLiteral("not known until the service answers"));
    diagnostics->followStartupCheck(gate);
    QQmlEngine::setObjectOwnership(diagnostics, QQmlEngine::CppOwnership);
    return diagnostics;
}
