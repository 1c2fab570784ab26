// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/venue_code.h"

#include "core/log_categories.h"
#include "core/notice_queue.h"
#include "desk/channel_seal.h"
#include "platform/preferences_store.h"

#include <QFileInfo>

#include <utility>

// Keeps one account's venue code through a KeptSecret and passes it to the channel's seal when it
// is loaded, set or removed. load() has to come first: until the kept value is in, code() reads as
// empty, set() refuses and remove() does nothing. A change then runs in a fixed order, store or
// forget, seal, signal, so a listener of changed() finds the seal already told. Failed writes
// arrive as signals and become a red notice.
VenueCode::VenueCode(PreferencesStore& preferences, SecretStore* keyring, qint64 userId, ChannelSeal& seal,
                     NoticeQueue* notices, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_seal(seal)
    , m_notices(notices)
    , m_kept(preferences, keyring,
             KeptSecret::Names{preferencesKeyFor(userId), keyringKeyFor(userId, preferences.filePath()),
                               QStringLiteral("the venue code"), &lcChannel})
{
    connect(&m_kept, &KeptSecret::loaded, this, [this] {
        // Must be true before tellSeal(), because code() answers empty until then and the seal
        // would be given no code.
        m_loaded = true;
        tellSeal();
        Q_EMIT loaded();
        Q_EMIT changed();
    });
    auto tell = [this](const QString& text) {
        // A text the queue already holds is not raised again, so repeated failures with the same
        // reason leave one notice.
        if (m_notices && !m_notices->holds(text))
            m_notices->raise(NoticeColour::Red, text);
    };
    connect(&m_kept, &KeptSecret::keyringFailed, this,
            [tell](const QString& reason) { tell(notSavedText(reason)); });
    // The code seals at once, from memory; a next start would not find it.
    connect(&preferences, &PreferencesStore::writeFailed, this,
            [this, tell](const QString& key, const QString& reason) {
                if (key == m_kept.names().preferencesKey)
                    tell(notSavedText(reason));
            });
}

QString VenueCode::preferencesKeyFor(qint64 userId)
{
    return QStringLiteral("venue_code_%1").arg(userId);
}

QString VenueCode::keyringKeyFor(qint64 userId, const QString& preferencesFile)
{
    const QString key = QStringLiteral("venue_code of account %1").arg(userId);
    if (preferencesFile.isEmpty())
        return key;
    // The absolute path keeps two preferences files of the same account apart in one keyring.
    return key + QStringLiteral(" for ") + QFileInfo(preferencesFile).absoluteFilePath();
}

QString VenueCode::notSavedText(const QString& reason)
{
    return QStringLiteral("The venue code could not be saved: ") + reason;
}

void VenueCode::load()
{
    if (m_kept.isLoaded()) {
        // The first call finds false and announces the value; a second finds true and stays
        // silent.
        if (!std::exchange(m_loaded, true)) {
            tellSeal();
            Q_EMIT loaded();
            Q_EMIT changed();
        }
        return;
    }
    m_kept.load();
}

bool VenueCode::isSet() const
{
    return !code().isEmpty();
}

QString VenueCode::code() const
{
    return m_loaded ? m_kept.value().value_or(QString()) : QString();
}

// Length is counted after trimming: "  abcdefg " comes down to 7 characters and is refused, one
// short of MinLength.
std::optional<QString> VenueCode::problemWith(const QString& typed)
{
    const QString code = typed.trimmed();
    if (code.size() < MinLength)
        return QStringLiteral("A venue code must be at least %1 characters.").arg(MinLength);
    if (code.size() > MaxLength)
        return QStringLiteral("A venue code can be at most %1 characters.").arg(MaxLength);
    return std::nullopt;
}

std::optional<QString> VenueCode::set(const QString& typed)
{
    // Before the keyring answered, a write would go to the file and a code
    // kept there would be taken for the newest.
    if (!m_loaded)
        return QStringLiteral("The venue code is still being read from the keyring; try again in a moment.");
    if (std::optional<QString> problem = problemWith(typed))
        return problem;
    const QString code = typed.trimmed();
    // Typing the kept code again, even with spaces around it, succeeds without a write or a
    // signal.
    if (code == this->code())
        return std::nullopt;
    m_kept.store(code);
    tellSeal();
    qCInfo(lcChannel).noquote() << (QStringLiteral("Venue code set: announcements are sealed with it"));
    Q_EMIT changed();
    return std::nullopt;
}

void VenueCode::remove()
{
    if (!m_loaded || !isSet())
        return;
    m_kept.forget();
    tellSeal();
    qCInfo(lcChannel).noquote() << (QStringLiteral("Venue code removed: announcements go unsealed"));
    Q_EMIT changed();
}

void VenueCode::tellSeal()
{
    m_seal.setCode(code());
}
