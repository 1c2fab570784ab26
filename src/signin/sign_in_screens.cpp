/*
 * Creates the two page states on the preferences and API pointers it was given, each parented to
 * the requesting page and then pinned to C++ ownership before QML sees it.
 */
#include "signin/sign_in_screens.h"

#include "signin/auth_check.h"
#include "signin/login_screen.h"

#include <QQmlEngine>

SignInScreens::SignInScreens(PreferencesStore* preferences, ApiClient* api, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_api(api)
{
    // Makes User known to the meta-object system by run time, so it can travel in queued signals.
    qRegisterMetaType<User>();
}

namespace {

// The page (its parent), not the JavaScript collector, ends the state.
template <typename T>
T* ownedByPage(T* state)
{
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

} // namespace

AuthCheck* SignInScreens::newAuthCheck(QObject* page)
{
    return ownedByPage(new AuthCheck(m_preferences, m_api, page));
}

LoginScreen* SignInScreens::newLoginScreen(QObject* page)
{
    return ownedByPage(new LoginScreen(m_preferences, m_api, page));
}
