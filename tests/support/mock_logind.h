// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "peer_process.h"

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>

// A system bus of the test's own (a private dbus-daemon) with logind played
// by python3-dbusmock's logind template: the station's Inhibit calls land
// there, its inhibitors are listed while their descriptors stay open, and
// the test can make it announce a sleep. Nothing reaches the machine's own
// logind.
class MockLogind
{
public:
    MockLogind() = default;
    ~MockLogind();
    MockLogind(const MockLogind&) = delete;
    MockLogind& operator=(const MockLogind&) = delete;

    // Starts the bus and, with `withLogind`, the mock on it; empty when both
    // are up, otherwise what failed.
    QString start(bool withLogind = true);

    // For DBUS_SYSTEM_BUS_ADDRESS.
    QString address() const { return m_address; }
    // A connection of its own to the bus, under `name`, as the station's
    // would be.
    QDBusConnection connect(const QString& name) const;

    // The inhibitors logind holds now: one entry each, "what|who|why|mode".
    QStringList inhibitors() const;
    // The Inhibit calls the mock received so far, "what|who|why|mode" each.
    QStringList inhibitCalls() const;
    // logind refuses every Inhibit from now on, with `errorName`.
    bool refuseInhibit(const QString& errorName, const QString& message) const;
    // logind's PrepareForSleep(starting), as before a suspend (true) and
    // after the resume (false).
    bool announceSleep(bool starting) const;

    QString error() const { return m_error; }

private:
    QDBusConnection testBus() const;

    PeerProcess m_daemon;
    PeerProcess m_mock;
    QString m_address;
    mutable QString m_error;
};
