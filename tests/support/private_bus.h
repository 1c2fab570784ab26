// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "peer_process.h"

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariantList>

#include <utility>

// What the mocked desktops (logind, notifications, a tray) share: a
// dbus-daemon of the test's own, a name awaited on it, and what a dbusmock
// service there was asked.
namespace PrivateBus {

// Starts `daemon` as a dbus-daemon with the session configuration (the
// test's user may own any name, and descriptors pass over its socket as over
// the real system bus). Its address, or empty with `error` set.
QString startDaemon(PeerProcess& daemon, QString* error);

// Waits up to 20 s for `name` to appear on `bus` while `owner` runs; empty,
// or what went wrong with the owner's output.
QString waitForName(const QDBusConnection& bus, const QString& name, PeerProcess& owner);

// Starts `mock` as `python3 -m dbusmock <arguments>` on the bus at `address`
// (as the session and the system bus both); empty, or what went wrong.
QString startDbusmock(PeerProcess& mock, const QString& address, const QStringList& arguments);

// dbusmock's GetCalls on `service`'s `path`: each method asked, with its
// arguments (maps and string lists unpacked). Empty with `error` set when
// the call failed.
using MockCalls = QList<std::pair<QString, QVariantList>>;
MockCalls mockCalls(const QDBusConnection& bus, const QString& service, const QString& path, QString* error);

} // namespace PrivateBus
