#include "realtime/realtime_message.h"

namespace {

// Nesting beyond this is no protocol message; refusing it keeps the recursive
// parts of the JSON library (copying, writing) off deep stacks.
constexpr int MaxJsonDepth = 256;

bool nestsTooDeep(const std::string& text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxJsonDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

std::optional<Json> parseJsonText(const std::string& utf8)
{
    if (nestsTooDeep(utf8))
        return std::nullopt;
    Json value = Json::parse(utf8, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<RealtimeMessage> decodeRealtimeMessage(const QString& text, QString* problem)
{
    auto fail = [&](const char* why) -> std::optional<RealtimeMessage> {
        if (problem)
            *problem = QString::fromLatin1(why);
        return std::nullopt;
    };
    std::optional<Json> value = parseJsonText(text.toStdString());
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
            if (std::optional<Json> decoded = parseJsonText(message.data.get<std::string>()))
                message.data = std::move(*decoded);
        }
    }
    auto channel = value->find("channel");
    if (channel != value->end() && channel->is_string())
        message.channel = QString::fromStdString(channel->get<std::string>());
    return message;
}

std::string dumpJson(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QString encodeRealtimeMessage(const QString& event, const Json& data)
{
    Json message = Json::object();
    message["event"] = event.toStdString();
    message["data"] = data;
    return QString::fromStdString(dumpJson(message));
}

QString formatEventName(const QString& eventName)
{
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
    return text.left(Max) + QStringLiteral("... (%1 characters)").arg(text.size());
}
