// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "mock_logind.h"

#include "private_bus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

// Plays logind on a private bus, so tests can watch sleep inhibitors and stage a suspend without
// touching the machine's own. start() must succeed before the other functions are of use, as they
// reach the mock through testBus(). inhibitors() asks the mock what is held, inhibitCalls() reads
// the requests from its log, and refuseInhibit() and announceSleep() steer it over dbusmock's
// control interface.
const QString Service = QStringLiteral("org.freedesktop.login1");
const QString Path = QStringLiteral("/org/freedesktop/login1");
const QString Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString Mock = QStringLiteral("org.freedesktop.DBus.Mock");

} // namespace

MockLogind::~MockLogind()
{
    m_mock.stop();
    m_daemon.stop();
    // Drops the named connection, which Qt would otherwise hand to the next MockLogind although
    // its bus is gone.
    if (!m_address.isEmpty())
        QDBusConnection::disconnectFromBus(QStringLiteral("mock-logind-test"));
}

QString MockLogind::start(bool withLogind)
{
    QString error;
    m_address = PrivateBus::startDaemon(m_daemon, &error);
    if (m_address.isEmpty())
        return error;
    // Leaves a bus without logind on it, for testing how a client copes with its absence.
    if (!withLogind)
        return QString();
    if (QString failed = PrivateBus::startDbusmock(m_mock, m_address, {QStringLiteral("--template"), QStringLiteral("logind")});
        !failed.isEmpty())
        return failed;
    return PrivateBus::waitForName(testBus(), Service, m_mock);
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
    // Qt leaves this array of structures undecoded, so it is read field by field in the order of
    // the reply. An entry becomes text such as "sleep|station|printing|delay"; uid and pid are
    // read but left out.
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
    QStringList calls;
    for (const auto& [method, args] : PrivateBus::mockCalls(testBus(), Service, Path, &m_error)) {
        if (method != QLatin1String("Inhibit"))
            continue;
        QStringList texts;
        for (const QVariant& v : args)
            texts << v.toString();
        calls << texts.join(QLatin1Char('|'));
    }
    return calls;
}

bool MockLogind::refuseInhibit(const QString& errorName, const QString& message) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Mock, QStringLiteral("AddMethod"));
    // Redefines Inhibit as Python code that raises the given error. Both texts land inside
    // single-quoted Python strings, so they must contain no apostrophe or backslash.
    call << Manager << QStringLiteral("Inhibit") << QStringLiteral("ssss") << QStringLiteral("h")
         << QStringLiteral("raise dbus.exceptions.DBusException('%1', name='%2')").arg(message, errorName);
    const QDBusMessage reply = testBus().call(call);
    // Empty for a normal reply, so a success also clears an earlier error.
    m_error = reply.errorMessage();
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool MockLogind::announceSleep(bool starting) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Mock, QStringLiteral("EmitSignal"));
    // EmitSignal takes the signal's arguments as one array of variants, hence the wrapped bool
    // inside a list. True announces that sleep is about to begin, false that the machine has
    // woken.
    call << Manager << QStringLiteral("PrepareForSleep") << QStringLiteral("b")
         << QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(starting))});
    const QDBusMessage reply = testBus().call(call);
    m_error = reply.errorMessage();
    return reply.type() == QDBusMessage::ReplyMessage;
}
