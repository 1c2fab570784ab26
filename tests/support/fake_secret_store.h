// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/secret_store.h"

#include <QMap>
#include <QMetaObject>
#include <QPointer>

// A keyring whose state the test sets: open (it keeps what it is given), or
// locked in one of the two ways a real one shows it (a failure, or an
// answer with nothing in it). Answers are posted to the event loop, as the
// real keyring's are.
class FakeSecretStore final : public SecretStore
{
public:
    enum class State { Open, LockedFailing, LockedEmpty };

    void setState(State state) { m_state = state; }
    QMap<QString, QString> entries;
    int reads = 0;

    void read(const QString& key, QObject* context, Done done) override
    {
        ++reads;
        SecretAnswer a = locked();
        if (m_state == State::Open) {
            a.ok = true;
            if (entries.contains(key))
                a.value = entries.value(key);
        }
        post(context, std::move(done), a);
    }
    void write(const QString& key, const QString& value, QObject* context, Done done) override
    {
        SecretAnswer a{true, std::nullopt, {}};
        if (m_state != State::Open)
            a = SecretAnswer{false, std::nullopt, QStringLiteral("Cannot create an item in a locked collection")};
        else
            entries.insert(key, value);
        post(context, std::move(done), a);
    }
    void erase(const QString& key, QObject* context, Done done) override
    {
        SecretAnswer a = locked();
        if (m_state == State::Open) {
            a.ok = true;
            entries.remove(key);
        }
        post(context, std::move(done), a);
    }
    QString name() const override { return QStringLiteral("the fake keyring"); }

private:
    SecretAnswer locked() const
    {
        if (m_state == State::LockedEmpty)
            return SecretAnswer{true, std::nullopt, {}};
        return SecretAnswer{false, std::nullopt, QStringLiteral("the keyring did not answer within 30 s")};
    }
    static void post(QObject* context, Done done, const SecretAnswer& answer)
    {
        QMetaObject::invokeMethod(
            context, [done = std::move(done), answer] { done(answer); }, Qt::QueuedConnection);
    }

    State m_state = State::Open;
};
