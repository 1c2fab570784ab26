#include "signin/user.h"

#include <limits>
#include <string_view>

namespace {

using json = nlohmann::ordered_json;

// "an array", "an object", "a string" ...
std::string withArticle(const char* noun)
{
    const bool vowel = std::string_view("aeiou").find(noun[0]) != std::string_view::npos;
    return std::string(vowel ? "an " : "a ") + noun;
}

std::string describe(const json& value)
{
    if (value.is_number_float())
        return "a number with a fraction or exponent";
    if (value.is_number_unsigned())
        return "an integer too large for 64 bits";
    return withArticle(value.type_name());
}

[[noreturn]] void typeError(const char* member, const char* expected, const json* value)
{
    throw UserTypeError(std::string("type error: \"") + member + "\" must be " + expected + ", but it is "
                        + (value ? describe(*value) : std::string("missing")));
}

const json* member(const json& object, const char* name)
{
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

QString text(const json& object, const char* name)
{
    const json* v = member(object, name);
    if (!v || !v->is_string())
        typeError(name, "a string", v);
    return QString::fromStdString(v->get<std::string>());
}

} // namespace

User User::fromJson(const json& object)
{
    if (!object.is_object())
        throw UserTypeError(std::string("type error: the user must be a JSON object, but it is ")
                            + withArticle(object.type_name()));
    User user;
    const json* id = member(object, "id");
    // nlohmann keeps non-negative integers as unsigned; those above the
    // signed range do not fit.
    if (id && id->is_number_integer() && !id->is_number_unsigned())
        user.id = id->get<std::int64_t>();
    else if (id && id->is_number_unsigned()
             && id->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        user.id = std::int64_t(id->get<std::uint64_t>());
    else
        typeError("id", "an integer", id);
    user.name = text(object, "name");
    user.email = text(object, "email");
    return user;
}

json User::toJson() const
{
    json out = json::object();
    out["id"] = std::int64_t(id);
    out["name"] = name.toStdString();
    out["email"] = email.toStdString();
    return out;
}
