// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "peer_process.h"

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>

// A session bus of the test's own (a private dbus-daemon) with the desktop's
// services played by python3-dbusmock, each recording every call it was
// sent: the notification service (its notification_daemon template) and a
// tray's StatusNotifierWatcher. Nothing reaches the notifications or the
// tray of the session the tests run in.
class MockDesktop
{
public:
    // One Notify call as the service received it.
    struct Notice
    {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QString desktopEntry; // the "desktop-entry" hint
        int urgency = -1; // the "urgency" hint; -1: none
        int expireMs = 0;
    };

    MockDesktop() = default;
    ~MockDesktop();
    MockDesktop(const MockDesktop&) = delete;
    MockDesktop& operator=(const MockDesktop&) = delete;

    // Starts the bus and, with `withService`, the mock on it; empty when both
    // are up, otherwise what failed.
    QString start(bool withService = true);
    // Starts the notification service on a bus started without it.
    QString startService();
    // Starts a tray's watcher, with a tray host registered.
    QString startTrayWatcher();
    // The item names given to RegisterStatusNotifierItem so far.
    QStringList trayRegistrations() const;

    // For DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return m_address; }
    // A connection of its own to the bus, under `name`, as the station's
    // would be.
    QDBusConnection connect(const QString& name) const;

    // The Notify calls so far, in order.
    QList<Notice> notices() const;
    // The ids given to CloseNotification so far.
    QList<uint> closed() const;

    QString error() const { return m_error; }

private:
    QDBusConnection testBus() const;
    QList<std::pair<QString, QVariantList>> calls(const QString& service, const QString& path) const;

    PeerProcess m_daemon;
    PeerProcess m_mock;
    PeerProcess m_tray;
    QString m_address;
    mutable QString m_error;
};
