// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/sign_in_token.h"

#include "core/log_categories.h"

#include <QFileInfo>

SignInToken::SignInToken(PreferencesStore& preferences, SecretStore* keyring, QString key, QObject* parent)
    : KeptSecret(preferences, keyring,
                 Names{PreferencesKey, std::move(key), QStringLiteral("the sign-in"), &lcSignIn, InKeyringKey}, parent)
{ }

// Relative paths resolve against the working directory, so "/a/p.json", or "p.json" started from
// /a, gives "auth_token for /a/p.json".
QString SignInToken::keyFor(const QString& preferencesFile)
{
    // Without a file to tell stations apart, the plain "auth_token" entry serves.
    if (preferencesFile.isEmpty())
        return DefaultKey;
    return DefaultKey + QStringLiteral(" for ") + QFileInfo(preferencesFile).absoluteFilePath();
}
