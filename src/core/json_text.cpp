#include "core/json_text.h"

std::optional<nlohmann::ordered_json> parseJsonText(const QString& text, QString* error)
{
    try {
        return nlohmann::ordered_json::parse(text.toStdString());
    } catch (const nlohmann::json::parse_error& e) {
        if (error)
            *error = QStringLiteral("The answer is not valid JSON (at byte %1)").arg(e.byte);
        return std::nullopt;
    }
}

QString compactJson(const nlohmann::ordered_json& value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
