// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/retry_schedule.h"
#include "core/timers.h"
#include "signin/user.h"

#include <QObject>
#include <QString>

class ApiClient;
class PreferencesStore;
class SignInToken;
struct ApiResult;

// The start-up gate's state: decides, without asking anything, whether
// the stored token still belongs to an account, and leaves for the home
// screen or the login screen.
//
// Only the service can say that a token is no good, and it says so with 401
// or 403; only then is the stored sign-in erased. Every other failure (no
// network yet, DNS, TLS, a time-out, a 5xx, a captive portal's page or any
// answer that is not an account) says nothing about the token: a station
// started with the session before the Wi-Fi is up must not lose its sign-in
// to that. It keeps the sign-in, says it is offline and why, and tries again
// after growing waits until the service answers.
//
// A token that lives in a keyring which is locked (after an automatic
// log-in) is not a missing one either: the gate says so, asks the keyring
// again every 30 s and goes on by itself once it opens; signing in again
// stays open to the user meanwhile.
class AuthCheckState : public QObject
{
    Q_OBJECT
    // True from the first try that failed without a verdict on the token
    // until the gate is left.
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    // True while the keyring that holds the token gives nothing.
    Q_PROPERTY(bool keyringLocked READ keyringLocked NOTIFY keyringLockedChanged)
    // "Offline — retrying" while offline, the keyring's plea while it is
    // locked, empty otherwise.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // The heading of the screen while it waits: what stops the start, in
    // words for the person across the hall ("Cannot reach the service",
    // "Keyring locked"); empty while nothing does.
    Q_PROPERTY(QString title READ title NOTIFY statusChanged)
    // Why the latest try failed, in the service's or the network's words.
    Q_PROPERTY(QString reason READ reason NOTIFY reasonChanged)
    // Whole seconds, rounded up, until the next try; 0 while a try runs.
    Q_PROPERTY(int secondsUntilRetry READ secondsUntilRetry NOTIFY secondsUntilRetryChanged)
    // A try waits that `tryNow` can bring forward.
    Q_PROPERTY(bool canTryNow READ canTryNow NOTIFY secondsUntilRetryChanged)
public:
    // The waits between tries: doubling from the first, never longer than
    // the longest. Not spread: only this station asks about its sign-in.
    static constexpr qint64 FirstRetryMs = 1000;
    static constexpr qint64 LongestRetryMs = 30000;
    static constexpr qint64 DefaultKeyringRetryMs = 30000;
    static const QString KeyringLockedText;

    // `timers` must outlive the state.
    AuthCheckState(PreferencesStore* preferences, SignInToken* token, ApiClient* api, Timers* timers,
                   QObject* parent = nullptr);
    ~AuthCheckState() override;

    // Started once, when the gate is first shown; ends with exactly one of
    // the two signals, however many tries that takes.
    Q_INVOKABLE void checkStoredSignIn();
    // Leaves a locked keyring for the login screen.
    Q_INVOKABLE void signInAgain();
    // Makes the waiting try now (asks the service, or the locked keyring,
    // at once) instead of at the end of the wait: the person who just
    // plugged in the cable should not sit out a 30 s wait. Nothing while a
    // try runs. A try that fails again waits as the next in the schedule.
    Q_INVOKABLE void tryNow();

    // How long to wait before asking a locked keyring again.
    void setKeyringRetryMs(qint64 ms) { m_keyringRetryMs = ms; }

    bool offline() const { return m_offline; }
    bool keyringLocked() const { return m_keyringLocked; }
    QString status() const;
    QString title() const;
    bool canTryNow() const { return m_retryTimer != Timers::None; }
    QString reason() const { return m_reason; }
    int secondsUntilRetry() const { return m_secondsUntilRetry; }

Q_SIGNALS:
    void offlineChanged();
    void keyringLockedChanged();
    void statusChanged();
    void reasonChanged();
    void secondsUntilRetryChanged();
    void showHome(const User& user);
    void showLogin();

private:
    void checkLoadedToken();
    void waitForKeyring();
    void ask();
    void onUserAnswer(const ApiResult& result);
    void retryLater(const QString& reason);
    void setSecondsUntilRetry(int seconds);
    void refuse();
    void cancelTimers();

    PreferencesStore* m_preferences;
    SignInToken* m_storedToken;
    ApiClient* m_api;
    Timers* m_timers;
    bool m_started = false;
    QString m_token;
    int m_failures = 0;
    bool m_offline = false;
    bool m_keyringLocked = false;
    qint64 m_keyringRetryMs = DefaultKeyringRetryMs;
    QString m_reason;
    int m_secondsUntilRetry = 0;
    Timers::Id m_retryTimer = Timers::None;
    RetrySchedule m_retrySchedule;
    RetryCountdown m_countdown;
};
