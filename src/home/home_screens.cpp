/*
 * Builds a page's HomeScreen from the stored services and the User inside a QVariant; a variant
 * that cannot convert yields a default-constructed User.
 */
#include "home/home_screens.h"

#include <QQmlEngine>

HomeScreens::HomeScreens(HomeServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

HomeScreen* HomeScreens::newHomeScreen(const QVariant& user, QObject* page)
{
    auto* screen = new HomeScreen(user.value<User>(), m_services, page);
    // The page owns it, not the JavaScript engine.
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    return screen;
}
