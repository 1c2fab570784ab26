#pragma once

#include "signin/user.h"

#include <QObject>

class ApiClient;
class PreferencesStore;
struct ApiResult;

// The start-up gate's state: decides, without asking anything, whether
// the stored token still belongs to an account, and leaves for the home
// screen or the login screen. Its page only shows a progress indicator.
class AuthCheckState : public QObject {
    Q_OBJECT
public:
    AuthCheckState(PreferencesStore* preferences, ApiClient* api, QObject* parent = nullptr);

    // Started once, when the gate is first shown; ends with exactly one of
    // the two signals.
    Q_INVOKABLE void checkStoredSignIn();

Q_SIGNALS:
    void showHome(const User& user);
    void showLogin();

private:
    void onUserAnswer(const ApiResult& result);
    void refuse();

    PreferencesStore* m_preferences;
    ApiClient* m_api;
    bool m_started = false;
};
