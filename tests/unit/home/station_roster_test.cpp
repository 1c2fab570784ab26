// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/station_roster.h"

#include "desk/station_directory.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// Dereferences the parse result with no check, so the text must be one that BoardSet::parse
// accepts.
BoardSet boards(const char* text)
{
    return *BoardSet::parse(QString::fromUtf8(text));
}

// One of the other stations in a row. Its silence is given as an age, so a row does not depend on
// the value chosen for now.
struct Other
{
    const char* id;
    const char* boards; // "" for none
    qint64 agoMs;
};

// One card's board and the stations around it, seen from the station called self; prints is the id
// of the station expected to take the card.
struct DecisionCase
{
    const char* what;
    const char* selfId;
    const char* selfBoards;
    // Set for this station alone and passed beside its view, not as part of it.
    bool everyCard;
    std::vector<Other> others;
    const char* board;
    const char* prints;
};

} // namespace

// Stations that know of each other must reach the same answer separately, or a card comes out
// twice or not at all. The overlap rows therefore ask from both sides: board 6 lies in 1-8 and in
// 5-12, and "a" is expected whether it is self or the other.
TEST(StationDecision, EachCardHasExactlyTheOneStationTheRuleNames)
{
    // Larger than the longest age in the rows, so now minus agoMs stays positive.
    const qint64 now = 1'000'000;
    // The rows at 75 s pin the edge: last heard at 925'000 is gone and board 12 falls to "b",
    // while last heard at 925'001 is still live and "a" keeps it.
    const std::vector<DecisionCase> cases = {
        {"alone, no routes: the catch-all", "b", "", false, {}, "Board 3", "b"},
        {"alone, a board no route names", "b", "1-8", false, {}, "Stage", "b"},
        {"own board", "b", "1-8", false, {{"a", "9-16", 0}}, "Board 3", "b"},
        {"the other's board, first number", "b", "1-8", false, {{"a", "9-16", 0}}, "board 12", "a"},
        {"a bare number", "b", "1-8", false, {{"a", "9-16", 0}}, "12", "a"},
        {"no station names it: smallest id", "b", "1-8", false, {{"a", "9-16", 0}}, "Stage", "a"},
        {"empty board text: smallest id", "b", "1-8", false, {{"a", "9-16", 0}}, "", "a"},
        {"catch-all is this station", "a", "1-8", false, {{"b", "9-16", 0}}, "Board 40", "a"},
        {"overlap: smallest owner", "b", "1-8", false, {{"a", "5-12", 0}}, "6", "a"},
        {"overlap, this station smaller", "a", "1-8", false, {{"b", "5-12", 0}}, "6", "a"},
        {"a routed board beats a smaller catch-all", "z", "1-8", false, {{"a", "", 0}}, "3", "z"},
        {"named board, any case", "b", "Stage", false, {{"a", "1-8", 0}}, "STAGE", "b"},
        {"gone at 75 s: its boards to the catch-all", "b", "1-8", false, {{"a", "9-16", 75'000}}, "12", "b"},
        {"still live just before 75 s", "b", "1-8", false, {{"a", "9-16", 74'999}}, "12", "a"},
        {"a gone station is no catch-all", "b", "1-8", false, {{"a", "", 80'000}}, "Stage", "b"},
        {"three stations", "m", "17-24", false, {{"k", "1-8", 0}, {"x", "9-16", 1000}}, "Board 10", "x"},
        {"three, none names it", "m", "17-24", false, {{"x", "1-8", 0}, {"k", "9-16", 0}}, "Stage", "k"},
        {"print every card here", "c", "", true, {{"a", "1-8", 0}}, "3", "c"},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<StationView> others;
        // An empty text skips the parser and becomes a default BoardSet, a station with no routes.
        for (const Other& o : c.others)
            others.push_back({QString::fromUtf8(o.id), *o.boards ? boards(o.boards) : BoardSet(), now - o.agoMs});
        // Self is given time 0, far more than 75 s before now, and still has to win its rows: a
        // station's own age must not count it as gone.
        const StationView self{QString::fromUtf8(c.selfId), *c.selfBoards ? boards(c.selfBoards) : BoardSet(), 0};
        // The board text goes through boardKeyOf first, which is how "board 12" and "12" find the
        // same range and "STAGE" finds "Stage".
        EXPECT_EQ(stationForBoard(boardKeyOf(QString::fromUtf8(c.board)), self, c.everyCard, others, now),
                  QString::fromUtf8(c.prints));
    }
}

TEST(StationAnnouncementForm, WhatIsSentReadsBackTheSame)
{
    StationAnnouncement a;
    a.id = QStringLiteral("0b6f3c1e-2d4f-4c59-9a8e-0c2b1d3e4f50");
    a.name = QStringLiteral("Bar laptop");
    a.boards = boards("9-16, Bar");
    a.printers = {{QStringLiteral("Roll A"), true, QString()},
                  {QStringLiteral("Roll B"), false, QStringLiteral("paused")}};
    a.version = QStringLiteral("1.2.0");
    a.printsEveryCard = true;
    a.reason = AnnouncementReason::Joined;
    QString problem;
    const auto back = StationAnnouncement::fromJson(a.toJson(), &problem);
    // Stops here on failure, since the lines below dereference the result.
    ASSERT_TRUE(back) << problem.toStdString();
    EXPECT_TRUE(back->sameStateAs(a));
    // Checked on its own, so the test does not rely on sameStateAs comparing the reason.
    EXPECT_EQ(back->reason, AnnouncementReason::Joined);
    // The exact text is pinned as well: a key renamed in both writer and reader would pass the
    // round trip but not this.
    EXPECT_EQ(
        QString::fromStdString(a.toJson().dump()),
        QStringLiteral(R"({"id":"0b6f3c1e-2d4f-4c59-9a8e-0c2b1d3e4f50","name":"Bar laptop","boards":"9-16, Bar",)"
                       R"("printers":[{"name":"Roll A","ready":true,"problem":""},{"name":"Roll B","ready":false,)"
                       R"("problem":"paused"}],"version":"1.2.0","every_card":true,"reason":"joined"})"));
}

TEST(StationAnnouncementForm, AnythingOutsideTheBoundsIsRefusedWithWhy)
{
    const Json good = Json{{"id", "a1"}, {"name", "Bar"}, {"boards", "9-16"}};
    Json manyPrinters = good;
    manyPrinters["printers"] = Json::array();
    // The loop runs to the limit inclusive, which makes one printer too many.
    for (int i = 0; i <= MaxStationPrinters; ++i)
        manyPrinters["printers"].push_back(Json{{"name", "P"}, {"ready", true}});
    Json huge = good;
    // The padding alone fills the whole allowance, so the keys around it push the announcement
    // over.
    huge["padding"] = std::string(MaxAnnouncementBytes, 'x');
    const std::vector<std::tuple<const char*, Json, const char*>> cases = {
        {"not an object", Json::array({1}), "not a JSON object"},
        {"no id", Json{{"name", "Bar"}}, "no \"id\""},
        {"empty id", Json{{"id", " "}}, "\"id\" is empty"},
        {"id a number", Json{{"id", 5}}, "\"id\" is not text"},
        {"id too long", Json{{"id", std::string(MaxStationIdChars + 1, 'a')}}, "\"id\" is longer"},
        {"name too long", Json{{"id", "a"}, {"name", std::string(MaxStationNameChars + 1, 'n')}}, "\"name\" is longer"},
        {"control character", Json{{"id", "a"}, {"name", "Bar\nlaptop"}}, "control character"},
        {"boards unreadable", Json{{"id", "a"}, {"boards", "1-"}}, "\"boards\" cannot be read"},
        {"printers not a list", Json{{"id", "a"}, {"printers", "Roll A"}}, "\"printers\" is not a list"},
        {"too many printers", manyPrinters, "more than 16 printers"},
        {"every_card not a boolean", Json{{"id", "a"}, {"every_card", "yes"}}, "\"every_card\" is not true or false"},
        {"too large", huge, "larger than 8 KiB"},
    };
    for (const auto& [what, data, why] : cases) {
        SCOPED_TRACE(what);
        QString problem;
        EXPECT_FALSE(StationAnnouncement::fromJson(data, &problem));
        // Only a fragment has to match, enough to show that the refusal came from the bound the
        // row breaks.
        EXPECT_TRUE(problem.contains(QString::fromUtf8(why))) << problem.toStdString();
    }
    // No name: the station is shown by its id.
    EXPECT_EQ(StationAnnouncement::fromJson(Json{{"id", "a1"}}, nullptr)->name, "a1");
}

TEST(StationLines, SayBoardsStateAndAgeAndWhenGone)
{
    StationAnnouncement a;
    a.name = QStringLiteral("Bar laptop");
    a.boards = boards("9-16");
    a.printers = {{QStringLiteral("Roll B"), true, QString()}};
    EXPECT_EQ(otherStationLine(a, 12'400), QStringLiteral("Bar laptop — boards 9–16 — ready, seen 12 s ago"));
    a.printers = {{QStringLiteral("Roll B"), false, QStringLiteral("Paused")}};
    EXPECT_EQ(otherStationLine(a, 3'000), QStringLiteral("Bar laptop — boards 9–16 — Roll B: Paused, seen 3 s ago"));
    // The same 75 s edge as in the decision rows; from there the printer's problem is no longer
    // told.
    EXPECT_EQ(otherStationLine(a, 75'000),
              QStringLiteral("Bar laptop — boards 9–16 — gone, not heard for 75 s; its boards go to the catch-all"));
    a.boards = BoardSet();
    // With no boards of its own there is nothing to hand to the catch-all, so that part is left
    // out, and 600'000 ms reads as minutes.
    EXPECT_EQ(otherStationLine(a, 600'000), QStringLiteral("Bar laptop — boards none — gone, not heard for 10 min"));
}
