// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/channel_seal.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Verdict = ChannelSeal::Verdict;

const QString Status = QStringLiteral("client-station-status");
const QString Code = QStringLiteral("harbour-lights-42");
constexpr qint64 Start = 1'767'225'600'000; // 2026-01-01, ms since the epoch
constexpr qint64 FiveMinutes = 5 * 60 * 1000;

const char* nameOf(Verdict v)
{
    switch (v) {
    case Verdict::Accepted:
        return "Accepted";
    case Verdict::Unsealed:
        return "Unsealed";
    case Verdict::Forged:
        return "Forged";
    case Verdict::Stale:
        return "Stale";
    case Verdict::Replayed:
        return "Replayed";
    }
    return "?";
}

// An announcement as a station sends it: nested members included, so a
// change or a reordering deep inside is covered too.
Json announcement()
{
    return Json{{"id", "m-bar"},
                {"name", "Bar laptop"},
                {"boards", "9-16"},
                {"printers", Json::array({Json{{"name", "Roll B"}, {"ready", true}, {"problem", ""}}})},
                {"version", "1.0.0"},
                {"every_card", false},
                {"reason", "periodic"}};
}

// The same members in the reverse order, at every level.
Json reversed(const Json& value)
{
    if (value.is_object()) {
        Json out = Json::object();
        std::vector<std::pair<std::string, Json>> members;
        for (const auto& [key, member] : value.items())
            members.emplace_back(key, member);
        for (auto it = members.rbegin(); it != members.rend(); ++it)
            out[it->first] = reversed(it->second);
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& element : value)
            out.push_back(reversed(element));
        return out;
    }
    return value;
}

// Two stations of one venue, each with its own seal, on one wall clock the
// test moves.
struct Venue
{
    qint64 now = Start;
    ChannelSeal sender{[this] { return now; }};
    ChannelSeal receiver{[this] { return now; }};
};

struct Case
{
    const char* name;
    QString senderCode;
    QString receiverCode;
    // What happens to the sealed payload on its way (none: nothing).
    std::function<void(Json&)> onTheWay;
    Verdict expected;
    // The receiver's clock against the sender's at sealing.
    qint64 receiverClockOffsetMs = 0;
    // The event the receiver thinks it heard; empty: the one sealed.
    QString heardAs = {};
};

TEST(ChannelSeal, OpensWhatTheSameCodeSealedAndNothingElse)
{
    const Case cases[] = {
        {"sealed and accepted", Code, Code, {}, Verdict::Accepted},
        {"no code on either side", QString(), QString(), {}, Verdict::Accepted},
        {"receiver without a code takes a sealed event", Code, QString(), {}, Verdict::Accepted},
        {"sender without a code", QString(), Code, {}, Verdict::Unsealed},
        {"seal stripped on the way", Code, Code, [](Json& p) { p.erase("seal"); }, Verdict::Unsealed},
        {"another code", QStringLiteral("harbour-lights-43"), Code, {}, Verdict::Forged},
        {"member changed after sealing", Code, Code, [](Json& p) { p["boards"] = "1-99"; }, Verdict::Forged},
        {"member added after sealing", Code, Code, [](Json& p) { p["every_card"] = true; }, Verdict::Forged},
        {"nested member changed", Code, Code, [](Json& p) { p["printers"][0]["ready"] = false; },
         Verdict::Forged},
        {"member removed", Code, Code, [](Json& p) { p.erase("boards"); }, Verdict::Forged},
        {"seal's time moved", Code, Code, [](Json& p) { p["seal"]["t"] = Start + 1; }, Verdict::Forged},
        {"seal's counter moved", Code, Code, [](Json& p) { p["seal"]["n"] = 7; }, Verdict::Forged},
        {"sealed for another event", Code, Code, {}, Verdict::Forged, 0,
         QStringLiteral("client-card-taken")},
        {"members in another order", Code, Code, [](Json& p) { p = reversed(p); }, Verdict::Accepted},
        {"sent through text and back", Code, Code, [](Json& p) { p = Json::parse(p.dump()); }, Verdict::Accepted},
        {"receiver's clock five minutes ahead", Code, Code, {}, Verdict::Accepted, FiveMinutes},
        {"receiver's clock five minutes behind", Code, Code, {}, Verdict::Accepted, -FiveMinutes},
        {"sealed too long ago", Code, Code, {}, Verdict::Stale, FiveMinutes + 1},
        {"sealed in the future", Code, Code, {}, Verdict::Stale, -FiveMinutes - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Venue venue;
        venue.sender.setCode(c.senderCode);
        venue.receiver.setCode(c.receiverCode);
        Json payload = venue.sender.seal(Status, announcement());
        if (c.onTheWay)
            c.onTheWay(payload);
        venue.now += c.receiverClockOffsetMs;
        const QString heardAs = c.heardAs.isEmpty() ? Status : c.heardAs;
        EXPECT_STREQ(nameOf(venue.receiver.open(heardAs, payload)), nameOf(c.expected));
    }
}

// A seal is one member beside the payload's own, which stay as they were.
TEST(ChannelSeal, ASealIsAddedBesideThePayloadAndOnlyWithACode)
{
    Venue venue;
    EXPECT_EQ(venue.sender.seal(Status, announcement()), announcement());

    venue.sender.setCode(Code);
    const Json first = venue.sender.seal(Status, announcement());
    const Json second = venue.sender.seal(Status, announcement());
    Json withoutSeal = first;
    withoutSeal.erase("seal");
    EXPECT_EQ(withoutSeal, announcement());
    const Json& seal = first.at("seal");
    EXPECT_EQ(seal.at("t"), Start);
    EXPECT_EQ(seal.at("n"), 1);
    EXPECT_EQ(second.at("seal").at("n"), 2);
    EXPECT_EQ(seal.at("s").get<std::string>().size(), 16u);
    EXPECT_EQ(seal.at("s"), second.at("seal").at("s"));
    EXPECT_EQ(seal.at("mac").get<std::string>().size(), 64u);
    EXPECT_NE(seal.at("mac"), second.at("seal").at("mac"));
    // Sealing again replaces a seal rather than covering it.
    EXPECT_EQ(venue.receiver.open(Status, venue.sender.seal(Status, first)), Verdict::Accepted);

    // Each station (and each start of one) is a session of its own.
    ChannelSeal other;
    other.setCode(Code);
    EXPECT_NE(other.seal(Status, announcement()).at("seal").at("s"), seal.at("s"));

    venue.sender.setCode(QString());
    EXPECT_FALSE(venue.sender.hasCode());
    EXPECT_FALSE(venue.sender.seal(Status, announcement()).contains("seal"));
}

// An event heard again (a replay by someone who saw it, or a relay that
// sends it twice) counts once; each session counts on its own.
TEST(ChannelSeal, EachSessionsCounterOnlyGoesUp)
{
    Venue venue;
    ChannelSeal restarted{[&venue] { return venue.now; }};
    for (ChannelSeal* seal : {&venue.sender, &venue.receiver, &restarted})
        seal->setCode(Code);

    const Json first = venue.sender.seal(Status, announcement());
    const Json second = venue.sender.seal(Status, announcement());
    const Json third = venue.sender.seal(Status, announcement());
    const Json fromRestart = restarted.seal(Status, announcement());

    EXPECT_EQ(venue.receiver.open(Status, second), Verdict::Accepted);
    EXPECT_EQ(venue.receiver.open(Status, second), Verdict::Replayed);
    // Older than the newest heard: a copy held back, never seen here, is
    // still refused.
    EXPECT_EQ(venue.receiver.open(Status, first), Verdict::Replayed);
    // Another station's first event is not measured by this one's counter.
    EXPECT_EQ(venue.receiver.open(Status, fromRestart), Verdict::Accepted);
    EXPECT_EQ(venue.receiver.open(Status, third), Verdict::Accepted);
    EXPECT_EQ(venue.receiver.open(Status, fromRestart), Verdict::Replayed);

    // A refused event leaves the counter where it was.
    Json forged = venue.sender.seal(Status, announcement());
    forged["boards"] = "1-99";
    EXPECT_EQ(venue.receiver.open(Status, forged), Verdict::Forged);
    EXPECT_EQ(venue.receiver.open(Status, venue.sender.seal(Status, announcement())), Verdict::Accepted);
}

// The sessions remembered are bounded; the one that goes is the one heard
// least recently, not the first heard.
TEST(ChannelSeal, RemembersTheSessionsHeardMostRecently)
{
    Venue venue;
    venue.receiver.setCode(Code);
    std::vector<std::unique_ptr<ChannelSeal>> stations;
    std::vector<Json> firstOf;
    auto newStation = [&] {
        stations.push_back(std::make_unique<ChannelSeal>([&venue] { return venue.now; }));
        stations.back()->setCode(Code);
        firstOf.push_back(stations.back()->seal(Status, announcement()));
        EXPECT_EQ(venue.receiver.open(Status, firstOf.back()), Verdict::Accepted);
    };
    for (std::size_t i = 0; i < ChannelSeal::MaxSessions; ++i)
        newStation();
    // The first is heard again: now the second is the least recent.
    EXPECT_EQ(venue.receiver.open(Status, stations[0]->seal(Status, announcement())), Verdict::Accepted);
    newStation();

    EXPECT_EQ(venue.receiver.open(Status, firstOf[0]), Verdict::Replayed);
    EXPECT_EQ(venue.receiver.open(Status, firstOf[2]), Verdict::Replayed);
    EXPECT_EQ(venue.receiver.open(Status, firstOf.back()), Verdict::Replayed);
    // Forgotten, so only the time still bounds its replay.
    EXPECT_EQ(venue.receiver.open(Status, firstOf[1]), Verdict::Accepted);
}

// Whatever a member of the channel writes in place of a seal is refused, and
// nothing it holds is thrown, copied or kept.
TEST(ChannelSeal, HostileSealsAreForgeries)
{
    const struct
    {
        const char* name;
        std::function<void(Json&)> change;
        Verdict expected = Verdict::Forged;
    } cases[] = {
        {"seal is a string", [](Json& s) { s = "sealed"; }},
        {"seal is null", [](Json& s) { s = nullptr; }},
        {"seal is an array", [](Json& s) { s = Json::array({1, 2, 3}); }},
        {"seal is empty", [](Json& s) { s = Json::object(); }},
        {"time is text", [](Json& s) { s["t"] = std::to_string(Start); }},
        {"time is a fraction", [](Json& s) { s["t"] = double(Start) + 0.5; }},
        {"time is negative", [](Json& s) { s["t"] = -Start; }},
        {"time is enormous", [](Json& s) { s["t"] = 1e300; }},
        {"time is the largest whole number", [](Json& s) { s["t"] = UINT64_MAX; }},
        {"counter is negative", [](Json& s) { s["n"] = -1; }},
        {"counter is zero", [](Json& s) { s["n"] = 0; }},
        {"counter is the largest whole number", [](Json& s) { s["n"] = UINT64_MAX; }},
        {"counter is the smallest whole number", [](Json& s) { s["n"] = INT64_MIN; }},
        {"counter is a boolean", [](Json& s) { s["n"] = true; }},
        {"session is a number", [](Json& s) { s["s"] = 12345678; }},
        {"session is too long", [](Json& s) { s["s"] = std::string(1 << 20, 'a'); }},
        {"session is not hex", [](Json& s) { s["s"] = "zzzzzzzzzzzzzzzz"; }},
        {"session in capitals", [](Json& s) { s["s"] = "ABCDEF0123456789"; }},
        {"mac is an object", [](Json& s) { s["mac"] = Json{{"hex", "00"}}; }},
        {"mac is huge", [](Json& s) { s["mac"] = std::string(8 << 20, 'f'); }},
        {"mac of the right length but not hex", [](Json& s) { s["mac"] = std::string(64, 'x'); }},
        {"mac is missing", [](Json& s) { s.erase("mac"); }},
        {"mac is empty", [](Json& s) { s["mac"] = ""; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Venue venue;
        venue.sender.setCode(Code);
        venue.receiver.setCode(Code);
        Json payload = venue.sender.seal(Status, announcement());
        c.change(payload["seal"]);
        EXPECT_STREQ(nameOf(venue.receiver.open(Status, payload)), nameOf(c.expected));
        // Nothing about it was remembered: the genuine seal still opens.
        EXPECT_EQ(venue.receiver.open(Status, venue.sender.seal(Status, announcement())), Verdict::Accepted);
    }

    Venue venue;
    venue.receiver.setCode(Code);
    for (const Json& notAnObject : {Json(nullptr), Json::array({1}), Json("text"), Json(3)})
        EXPECT_EQ(venue.receiver.open(Status, notAnObject), Verdict::Unsealed);
}

// However many are refused, the diagnostics get one line a minute, and the
// refusals between two lines are counted into the second.
TEST(ChannelSeal, RefusalsAreSaidAtMostOnceAMinute)
{
    ChannelSeal seal;
    const qint64 minute = ChannelSeal::RefusalLineSpacingMs;
    EXPECT_EQ(seal.refusalLine(Verdict::Accepted, 0), std::nullopt);

    const struct
    {
        Verdict verdict;
        qint64 atMs;
        std::optional<QString> line;
    } steps[] = {
        {Verdict::Unsealed, 1000, QStringLiteral("Station message ignored: not sealed with a venue code")},
        {Verdict::Unsealed, 2000, std::nullopt},
        {Verdict::Forged, 30000, std::nullopt},
        {Verdict::Accepted, 40000, std::nullopt},
        {Verdict::Unsealed, 1000 + minute - 1, std::nullopt},
        {Verdict::Replayed, 1000 + minute,
         QStringLiteral("Station messages ignored: 2 not sealed with a venue code; 1 sealed with another venue "
                        "code or altered; 1 replayed (a copy of one already received) (4 since the last such "
                        "line)")},
        {Verdict::Stale, 1000 + minute + 1, std::nullopt},
        // Quiet for an hour: the next refusal is said at once, with the one
        // still unsaid.
        {Verdict::Stale, 1000 + 60 * minute,
         QStringLiteral("Station messages ignored: 2 sealed more than 5 minutes off this station's clock (2 since "
                        "the last such line)")},
        {Verdict::Forged, 1000 + 61 * minute,
         QStringLiteral("Station message ignored: sealed with another venue code or altered")},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.atMs);
        EXPECT_EQ(seal.refusalLine(step.verdict, step.atMs), step.line);
    }

    // A flood: one line, not thousands.
    int lines = 0;
    for (qint64 ms = 0; ms < 10 * 1000; ++ms)
        lines += seal.refusalLine(Verdict::Forged, 2000 + 70 * minute + ms).has_value();
    EXPECT_EQ(lines, 1);
}

} // namespace
