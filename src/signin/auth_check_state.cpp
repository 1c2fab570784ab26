// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/auth_check_state.h"

#include "core/log_categories.h"
#include "platform/preferences_store.h"
#include "signin/api_client.h"
#include "signin/sign_in_token.h"

// Takes the stored token to the service and leaves for the home or login screen, waiting out a
// locked keyring or an unreachable service on the way. Control runs from checkStoredSignIn through
// the token's loading to ask and onUserAnswer; a failed try goes through retryLater back to ask.
// Both kinds of wait share one timer id, where None means that no try is waiting, so the keyring
// phase has to be wound up before the first request.
const QString AuthCheckState::KeyringLockedText =
    QStringLiteral("The keyring is locked: unlock it to resume, or sign in again");

AuthCheckState::AuthCheckState(PreferencesStore* preferences, SignInToken* token, ApiClient* api, Timers* timers,
                               QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_storedToken(token)
    , m_api(api)
    , m_timers(timers)
    , m_retrySchedule(FirstRetryMs, LongestRetryMs)
    , m_countdown(*timers, [this](int seconds) { setSecondsUntilRetry(seconds); })
{ }

// The timers outlive the page, and their callbacks hold this state (the
// countdown cancels its own).
AuthCheckState::~AuthCheckState()
{
    m_timers->cancel(m_retryTimer);
}

// The two flags are never set together: checkLoadedToken clears the keyring's before the first
// request, and only a failed request sets the other.
QString AuthCheckState::status() const
{
    if (m_keyringLocked)
        return KeyringLockedText;
    return m_offline ? QStringLiteral("Offline — retrying") : QString();
}

QString AuthCheckState::title() const
{
    if (m_keyringLocked)
        return QStringLiteral("Keyring locked");
    return m_offline ? QStringLiteral("Cannot reach the service") : QString();
}

// Leaves the failure count alone: pressed during the 4 s wait after a third failure, a try that
// fails again is the fourth and waits 8 s.
void AuthCheckState::tryNow()
{
    if (m_retryTimer == Timers::None)
        return;
    cancelTimers();
    if (m_keyringLocked)
        m_storedToken->askKeyringAgain();
    else
        ask();
}

void AuthCheckState::checkStoredSignIn()
{
    // A second call would connect the signals twice and run two checks side by side.
    if (m_started)
        return;
    m_started = true;
    // The keyring answers in its own time (it may first ask to be unlocked);
    // the check starts once the token is known.
    if (!m_storedToken->isLoaded()) {
        connect(m_storedToken, &SignInToken::loaded, this, &AuthCheckState::checkLoadedToken, Qt::SingleShotConnection);
        connect(m_storedToken, &SignInToken::keyringLocked, this, &AuthCheckState::waitForKeyring);
        // A keyring already known to be locked may have sent its signal before the connection
        // above, so the wait starts here directly.
        if (m_storedToken->isLocked())
            waitForKeyring();
        else
            m_storedToken->load();
        return;
    }
    checkLoadedToken();
}

void AuthCheckState::waitForKeyring()
{
    // One wait at a time: a repeated report from the keyring must not replace the id of a running
    // timer, which could then no longer be cancelled.
    if (m_retryTimer != Timers::None)
        return;
    const qint64 dueAtMs = m_timers->nowMs() + m_keyringRetryMs;
    m_retryTimer = m_timers->start(m_keyringRetryMs, [this] {
        // Cleared before asking, since a keyring that is still locked leads back into this method,
        // where the guard would refuse a new wait.
        m_retryTimer = Timers::None;
        m_countdown.stop();
        m_storedToken->askKeyringAgain();
    });
    m_countdown.countTo(dueAtMs);
    if (!m_keyringLocked) {
        m_keyringLocked = true;
        Q_EMIT keyringLockedChanged();
        Q_EMIT statusChanged();
    }
}

void AuthCheckState::signInAgain()
{
    if (!m_keyringLocked)
        return;
    cancelTimers();
    // Without this, a keyring that opens later would start the check after the login screen has
    // been asked for.
    disconnect(m_storedToken, nullptr, this, nullptr);
    Q_EMIT showLogin();
}

void AuthCheckState::checkLoadedToken()
{
    // From here the timer id belongs to the service retries; a late keyring report must not start
    // a wait of its own.
    disconnect(m_storedToken, &SignInToken::keyringLocked, this, &AuthCheckState::waitForKeyring);
    if (m_keyringLocked) {
        cancelTimers();
        m_keyringLocked = false;
        Q_EMIT keyringLockedChanged();
        Q_EMIT statusChanged();
    }
    const auto token = m_storedToken->value();
    if (!token) {
        // The page asks from its own completion; it cannot be replaced
        // before that has finished.
        QMetaObject::invokeMethod(this, &AuthCheckState::showLogin, Qt::QueuedConnection);
        return;
    }
    // Kept for the whole run: each retry sends this copy and does not go back to the keyring.
    m_token = *token;
    ask();
}

void AuthCheckState::ask()
{
    // canTryNow is announced by the countdown's signal, so the id is cleared before the countdown
    // stops and a page reading it then sees the new value.
    m_retryTimer = Timers::None;
    m_countdown.stop();
    m_api->getCurrentUser(m_token, this, [this](const ApiResult& result) { onUserAnswer(result); });
}

void AuthCheckState::onUserAnswer(const ApiResult& result)
{
    // A base URL that is no URL at all is a settings problem, not a verdict
    // on the token and not something a retry can mend: keep the token, and
    // let the login screen say what is wrong.
    if (result.failure == ApiResult::Failure::InvalidUrl) {
        Q_EMIT showLogin();
        return;
    }
    if (!result.ok()) {
        retryLater(result.error);
        return;
    }
    const ApiResponse& response = *result.response;
    // The only answers that erase the sign-in. A 404 or 500 falls through to the retry below.
    if (response.status == 401 || response.status == 403) {
        refuse();
        return;
    }
    if (response.status != 200) {
        retryLater(QStringLiteral("The service answered with status %1").arg(response.status));
        return;
    }
    // Judged before anything is written, so that a portal's page or a broken
    // answer never replaces the account that was stored.
    const auto notAnAccount = [&response](const QString& why) {
        // Latin-1 gives every byte a character, so no header fails to convert; the cut at 100
        // keeps a long one from filling the screen and the log.
        const QString type = response.contentTypeHeader ? QString::fromLatin1(*response.contentTypeHeader).left(100)
                                                        : QStringLiteral("no content type");
        return QStringLiteral("The service's answer is not an account (%1): %2").arg(type, why);
    };
    QString error;
    const auto value = response.bodyJson(&error);
    if (!value) {
        retryLater(notAnAccount(error));
        return;
    }
    const Result<User> user = User::read(*value);
    if (!user) {
        retryLater(notAnAccount(user.error()));
        return;
    }
    // The JSON as received is stored, not the parsed User, so members that User does not read are
    // kept too.
    m_preferences->writeText(QStringLiteral("user"), compactJson(*value));
    cancelTimers();
    Q_EMIT showHome(*user);
}

void AuthCheckState::retryLater(const QString& reason)
{
    ++m_failures;
    // Counted from one: the waits run 1, 2, 4, 8 and 16 s, then stay at 30 s because 32 would pass
    // the limit.
    const qint64 wait = m_retrySchedule.waitMs(m_failures);
    const qint64 dueAtMs = m_timers->nowMs() + wait;
    m_retryTimer = m_timers->start(wait, [this] { ask(); });
    qCWarning(lcSignIn).noquote() << QStringLiteral("Start-up check failed (%1); the sign-in is kept, next try in %2 s")
                                         .arg(reason)
                                         .arg(RetryCountdown::secondsIn(wait));
    if (reason != m_reason) {
        m_reason = reason;
        Q_EMIT reasonChanged();
    }
    if (!m_offline) {
        m_offline = true;
        Q_EMIT offlineChanged();
        Q_EMIT statusChanged();
    }
    // Last, with the timer id already set, so that canTryNow is true when the seconds change.
    m_countdown.countTo(dueAtMs);
}

void AuthCheckState::setSecondsUntilRetry(int seconds)
{
    if (seconds == m_secondsUntilRetry)
        return;
    m_secondsUntilRetry = seconds;
    Q_EMIT secondsUntilRetryChanged();
}

void AuthCheckState::refuse()
{
    m_storedToken->forget();
    m_preferences->erase(QStringLiteral("user"));
    Q_EMIT showLogin();
}

// Resetting the id matters as much as cancelling: waitForKeyring takes any other value for a
// running wait and would not start a new one.
void AuthCheckState::cancelTimers()
{
    m_timers->cancel(m_retryTimer);
    m_retryTimer = Timers::None;
    m_countdown.stop();
}
