// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/sign_in_state_factory.h"

#include "signin/user.h"

#include "core/notice_queue.h"
#include "platform/preferences_store.h"
#include "signin/auth_check_state.h"
#include "signin/login_state.h"
#include "signin/sign_in_token.h"

#include <QQmlEngine>

SignInStateFactory::SignInStateFactory(PreferencesStore* preferences, SignInToken* token, ApiClient* api,
                                       Timers* timers, NoticeQueue* notices, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_token(token)
    , m_api(api)
    , m_timers(timers)
    , m_notices(notices)
{
    qRegisterMetaType<User>();
    if (!m_notices)
        return;
    connect(m_preferences, &PreferencesStore::writeFailed, this, [this](const QString& key, const QString& reason) {
        if (key == SignInToken::PreferencesKey || key == QLatin1String("user"))
            tell(saveFailedText(reason));
    });
    connect(m_token, &SignInToken::keyringFailed, this, &SignInStateFactory::tell);
}

QString SignInStateFactory::saveFailedText(const QString& reason)
{
    return QStringLiteral("The sign-in could not be saved: ") + reason;
}

void SignInStateFactory::tell(const QString& text)
{
    // A sign-in is two keys, each rewrite failing alike: told once.
    if (m_notices->holds(text))
        return;
    m_notices->raise(NoticeColour::Red, text);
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
    auto* state = new AuthCheckState(m_preferences, m_token, m_api, m_timers, page);
    // Connected before the page's own handler, so the session is open by
    // the time the page asks for the home screen.
    connect(state, &AuthCheckState::showHome, this, &SignInStateFactory::signInAccepted);
    return ownedByPage(state);
}

LoginState* SignInStateFactory::createLoginState(QObject* page)
{
    auto* state = new LoginState(m_preferences, m_token, m_api, page);
    connect(state, &LoginState::showHome, this, &SignInStateFactory::signInAccepted);
    return ownedByPage(state);
}
