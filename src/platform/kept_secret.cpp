// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/kept_secret.h"

#include "platform/preferences_store.h"
#include "platform/secret_store.h"

KeptSecret::KeptSecret(PreferencesStore& preferences, SecretStore* keyring, Names names, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_keyring(keyring)
    , m_names(std::move(names))
    , m_loaded(keyring == nullptr)
{
    Q_ASSERT(m_names.category);
}

QString KeptSecret::capitalisedWhat() const
{
    QString what = m_names.what;
    if (!what.isEmpty())
        what[0] = what[0].toUpper();
    return what;
}

void KeptSecret::load()
{
    if (m_loadAsked || m_loaded)
        return;
    m_loadAsked = true;
    const std::optional<QString> inFile = m_preferences.readText(m_names.preferencesKey);
    m_keyring->read(m_names.keyringKey, this, [this, inFile](const SecretAnswer& answer) {
        if (!answer.ok) {
            qCWarning(m_names.category).noquote()
                << QStringLiteral("No keyring answers (%1); %2 is kept in %3, readable by this user alone")
                       .arg(answer.error, m_names.what, m_preferences.filePath());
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
std::optional<QString> KeptSecret::value() const
{
    if (!m_loaded)
        return std::nullopt;
    return m_useKeyring ? m_value : m_preferences.readText(m_names.preferencesKey);
}

void KeptSecret::finishLoad(std::optional<QString> value)
{
    m_value = std::move(value);
    m_loaded = true;
    Q_EMIT loaded();
}

void KeptSecret::moveIntoKeyring(const QString& secret)
{
    ++m_writesUnderway;
    m_keyring->write(m_names.keyringKey, secret, this, [this, secret](const SecretAnswer& answer) {
        settleWrite(secret, answer);
        if (--m_writesUnderway == 0)
            Q_EMIT writesSettled();
    });
}

void KeptSecret::settleWrite(const QString& secret, const SecretAnswer& answer)
{
    // A newer value (or a forget) may have come since; it has its own write
    // under way, queued behind this one.
    if (m_value != secret)
        return;
    if (!answer.ok) {
        keepInFile(secret, answer.error);
        return;
    }
    if (m_preferences.readText(m_names.preferencesKey)) {
        m_preferences.erase(m_names.preferencesKey);
        qCInfo(m_names.category).noquote()
            << QStringLiteral("Moved %1 from the preferences file into the keyring").arg(m_names.what);
    }
}

// The secret survives in the file, which only its owner can read.
void KeptSecret::keepInFile(const QString& secret, const QString& why)
{
    qCWarning(m_names.category).noquote()
        << QStringLiteral("The keyring did not take %1 (%2); it is kept in %3 instead")
               .arg(m_names.what, why, m_preferences.filePath());
    if (m_preferences.readText(m_names.preferencesKey) != secret)
        m_preferences.writeText(m_names.preferencesKey, secret);
}

void KeptSecret::store(const QString& secret)
{
    m_value = secret;
    if (!m_useKeyring) {
        m_preferences.writeText(m_names.preferencesKey, secret);
        return;
    }
    moveIntoKeyring(secret);
}

void KeptSecret::forget()
{
    m_value.reset();
    // Erased from the file in every case: it may hold a value from a start
    // without a keyring, or one whose move has not landed yet.
    m_preferences.erase(m_names.preferencesKey);
    m_preferences.removeSetAsideCopiesHolding(m_names.preferencesKey);
    if (!m_useKeyring)
        return;
    m_keyring->erase(m_names.keyringKey, this, [this](const SecretAnswer& answer) {
        if (answer.ok)
            return;
        qCWarning(m_names.category).noquote()
            << (capitalisedWhat() + QStringLiteral(" could not be removed from the keyring: ") + answer.error);
        Q_EMIT keyringFailed(
            QStringLiteral("%1 could not be removed from the keyring (%2)").arg(m_names.what, answer.error));
    });
}
