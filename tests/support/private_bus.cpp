// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "private_bus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

namespace {

// A value inside a D-Bus variant that Qt left as a marshalled argument.
QVariant plainValue(const QVariant& value)
{
    // Basic types such as strings and numbers arrive already converted and pass through unchanged;
    // only containers need unpacking by hand.
    if (!value.canConvert<QDBusArgument>())
        return value;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() == QDBusArgument::MapType) {
        QVariantMap map;
        arg.beginMap();
        while (!arg.atEnd()) {
            QString key;
            // Entries are read as string to variant (a{sv}). Only this level is unpacked: a
            // container held inside an entry goes into the map as Qt delivered it.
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

namespace PrivateBus {

QString startDaemon(PeerProcess& daemon, QString* error)
{
    // With --nofork the daemon stays the direct child that PeerProcess started, so stopping
    // `daemon` stops the bus itself. --print-address writes the address to standard output, where
    // the wait below picks it up.
    if (!daemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")})) {
        *error = QStringLiteral("dbus-daemon did not start: ") + daemon.error();
        return {};
    }
    // Standard error is merged into the same output, so the anchored pattern skips any line that
    // does not begin with "unix:". The capture is the whole line, including whatever follows the
    // socket path.
    const QRegularExpressionMatch line = daemon.waitForLine(QRegularExpression(QStringLiteral("^(unix:.*)$")));
    if (!line.hasMatch()) {
        *error = QStringLiteral("dbus-daemon gave no address: ") + daemon.output();
        return {};
    }
    return line.captured(1);
}

QString waitForName(const QDBusConnection& bus, const QString& name, PeerProcess& owner)
{
    QDBusConnectionInterface* names = bus.interface();
    QDeadlineTimer deadline(20000);
    // Polls every 50 ms. A bus without an interface counts as the name being absent, so it ends in
    // the error text below and not in a null dereference.
    while (!names || !names->isServiceRegistered(name).value()) {
        if (deadline.hasExpired() || !owner.isRunning()) {
            // Called for its side effect: it gives the owner up to 100 ms to end and, if it has
            // ended, moves its remaining output to where output() finds it for the message.
            owner.waitForExit(100);
            return name + QStringLiteral(" did not appear on the bus: ") + owner.output();
        }
        QThread::msleep(50);
    }
    return QString();
}

// An empty result means only that the process is running. The mock takes its name on the bus some
// time later, so waitForName() has to follow before calls are made to it.
QString startDbusmock(PeerProcess& mock, const QString& address, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
    // Debian's python3-dbusmock is the system Python's, whatever a PATH
    // puts first.
    if (!mock.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments,
                    env))
        return QStringLiteral("dbusmock did not start: ") + mock.error();
    return QString();
}

// Walks the reply by hand, since every call can carry a different number and mix of arguments. An
// Inhibit call with four strings becomes the pair {"Inhibit", [what, who, why, mode]}, and calls
// keep the order of the reply.
MockCalls mockCalls(const QDBusConnection& bus, const QString& service, const QString& path, QString* error)
{
    MockCalls calls;
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls")));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *error = reply.errorMessage();
        return calls;
    }
    // a(tsav): when, the method, its arguments.
    const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        // Read only to move past the timestamp: fields of a structure must be extracted in order,
        // so the method name cannot be reached without it. The value is dropped.
        qulonglong when = 0;
        QString method;
        QVariantList args;
        arg.beginStructure();
        arg >> when >> method;
        arg.beginArray();
        while (!arg.atEnd()) {
            QDBusVariant value;
            arg >> value;
            // Each argument is wrapped in a variant of its own, so that layer comes off first and
            // plainValue() then deals with a map or list inside.
            args << plainValue(value.variant());
        }
        arg.endArray();
        // Containers are closed from the inside out, arguments before structure, so that the outer
        // atEnd() looks at the next call.
        arg.endStructure();
        calls.append({method, args});
    }
    arg.endArray();
    return calls;
}

} // namespace PrivateBus
