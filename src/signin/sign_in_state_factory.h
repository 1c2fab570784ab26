#pragma once

#include <QObject>

class ApiClient;
class AuthCheckState;
class LoginState;
class PreferencesStore;
class Timers;

// Hands the sign-in pages their state objects, built on the services that
// `Station` wired once. Each state is owned by the page that asked for it, so it
// ends (and abandons whatever it was waiting for) with that page.
class SignInStateFactory : public QObject
{
    Q_OBJECT
public:
    SignInStateFactory(PreferencesStore* preferences, ApiClient* api, Timers* timers, QObject* parent = nullptr);

    Q_INVOKABLE AuthCheckState* createAuthCheckState(QObject* page);
    Q_INVOKABLE LoginState* createLoginState(QObject* page);

    PreferencesStore* preferences() const { return m_preferences; }
    ApiClient* api() const { return m_api; }
    Timers* timers() const { return m_timers; }

private:
    PreferencesStore* m_preferences;
    ApiClient* m_api;
    Timers* m_timers;
};
