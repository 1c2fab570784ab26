// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What a secret store answered: `ok` with the value (none when there is no
// such entry) for a read, or not `ok` with why, in the store's words.
struct SecretAnswer
{
    bool ok = false;
    std::optional<QString> value;
    QString error;
};

// Where a secret (the bearer token, the venue code) is kept apart from the
// preferences file: the desktop's keyring. Every call answers later, on the
// event loop, never inside the call: a keyring may have to ask the user to
// unlock it first.
// `done` runs only while `context` lives.
class SecretStore
{
public:
    using Done = std::function<void(const SecretAnswer&)>;

    virtual ~SecretStore() = default;

    virtual void read(const QString& key, QObject* context, Done done) = 0;
    virtual void write(const QString& key, const QString& value, QObject* context, Done done) = 0;
    // Erasing an entry that is not there succeeds.
    virtual void erase(const QString& key, QObject* context, Done done) = 0;

    // For diagnostic lines: which store this is.
    virtual QString name() const = 0;
};
