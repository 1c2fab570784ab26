// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/logind_system_sleep.h"

#include "core/log_categories.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

// Asks logind over D-Bus to hold off sleep and idling, and passes its sleep notices on as signals.
// A request runs from keepAwake through ask to answered, which keeps the returned descriptor as
// the lock. m_wanted holds the caller's latest wish and m_asking marks a call still out, so one
// call at most is pending however often the switch flips. Outcomes go through setState, which logs
// and announces them.
const QString Service = QStringLiteral("org.freedesktop.login1");
const QString Path = QStringLiteral("/org/freedesktop/login1");
const QString Manager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

LogindSystemSleep::LogindSystemSleep(const QDBusConnection& bus, QObject* parent)
    : SystemSleep(parent)
    , m_bus(bus)
    , m_state(statePrefix() + QStringLiteral("no (switched off)"))
{
    if (!m_bus.isConnected()) {
        // keepAwake takes a non-empty m_noBus as the sign of a missing bus, so an empty error
        // message must be replaced by some text.
        m_noBus = m_bus.lastError().message();
        if (m_noBus.isEmpty())
            m_noBus = QStringLiteral("not connected");
        return;
    }
    m_bus.connect(Service, Path, Manager, QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

// The descriptor closes with its last copy: the lock ends with this object.
LogindSystemSleep::~LogindSystemSleep() = default;

void LogindSystemSleep::keepAwake(bool on)
{
    m_wanted = on;
    if (!on) {
        // Drops this object's copy of the descriptor. A call still out is not cancelled: m_asking
        // stays set and answered deals with the reply.
        m_lock = QDBusUnixFileDescriptor();
        setState(QStringLiteral("no (switched off)"));
        return;
    }
    if (!m_noBus.isEmpty()) {
        setState(QStringLiteral("no (no system bus: %1)").arg(m_noBus), true);
        return;
    }
    if (m_lock.isValid())
        return;
    if (m_asking) {
        // Off and on again before logind answered: that answer will do.
        setState(QStringLiteral("no (waiting for logind's answer)"));
        return;
    }
    ask();
}

void LogindSystemSleep::ask()
{
    m_asking = true;
    setState(QStringLiteral("no (waiting for logind's answer)"));
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Manager, QStringLiteral("Inhibit"));
    call << What << Who << Why << Mode;
    // Never waited for: the window keeps drawing while logind thinks.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &LogindSystemSleep::answered);
}

void LogindSystemSleep::answered(QDBusPendingCallWatcher* call)
{
    // The watcher is still emitting the signal that led here, so it is deleted later.
    call->deleteLater();
    // Cleared ahead of every return below; otherwise the next keepAwake(true) would wait for an
    // answer already given.
    m_asking = false;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
    if (!m_wanted) {
        // Switched off while logind thought: the descriptor that came
        // back closes here, unused, and the state already says off.
        return;
    }
    // Nothing retries after a failure, but with no lock and no call out the next keepAwake(true)
    // asks again.
    if (reply.isError()) {
        const QDBusError error = reply.error();
        // NameHasNoOwner has no value of its own in QDBusError's types, hence the comparison by
        // name.
        const bool absent = error.type() == QDBusError::ServiceUnknown
            || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
        setState((absent ? QStringLiteral("no (logind is not running: %1)") : QStringLiteral("no (logind refused: %1)"))
                     .arg(error.message()),
                 true);
        return;
    }
    if (!reply.value().isValid()) {
        setState(QStringLiteral("no (logind refused: its answer held no lock)"), true);
        return;
    }
    m_lock = reply.value();
    setState(QStringLiteral("yes (logind inhibitor held)"));
}

void LogindSystemSleep::onPrepareForSleep(bool starting)
{
    if (starting)
        Q_EMIT aboutToSleep();
    else
        Q_EMIT resumed();
}

void LogindSystemSleep::setState(const QString& why, bool trouble)
{
    const QString state = statePrefix() + why;
    // The constructor already sets the off text, so a first keepAwake(false) neither logs nor
    // signals.
    if (state == m_state)
        return;
    m_state = state;
    if (trouble)
        qCWarning(lcPower).noquote() << (m_state);
    else
        qCInfo(lcPower).noquote() << (m_state);
    Q_EMIT keepAwakeStateChanged();
}
