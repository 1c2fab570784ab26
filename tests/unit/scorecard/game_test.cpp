// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "scorecard/game.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// Checks how a game is read from JSON: which values each member takes, what a missing or null one
// becomes, and the exact message for a wrong type. Most tests feed JSON text through one of two
// helpers, one for input that must be accepted and one that returns the error. The ordered JSON
// type matters, because arrays and objects are turned back into text with their members in the
// order given. Later tests cover values that are no object, extreme nesting and the fixed sample
// game.
Game parse(const std::string& text)
{
    // Malformed text makes Json::parse throw, which ends the test before the reader is reached.
    // Only well-formed JSON with a wrong content comes back as an error in the result.
    Result<Game> game = Game::read(Json::parse(text));
    // The streamed operand is evaluated only when the check fails, so error() is not called on a
    // successful result. The check does not stop the test; the empty game returned below lets the
    // caller's own checks run on.
    EXPECT_TRUE(game) << game.error().toStdString();
    return game ? *game : Game{};
}

std::string failureOf(const std::string& text)
{
    const Result<Game> game = Game::read(Json::parse(text));
    // The marker matches no expected message, so input that is accepted by mistake shows up as a
    // plain text difference.
    return game ? "(accepted)" : game.error().toStdString();
}

// The two leg members differ when missing: legsToPlay stays without a value, while legs becomes
// the text "0".
TEST(GameFromJson, EmptyObjectGivesEmptyTextsZeroLegsAndNoBlocks)
{
    const Game game = parse("{}");
    for (const QString* text :
         {&game.name, &game.tournamentName, &game.eventName, &game.board, &game.player1, &game.player2, &game.writer})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_FALSE(game.legsToPlay.has_value());
    EXPECT_EQ(game.legs, "0");
    EXPECT_FALSE(game.track180 || game.track171 || game.trackHighCheckout);
}

TEST(GameFromJson, ReadsEveryMemberAndIgnoresOthers)
{
    const Game game = parse(R"({"id": 99, "date": "2026-01-02", "name": "Final", "legs_to_play": 5,
        "tournament_name": "Cup", "event_name": "Men", "board": "B2", "player1": "Zoë Ørsted",
        "player2": "李 & Ann", "writer": "W", "legs": 3, "track_180": true, "track_171": false,
        "track_high_checkout": true})");
    EXPECT_EQ(game.name, "Final");
    // Comparing the optional itself, not its content, makes a missing value an ordinary failed
    // check.
    EXPECT_EQ(game.legsToPlay, 5);
    EXPECT_EQ(game.tournamentName, "Cup");
    EXPECT_EQ(game.eventName, "Men");
    EXPECT_EQ(game.board, "B2");
    EXPECT_EQ(game.player1, QStringLiteral("Zoë Ørsted"));
    EXPECT_EQ(game.player2, QStringLiteral("李 & Ann"));
    EXPECT_EQ(game.writer, "W");
    EXPECT_EQ(game.legs, "3");
    EXPECT_TRUE(game.track180);
    EXPECT_FALSE(game.track171);
    EXPECT_TRUE(game.trackHighCheckout);
}

// Null has to give the same results as leaving the member out. For legs that means "0", not the
// text "null", even though other JSON values are turned into their text form.
TEST(GameFromJson, NullMeansMissing)
{
    const Game game = parse(R"({"name": null, "legs_to_play": null, "player1": null, "legs": null,
        "track_180": null})");
    EXPECT_TRUE(game.name.isEmpty());
    EXPECT_TRUE(game.player1.isEmpty());
    EXPECT_FALSE(game.legsToPlay.has_value());
    EXPECT_EQ(game.legs, "0");
    EXPECT_FALSE(game.track180);
}

// Zero is a real value here and differs from a missing one. Both ends of the signed range are
// tried; one above the upper end is refused in the type error test below.
TEST(GameFromJson, LegsToPlayTakesAnyWholeNumberWithinSigned64Bits)
{
    EXPECT_EQ(parse(R"({"legs_to_play": 9223372036854775807})").legsToPlay, INT64_MAX);
    EXPECT_EQ(parse(R"({"legs_to_play": -9223372036854775808})").legsToPlay, INT64_MIN);
    EXPECT_EQ(parse(R"({"legs_to_play": 0})").legsToPlay, 0);
}

// Strings pass through untouched, so an empty one stays empty and outer spaces are kept. Whole
// numbers up to 18446744073709551615 stay exact; a larger one becomes a double, so
// 123456789012345678901 prints as 123456789012345680000.0. Doubles keep a decimal point in plain
// notation, which runs from 0.000001 to 1e20; the cases at 1e-7 and 1e21 switch to an exponent.
TEST(GameFromJson, LegsBecomesText)
{
    const struct
    {
        const char* json;
        const char* text;
    } cases[] = {
        {R"("7")", "7"},
        {"7", "7"},
        {"-12", "-12"},
        {"18446744073709551615", "18446744073709551615"},
        {"true", "true"},
        {"false", "false"},
        {R"("")", ""},
        {R"("  best of five ")", "  best of five "},
        {"5.0", "5.0"},
        {"5e0", "5.0"},
        {"-0.0", "-0.0"},
        {"2.5", "2.5"},
        {"0.1", "0.1"},
        {"1e20", "100000000000000000000.0"},
        {"123456789012345678901", "123456789012345680000.0"},
        {"1e21", "1e+21"},
        {"1.5e300", "1.5e+300"},
        {"0.000001", "0.000001"},
        {"1e-7", "1e-7"},
        {"-2.5e-9", "-2.5e-9"},
        {"0.30000000000000004", "0.30000000000000004"},
        // Arrays and objects: compact JSON text, member order kept.
        {R"([1, "a", {"z": null, "b": [2.0]}])", R"([1,"a",{"z":null,"b":[2.0]}])"},
        {"{}", "{}"},
    };
    for (const auto& c : cases) {
        // The value is pasted in as raw JSON, so a string case must bring its own quotes.
        const std::string json = std::string(R"({"legs": )") + c.json + "}";
        EXPECT_EQ(parse(json).legs.toStdString(), c.text) << json;
    }
}

// A message quotes the value as written back from the parsed form, not as typed: 1.50 appears as
// 1.5 and 1e2 as 100.0. The quote is cut after 60 characters, the opening quote mark or bracket
// included, and three dots follow. With several bad members only the first in reading order is
// reported, so legs_to_play wins over tournament_name.
TEST(GameFromJson, TypeErrorNamesTheMemberAndWhatItHolds)
{
    const struct
    {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"name": 12})", R"("name" must be a string or null, got number 12)"},
        {R"({"tournament_name": true})", R"("tournament_name" must be a string or null, got boolean true)"},
        {R"({"event_name": [1, "x"]})", R"("event_name" must be a string or null, got array [1,"x"])"},
        {R"({"board": {"n": 1}})", R"("board" must be a string or null, got object {"n":1})"},
        {R"({"player1": 1.50})", R"("player1" must be a string or null, got number 1.5)"},
        {R"({"player2": false})", R"("player2" must be a string or null, got boolean false)"},
        {R"({"writer": 0})", R"("writer" must be a string or null, got number 0)"},
        {R"({"legs_to_play": "5"})", R"("legs_to_play" must be a whole number within 64 bits or null, got string "5")"},
        {R"({"legs_to_play": 5.0})", R"("legs_to_play" must be a whole number within 64 bits or null, got number 5.0)"},
        {R"({"legs_to_play": 1e2})",
         R"("legs_to_play" must be a whole number within 64 bits or null, got number 100.0)"},
        {R"({"legs_to_play": 9223372036854775808})",
         R"("legs_to_play" must be a whole number within 64 bits or null, got number 9223372036854775808)"},
        {R"({"legs_to_play": true})",
         R"("legs_to_play" must be a whole number within 64 bits or null, got boolean true)"},
        {R"({"track_180": 1})", R"("track_180" must be true, false or null, got number 1)"},
        {R"({"track_171": "true"})", R"("track_171" must be true, false or null, got string "true")"},
        {R"({"track_high_checkout": []})", R"("track_high_checkout" must be true, false or null, got array [])"},
        // The documented reading order decides, not the order in the object.
        {R"({"track_180": 1, "writer": 2, "board": 3})", R"("board" must be a string or null, got number 3)"},
        {R"({"tournament_name": 1, "legs_to_play": "x", "name": null})",
         R"("legs_to_play" must be a whole number within 64 bits or null, got string "x")"},
        {R"({"track_high_checkout": 0, "legs": [1], "track_171": 0})",
         R"("track_171" must be true, false or null, got number 0)"},
        // Values that could flood a message are cut short.
        {R"({"legs_to_play": "0123456789012345678901234567890123456789012345678901234567890123456789"})",
         R"("legs_to_play" must be a whole number within 64 bits or null, got string "01234567890123456789012345678901234567890123456789012345678...)"},
        {R"({"board": [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29]})",
         R"("board" must be a string or null, got array [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,...)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.json), c.message) << c.json;
}

TEST(GameFromJson, RejectsAValueThatIsNotAnObject)
{
    const struct
    {
        // Held as a parsed value, not as text, because these cases call the reader directly. A
        // null is refused at this level, although it counts as missing inside a game; its message
        // says "null" twice, once for the type and once for the value.
        Json value;
        const char* reason;
    } cases[] = {
        {Json::array({1, 2}), "a game must be a JSON object, got array [1,2]"},
        {Json("game"), "a game must be a JSON object, got string \"game\""},
        {Json(), "a game must be a JSON object, got null null"},
    };
    for (const auto& c : cases) {
        const std::string dumped = c.value.dump();
        EXPECT_EQ(Game::read(c.value).error().toStdString(), c.reason) << dumped;
        // The throwing form, for the callers that still catch, says the same.
        try {
            Game::fromJson(c.value);
            // Without this line a call that returns normally would pass unnoticed. An exception of
            // another type is not caught here and fails the test as well.
            ADD_FAILURE() << "accepted " << dumped;
        } catch (const GameTypeError& e) {
            EXPECT_STREQ(e.what(), c.reason) << dumped;
        }
    }
}

// A print request is outside input: nesting a million deep must neither
// crash the text form of "legs" nor the message that quotes a bad member.
TEST(GameFromJson, DeeplyNestedValuesDoNotExhaustTheStack)
{
    // Code that recursed once per level would need a million nested calls, both for the text form
    // and for the quoted value.
    const int depth = 1'000'000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');

    const Game game = parse(R"({"legs": )" + nested + "}");
    // The text form of legs is not shortened: one million opening and one million closing brackets
    // all come back.
    EXPECT_EQ(game.legs.size(), 2 * depth);

    const std::string message = failureOf(R"({"name": )" + nested + "}");
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // The substr keeps a failure from printing a very long message.
    EXPECT_EQ(message.rfind(R"("name" must be a string or null, got array [[[[)", 0), 0u) << message.substr(0, 80);
    // The words before the value take 43 characters, the cut value 60 and the dots 3, which makes
    // 106 and leaves a little room.
    EXPECT_LT(message.size(), 120u);
}

// The card fit test also expects this sample to fit with nothing left off, so longer texts here
// can break that test too.
TEST(GameSample, HoldsTheFixedValues)
{
    const Game game = Game::sample();
    EXPECT_EQ(game.name, "Championship Final");
    EXPECT_EQ(game.legsToPlay, 3);
    EXPECT_EQ(game.tournamentName, "World Championship");
    EXPECT_EQ(game.eventName, "Championship Final");
    EXPECT_EQ(game.board, "Board 1");
    EXPECT_EQ(game.player1, "Teodor Ashcombe & john Doe");
    EXPECT_EQ(game.player2, "Osric Dunmere & jane Doe");
    EXPECT_EQ(game.writer, "John Smith");
    EXPECT_EQ(game.legs, "3");
    EXPECT_TRUE(game.track180 && game.track171 && game.trackHighCheckout);
}

} // namespace
