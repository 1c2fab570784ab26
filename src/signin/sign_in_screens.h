#pragma once

#include <QObject>

class ApiClient;
class AuthCheck;
class LoginScreen;
class PreferencesStore;

// Hands the sign-in pages their state objects, built on the services that
// main wired once. Each state is owned by the page that asked for it, so it
// ends (and abandons whatever it was waiting for) with that page.
class SignInScreens : public QObject {
    Q_OBJECT
public:
    SignInScreens(PreferencesStore* preferences, ApiClient* api, QObject* parent = nullptr);

    Q_INVOKABLE AuthCheck* newAuthCheck(QObject* page);
    Q_INVOKABLE LoginScreen* newLoginScreen(QObject* page);

    PreferencesStore* preferences() const { return m_preferences; }
    ApiClient* api() const { return m_api; }

private:
    PreferencesStore* m_preferences;
    ApiClient* m_api;
};
