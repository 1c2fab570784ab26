// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/sign_in_token.h"

#include "core/log_categories.h"
#include "platform/preferences_store.h"
#include "platform/secret_store.h"

#include <QFileInfo>

SignInToken::SignInToken(PreferencesStore& preferences, SecretStore* keyring, QString key, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_keyring(keyring)
    , m_key(std::move(key))
    , m_loaded(keyring == nullptr)
{ }

QString SignInToken::keyFor(const QString& preferencesFile)
{
    if (preferencesFile.isEmpty())
        return DefaultKey;
    return DefaultKey + QStringLiteral(" for ") + QFileInfo(preferencesFile).absoluteFilePath();
}

void SignInToken::load()
{
    if (m_loadAsked || m_loaded)
        return;
    m_loadAsked = true;
    const std::optional<QString> inFile = m_preferences.readText(PreferencesKey);
    m_keyring->read(m_key, this, [this, inFile](const SecretAnswer& answer) {
        if (!answer.ok) {
            qCWarning(lcSignIn).noquote()
                << QStringLiteral("No keyring answers (%1); the sign-in is kept in %2, readable by "
                                  "this user alone")
                       .arg(answer.error, m_preferences.filePath());
            finishLoad(inFile);
            return;
        }
        m_useKeyring = true;
        if (inFile) {
            finishLoad(inFile);
            moveIntoKeyring(*inFile);
            return;
        }
        finishLoad(answer.value);
    });
}

// Without a keyring the file is the one place it is kept.
std::optional<QString> SignInToken::value() const
{
    if (!m_loaded)
        return std::nullopt;
    return m_useKeyring ? m_value : m_preferences.readText(PreferencesKey);
}

void SignInToken::finishLoad(std::optional<QString> value)
{
    m_value = std::move(value);
    m_loaded = true;
    Q_EMIT loaded();
}

void SignInToken::moveIntoKeyring(const QString& token)
{
    ++m_writesUnderway;
    m_keyring->write(m_key, token, this, [this, token](const SecretAnswer& answer) {
        settleWrite(token, answer);
        if (--m_writesUnderway == 0)
            Q_EMIT writesSettled();
    });
}

void SignInToken::settleWrite(const QString& token, const SecretAnswer& answer)
{
    // A newer sign-in (or a sign-out) may have come since; it has its own
    // write under way, queued behind this one.
    if (m_value != token)
        return;
    if (!answer.ok) {
        keepInFile(token, answer.error);
        return;
    }
    if (m_preferences.readText(PreferencesKey)) {
        m_preferences.erase(PreferencesKey);
        qCInfo(lcSignIn).noquote() << QStringLiteral("Moved the sign-in from the preferences file into the keyring");
    }
}

// The sign-in survives in the file, which only its owner can read.
void SignInToken::keepInFile(const QString& token, const QString& why)
{
    qCWarning(lcSignIn).noquote() << QStringLiteral(
                                         "The keyring did not take the sign-in (%1); it is kept in %2 instead")
                                         .arg(why, m_preferences.filePath());
    if (m_preferences.readText(PreferencesKey) != token)
        m_preferences.writeText(PreferencesKey, token);
}

void SignInToken::store(const QString& token)
{
    m_value = token;
    if (!m_useKeyring) {
        m_preferences.writeText(PreferencesKey, token);
        return;
    }
    moveIntoKeyring(token);
}

void SignInToken::forget()
{
    m_value.reset();
    // Erased from the file in every case: it may hold a token from a start
    // without a keyring, or one whose move has not landed yet.
    m_preferences.erase(PreferencesKey);
    m_preferences.removeSetAsideCopiesHolding(PreferencesKey);
    if (!m_useKeyring)
        return;
    m_keyring->erase(m_key, this, [this](const SecretAnswer& answer) {
        if (answer.ok)
            return;
        qCWarning(lcSignIn).noquote() << QStringLiteral("The sign-in could not be removed from the keyring: ")
                + answer.error;
        Q_EMIT keyringFailed(
            QStringLiteral("the sign-in could not be removed from the keyring (%1)").arg(answer.error));
    });
}
