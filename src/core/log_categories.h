// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QLoggingCategory>
#include <QString>

// The station's logging categories. Every diagnostic line belongs to one, so
// that a user can quiet or keep a part with QT_LOGGING_RULES (for example
// "station.realtime.info=false"). A category may stand for a fixed prefix of
// its lines on the console ("Realtime: "), which the sink writes; the text a
// caller passes leaves it out. Lines are written with qCDebug, qCInfo and
// qCWarning on these categories; core/diagnostics.h says which level is for
// what. Each category writes info and above by default, debug only when
// QT_LOGGING_RULES asks ("station.realtime.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcStation) // station: start, end, the window
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // station.settings
Q_DECLARE_LOGGING_CATEGORY(lcPreferences) // station.preferences
Q_DECLARE_LOGGING_CATEGORY(lcSignIn) // station.signin
Q_DECLARE_LOGGING_CATEGORY(lcRealtime) // station.realtime: "Realtime: "
Q_DECLARE_LOGGING_CATEGORY(lcConnection) // station.connection: openings of the live connection
Q_DECLARE_LOGGING_CATEGORY(lcWebSocket) // station.websocket: "WebSocket: ", the supervision
Q_DECLARE_LOGGING_CATEGORY(lcNetwork) // station.network: "Network: "
Q_DECLARE_LOGGING_CATEGORY(lcChannel) // station.channel: who is on the channel, what arrives
Q_DECLARE_LOGGING_CATEGORY(lcPrinting) // station.printing
Q_DECLARE_LOGGING_CATEGORY(lcHistory) // station.history: "History: "
Q_DECLARE_LOGGING_CATEGORY(lcPreview) // station.preview: "Preview: "
Q_DECLARE_LOGGING_CATEGORY(lcAutostart) // station.autostart: "Autostart: "
Q_DECLARE_LOGGING_CATEGORY(lcPower) // station.power: keeping the computer awake, its sleeps

// The console prefix of a category's lines ("" for none); nullptr for a
// category that is not the station's own.
const char* diagnosticPrefixOf(const char* categoryName);
