// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>
#include <QStringList>

class Settings;

// What the settings send without encryption where the user may not expect
// it, each in one sentence beginning "Not encrypted: ". Only "https" selects
// TLS for the live connection, so "HTTPS" or "wss" silently give a plain
// one; and a plain connection to another machine carries the token, the
// games and the print requests where anyone on the network can read them.
// A plain connection to this machine itself (a local stack) says nothing.
QStringList cleartextWarnings(const Settings& settings);

// The one of those about the service's API: the sign-in (the password
// included) travels in the clear to `apiBaseUrl`. Shown where the password
// is typed, before it is sent; empty for https or this machine itself.
QString apiCleartextWarning(const QString& apiBaseUrl);

// "localhost" (and names under it), 127.0.0.0/8, and ::1, written as a URL's
// host may be.
bool isLoopbackHost(const QString& host);
