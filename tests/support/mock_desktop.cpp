// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "mock_desktop.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

namespace {

const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString DbusMock = QStringLiteral("org.freedesktop.DBus.Mock");
const QString TrayWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString TrayWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString TestConnection = QStringLiteral("mock-desktop-test");

// A value inside a D-Bus variant that Qt left as a marshalled argument.
QVariant plainValue(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return value;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() == QDBusArgument::MapType) {
        QVariantMap map;
        arg.beginMap();
        while (!arg.atEnd()) {
            QString key;
            QDBusVariant item;
            arg.beginMapEntry();
            arg >> key >> item;
            arg.endMapEntry();
            map.insert(key, item.variant());
        }
        arg.endMap();
        return map;
    }
    if (arg.currentType() == QDBusArgument::ArrayType) {
        QStringList list;
        arg >> list;
        return list;
    }
    return value;
}

} // namespace

MockDesktop::~MockDesktop()
{
    m_tray.stop();
    m_mock.stop();
    m_daemon.stop();
    if (!m_address.isEmpty())
        QDBusConnection::disconnectFromBus(TestConnection);
}

QString MockDesktop::start(bool withService)
{
    if (!m_daemon.start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")}))
        return QStringLiteral("dbus-daemon did not start: ") + m_daemon.error();
    const QRegularExpressionMatch line = m_daemon.waitForLine(QRegularExpression(QStringLiteral("^(unix:.*)$")));
    if (!line.hasMatch())
        return QStringLiteral("dbus-daemon gave no address: ") + m_daemon.output();
    m_address = line.captured(1);
    return withService ? startService() : QString();
}

QString MockDesktop::startService()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    // Debian's python3-dbusmock is the system Python's, whatever a PATH
    // puts first.
    if (!m_mock.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                       QStringLiteral("notification_daemon")},
                      env))
        return QStringLiteral("dbusmock did not start: ") + m_mock.error();
    return waitForName(NotificationService, m_mock);
}

QString MockDesktop::waitForName(const QString& name, PeerProcess& owner) const
{
    QDBusConnectionInterface* names = testBus().interface();
    QDeadlineTimer deadline(20000);
    while (!names || !names->isServiceRegistered(name).value()) {
        if (deadline.hasExpired() || !owner.isRunning()) {
            owner.waitForExit(100);
            return name + QStringLiteral(" did not appear on the bus: ") + owner.output();
        }
        QThread::msleep(50);
    }
    return QString();
}

QString MockDesktop::startTrayWatcher()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    if (!m_tray.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"), TrayWatcher,
                       TrayWatcherPath, TrayWatcher},
                      env))
        return QStringLiteral("dbusmock did not start: ") + m_tray.error();
    if (const QString error = waitForName(TrayWatcher, m_tray); !error.isEmpty())
        return error;
    QDBusMessage method =
        QDBusMessage::createMethodCall(TrayWatcher, TrayWatcherPath, DbusMock, QStringLiteral("AddMethod"));
    method << TrayWatcher << QStringLiteral("RegisterStatusNotifierItem") << QStringLiteral("s") << QString()
           << QString();
    QDBusMessage reply = testBus().call(method);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return reply.errorMessage();
    QDBusMessage property =
        QDBusMessage::createMethodCall(TrayWatcher, TrayWatcherPath, DbusMock, QStringLiteral("AddProperty"));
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
    return connect(TestConnection);
}

QList<std::pair<QString, QVariantList>> MockDesktop::calls(const QString& service, const QString& path) const
{
    QList<std::pair<QString, QVariantList>> calls;
    const QDBusMessage reply =
        testBus().call(QDBusMessage::createMethodCall(service, path, DbusMock, QStringLiteral("GetCalls")));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = reply.errorMessage();
        return calls;
    }
    // a(tsav): when, the method, its arguments.
    const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        qulonglong when = 0;
        QString method;
        QVariantList args;
        arg.beginStructure();
        arg >> when >> method;
        arg.beginArray();
        while (!arg.atEnd()) {
            QDBusVariant value;
            arg >> value;
            args << plainValue(value.variant());
        }
        arg.endArray();
        arg.endStructure();
        calls.append({method, args});
    }
    arg.endArray();
    return calls;
}

QList<MockDesktop::Notice> MockDesktop::notices() const
{
    QList<Notice> notices;
    for (const auto& [method, args] : calls(NotificationService, NotificationPath)) {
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
