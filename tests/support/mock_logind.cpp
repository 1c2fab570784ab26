// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "mock_logind.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

namespace {

const QString Service = QStringLiteral("org.freedesktop.login1");
const QString Path = QStringLiteral("/org/freedesktop/login1");
const QString Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString Mock = QStringLiteral("org.freedesktop.DBus.Mock");

} // namespace

MockLogind::~MockLogind()
{
    m_mock.stop();
    m_daemon.stop();
    if (!m_address.isEmpty())
        QDBusConnection::disconnectFromBus(QStringLiteral("mock-logind-test"));
}

QString MockLogind::start(bool withLogind)
{
    // The session configuration: the test's user may own any name, and
    // descriptors pass over its socket as over the real system bus.
    if (!m_daemon.start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")}))
        return QStringLiteral("dbus-daemon did not start: ") + m_daemon.error();
    const QRegularExpressionMatch line = m_daemon.waitForLine(QRegularExpression(QStringLiteral("^(unix:.*)$")));
    if (!line.hasMatch())
        return QStringLiteral("dbus-daemon gave no address: ") + m_daemon.output();
    m_address = line.captured(1);
    if (!withLogind)
        return QString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    // Debian's python3-dbusmock is the system Python's, whatever a PATH
    // puts first.
    if (!m_mock.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                       QStringLiteral("logind")},
                      env))
        return QStringLiteral("dbusmock did not start: ") + m_mock.error();
    QDBusConnectionInterface* names = testBus().interface();
    QDeadlineTimer deadline(20000);
    while (!names || !names->isServiceRegistered(Service).value()) {
        if (deadline.hasExpired() || !m_mock.isRunning()) {
            m_mock.waitForExit(100);
            return QStringLiteral("the mocked logind did not appear on the bus: ") + m_mock.output();
        }
        QThread::msleep(50);
    }
    return QString();
}

QDBusConnection MockLogind::connect(const QString& name) const
{
    return QDBusConnection::connectToBus(m_address, name);
}

QDBusConnection MockLogind::testBus() const
{
    return connect(QStringLiteral("mock-logind-test"));
}

QStringList MockLogind::inhibitors() const
{
    const QDBusMessage reply =
        testBus().call(QDBusMessage::createMethodCall(Service, Path, Manager, QStringLiteral("ListInhibitors")));
    QStringList list;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = reply.errorMessage();
        return list;
    }
    const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        arg.beginStructure();
        arg >> what >> who >> why >> mode >> uid >> pid;
        arg.endStructure();
        list << QStringList{what, who, why, mode}.join(QLatin1Char('|'));
    }
    arg.endArray();
    return list;
}

QStringList MockLogind::inhibitCalls() const
{
    const QDBusMessage reply =
        testBus().call(QDBusMessage::createMethodCall(Service, Path, Mock, QStringLiteral("GetCalls")));
    QStringList calls;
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
            args << value.variant();
        }
        arg.endArray();
        arg.endStructure();
        if (method != QLatin1String("Inhibit"))
            continue;
        QStringList texts;
        for (const QVariant& v : args)
            texts << v.toString();
        calls << texts.join(QLatin1Char('|'));
    }
    arg.endArray();
    return calls;
}

bool MockLogind::refuseInhibit(const QString& errorName, const QString& message) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Mock, QStringLiteral("AddMethod"));
    call << Manager << QStringLiteral("Inhibit") << QStringLiteral("ssss") << QStringLiteral("h")
         << QStringLiteral("raise dbus.exceptions.DBusException('%1', name='%2')").arg(message, errorName);
    const QDBusMessage reply = testBus().call(call);
    m_error = reply.errorMessage();
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool MockLogind::announceSleep(bool starting) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Mock, QStringLiteral("EmitSignal"));
    call << Manager << QStringLiteral("PrepareForSleep") << QStringLiteral("b")
         << QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(starting))});
    const QDBusMessage reply = testBus().call(call);
    m_error = reply.errorMessage();
    return reply.type() == QDBusMessage::ReplyMessage;
}
