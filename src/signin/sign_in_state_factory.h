// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>
#include <QString>

class ApiClient;
class AuthCheckState;
class LoginState;
class NoticeQueue;
class PreferencesStore;
class SignInToken;
class Timers;
struct User;

// Hands the sign-in pages their state objects, built on the services that
// `Station` wired once. Each state is owned by the page that asked for it, so it
// ends (and abandons whatever it was waiting for) with that page.
//
// It lives for the whole run, so it is also where a sign-in that could not be
// saved (or removed) is told, in red, over whichever screen shows by then:
// the write lands after the login or start-up page that asked for it has
// made way for the home screen, and a sign-out's after the home screen has
// made way for the login screen.
class SignInStateFactory : public QObject
{
    Q_OBJECT
public:
    // `notices` may be null (nothing is told).
    SignInStateFactory(PreferencesStore* preferences, SignInToken* token, ApiClient* api, Timers* timers,
                       NoticeQueue* notices = nullptr, QObject* parent = nullptr);

    Q_INVOKABLE AuthCheckState* createAuthCheckState(QObject* page);
    Q_INVOKABLE LoginState* createLoginState(QObject* page);

    PreferencesStore* preferences() const { return m_preferences; }
    SignInToken* token() const { return m_token; }
    ApiClient* api() const { return m_api; }
    Timers* timers() const { return m_timers; }

    // "The sign-in could not be saved: " + why.
    static QString saveFailedText(const QString& reason);

Q_SIGNALS:
    // The start-up check or the login screen accepted `user`: the session
    // begins now, before the home screen is shown.
    void signInAccepted(const User& user);

private:
    void tell(const QString& text);

    PreferencesStore* m_preferences;
    SignInToken* m_token;
    ApiClient* m_api;
    Timers* m_timers;
    NoticeQueue* m_notices;
};
