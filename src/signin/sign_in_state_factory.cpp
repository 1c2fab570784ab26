#include "signin/sign_in_state_factory.h"

#include "signin/auth_check_state.h"
#include "signin/login_state.h"

#include <QQmlEngine>

SignInStateFactory::SignInStateFactory(PreferencesStore* preferences, ApiClient* api, Timers* timers, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_api(api)
    , m_timers(timers)
{
    qRegisterMetaType<User>();
}

namespace {

// The page (its parent), not the JavaScript collector, ends the state.
template <typename T> T* ownedByPage(T* state)
{
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

} // namespace

AuthCheckState* SignInStateFactory::createAuthCheckState(QObject* page)
{
    return ownedByPage(new AuthCheckState(m_preferences, m_api, m_timers, page));
}

LoginState* SignInStateFactory::createLoginState(QObject* page)
{
    return ownedByPage(new LoginState(m_preferences, m_api, page));
}
