// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/login_state.h"

#include "core/cleartext_warnings.h"
#include "core/json_text.h"
#include "core/log_categories.h"
#include "platform/preferences_store.h"
#include "signin/api_client.h"
#include "signin/sign_in_token.h"

using json = nlohmann::ordered_json;

// Runs a sign-in as two requests in a row: the login, whose answer yields the token, and then the
// account that the token belongs to. signIn marks the state busy and sends the first,
// onLoginAnswer stores the token and sends the second, and onUserAnswer stores the account and
// asks for the home screen. Failures at either step go through fail, and both outcomes end in
// finish, which frees the form for another attempt.
LoginState::LoginState(PreferencesStore* preferences, SignInToken* token, ApiClient* api, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_token(token)
    , m_api(api)
    , m_email(preferences->readText(QLatin1String(LastEmailKey)).value_or(QString()))
{ }

// Without a client there is no address to judge and the text is empty; signIn, however, needs one.
QString LoginState::cleartextWarning() const
{
    return m_api ? apiCleartextWarning(m_api->baseUrl()) : QString();
}

QString LoginState::storedSignInProblem() const
{
    const auto problem = m_preferences->loadProblem();
    return problem ? QStringLiteral("The saved sign-in could not be loaded: ") + *problem : QString();
}

void LoginState::setEmailField(const QString& text)
{
    // An unchanged text sends no signal, which keeps a field bound in both directions from
    // looping.
    if (text == m_email)
        return;
    m_email = text;
    Q_EMIT emailFieldChanged();
}

void LoginState::setPasswordField(const QString& text)
{
    if (text == m_password)
        return;
    m_password = text;
    Q_EMIT passwordFieldChanged();
}

void LoginState::signIn()
{
    // A second attempt would overwrite m_attemptEmail while the first is still waiting for its
    // answer.
    if (m_busy)
        return;
    m_busy = true;
    // Noted before the reset, and by presence rather than by text, so that clearing an empty
    // message is announced as well.
    const bool hadMessage = m_error.has_value();
    m_error.reset();
    Q_EMIT busyChanged();
    if (hadMessage)
        Q_EMIT errorMessageChanged();

    qCInfo(lcSignIn).noquote() << QStringLiteral("Attempting to connect to: ") + m_api->loginUrl();
    // The field can be edited while the answer is on its way; what is remembered later must be the
    // address that was sent.
    m_attemptEmail = m_email;
    m_api->postLogin(m_email, m_password, this, [this](const ApiResult& result) { onLoginAnswer(result); });
}

void LoginState::onLoginAnswer(const ApiResult& result)
{
    if (!result.ok()) {
        generalError(result.error);
        return;
    }
    const ApiResponse& response = *result.response;
    QString error;
    if (response.status == 200) {
        const auto value = response.bodyJson(&error);
        if (!value) {
            generalError(error);
            return;
        }
        if (!value->is_object()) {
            generalError(QStringLiteral("The sign-in answer is not a JSON object"));
            return;
        }
        const auto token = value->find("token");
        // A missing token and a null one count as the same; null is tested before the type check,
        // which would otherwise report it as not a string.
        if (token == value->end() || token->is_null()) {
            fail(QStringLiteral("Invalid response: no token received"));
            return;
        }
        if (!token->is_string()) {
            generalError(QStringLiteral("The token in the sign-in answer is not a string"));
            return;
        }
        const QString tokenText = QString::fromStdString(token->get<std::string>());
        m_token->store(tokenText);
        onTokenStored(tokenText);
        return;
    }
    // Only 403 puts the message on the fields. A 401 is handled with the other statuses below.
    if (response.status == 403) {
        fail(QStringLiteral("Invalid email or password"), true);
        return;
    }
    // Any other status: the server may explain itself in "message".
    const auto value = response.bodyJson();
    // With status 500, {"message":"Down"} shows "Down", {} shows "Login failed", and an HTML page
    // or {"message":5} shows "Login failed: 500".
    if (value && value->is_object()) {
        const auto message = value->find("message");
        if (message == value->end() || message->is_null()) {
            fail(QStringLiteral("Login failed"));
            return;
        }
        if (message->is_string()) {
            fail(QString::fromStdString(message->get<std::string>()));
            return;
        }
    }
    fail(QStringLiteral("Login failed: ") + QString::number(response.status));
}

// Takes the token from the answer itself, so the request does not depend on reading it back from
// the store.
void LoginState::onTokenStored(const QString& token)
{
    m_api->getCurrentUser(token, this, [this](const ApiResult& result) { onUserAnswer(result); });
}

void LoginState::onUserAnswer(const ApiResult& result)
{
    if (!result.ok()) {
        generalError(result.error);
        return;
    }
    if (result.response->status != 200) {
        fail(QStringLiteral("Failed to fetch user data."));
        return;
    }
    const auto parseFailed = [this](const QString& error) {
        qCWarning(lcSignIn).noquote() << QStringLiteral("Error parsing user data: ") + error;
        fail(QStringLiteral("Failed to parse user data: ") + error);
    };
    QString error;
    const auto value = result.response->bodyJson(&error);
    if (!value) {
        parseFailed(error);
        return;
    }
    m_preferences->writeText(QStringLiteral("user"), compactJson(*value));
    const Result<User> user = User::read(*value);
    if (!user) {
        parseFailed(user.error());
        return;
    }
    // Written only once the account has been read, so a mistyped address from a failed attempt
    // does not replace the last good one.
    m_preferences->writeText(QLatin1String(LastEmailKey), m_attemptEmail);
    // finish still uses this object afterwards, so a slot connected directly must not delete it
    // during the signal.
    Q_EMIT showHome(*user);
    finish();
}

// For failures outside the service's own verdict: the log and the screen get the same reason under
// different prefixes.
void LoginState::generalError(const QString& error)
{
    qCWarning(lcSignIn).noquote() << QStringLiteral("General error: ") + error;
    fail(QStringLiteral("An error occurred: ") + error);
}

void LoginState::fail(const QString& message, bool credentialsRefused)
{
    m_error = message;
    // Set on each failure, so a refusal does not mark the fields for a later network error. Both
    // values are in place before the signal that their properties share.
    m_credentialsRefused = credentialsRefused;
    Q_EMIT errorMessageChanged();
    finish();
}

void LoginState::finish()
{
    // Cleared before the signals, so that a slot reacting to either can call signIn again without
    // being ignored.
    m_busy = false;
    Q_EMIT busyChanged();
    Q_EMIT loginFinished();
}
