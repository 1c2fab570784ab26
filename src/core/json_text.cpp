// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/json_text.h"

#include <vector>

namespace {

// Whether any array or object opens deeper than MaxJsonDepth. Counting
// brackets outside strings is exact for valid JSON, and invalid JSON is
// refused by the parser anyway.
bool nestsTooDeep(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // A backslash hides the next character, so in "a\"[" the inner quote does not end the
            // string and the bracket stays uncounted.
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
            // The 256th open bracket still passes; the 257th ends the scan at once.
            if (++depth > MaxJsonDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

std::string leafText(const Json& value)
{
    // With its default handler dump throws on invalid UTF-8; replace writes U+FFFD instead.
    // Callers pass scalars and member names, so dump has no nesting to recurse into.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

std::optional<Json> parseJson(std::string_view utf8, QString* error)
{
    // Checked before parsing, so that no value deeper than the bound is ever built.
    if (nestsTooDeep(utf8)) {
        setError(error, QStringLiteral("not valid JSON: nested deeper than %1 levels").arg(MaxJsonDepth));
        return std::nullopt;
    }
    try {
        return Json::parse(utf8);
    } catch (const nlohmann::json::parse_error& e) {
        // The exception's own message can quote input, so only its byte position is used.
        setError(error, QStringLiteral("not valid JSON: syntax error at byte %1").arg(e.byte));
    } catch (const nlohmann::json::out_of_range&) {
        // The library's number overflow (1e999, huge integers): the text is
        // JSON, but the value cannot be represented.
        setError(error, QStringLiteral("not valid JSON: a number too large to represent"));
    } catch (const nlohmann::json::exception&) {
        // Base class of the two above, so this handler has to come last.
        setError(error, QStringLiteral("not valid JSON"));
    }
    return std::nullopt;
}

std::optional<Json> parseJsonText(const QString& text, QString* error)
{
    // The text becomes UTF-8 first, so a reported position counts bytes: "é" counts as two.
    return parseJson(text.toStdString(), error);
}

std::string compactJsonUtf8(const Json& root, std::size_t limit)
{
    struct Frame
    {
        const Json* container;
        Json::const_iterator next;
    };
    std::string out;
    std::vector<Frame> stack;
    auto open = [&](const Json& value) {
        if (value.is_array() || value.is_object()) {
            out += value.is_array() ? '[' : '{';
            stack.push_back({&value, value.cbegin()});
        } else {
            out += leafText(value);
        }
    };
    open(root);
    // The limit is tested between steps: a long string is written whole even if it passes the
    // limit, and stopping here leaves the open brackets unclosed.
    while (!stack.empty() && out.size() < limit) {
        Frame& top = stack.back();
        if (top.next == top.container->cend()) {
            out += top.container->is_array() ? ']' : '}';
            stack.pop_back();
            continue;
        }
        if (top.next != top.container->cbegin())
            out += ',';
        // Step past this element before open() pushes a frame, so the walk resumes at the next
        // one. {"a":[1,2]} writes {, "a":, [, 1, then ,2, ] and }.
        const auto it = top.next++;
        // Wrapping the key as a JSON string gets it quoted and escaped; key() is valid on object
        // iterators only.
        if (top.container->is_object())
            out += leafText(Json(it.key())) + ':';
        open(*it); // may invalidate `top`
    }
    return out;
}

QString compactJson(const Json& value)
{
    return QString::fromStdString(compactJsonUtf8(value));
}
