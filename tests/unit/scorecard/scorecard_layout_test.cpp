// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "scorecard/scorecard_layout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace scorecard;

namespace {

// Lays out scorecards from small variations of one sample game and checks the returned text runs,
// crossed boxes, item bands and total height against fixed figures. Each test edits a Game, passes
// it to layOutScorecard and reads the layout; text is matched to its item by its baseline, since a
// run does not say which item it came from. The figures share one geometry: a character advances
// 0.6 of the font size, a line is 1.13 of it high, and the baseline lies 0.91 of it below the
// line's top. No state passes between tests, so they can run in any order.
constexpr double Near = 1e-3;
// 11 points x 1.13 = 12.43. Row heights and the offsets between lines below are multiples of this,
// so a different line height in the layout moves nearly every expected figure.
constexpr double Line11 = 12.43; // one line at the base size

// Positions are in points from the top left of the page. The vertical one is the baseline, so a
// line at 11 points that starts at the top of a band is expected 10.01 below it.
struct ExpectedRun
{
    const char* text;
    double x;
    double baseline;
    double size;
    bool bold;
};

// Short names bring the players row from the sample's three lines down to one, which gives the
// other tests a fixed base height to add lines to or subtract them from.
Game oneLineGame()
{
    Game game = Game::sample();
    game.player1 = QStringLiteral("Ann");
    game.player2 = QStringLiteral("Bob");
    return game;
}

std::vector<ItemKind> kinds(const std::vector<PlacedItem>& items)
{
    std::vector<ItemKind> out;
    for (const PlacedItem& item : items)
        out.push_back(item.kind);
    return out;
}

// Joining the kinds into one string lets a failed comparison print readable item names in order.
// The comma goes in front of each name but the first.
std::string names(const std::vector<ItemKind>& items)
{
    std::string out;
    for (ItemKind kind : items)
        out += std::string(out.empty() ? "" : ", ") + itemKindName(kind);
    return out;
}

// The reference points into layout.placed, so the layout must outlive it. For a kind placed
// several times, such as BarLine or Gap, this finds the topmost one in placing order.
const PlacedItem& itemOf(const ScorecardLayout& layout, ItemKind kind)
{
    for (const PlacedItem& item : layout.placed)
        if (item.kind == kind)
            return item;
    // An item that was left off or switched off fails the test here with its name, so callers need
    // no check of their own.
    throw std::runtime_error(std::string("not placed: ") + itemKindName(kind));
}

// The runs whose baseline lies inside the item's band.
std::vector<TextRun> runsIn(const ScorecardLayout& layout, ItemKind kind)
{
    const PlacedItem& item = itemOf(layout, kind);
    std::vector<TextRun> out;
    // A line's baseline is 0.91 of the size under its top and 0.22 above its bottom, so it falls
    // strictly inside its own band and not in a neighbour's. An item of zero height therefore gets
    // no runs. The runs are copied, which lets callers pass a temporary layout.
    for (const TextRun& run : layout.runs)
        if (run.baseline > item.top && run.baseline < item.top + item.height)
            out.push_back(run);
    return out;
}

void expectRuns(const std::vector<TextRun>& actual, const std::vector<ExpectedRun>& expected)
{
    // The loop indexes both lists by the same i, so unequal lengths must stop here. The assertion
    // leaves only this helper; the calling test goes on with its remaining checks.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(actual[i].text.toStdString(), expected[i].text);
        EXPECT_NEAR(actual[i].x, expected[i].x, Near);
        EXPECT_NEAR(actual[i].baseline, expected[i].baseline, Near);
        // Sizes are plain multiples of 11, such as 11 x 1.25 = 13.75, so they are held to a far
        // tighter tolerance than the positions, which are written with four decimals.
        EXPECT_NEAR(actual[i].size, expected[i].size, 1e-9);
        EXPECT_EQ(actual[i].face == Face::Bold, expected[i].bold);
    }
}

TEST(ScorecardLayout, SampleCardPlacesEveryLine)
{
    const ScorecardLayout layout = layOutScorecard(Game::sample());
    // Order matters: runs are compared as the layout emits them, the players row cell by cell
    // (left, "vs", right). Centring shows in x: "Championship Final" at 12.1 points is 18 x 7.26 =
    // 130.68 wide, which leaves 36.7072 on either side. The right cell has two lines against three
    // on the left, so its first baseline is half a line lower, 134.534 + 6.215 = 140.749.
    expectRuns(layout.runs,
               {
                   {"World Championship", 27.7972, 12.5125, 13.75, true},
                   {"Championship Final", 27.7972, 28.0500, 13.75, true},
                   {"Championship Final", 36.7072, 52.0860, 12.1, true},
                   {"Writer: John Smith", 0.0000, 74.7580, 11, true},
                   {"Board: Board 1", 0.0000, 87.1880, 11, true},
                   {"Play 3 legs", 58.4872, 121.6200, 13.2, true},
                   {"Teodor", 26.5851, 134.5340, 11, true},
                   {"Ashcombe &", 13.3851, 146.9640, 11, true},
                   {"john Doe", 19.9851, 159.3940, 11, true},
                   {"vs", 95.4472, 146.9640, 11, false},
                   {"Osric Dunmere", 114.8094, 140.7490, 11, true},
                   {"& jane Doe", 124.7094, 153.1790, 11, true},
                   {"- - - - - - SCORES - - - - - -", 3.0472, 171.8240, 11, false},
                   {"|", 98.7472, 184.2540, 11, false},
                   {"|", 98.7472, 196.6840, 11, false},
                   {"|", 98.7472, 209.1140, 11, false},
                   {"|", 98.7472, 221.5440, 11, false},
                   {"- - - - - - 180s - - - - - -", 9.6472, 233.9740, 11, false},
                   {"|", 98.7472, 246.4040, 11, false},
                   {"|", 98.7472, 258.8340, 11, false},
                   {"|", 98.7472, 271.2640, 11, false},
                   {"|", 98.7472, 283.6940, 11, false},
                   {"- - - - - - 171s - - - - - -", 9.6472, 296.1240, 11, false},
                   {"|", 98.7472, 308.5540, 11, false},
                   {"|", 98.7472, 320.9840, 11, false},
                   {"|", 98.7472, 333.4140, 11, false},
                   {"|", 98.7472, 345.8440, 11, false},
                   {"- - - High Checkouts - - -", 16.2472, 358.2740, 11, false},
                   {"|", 98.7472, 370.7040, 11, false},
                   {"|", 98.7472, 383.1340, 11, false},
                   {"|", 98.7472, 395.5640, 11, false},
                   {"|", 98.7472, 407.9940, 11, false},
                   {"Follow this tournament", 29.4472, 440.4240, 11, false},
                   {"https://brindlecot.com", 29.4472, 452.8540, 11, false},
               });
    EXPECT_TRUE(layout.boxes.empty());
    EXPECT_TRUE(layout.leftOff.empty());
    // The last baseline plus the part of the line below it: 452.854 + 0.22 x 11 = 455.274.
    EXPECT_NEAR(layout.contentHeight, 455.274, Near);
    EXPECT_NEAR(itemOf(layout, ItemKind::PlayersRow).height, 3 * Line11, Near);
}

TEST(ScorecardLayout, OneLineTextsWithAllBlocksAre430Point414High)
{
    const ScorecardLayout layout = layOutScorecard(oneLineGame());
    // The sample's 455.274 less the two lines that the shorter players row saves, 2 x 12.43 =
    // 24.86.
    EXPECT_NEAR(layout.contentHeight, 430.414, Near);
    // Gaps count as placed items although they print nothing, so this is more than the number of
    // printed lines.
    EXPECT_EQ(layout.placed.size(), 33u);
}

TEST(ScorecardLayout, BlocksFollowTheirFlagsAndTheFooterClosesUp)
{
    Game game = oneLineGame();
    game.track180 = false;
    game.track171 = false;
    game.trackHighCheckout = false;
    const ScorecardLayout none = layOutScorecard(game);
    const auto closing = kinds(none.placed);
    // Only the end of the list is compared: the scores block, which has no flag here, must be
    // followed directly by the closing lines. The iterator arithmetic needs at least eight placed
    // items.
    EXPECT_EQ(names(std::vector<ItemKind>(closing.end() - 8, closing.end())),
              "scores heading, bar line, bar line, bar line, bar line, gap, follow line, web address line");
    // Each block is a heading and four bar lines, so three blocks take away 15 lines: 430.414 -
    // 186.45 = 243.964.
    EXPECT_NEAR(none.contentHeight, 430.414 - 3 * 5 * Line11, Near);

    game.track171 = true;
    const ScorecardLayout one = layOutScorecard(game);
    const auto placed = kinds(one.placed);
    EXPECT_EQ(std::count(placed.begin(), placed.end(), ItemKind::Heading171), 1);
    EXPECT_EQ(std::count(placed.begin(), placed.end(), ItemKind::Heading180), 0);
    // Four bar lines belong to the scores block and four to the one block switched back on.
    EXPECT_EQ(std::count(placed.begin(), placed.end(), ItemKind::BarLine), 8);
}

TEST(ScorecardLayout, LegsLineShowsLegsToPlayOrElseBestOf)
{
    Game game = Game::sample();
    // Both values are set, and to different numbers, so the text shows which of them wins.
    game.legsToPlay = 5;
    game.legs = QStringLiteral("3");
    EXPECT_EQ(runsIn(layOutScorecard(game), ItemKind::LegsLine).at(0).text, "Play 5 legs");
    game.legsToPlay.reset();
    EXPECT_EQ(runsIn(layOutScorecard(game), ItemKind::LegsLine).at(0).text, "Best of 3 legs");
    // A game read from an empty JSON object has neither value, and the line is still printed, with
    // 0.
    EXPECT_EQ(runsIn(layOutScorecard(Game::fromJson(nlohmann::ordered_json::object())), ItemKind::LegsLine).at(0).text,
              "Best of 0 legs");
}

TEST(ScorecardLayout, PlayersRowCentresEachCellVertically)
{
    Game game = oneLineGame();
    game.player1 = QStringLiteral("A\nB\nC\nD"); // four lines
    game.player2 = QStringLiteral("X\nY"); // two lines
    const ScorecardLayout layout = layOutScorecard(game);
    const PlacedItem& row = itemOf(layout, ItemKind::PlayersRow);
    EXPECT_NEAR(row.height, 4 * Line11, Near);
    // The first baseline of the tallest cell: 0.91 x 11 = 10.01 below the row's top. A shorter
    // cell starts lower by half the lines it lacks: "vs" by (4 - 1) / 2 = 1.5 lines, the right
    // cell by (4 - 2) / 2 = 1.
    const double first = row.top + 10.01;
    expectRuns(runsIn(layout, ItemKind::PlayersRow),
               {
                   {"A", 43.0851, first, 11, true},
                   {"B", 43.0851, first + Line11, 11, true},
                   {"C", 43.0851, first + 2 * Line11, 11, true},
                   {"D", 43.0851, first + 3 * Line11, 11, true},
                   {"vs", 95.4472, first + 1.5 * Line11, 11, false},
                   {"X", 154.4094, first + Line11, 11, true},
                   {"Y", 154.4094, first + 2 * Line11, 11, true},
               });
}

TEST(ScorecardLayout, LongWordIsBrokenInsideItsCell)
{
    Game game = oneLineGame();
    // A side cell is 5/11 of the page width, about 92.77 points. Fourteen characters take 14 x 6.6
    // = 92.4 and fit; fifteen take 99.
    game.player1 = QStringLiteral("Wolfeschlegelst"); // 15 characters, one more than a cell holds
    // The 28-character word does not start in the room left beside "Ab": it moves to a new line
    // first and is then cut into two full lines of 14. That makes this cell three lines high and
    // sets the height of the row.
    game.player2 = QStringLiteral("Ab Cdefghijklmnopqrstuvwxyz0123");
    const ScorecardLayout layout = layOutScorecard(game);
    const PlacedItem& row = itemOf(layout, ItemKind::PlayersRow);
    EXPECT_NEAR(row.height, 3 * Line11, Near);
    const double first = row.top + 10.01;
    expectRuns(runsIn(layout, ItemKind::PlayersRow),
               {
                   {"Wolfeschlegels", 0.1851, first + 0.5 * Line11, 11, true},
                   {"t", 43.0851, first + 1.5 * Line11, 11, true},
                   {"vs", 95.4472, first + Line11, 11, false},
                   {"Ab", 151.1094, first, 11, true},
                   {"Cdefghijklmnop", 111.5094, first + Line11, 11, true},
                   {"qrstuvwxyz0123", 111.5094, first + 2 * Line11, 11, true},
               });
}

TEST(ScorecardLayout, CharactersTheFacesLackBecomeCrossedBoxes)
{
    Game game = oneLineGame();
    game.player1 = QStringLiteral("Zoë Ørsted"); // Latin-1: printed as itself
    game.player2 = QStringLiteral("Дмитрий"); // outside Latin-1: seven boxes
    game.writer = QStringLiteral("A\u0080B \U0001F3AF"); // a C1 control and one emoji
    const ScorecardLayout layout = layOutScorecard(game);

    const auto players = runsIn(layout, ItemKind::PlayersRow);
    ASSERT_EQ(players.size(), 2u);
    // The whole name is a single run in a one-byte encoding, so the expected text is given as
    // bytes and not as UTF-8.
    EXPECT_EQ(players[0].text, QByteArray("Zo\xEB \xD8rsted"));
    EXPECT_EQ(players[1].text, "vs");

    // Seven boxes half the font size wide, side by side, centred in the right cell.
    const double rowTop = itemOf(layout, ItemKind::PlayersRow).top;
    // The writer line has boxes too, so the right cell's are picked out by their top edge, which
    // must lie within the row.
    std::vector<CrossedBox> cyrillic;
    for (const CrossedBox& box : layout.boxes)
        if (box.top > rowTop && box.top < rowTop + Line11)
            cyrillic.push_back(box);
    ASSERT_EQ(cyrillic.size(), 7u);
    // The right cell begins at 6/11 of the page width. The boxes advance 5.5 points each, not the
    // 6.6 of a character, so centring has to use 7 x 5.5 = 38.5 as the width of the text.
    const double start = PageWidth * 6 / 11 + (PageWidth * 5 / 11 - 7 * 5.5) / 2;
    for (std::size_t i = 0; i < cyrillic.size(); ++i) {
        EXPECT_NEAR(cyrillic[i].x, start + 5.5 * double(i), Near);
        EXPECT_NEAR(cyrillic[i].width, 5.5, Near);
        EXPECT_NEAR(cyrillic[i].height, 11, Near);
        // A box is as high as the font size, and the rest of the line height is split evenly above
        // and below it: (12.43 - 11) / 2 = 0.715.
        EXPECT_NEAR(cyrillic[i].top, rowTop + (Line11 - 11) / 2, Near);
    }

    // "Writer: A" then a box, "B", a space, and the emoji as one box.
    const auto writer = runsIn(layout, ItemKind::WriterLine);
    // A box ends the current run, and the text after it starts a new one. The space before the
    // emoji is not part of the second run's text, though it still moves the next box along.
    ASSERT_EQ(writer.size(), 2u);
    EXPECT_EQ(writer[0].text, "Writer: A");
    EXPECT_EQ(writer[1].text, "B");
    EXPECT_NEAR(writer[1].x, 9 * 6.6 + 5.5, Near);
    ASSERT_EQ(layout.boxes.size(), 9u);
    EXPECT_NEAR(layout.boxes[0].x, 9 * 6.6, Near);
    // Eleven characters ("Writer: A", "B" and the space) and one box come before the emoji: 72.6 +
    // 5.5 = 78.1. The emoji is two UTF-16 units but gives one box, which keeps the total at nine.
    EXPECT_NEAR(layout.boxes[1].x, 11 * 6.6 + 5.5, Near);
}

// WinAnsi holds the typographic marks a phone types, so they print as
// themselves; a decomposed accent is composed first. Before, each of these
// printed as a crossed box (and "e" + U+0301 as "e" and a box).
TEST(ScorecardLayout, TypographicMarksAndComposedAccentsPrintAsThemselves)
{
    // The expected bytes are split into adjacent literals where a letter or digit follows an
    // escape, because a hex escape takes in every hex digit after it: "\x92" "Brien" would
    // otherwise read the B as part of the number.
    struct Case
    {
        const char* what;
        QString writer;
        QByteArray expected; // the writer line's one run, in WinAnsi
        size_t boxes;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"apostrophe", QStringLiteral("Se\u00E1n O\u2019Brien"), "Writer: Se\xE1n O\x92" "Brien", 0},
        {"quotes, dash, euro", QStringLiteral("\u201CAl\u201D\u2013\u20AC5"), "Writer: \x93" "Al\x94\x96\x80" "5", 0},
        {"decomposed accent", QStringLiteral("Rene\u0301e"), "Writer: Ren\xE9" "e", 0},
        {"an accent with nothing to compose with stays a box", QStringLiteral("q\u0301"), "Writer: q", 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game = oneLineGame();
        game.writer = c.writer;
        const ScorecardLayout layout = layOutScorecard(game);
        const auto writer = runsIn(layout, ItemKind::WriterLine);
        ASSERT_EQ(writer.size(), 1u);
        EXPECT_EQ(writer[0].text, c.expected);
        // Boxes are counted over the whole card, which works because the other texts of the
        // one-line game add none.
        EXPECT_EQ(layout.boxes.size(), c.boxes);
    }

    // Each advances a full character width, like every other glyph: a name
    // of them still centres as its length says.
    Game game = oneLineGame();
    game.name = QStringLiteral("\u2018A\u2019 \u2014 \u2026");
    const auto line = runsIn(layOutScorecard(game), ItemKind::GameLine);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].text,
              QByteArray("\x91"
                         "A\x92 \x97 \x85"));
    // Seven characters, with the dash and the ellipsis counting as one each, at 0.6 x 12.1 = 7.26
    // points.
    EXPECT_NEAR(line[0].x, (PageWidth - 7 * 0.6 * 12.1) / 2, Near);
}

TEST(ScorecardLayout, TextBreaking)
{
    // The game line: 12.1 points, 7.26 points a character, 28 to a line.
    const struct
    {
        // Serves both as the game's name, the text to break, and as the trace label.
        const char* name;
        // The width includes leading spaces but not trailing ones, so it can differ from the
        // length of the printed run.
        std::vector<std::pair<const char*, double>> lines; // text and width in characters
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZab", {{"ABCDEFGHIJKLMNOPQRSTUVWXYZab", 28}}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ abc", {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26}, {"abc", 3}}},
        // Trailing white space is not measured when centring.
        {"Final   ", {{"Final", 5}}},
        // A tab and other white space each advance one space width.
        {"A\tB\u00A0C", {{"A B C", 5}}},
        // Leading white space is part of the line.
        {"  Final", {{"  Final", 7}}},
        // A line feed ends a line, even an empty one; a trailing one adds nothing.
        {"One\n\nTwo\n", {{"One", 3}, {"", 0}, {"Two", 3}}},
        {"\n", {{"", 0}}},
        // Spaces at a break are dropped.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ     abc", {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26}, {"abc", 3}}},
        // A word wider than the line is broken between characters.
        {"a 0123456789012345678901234567890123", {{"a", 1}, {"0123456789012345678901234567", 28}, {"890123", 6}}},
    };
    const double size = 11 * 1.1;
    const double advance = 0.6 * size;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = oneLineGame();
        game.name = QString::fromUtf8(c.name);
        const ScorecardLayout layout = layOutScorecard(game);
        const PlacedItem& item = itemOf(layout, ItemKind::GameLine);
        // Empty lines count toward the height though they print nothing: "One\n\nTwo\n" is three
        // lines high with two runs.
        EXPECT_NEAR(item.height, double(c.lines.size()) * 1.13 * size, Near);
        std::vector<ExpectedRun> expected;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const auto& [text, chars] = c.lines[i];
            // An empty line yields no run, but i still advances, so the lines after it keep their
            // vertical place.
            if (*text == '\0')
                continue;
            const std::string s(text);
            // Leading spaces are left out of the run's text and appear as a shift of x. "  Final"
            // is centred as seven characters, then "Final" is expected two advances further right.
            const double leading = double(s.find_first_not_of(' '));
            expected.push_back({text + std::size_t(leading), (PageWidth - chars * advance) / 2 + leading * advance,
                                item.top + double(i) * 1.13 * size + 0.91 * size, size, true});
        }
        expectRuns(runsIn(layout, ItemKind::GameLine), expected);
    }
}

TEST(ScorecardLayout, TextsWithoutWordsTakeNoHeight)
{
    Game game = oneLineGame();
    game.tournamentName = QString();
    // White space alone counts as no text, unlike a lone line feed, which takes one line in the
    // breaking cases.
    game.name = QStringLiteral(" \t ");
    game.writer = QString();
    const ScorecardLayout layout = layOutScorecard(game);

    // The item is still placed, with no height, so the lookup finds it.
    EXPECT_NEAR(itemOf(layout, ItemKind::TournamentLine).height, 0, Near);
    EXPECT_NEAR(itemOf(layout, ItemKind::GameLine).height, 0, Near);
    // The event line is the first line on the page.
    const auto event = runsIn(layout, ItemKind::EventLine);
    ASSERT_EQ(event.size(), 1u);
    EXPECT_NEAR(event[0].baseline, 0.91 * 13.75, Near);
    EXPECT_EQ(layout.runs.front().text, "Championship Final");
    // An empty writer still prints its label on a line of its own.
    const auto writer = runsIn(layout, ItemKind::WriterLine);
    ASSERT_EQ(writer.size(), 1u);
    EXPECT_EQ(writer[0].text, "Writer:");
    // The two missing lines are 1.13 x 13.75 = 15.5375 and 1.13 x 12.1 = 13.673 high; the gaps
    // around them stay.
    EXPECT_NEAR(layout.contentHeight, 430.414 - 15.5375 - 13.673, Near);
}

// Each extra line in the players row pushes the bottom of the card down by
// one line; the items go from the bottom up, whole.
TEST(ScorecardLayout, OverflowLeavesOffWholeItemsFromTheFirstThatDoesNotFit)
{
    // A row of n lines would end the card at 430.414 + (n - 1) x 12.43: 554.714 for 11, which
    // fits, and 567.144 for 12, which does not. Rows of 14 and 15 lose the same items because the
    // gap, at 20 points, is higher than one line.
    const struct
    {
        int rowLines;
        std::vector<ItemKind> leftOff;
    } cases[] = {
        {11, {}},
        {12, {ItemKind::WebAddressLine}},
        {13, {ItemKind::FollowLine, ItemKind::WebAddressLine}},
        {14, {ItemKind::Gap, ItemKind::FollowLine, ItemKind::WebAddressLine}},
        {15, {ItemKind::Gap, ItemKind::FollowLine, ItemKind::WebAddressLine}},
        {16, {ItemKind::BarLine, ItemKind::Gap, ItemKind::FollowLine, ItemKind::WebAddressLine}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rowLines);
        Game game = oneLineGame();
        // The trailing line feed adds no line, so the cell has exactly rowLines lines.
        game.player1 = QStringLiteral("Name\n").repeated(c.rowLines);
        const ScorecardLayout layout = layOutScorecard(game);
        EXPECT_EQ(names(layout.leftOff), names(c.leftOff));
        EXPECT_LE(layout.contentHeight, PageHeight);
        // Every item ends up in one list or the other, so none is dropped without being reported.
        EXPECT_EQ(layout.placed.size() + layout.leftOff.size(), 33u);
        // The lowest part of a line is 0.22 of its size below the baseline; it must stay within
        // the reported height, which in turn is within the page.
        for (const TextRun& run : layout.runs)
            EXPECT_LE(run.baseline + 0.22 * run.size, layout.contentHeight + Near) << run.text.constData();
    }
}

TEST(ScorecardLayout, AnItemTallerThanThePageTakesEverythingAfterItOff)
{
    Game game = oneLineGame();
    // 40 lines x 15.5375 = 621.5 points, more than the page holds. This is the first item, so the
    // short game line after it goes too, even though it would fit by itself.
    game.tournamentName = QStringLiteral("x\n").repeated(40);
    game.name = QStringLiteral("short");
    const ScorecardLayout layout = layOutScorecard(game);
    EXPECT_TRUE(layout.placed.empty());
    EXPECT_TRUE(layout.runs.empty());
    EXPECT_EQ(layout.leftOff.size(), 33u);
    EXPECT_EQ(layout.contentHeight, 0);
}

} // namespace
