// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

// Deeper nesting than this is refused on reading. Nothing the station reads
// (service answers, channel authorisations, whispers, the preferences file,
// game files) nests more than a handful of levels, and the library copies
// and compares values recursively: with the bound, no value from outside can
// exhaust the stack however it is used afterwards.
constexpr int MaxJsonDepth = 256;

// The one way the station reads JSON. Fails, with a reason in `error`, on
// anything that is not one JSON text: bad syntax, invalid UTF-8, a lone
// surrogate escape, nesting beyond MaxJsonDepth, or a number the grammar
// allows but a double cannot hold (1e999, a 400-digit integer). The reason
// names a position, never the text around it: an answer may carry a token.
std::optional<Json> parseJson(std::string_view utf8, QString* error = nullptr);
std::optional<Json> parseJsonText(const QString& text, QString* error = nullptr);

// The one way the station writes JSON: compact, members in their order,
// non-ASCII characters as UTF-8, invalid UTF-8 replaced. Written without
// recursion, so a value of any depth is safe to write. Stops once `limit`
// bytes are written (for quoting a value in one diagnostic line).
std::string compactJsonUtf8(const Json& value, std::size_t limit = std::string::npos);
QString compactJson(const Json& value);
