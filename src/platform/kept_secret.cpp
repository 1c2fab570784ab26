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
    readKeyring();
}

void KeptSecret::askKeyringAgain()
{
    if (m_locked)
        readKeyring();
}

void KeptSecret::readKeyring()
{
    const std::optional<QString> inFile = m_preferences.readText(m_names.preferencesKey);
    m_keyring->read(m_names.keyringKey, this,
                    [this, inFile](const SecretAnswer& answer) { settleRead(answer, inFile); });
}

void KeptSecret::settleRead(const SecretAnswer& answer, const std::optional<QString>& inFile)
{
    // A secret stored meanwhile (a sign-in while the keyring was locked)
    // has settled the question.
    if (m_loaded)
        return;
    // Only a secret that was in the keyring can be locked away in it; one
    // in the file is the newest anyway (see below).
    if (!inFile && rememberedInKeyring() && !(answer.ok && answer.value)) {
        const QString reason = answer.ok ? QStringLiteral("it answered with nothing") : answer.error;
        if (!m_locked)
            qCWarning(m_names.category).noquote()
                << QStringLiteral("The keyring gives nothing for %1 (%2); it is taken for locked and asked again")
                       .arg(m_names.what, reason);
        m_locked = true;
        Q_EMIT keyringLocked();
        return;
    }
    if (m_locked)
        qCInfo(m_names.category).noquote() << QStringLiteral("The keyring gave %1; resuming").arg(m_names.what);
    m_locked = false;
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
    if (answer.value)
        rememberInKeyring(true);
    finishLoad(answer.value);
}

bool KeptSecret::rememberedInKeyring() const
{
    return !m_names.inKeyringMarker.isEmpty() && m_preferences.readText(m_names.inKeyringMarker).has_value();
}

void KeptSecret::rememberInKeyring(bool in)
{
    if (m_names.inKeyringMarker.isEmpty() || rememberedInKeyring() == in)
        return;
    if (in)
        m_preferences.writeText(m_names.inKeyringMarker, QStringLiteral("true"));
    else
        m_preferences.erase(m_names.inKeyringMarker);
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
        if (rememberedInKeyring()) {
            // The keyring is this secret's place, merely locked now: the file
            // is no place to drop it in silently.
            qCWarning(m_names.category).noquote()
                << QStringLiteral("The keyring did not take %1 (%2); it is kept until the station closes")
                       .arg(m_names.what, answer.error);
            Q_EMIT keyringFailed(QStringLiteral("%1 could not be saved in the keyring (%2); it is kept until the "
                                                "station closes")
                                     .arg(capitalisedWhat(), answer.error));
            return;
        }
        keepInFile(secret, answer.error);
        return;
    }
    rememberInKeyring(true);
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
    if (m_locked) {
        // A new sign-in while the keyring is locked: its place is still the
        // keyring; one that refuses the write leaves it for this run alone.
        m_locked = false;
        m_loaded = true;
        m_useKeyring = true;
    }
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
    // Nothing left to wait for at the next start, locked keyring or not.
    rememberInKeyring(false);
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
