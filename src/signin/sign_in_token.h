// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/kept_secret.h"

#include <QString>

class PreferencesStore;
class SecretStore;

// The bearer token of the signed-in account, kept as every secret of the
// station is (`KeptSecret`: the keyring when one answers, else the
// preferences file). The file's member is the one older stations read, so a
// station that finds it absent (the keyring holds it) reads as signed out.
class SignInToken : public KeptSecret
{
    Q_OBJECT
public:
    // `keyring` may be null (the file alone); both must outlive this object.
    // `key`: the keyring entry's name, distinct for each preferences file so
    // that stations with their own data folders keep their own sign-ins.
    SignInToken(PreferencesStore& preferences, SecretStore* keyring, QString key = DefaultKey,
                QObject* parent = nullptr);

    // The keyring entry for the preferences file at `preferencesFile`.
    static QString keyFor(const QString& preferencesFile);

    static inline const QString PreferencesKey = QStringLiteral("auth_token");
    static inline const QString DefaultKey = QStringLiteral("auth_token");
    // Set while the token is in the keyring, so that a locked keyring is
    // told from one that holds no sign-in.
    static inline const QString InKeyringKey = QStringLiteral("token_in_keyring");
};
