// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "mock_desktop.h"

#include "private_bus.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace {

// Starts a private bus, puts dbusmock processes on it and reads back what they recorded. start()
// has to come first, because it sets the address that the mocks and connections use. Later queries
// go through testBus() to a mock's call log, which is then filtered by method name. Functions that
// return a QString for success or failure return an empty one when all went well.
const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString DbusMock = QStringLiteral("org.freedesktop.DBus.Mock");
const QString TrayWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString TrayWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString TestConnection = QStringLiteral("mock-desktop-test");

} // namespace

MockDesktop::~MockDesktop()
{
    // The mocks are clients of the bus, so they stop before the daemon does.
    m_tray.stop();
    m_mock.stop();
    m_daemon.stop();
    // Qt keeps a named connection until it is disconnected and returns it for the same name again.
    // Without this, the next MockDesktop would be handed the connection to the bus that has just
    // ended.
    if (!m_address.isEmpty())
        QDBusConnection::disconnectFromBus(TestConnection);
}

QString MockDesktop::start(bool withService)
{
    QString error;
    m_address = PrivateBus::startDaemon(m_daemon, &error);
    if (m_address.isEmpty())
        return error;
    return withService ? startService() : QString();
}

QString MockDesktop::startService()
{
    if (QString failed = PrivateBus::startDbusmock(m_mock, m_address,
                                                   {QStringLiteral("--template"), QStringLiteral("notification_daemon")});
        !failed.isEmpty())
        return failed;
    // A running process does not yet own its bus name; calls sent before it does could find no
    // service.
    return PrivateBus::waitForName(testBus(), NotificationService, m_mock);
}

QString MockDesktop::startTrayWatcher()
{
    // dbusmock takes the bus name, the object path and the interface here; the watcher uses one
    // string for the first and the last.
    if (QString failed = PrivateBus::startDbusmock(m_tray, m_address,
                                                   {QStringLiteral("--session"), TrayWatcher, TrayWatcherPath, TrayWatcher});
        !failed.isEmpty())
        return failed;
    if (const QString error = PrivateBus::waitForName(testBus(), TrayWatcher, m_tray); !error.isEmpty())
        return error;
    QDBusMessage method =
        QDBusMessage::createMethodCall(TrayWatcher, TrayWatcherPath, DbusMock, QStringLiteral("AddMethod"));
    // Once the method is added the mock accepts registrations with one string argument, and
    // trayRegistrations() finds them in its log.
    method << TrayWatcher << QStringLiteral("RegisterStatusNotifierItem") << QStringLiteral("s") << QString()
           << QString();
    QDBusMessage reply = testBus().call(method);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return reply.errorMessage();
    QDBusMessage property =
        QDBusMessage::createMethodCall(TrayWatcher, TrayWatcherPath, DbusMock, QStringLiteral("AddProperty"));
    // AddProperty expects the value as a D-Bus variant; a bare bool would be sent with another
    // signature and not match.
    property << TrayWatcher << QStringLiteral("IsStatusNotifierHostRegistered")
             << QVariant::fromValue(QDBusVariant(true));
    reply = testBus().call(property);
    return reply.type() == QDBusMessage::ReplyMessage ? QString() : reply.errorMessage();
}

QStringList MockDesktop::trayRegistrations() const
{
    QStringList names;
    for (const auto& [method, args] : calls(TrayWatcher, TrayWatcherPath))
        if (method == QLatin1String("RegisterStatusNotifierItem"))
            names << args.value(0).toString();
    return names;
}

QDBusConnection MockDesktop::connect(const QString& name) const
{
    return QDBusConnection::connectToBus(m_address, name);
}

QDBusConnection MockDesktop::testBus() const
{
    // Connects on the first call; later calls get the same connection back by its name.
    return connect(TestConnection);
}

QList<std::pair<QString, QVariantList>> MockDesktop::calls(const QString& service, const QString& path) const
{
    return PrivateBus::mockCalls(testBus(), service, path, &m_error);
}

QList<MockDesktop::Notice> MockDesktop::notices() const
{
    QList<Notice> notices;
    for (const auto& [method, args] : calls(NotificationService, NotificationPath)) {
        // Notify has eight arguments in a fixed order, so the size check makes the indexes below
        // valid. Index 5, the actions, is not kept.
        if (method != QLatin1String("Notify") || args.size() != 8)
            continue;
        Notice notice;
        notice.appName = args[0].toString();
        notice.replacesId = args[1].toUInt();
        notice.icon = args[2].toString();
        notice.summary = args[3].toString();
        notice.body = args[4].toString();
        const QVariantMap hints = args[6].toMap();
        notice.desktopEntry = hints.value(QStringLiteral("desktop-entry")).toString();
        // A missing hint must stay distinguishable from 0, which is the low urgency level.
        notice.urgency =
            hints.contains(QStringLiteral("urgency")) ? hints.value(QStringLiteral("urgency")).toInt() : -1;
        notice.expireMs = args[7].toInt();
        notices << notice;
    }
    return notices;
}

QList<uint> MockDesktop::closed() const
{
    QList<uint> ids;
    for (const auto& [method, args] : calls(NotificationService, NotificationPath))
        if (method == QLatin1String("CloseNotification"))
            ids << args.value(0).toUInt();
    return ids;
}
