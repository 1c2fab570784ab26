// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusPendingCallWatcher;

// The freedesktop notification service (org.freedesktop.Notifications on the
// session bus), which GNOME, KDE, Xfce and the notification daemons all
// offer. Every call is asynchronous: a desktop that answers slowly, or not
// at all, never holds up the station.
class DbusDesktopNotifier : public QObject, public DesktopNotifier
{
    Q_OBJECT
public:
    // `bus`: the session bus (QDBusConnection::sessionBus()), connected or
    // not. `desktopEntry`: the desktop file's name without ".desktop", which
    // also names the icon.
    DbusDesktopNotifier(const QDBusConnection& bus, const QString& appName, const QString& desktopEntry,
                        QObject* parent = nullptr);

    void show(const DesktopNotice& notice) override;
    void withdraw() override;

    // The service's id of the notice on screen; 0: none.
    uint shownId() const { return m_shownId; }

private:
    void send();
    void closeShown();
    void failed(const QString& what, const QString& why);
    Q_SLOT void closedByService(uint id, uint reason);

    QDBusConnection m_bus;
    QString m_appName;
    QString m_desktopEntry;
    std::optional<DesktopNotice> m_waiting; // the notice to send once the service has answered
    bool m_sending = false; // a Notify call is on its way
    bool m_withdrawOnAnswer = false; // withdrawn while its Notify was on its way
    uint m_shownId = 0;
    QString m_lastFailure; // said once, not at every notice
};
