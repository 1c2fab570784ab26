// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "printers/board_routes.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// Parses a board text that a test relies on being readable. A refusal is recorded as a failure
// with the parser's own reason, and an empty set comes back, so the caller carries on without
// dereferencing an empty optional.
BoardSet boards(const char* text)
{
    QString problem;
    const auto set = BoardSet::parse(QString::fromUtf8(text), &problem);
    EXPECT_TRUE(set) << text << ": " << problem.toStdString();
    return set.value_or(BoardSet());
}

// Three printers around a hall, the bar's boards overlapping the stage's.
BoardRoutes hall()
{
    BoardRoutes routes;
    routes.set(QStringLiteral("ipp://stage"), boards("1-8, Stage"));
    // Board 8 is also in the stage's range. The stage was set first, so it gets the board and the
    // bar's claim is the overlap. The `true` is the fallback choice, which a later test expects to
    // outlive a second `set`.
    routes.set(QStringLiteral("ipp://bar"), boards("9-16, 8"), true);
    routes.set(QStringLiteral("ipp://side"), boards("Side, 40"));
    return routes;
}

} // namespace

TEST(BoardRoutes, SendsEachBoardTextToTheFirstRouteNamingIt)
{
    const BoardRoutes routes = hall();
    // clang-format off
    const struct { const char* board; const char* printer; } cases[] = {
        {"Board 3", "ipp://stage"},
        {"3", "ipp://stage"},
        {"board 12", "ipp://bar"},
        {"Board 12 (back row)", "ipp://bar"},
        {"12b", "ipp://bar"},
        {"Stage", "ipp://stage"},
        {"  STAGE ", "ipp://stage"},
        {"stage  ", "ipp://stage"},
        {"8", "ipp://stage"},         // both name it: the first route wins, one card
        {"side", "ipp://side"},
        {"Board 40 by the side", "ipp://side"},
        {"17", ""},                   // no route: the chosen printer
        {"Main stage", ""},           // a name matches whole, never in part
        {"", ""},
        {"   ", ""},
        {"Board", ""},
        {"1234567890123", ""},        // no board number: matched as text, and none has it
        {"Board 016", "ipp://bar"},   // leading zeros are the same number
    };
    // clang-format on
    for (const auto& c : cases) {
        // A null pointer means that no route names the board. The next line turns it into an empty
        // string, which equals the empty `printer` column, because Qt compares null and empty
        // strings as equal.
        const BoardRoute* route = routes.routeFor(QString::fromUtf8(c.board));
        EXPECT_EQ(route ? route->printerUrl : QString(), QString::fromUtf8(c.printer)) << "board \"" << c.board << '"';
    }
    EXPECT_EQ(routes.routeFor(BoardKey{}), nullptr) << "a game with no board";
    EXPECT_EQ(BoardRoutes().routeFor(QStringLiteral("3")), nullptr) << "no routes at all";
}

// Tidying sorts numbers before names, turns reversed ranges round and joins ranges that touch or
// overlap: "1-4, 3-6, 10" becomes "1-6, 10". Of names that differ only in letter case, the first
// spelling stays.
TEST(BoardRoutes, ReadsWhatAnOrganiserWritesAndWritesItBackTidy)
{
    // clang-format off
    const struct { const char* written; const char* tidy; } cases[] = {
        {"1-8, 12, Stage", "1-8, 12, Stage"},
        {"12,1-8,Stage", "1-8, 12, Stage"},
        {"16-9", "9-16"},
        {"1–4, 5—8", "1-8"},          // en and em dashes, touching ranges joined
        {"1-4, 3-6, 10", "1-6, 10"},
        {" 7 ,, 7, ", "7"},
        {"Board 3", "3"},
        {"Stage, stage, STAGE", "Stage"},
        {"Stage-left", "Stage-left"},
        {"Main  stage", "Main stage"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const BoardSet set = boards(c.written);
        EXPECT_EQ(set.text(), QString::fromUtf8(c.tidy)) << c.written;
        // This compares sets, not texts. "12,1-8,Stage" and its tidy form must parse to equal
        // sets, or storing the tidy text would change which boards a route serves.
        EXPECT_EQ(BoardSet::parse(set.text()), set) << "written back: " << c.written;
    }

    // Separators alone name no board and are refused, although stray commas between real entries
    // are dropped. A dash with a number on just one side is a broken range, while "Stage-left" has
    // no number and stays a name.
    for (const char* bad : {"", " , ,", "1-", "3-x", "x-3"}) {
        QString problem;
        EXPECT_FALSE(BoardSet::parse(QString::fromUtf8(bad), &problem)) << bad;
        EXPECT_FALSE(problem.isEmpty()) << bad;
    }
}

TEST(BoardRoutes, ChangesOneRouteAndSaysWhereRoutesOverlap)
{
    BoardRoutes routes = hall();
    // The count is asserted first because `front()` on an empty container is undefined. The
    // overlap is filed under the later route, the one that loses board 8.
    ASSERT_EQ(routes.overlaps().size(), 1u);
    EXPECT_EQ(routes.overlaps().front().first, "ipp://bar");
    EXPECT_EQ(routes.overlaps().front().second.text(), "8");
    // 1-8, 9-16 and the second 8 merge into 1-16. The numbers come first, then the names in route
    // order, so Stage stands before Side.
    EXPECT_EQ(routes.allBoards().text(), "1-16, 40, Stage, Side");

    // Setting a route again keeps its place and its fallback choice.
    routes.set(QStringLiteral("ipp://bar"), boards("9-16"));
    EXPECT_EQ(routes.routes().at(1).printerUrl, "ipp://bar");
    EXPECT_TRUE(routes.routes().at(1).fallbackToDefault);
    EXPECT_TRUE(routes.overlaps().empty());
    // The bar no longer lists 8, which leaves the stage as its one route. The checks after the
    // stage is cleared depend on that.
    EXPECT_EQ(routes.routeFor(QStringLiteral("8"))->printerUrl, "ipp://stage");

    // The result tells whether there was a route to remove, hence true and then false.
    EXPECT_TRUE(routes.clear(QStringLiteral("ipp://stage")));
    EXPECT_FALSE(routes.clear(QStringLiteral("ipp://stage")));
    EXPECT_EQ(routes.routeFor(QStringLiteral("8")), nullptr);
    EXPECT_EQ(routes.routeFor(QStringLiteral("Stage")), nullptr);
    EXPECT_EQ(routes.routes().size(), 2u);
}

TEST(BoardRoutes, SurvivesItsStoredFormAndSkipsWhatIsDamaged)
{
    const BoardRoutes routes = hall();
    const auto back = BoardRoutes::fromJson(routes.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, routes);

    // One damaged route does not take the others with it.
    QString problem;
    // Two of the six entries survive, `a` with 1-4 and `c`. The others have half a range, no
    // printer, a bare 7 in place of an object, and a second entry for `a`, where the earlier one
    // stands.
    const auto partly = BoardRoutes::fromJson(
        QStringLiteral(R"([{"printer":"ipp://a","boards":"1-4"},{"printer":"ipp://b","boards":"1-"},)"
                       R"({"boards":"5"},7,{"printer":"ipp://a","boards":"9"},)"
                       R"({"printer":"ipp://c","boards":"Stage","fallback":"yes"}])"),
        &problem);
    ASSERT_TRUE(partly);
    ASSERT_EQ(partly->routes().size(), 2u);
    EXPECT_EQ(partly->routes().at(0).boards.text(), "1-4");
    EXPECT_EQ(partly->routes().at(1).printerUrl, "ipp://c");
    EXPECT_FALSE(partly->routes().at(1).fallbackToDefault) << "only a true boolean turns the fallback on";
    EXPECT_TRUE(problem.contains(QStringLiteral("ipp://b"))) << problem.toStdString();

    // Here the whole text is refused, unlike a damaged entry inside an array. "{}", "null" and a
    // quoted text are valid JSON, but none of them is a list of routes.
    for (const char* bad : {"", "{}", "\"1-8\"", "[", "null"})
        EXPECT_FALSE(BoardRoutes::fromJson(QString::fromUtf8(bad))) << bad;
}
