// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/kept_secret.h"

#include <QObject>
#include <QString>

#include <optional>

class ChannelSeal;
class NoticeQueue;
class PreferencesStore;
class SecretStore;

// The account's venue code on this station: typed once into each station of
// the venue, kept as a secret (the keyring, else the preferences file that
// only its owner reads), and handed to the session's `ChannelSeal`. Each
// account has its own, so a station signed in to another account never
// seals with, or refuses by, a code meant for the first.
class VenueCode : public QObject
{
    Q_OBJECT
public:
    // Short codes are guessed from the seals every member of the channel sees.
    static constexpr int MinLength = 8;
    static constexpr int MaxLength = 128;

    // `keyring` may be null (the file alone); everything given must outlive
    // this object. `notices` may be null.
    VenueCode(PreferencesStore& preferences, SecretStore* keyring, qint64 userId, ChannelSeal& seal,
              NoticeQueue* notices, QObject* parent = nullptr);

    // Reads the kept code (once) and gives it to the seal, then `loaded`.
    // Without a keyring it is known at once.
    void load();
    bool isLoaded() const { return m_loaded; }

    bool isSet() const;
    // The code as kept, to be read out and typed into another station;
    // empty when none.
    QString code() const;

    // Why `typed` cannot be the code (it is trimmed first); none when it can.
    static std::optional<QString> problemWith(const QString& typed);
    // Keeps the typed code and seals with it from now on; a code that cannot
    // be one changes nothing and says why.
    std::optional<QString> set(const QString& typed);
    // Back to unsealed announcements, heard from anyone on the channel.
    void remove();

    // Where the code is kept for `userId`, in the file and in the keyring.
    static QString preferencesKeyFor(qint64 userId);
    static QString keyringKeyFor(qint64 userId, const QString& preferencesFile);

    static QString notSavedText(const QString& reason);

Q_SIGNALS:
    void loaded();
    // Set, removed, or read at load.
    void changed();

private:
    void tellSeal();

    PreferencesStore& m_preferences;
    ChannelSeal& m_seal;
    NoticeQueue* m_notices;
    KeptSecret m_kept;
    bool m_loaded = false;
};
