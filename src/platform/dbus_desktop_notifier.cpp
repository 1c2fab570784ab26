// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/dbus_desktop_notifier.h"

#include "core/log_categories.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// The desktop's own default time on screen.
constexpr int DefaultExpiry = -1;
// urgency hint: 1 normal, 2 critical (stays until dismissed).
constexpr uchar Normal = 1;
constexpr uchar Critical = 2;
} // namespace

DbusDesktopNotifier::DbusDesktopNotifier(const QDBusConnection& bus, const QString& appName,
                                         const QString& desktopEntry, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_appName(appName)
    , m_desktopEntry(desktopEntry)
{
    // A notice the person dismissed is gone: the next one is a new notice,
    // not a replacement of an id the service may have given to another.
    if (m_bus.isConnected())
        m_bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                      SLOT(closedByService(uint, uint)));
}

// At most one Notify call is under way, because its answer carries the id that the next notice
// must replace. If A, B and C are shown before A is answered, C overwrites B and is then sent in
// place of A.
void DbusDesktopNotifier::show(const DesktopNotice& notice)
{
    if (!m_bus.isConnected()) {
        failed(QStringLiteral("no session bus"), m_bus.lastError().message());
        return;
    }
    // Only the newest notice matters: one still waiting is replaced.
    m_waiting = notice;
    // A newer notice cancels an earlier withdraw. Were the flag left set, the answer would close
    // the notice on screen and never send the waiting one.
    m_withdrawOnAnswer = false;
    if (!m_sending)
        send();
}

void DbusDesktopNotifier::withdraw()
{
    m_waiting.reset();
    if (m_sending) {
        // The id to close is unknown until the service answers, so the closing is left to the
        // answer handler.
        m_withdrawOnAnswer = true;
        return;
    }
    closeShown();
}

void DbusDesktopNotifier::send()
{
    // Needs a notice in m_waiting; both callers make sure of that. It is emptied here so that the
    // answer handler sees only what came in later.
    const DesktopNotice notice = *m_waiting;
    m_waiting.reset();
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_desktopEntry);
    // The notification specification wants urgency as a D-Bus byte, which the uchar constants
    // give; an int would go out as another type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(notice.urgent ? Critical : Normal));
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // The order is fixed by the Notify method. An m_shownId of 0 asks for a new notice, any other
    // value replaces that one; the desktop entry is passed as the icon name.
    call << m_appName << m_shownId << m_desktopEntry << notice.summary << notice.body << QStringList() << hints
         << DefaultExpiry;
    m_sending = true;
    // The watcher is a child of this object, so no answer is handled once the notifier is
    // destroyed.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        m_sending = false;
        const QDBusPendingReply<uint> reply = *answer;
        if (reply.isError()) {
            const bool absent = reply.error().type() == QDBusError::ServiceUnknown;
            failed(absent ? QStringLiteral("the desktop offers no notifications")
                          : QStringLiteral("the desktop refused it"),
                   reply.error().message());
            // After a failure there is no id to rely on, so the next notice goes out as a new one.
            m_shownId = 0;
        } else {
            m_shownId = reply.value();
            m_lastFailure.clear();
        }
        // The two branches cannot compete: withdraw empties m_waiting when it sets the flag, and
        // show clears the flag when it fills m_waiting. After a failed call the id is 0 and
        // closeShown does nothing.
        if (m_withdrawOnAnswer) {
            m_withdrawOnAnswer = false;
            closeShown();
        } else if (m_waiting) {
            send();
        }
    });
}

void DbusDesktopNotifier::closeShown()
{
    if (m_shownId == 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    call << m_shownId;
    // Cleared without waiting for the service, so a show that follows at once opens a new notice
    // instead of replacing the one being closed.
    m_shownId = 0;
    m_bus.asyncCall(call);
}

void DbusDesktopNotifier::closedByService(uint id, uint)
{
    // Signals about any other id leave the current notice alone.
    if (id == m_shownId)
        m_shownId = 0;
}

void DbusDesktopNotifier::failed(const QString& what, const QString& why)
{
    const QString line = QStringLiteral("Desktop notification not shown: ") + what
        + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')'));
    // Only an exact repeat is silenced: another reason is logged, and so is the same one after a
    // success, which clears m_lastFailure.
    if (line == m_lastFailure)
        return;
    m_lastFailure = line;
    qCWarning(lcStation).noquote() << line;
}
