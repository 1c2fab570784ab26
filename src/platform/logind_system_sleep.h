// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/system_sleep.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>

class QDBusPendingCallWatcher;

// logind's inhibitor lock and its PrepareForSleep signal, on the system bus.
// The lock is a file descriptor logind hands out: it holds while the
// descriptor is open and ends when the last copy is closed, so ending this
// object (or the process) always gives it back. Without a system bus, or
// without logind on it, the state line says so and nothing else happens.
class LogindSystemSleep : public SystemSleep
{
    Q_OBJECT
public:
    // What the lock keeps from happening, and how logind lists its holder.
    static inline const QString What = QStringLiteral("sleep:idle");
    static inline const QString Who = QStringLiteral("Brindlecot Printing Tool");
    static inline const QString Why = QStringLiteral("Printing scorecards for the tournament");
    static inline const QString Mode = QStringLiteral("block");

    // `bus`: the system bus (QDBusConnection::systemBus()), connected or not.
    explicit LogindSystemSleep(const QDBusConnection& bus, QObject* parent = nullptr);
    ~LogindSystemSleep() override;

    void keepAwake(bool on) override;
    QString keepAwakeState() const override { return m_state; }

private Q_SLOTS:
    void onPrepareForSleep(bool starting);

private:
    void ask();
    void answered(QDBusPendingCallWatcher* call);
    void setState(const QString& why, bool trouble = false);

    QDBusConnection m_bus;
    QString m_noBus; // why there is no system bus; empty when there is one
    bool m_wanted = false;
    bool m_asking = false;
    QDBusUnixFileDescriptor m_lock; // valid while the lock holds
    QString m_state;
};
