#include "signin/auth_check_state.h"

#include "signin/api_client.h"
#include "platform/preferences_store.h"

AuthCheckState::AuthCheckState(PreferencesStore* preferences, ApiClient* api, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_api(api)
{
}

void AuthCheckState::checkStoredSignIn()
{
    if (m_started)
        return;
    m_started = true;
    m_preferences->open(this, [this](PreferencesStore* store) {
        const auto token = store->readText(QStringLiteral("auth_token"));
        if (!token) {
            Q_EMIT showLogin();
            return;
        }
        m_api->getCurrentUser(*token, this, [this](const ApiResult& result) { onUserAnswer(result); });
    });
}

void AuthCheckState::onUserAnswer(const ApiResult& result)
{
    // A base URL that is no URL at all is a settings problem, not a verdict
    // on the token: keep it, and let the login screen say what is wrong.
    if (result.failure == ApiResult::Failure::InvalidUrl) {
        Q_EMIT showLogin();
        return;
    }
    if (!result.ok() || result.response->status != 200) {
        refuse();
        return;
    }
    const auto value = result.response->bodyJson();
    if (!value) {
        refuse();
        return;
    }
    m_preferences->writeText(QStringLiteral("user"), compactJson(*value), this, [this, value = *value](bool) {
        try {
            const User user = User::fromJson(value);
            Q_EMIT showHome(user);
        } catch (const UserTypeError&) {
            refuse();
        }
    });
}

void AuthCheckState::refuse()
{
    m_preferences->erase(QStringLiteral("auth_token"), this, [this](bool) {
        m_preferences->erase(QStringLiteral("user"), this, [this](bool) { Q_EMIT showLogin(); });
    });
}
