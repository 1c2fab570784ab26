// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/json_text.h"

#include <QString>

#include <optional>

// One incoming protocol message, decoded.
struct RealtimeMessage
{
    // With every "pusher_internal:" replaced by "pusher:".
    QString event;
    // The "data" member; text that holds JSON is replaced by the decoded value,
    // a missing member is null.
    Json data;
    std::optional<QString> channel;
    // The sender of a client event on a presence channel, as the server set
    // it: never read from the data, which the sender writes itself.
    std::optional<QString> userId;
};

// Decodes one text frame. Returns none for text that is not JSON or not an
// object with a text "event", with the reason in `problem`.
std::optional<RealtimeMessage> decodeRealtimeMessage(const QString& text, QString* problem = nullptr);

// {"event":..,"data":..} without spaces.
QString encodeRealtimeMessage(const QString& event, const Json& data);

// The name under which bindEvent registers: a leading "." or "\" is dropped
// and the rest used unchanged; otherwise every "." becomes "\".
QString formatEventName(const QString& eventName);

// A short excerpt of outside text for one diagnostic line.
QString excerptForDiagnostics(const QString& text);
