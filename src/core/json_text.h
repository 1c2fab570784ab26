#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Parses decoded response text as JSON. The error names only the position,
// never the text around it: an answer may carry a token.
std::optional<nlohmann::ordered_json> parseJsonText(const QString& text, QString* error);

// Compact JSON text, members in their order, non-ASCII characters as UTF-8.
QString compactJson(const nlohmann::ordered_json& value);
