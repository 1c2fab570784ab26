// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/secret_store.h"

// The desktop's keyring through QtKeychain: the Secret Service (GNOME
// Keyring, KeePassXC ...) or KWallet, whichever the session offers. Without a
// D-Bus session or a keyring service every call fails, and says so.
class KeychainSecretStore : public SecretStore
{
public:
    // A keyring that gives no answer within `timeLimitMs` (an unlock prompt
    // nobody sees on a kiosk, a service that hangs) counts as one that
    // failed, so the start-up check never waits for ever.
    explicit KeychainSecretStore(QString service, int timeLimitMs = DefaultTimeLimitMs);

    void read(const QString& key, QObject* context, Done done) override;
    void write(const QString& key, const QString& value, QObject* context, Done done) override;
    void erase(const QString& key, QObject* context, Done done) override;
    QString name() const override;

    static constexpr int DefaultTimeLimitMs = 30000;
    // The service under which the station's entries are filed.
    static inline const QString StationService = QStringLiteral("com.brindlecot.PrintStation");

private:
    QString m_service;
    int m_timeLimitMs;
};
