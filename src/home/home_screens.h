#pragma once

#include "home/home_screen.h"

#include <QObject>
#include <QVariant>

// Hands each home page its state object, built on the services that main
// wired once. The state is owned by the page that asked for it and ends
// with that page.
class HomeScreens : public QObject {
    Q_OBJECT
public:
    explicit HomeScreens(HomeServices services, QObject* parent = nullptr);

    // `user`: the User that the gate or the login screen accepted.
    Q_INVOKABLE HomeScreen* newHomeScreen(const QVariant& user, QObject* page);

    const HomeServices& services() const { return m_services; }

private:
    HomeServices m_services;
};
