#include "home/home_state_factory.h"

#include <QQmlEngine>

HomeStateFactory::HomeStateFactory(HomeServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{ }

HomeState* HomeStateFactory::createHomeState(const User& user, QObject* page)
{
    auto* screen = new HomeState(user, m_services, page);
    // The page owns it, not the JavaScript engine.
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    return screen;
}
