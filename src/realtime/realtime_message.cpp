// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/realtime_message.h"

// Converts between text frames and messages without keeping any state. Decoding checks the
// envelope step by step and stops at the first failure; once the event is text, nothing else
// rejects the frame, and an unusable channel or sender is simply left unset. Encoding writes only
// the event and its data. The two text helpers work independently of both.
std::optional<RealtimeMessage> decodeRealtimeMessage(const QString& text, QString* problem)
{
    // Writes `problem` only on failure; a successful decode leaves the caller's string as it was.
    auto fail = [&](const char* why) -> std::optional<RealtimeMessage> {
        if (problem)
            *problem = QString::fromLatin1(why);
        return std::nullopt;
    };
    std::optional<Json> value = parseJsonText(text);
    if (!value)
        return fail("not JSON");
    if (!value->is_object())
        return fail("not a JSON object");
    auto event = value->find("event");
    if (event == value->end())
        return fail("no \"event\" member");
    if (!event->is_string())
        return fail("\"event\" is not text");

    RealtimeMessage message;
    message.event = QString::fromStdString(event->get<std::string>());
    message.event.replace(QLatin1String("pusher_internal:"), QLatin1String("pusher:"));

    auto data = value->find("data");
    if (data != value->end()) {
        message.data = std::move(*data);
        if (message.data.is_string()) {
            // Text that does not parse stays a string, so "hello" is kept while "{\"a\":1}"
            // becomes an object.
            if (std::optional<Json> decoded = parseJson(message.data.get_ref<const std::string&>()))
                message.data = std::move(*decoded);
        }
    }
    auto channel = value->find("channel");
    if (channel != value->end() && channel->is_string())
        message.channel = QString::fromStdString(channel->get<std::string>());
    // An integer id becomes its decimal digits, so 42 and "42" give the same sender.
    auto userId = value->find("user_id");
    if (userId != value->end()) {
        if (userId->is_string())
            message.userId = QString::fromStdString(userId->get<std::string>());
        else if (userId->is_number_integer())
            message.userId = QString::fromStdString(userId->dump());
    }
    return message;
}

QString encodeRealtimeMessage(const QString& event, const Json& data)
{
    Json message = Json::object();
    message["event"] = event.toStdString();
    message["data"] = data;
    return compactJson(message);
}

QString formatEventName(const QString& eventName)
{
    // Drops one character only: ".a.b" gives "a.b", its inner dot kept.
    if (eventName.startsWith(QLatin1Char('.')) || eventName.startsWith(QLatin1Char('\\')))
        return eventName.mid(1);
    QString formatted = eventName;
    formatted.replace(QLatin1Char('.'), QLatin1Char('\\'));
    return formatted;
}

QString excerptForDiagnostics(const QString& text)
{
    constexpr qsizetype Max = 200;
    if (text.size() <= Max)
        return text;
    // The count is the full length: 500 characters give the first 200, then "... (500
    // characters)".
    return text.left(Max) + QStringLiteral("... (%1 characters)").arg(text.size());
}
