// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/user.h"

#include <limits>
#include <string_view>

namespace {

using json = nlohmann::ordered_json;

// "an array", "an object", "a string" ...
std::string withArticle(const char* noun)
{
    // Only the first letter decides, which suits nlohmann's type names: "array" and "object" take
    // "an", "string" and "null" take "a".
    const bool vowel = std::string_view("aeiou").find(noun[0]) != std::string_view::npos;
    return std::string(vowel ? "an " : "a ") + noun;
}

std::string describe(const json& value)
{
    // 1.0 and 1e3 both parse as floats, and type_name() would call them just "number", hiding why
    // they were refused.
    if (value.is_number_float())
        return "a number with a fraction or exponent";
    if (value.is_number_unsigned())
        return "an integer too large for 64 bits";
    return withArticle(value.type_name());
}

// A null `value` means the member is absent; a JSON null is a present value and reads "a null".
QString typeError(const char* member, const char* expected, const json* value)
{
    return QString::fromStdString(std::string("type error: \"") + member + "\" must be " + expected + ", but it is "
                                  + (value ? describe(*value) : std::string("missing")));
}

// The pointer leads into `object`, so it is valid only while that object lives unchanged; nullptr
// means no such member.
const json* member(const json& object, const char* name)
{
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::optional<qint64> integerId(const json* value)
{
    // nlohmann keeps non-negative integers as unsigned; those above the
    // signed range do not fit.
    if (value && value->is_number_integer() && !value->is_number_unsigned())
        return value->get<std::int64_t>();
    // Compared as unsigned, before the cast, so nothing wraps: 9223372036854775807 is accepted,
    // 9223372036854775808 falls through to nullopt.
    if (value && value->is_number_unsigned()
        && value->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return std::int64_t(value->get<std::uint64_t>());
    return std::nullopt;
}

// An empty string is accepted; only a missing or non-string value gives nullopt.
std::optional<QString> text(const json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

Result<User> User::read(const json& object)
{
    // find() on a non-object yields end(), so without this check an array would be reported as a
    // missing "id".
    if (!object.is_object())
        return Result<User>::failure(QString::fromStdString(
            std::string("type error: the user must be a JSON object, but it is ") + withArticle(object.type_name())));
    const json* idValue = member(object, "id");
    const std::optional<qint64> userId = integerId(idValue);
    if (!userId)
        return Result<User>::failure(typeError("id", "an integer", idValue));
    const json* nameValue = member(object, "name");
    const std::optional<QString> name = text(nameValue);
    if (!name)
        return Result<User>::failure(typeError("name", "a string", nameValue));
    const json* emailValue = member(object, "email");
    const std::optional<QString> email = text(emailValue);
    if (!email)
        return Result<User>::failure(typeError("email", "a string", emailValue));
    return User{*userId, *name, *email};
}

// ordered_json keeps insertion order, so the assignments below fix the member order of the output.
json User::toJson() const
{
    json out = json::object();
    out["id"] = std::int64_t(id);
    out["name"] = name.toStdString();
    out["email"] = email.toStdString();
    return out;
}
