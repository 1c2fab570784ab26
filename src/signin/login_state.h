// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "signin/user.h"

#include <QObject>
#include <QString>

#include <optional>

class ApiClient;
class PreferencesStore;
class SignInToken;
struct ApiResult;

// The login screen's state: the two fields, the busy mark and
// the message of the last failed attempt. The page binds to it and forwards
// the button; `signIn` signs in, stores the token and the user object, and
// asks for the home screen.
class LoginState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString emailField READ emailField WRITE setEmailField NOTIFY emailFieldChanged)
    Q_PROPERTY(QString passwordField READ passwordField WRITE setPasswordField NOTIFY passwordFieldChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // An empty message is still a message (a server may send ""), so its
    // presence is a property of its own.
    Q_PROPERTY(bool hasErrorMessage READ hasErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    // The message is about what was typed (the service refused the e-mail
    // and password), so the form shows it on the fields themselves.
    Q_PROPERTY(bool errorConcernsCredentials READ errorConcernsCredentials NOTIFY errorMessageChanged)
    // Why the saved sign-in was not there to resume (an unreadable or damaged
    // preferences file), so that the user is not asked to sign in without a
    // word; empty when nothing went wrong.
    Q_PROPERTY(QString storedSignInProblem READ storedSignInProblem CONSTANT)
    // "Not encrypted: API_BASE_URL is …" when the password would travel in
    // the clear to another machine, said where it is typed; empty otherwise.
    Q_PROPERTY(QString cleartextWarning READ cleartextWarning CONSTANT)
public:
    LoginState(PreferencesStore* preferences, SignInToken* token, ApiClient* api, QObject* parent = nullptr);

    QString emailField() const { return m_email; }
    bool errorConcernsCredentials() const { return m_error && m_credentialsRefused; }
    // The e-mail of the last sign-in that reached the home screen, offered
    // again; it is no secret, unlike the password and the token.
    static constexpr const char* LastEmailKey = "last_email";
    void setEmailField(const QString& text);
    QString passwordField() const { return m_password; }
    void setPasswordField(const QString& text);
    bool busy() const { return m_busy; }
    std::optional<QString> errorMessage() const { return m_error; }
    bool hasErrorMessage() const { return m_error.has_value(); }
    QString errorMessageText() const { return m_error.value_or(QString()); }
    QString storedSignInProblem() const;
    QString cleartextWarning() const;

    // One sign-in attempt with the fields as they are now. Ignored while an
    // attempt is under way (the page shows no button then).
    Q_INVOKABLE void signIn();

Q_SIGNALS:
    void emailFieldChanged();
    void passwordFieldChanged();
    void busyChanged();
    void errorMessageChanged();
    void showHome(const User& user);
    // The attempt is over, whichever way it ended.
    void loginFinished();

private:
    void onLoginAnswer(const ApiResult& result);
    void onTokenStored(const QString& token);
    void onUserAnswer(const ApiResult& result);
    void fail(const QString& message, bool credentialsRefused = false);
    void generalError(const QString& error);
    void finish();

    PreferencesStore* m_preferences;
    SignInToken* m_token;
    ApiClient* m_api;
    QString m_email;
    QString m_password;
    QString m_attemptEmail; // as typed when the attempt started
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_credentialsRefused = false;
};
