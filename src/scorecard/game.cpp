// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "scorecard/game.h"

#include "core/json_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A real number as its shortest decimal text that reads back as the same
// double, in the notation JSON and ECMAScript use (plain digits from 1e-6 up
// to 1e21, exponent form outside), with ".0" after a whole number in plain
// digits so that 5.0 does not read as the integer 5.
std::string realNumberText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    // Zero is handled apart because a comparison cannot tell -0.0 from 0.0; only the sign bit
    // keeps them distinct.
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";

    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double.
    // That is at most 24 characters in this form, so the buffer cannot run out and the error code
    // need not be looked at.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const auto e = scientific.find('e');
    std::string sign;
    std::string digits;
    // Collects the digits without sign and point, so that the branches below only have to place
    // the point: -12.5 arrives as "-1.25e+01" and leaves the sign "-" and the digits "125".
    for (std::size_t i = 0; i < e; ++i) {
        if (scientific[i] == '-')
            sign = "-";
        else if (scientific[i] != '.')
            digits += scientific[i];
    }
    // stoi takes the sign and the leading zero of an exponent such as "+03" or "-07".
    const int exponent = std::stoi(scientific.substr(e + 1));
    const int k = int(digits.size());
    const int n = exponent + 1; // value = 0.digits x 10^n

    // Whole numbers: 1500 has the digits "15" and n = 4, so two zeros are added for "1500.0".
    if (k <= n && n <= 21)
        return sign + digits + std::string(n - k, '0') + ".0";
    // The point falls inside the digits: 12.5 has "125" and n = 2. The branch above has already
    // taken k <= n, so at least one digit follows the point.
    if (0 < n && n <= 21)
        return sign + digits.substr(0, n) + "." + digits.substr(n);
    // Small fractions: 0.00015 has "15" and n = -3, so three zeros follow the point. The limit
    // makes 1e-6 (n = -5) the smallest power of ten written plainly.
    if (-6 < n && n <= 0)
        return sign + "0." + std::string(-n, '0') + digits;
    // Exponent form with one digit before the point: 1e21 gives "1e+21" and 1.5e-7 gives "1.5e-7".
    std::string text = sign + digits.substr(0, 1);
    if (k > 1)
        text += "." + digits.substr(1);
    return text + "e" + (n - 1 < 0 ? "-" : "+") + std::to_string(std::abs(n - 1));
}

// Long or deeply nested values are cut so that one hostile member cannot
// flood the diagnostic line that quotes it.
constexpr std::size_t QuoteLimit = 60;

std::string quoted(const Json& value)
{
    std::string text;
    if (value.is_array() || value.is_object()) {
        // One more than the limit tested below, so a text that fills it is still too long and gets
        // its dots.
        text = compactJsonUtf8(value, QuoteLimit + 1);
    } else if (value.is_number_float()) {
        text = realNumberText(value.get<double>());
    } else {
        text = compactJsonUtf8(value);
    }
    if (text.size() > QuoteLimit)
        text = text.substr(0, QuoteLimit) + "...";
    return text;
}

// The library has separate types for signed, unsigned and floating numbers; all three fall to the
// default and are called "number".
std::string kindOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string: return "string";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::array: return "array";
    case Json::value_t::object: return "object";
    case Json::value_t::null: return "null";
    default: return "number";
    }
}

// A missing member and one set to null look the same to the callers, which then use their default.
// The pointer leads into `object` and is good only while that stays alive and unchanged.
const Json* memberOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Reads the members one by one and keeps the first problem: the members
// are read in the documented order, so that is the one a person is told.
class MemberReader
{
public:
    explicit MemberReader(const Json& object)
        : m_object(object)
    { }

    const std::optional<std::string>& problem() const { return m_problem; }

    // A value of the wrong type is noted and read as empty, so reading goes on. The caller must
    // look at problem() before it uses what was read.
    QString text(const char* key)
    {
        const Json* value = memberOf(m_object, key);
        if (!value)
            return {};
        if (!value->is_string()) {
            reject(key, "a string or null", *value);
            return {};
        }
        return QString::fromStdString(value->get_ref<const std::string&>());
    }

    bool flag(const char* key)
    {
        const Json* value = memberOf(m_object, key);
        if (!value)
            return false;
        if (!value->is_boolean()) {
            reject(key, "true, false or null", *value);
            return false;
        }
        return value->get<bool>();
    }

    std::optional<qint64> legsToPlay()
    {
        const char* key = "legs_to_play";
        const Json* value = memberOf(m_object, key);
        if (!value)
            return std::nullopt;
        // True for signed and unsigned integers but not for 3.0, which is a float to the library
        // and is rejected.
        if (value->is_number_integer()) {
            if (!value->is_number_unsigned())
                return value->get<std::int64_t>();
            // Only an unsigned value can exceed qint64. 9223372036854775807 still fits; one more
            // falls through to the rejection instead of wrapping to a negative number.
            const auto n = value->get<std::uint64_t>();
            if (n <= std::uint64_t(std::numeric_limits<qint64>::max()))
                return qint64(n);
        }
        reject(key, "a whole number within 64 bits or null", *value);
        return std::nullopt;
    }

private:
    void reject(const char* member, const char* allowed, const Json& value)
    {
        // Later problems are dropped, so the order of the calls in Game::read decides which one is
        // told. A board of 5 gives: "board" must be a string or null, got number 5.
        if (!m_problem)
            m_problem =
                std::string("\"") + member + "\" must be " + allowed + ", got " + kindOf(value) + " " + quoted(value);
    }

    // A reference, not a copy: the JSON object must outlive the reader.
    const Json& m_object;
    std::optional<std::string> m_problem;
};

// Accepts every type, so this member never makes a game fail: missing or null gives "0", the
// integer 3 gives "3", the real 3.0 gives "3.0" and true gives "true". A string is taken as it is,
// without quotes, even when empty.
QString legsMember(const Json& object)
{
    const Json* value = memberOf(object, "legs");
    if (!value)
        return QStringLiteral("0");
    switch (value->type()) {
    case Json::value_t::string: return QString::fromStdString(value->get_ref<const std::string&>());
    case Json::value_t::number_float: return QString::fromStdString(realNumberText(value->get<double>()));
    case Json::value_t::array:
    case Json::value_t::object: return compactJson(*value);
    default: // integers and booleans print as JSON writes them
        return compactJson(*value);
    }
}

} // namespace

Result<Game> Game::read(const nlohmann::ordered_json& object)
{
    if (!object.is_object())
        return Result<Game>::failure(
            QString::fromStdString("a game must be a JSON object, got " + kindOf(object) + " " + quoted(object)));

    MemberReader member(object);
    Game game;
    game.name = member.text("name");
    game.legsToPlay = member.legsToPlay();
    game.tournamentName = member.text("tournament_name");
    game.eventName = member.text("event_name");
    game.board = member.text("board");
    game.player1 = member.text("player1");
    game.player2 = member.text("player2");
    game.writer = member.text("writer");
    game.legs = legsMember(object);
    game.track180 = member.flag("track_180");
    game.track171 = member.flag("track_171");
    game.trackHighCheckout = member.flag("track_high_checkout");
    if (member.problem())
        return Result<Game>::failure(QString::fromStdString(*member.problem()));
    return game;
}

// The same reading as read(), for callers that want an exception instead of a Result; the message
// is the same text.
Game Game::fromJson(const nlohmann::ordered_json& object)
{
    Result<Game> game = read(object);
    if (!game)
        throw GameTypeError(game.error().toStdString());
    return *std::move(game);
}

Game Game::sample()
{
    Game game;
    game.name = QStringLiteral("Championship Final");
    game.legsToPlay = 3;
    game.tournamentName = QStringLiteral("World Championship");
    game.eventName = QStringLiteral("Championship Final");
    game.board = QStringLiteral("Board 1");
    game.player1 = QStringLiteral("Teodor Ashcombe & john Doe");
    game.player2 = QStringLiteral("Osric Dunmere & jane Doe");
    game.writer = QStringLiteral("John Smith");
    // The legs text and legsToPlay are separate members and neither is derived from the other, so
    // the sample sets both.
    game.legs = QStringLiteral("3");
    game.track180 = true;
    game.track171 = true;
    game.trackHighCheckout = true;
    return game;
}

// Writes all members, empty ones too, in the order of these assignments, which ordered_json keeps.
// An unset legsToPlay becomes null, which read() takes as unset again, and an empty legs text
// stays a string, so it does not come back as "0".
nlohmann::ordered_json Game::toJson() const
{
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["legs_to_play"] = legsToPlay ? Json(*legsToPlay) : Json();
    j["tournament_name"] = tournamentName.toStdString();
    j["event_name"] = eventName.toStdString();
    j["board"] = board.toStdString();
    j["player1"] = player1.toStdString();
    j["player2"] = player2.toStdString();
    j["writer"] = writer.toStdString();
    j["legs"] = legs.toStdString();
    j["track_180"] = track180;
    j["track_171"] = track171;
    j["track_high_checkout"] = trackHighCheckout;
    return j;
}

std::optional<Game> Game::fromJsonText(const QString& text, QString* problem)
{
    QString why;
    // Text that parses but is no valid game is reported by read(), through toOptional; only text
    // that does not parse goes on to the lines below.
    if (const auto object = parseJsonText(text, &why))
        return read(*object).toOptional(problem);
    // `problem` may be null here when the caller does not want the reason. The general text stands
    // in when the parser gave none.
    if (problem)
        *problem = why.isEmpty() ? QStringLiteral("not JSON") : why;
    return std::nullopt;
}
