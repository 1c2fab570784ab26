#pragma once

#include "home/home_state.h"

#include <QObject>

// Hands each home page its state object, built on the services that
// `Station` wired once. The state is owned by the page that asked for it and ends
// with that page.
class HomeStateFactory : public QObject
{
    Q_OBJECT
public:
    explicit HomeStateFactory(HomeServices services, QObject* parent = nullptr);

    // `user`: the account that the gate or the login screen accepted.
    Q_INVOKABLE HomeState* createHomeState(const User& user, QObject* page);

    const HomeServices& services() const { return m_services; }

private:
    HomeServices m_services;
};
