// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// What a card could not show, in the words the notice and the history use,
// and the bound on texts that keeps the layout's work small.
#include "scorecard/card_fit.h"

#include "qstring_printer.h"
#include "scorecard/card_text_limit.h"
#include "scorecard/scorecard_layout.h"

#include <gtest/gtest.h>

using namespace scorecard;

namespace {

// Checks the remarks a card makes about parts it left off and characters it could not print, and
// that bounding its texts leaves the print unchanged. The notice tests start from one short game
// that fits, change a few members, lay the card out and compare the resulting words exactly. Each
// fit is worked out from the bounded game and the finished layout together. The last test looks at
// no remark: it compares two whole layouts, then single bounded texts.
Game plainGame()
{
    Game game;
    game.name = QStringLiteral("Quarter Final 2");
    game.tournamentName = QStringLiteral("Open");
    game.eventName = QStringLiteral("Singles");
    game.player1 = QStringLiteral("Ann");
    game.player2 = QStringLiteral("Bea");
    game.legsToPlay = 3;
    return game;
}

// The fit gets the bounded game but the layout gets the raw one, so the two describe the same card
// only as long as the layout is not changed by the bound. The CardTextLimit test below holds that
// rule for a very long player name.
CardFit fitOf(const Game& game)
{
    return cardFitOf(boundedForCard(game), layOutScorecard(game));
}

} // namespace

// The parts are listed from the top of the card down, so the first one named shows where the room
// ran out. A long player name starts the list at the players, a long tournament name at the
// tournament. The words after the dash tell which text was to blame.
TEST(CardFit, SaysWhichPartsWereLeftOffAndWhy)
{
    struct Case
    {
        const char* what;
        std::function<void(Game&)> change;
        QString leftOffText; // empty: the card showed everything
    };
    // The lambdas below that use this text capture it by reference, so it has to be declared
    // before the table and outlive it.
    const QString longName(1000, QLatin1Char('x'));
    // clang-format off
    const std::vector<Case> cases = {
        {"a game that fits", [](Game&) {}, ""},
        {"the sample game", [](Game& g) { g = Game::sample(); }, ""},
        {"a player's name of 1,000 characters pushes the players row and all below off",
         [&](Game& g) { g.player1 = longName; },
         "Quarter Final 2 printed without: players, score boxes, footer — a name is too long"},
        {"with the tally blocks, each is named once",
         [&](Game& g) { g.player2 = longName; g.track180 = g.track171 = g.trackHighCheckout = true; },
         "Quarter Final 2 printed without: players, score boxes, 180s, 171s, high checkouts, footer — a name is too long"},
        {"a writer of 500 characters cuts into the last block: its bar lines are named by its heading",
         [](Game& g) { g.writer = QString(500, QLatin1Char('w')); g.track180 = g.track171 = g.trackHighCheckout = true; },
         "Quarter Final 2 printed without: high checkouts, footer — a name is too long"},
        {"a tournament name of 1,000 characters",
         [&](Game& g) { g.tournamentName = longName; },
         "Quarter Final 2 printed without: tournament, event, game name, writer, board, legs, players, score boxes, "
         "footer — the tournament name is too long"},
        {"no game name: the card is named so; a cut into the score bars names the score boxes",
         [&](Game& g) { g.name.clear(); g.board = longName; },
         "The card printed without: score boxes, footer — the board is too long"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game = plainGame();
        // The change comes before the layout, and the name is read from the changed game
        // afterwards. That is why the case that clears it expects "The card" instead of "Quarter
        // Final 2".
        c.change(game);
        const CardFit fit = fitOf(game);
        EXPECT_EQ(fit.leftOffText(game.name), c.leftOffText);
        EXPECT_EQ(fit.leftOff.isEmpty(), c.leftOffText.isEmpty());
    }
}

// The count and the list follow different rules. "Łł ŁŻ" holds four unprintable letters, the space
// not among them, so it counts 4 but lists Ł ł Ż. Eleven different Greek letters count as 11, with
// ten listed before the ellipsis.
TEST(CardFit, CountsTheCharactersPrintedAsBoxesAndListsEachOnce)
{
    struct Case
    {
        const char* what;
        QString player1;
        QString text;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"Latin-1 and WinAnsi marks print", QStringLiteral("Zoë O’Brien"), ""},
        {"a combining accent composes into a printable letter", QStringLiteral("Zoe\u0308"), ""},
        {"one", QStringLiteral("Łukasz"), "Quarter Final 2: 1 character could not be printed (Ł)"},
        {"repeated ones are counted but listed once", QStringLiteral("Łł ŁŻ"),
         "Quarter Final 2: 4 characters could not be printed (Ł ł Ż)"},
        {"past ten different ones the list ends in an ellipsis", QStringLiteral("αβγδεζηθικλ"),
         "Quarter Final 2: 11 characters could not be printed (α β γ δ ε ζ η θ ι κ …)"},
        {"a character beyond the BMP is one character", QStringLiteral("Ann 🎯"),
         "Quarter Final 2: 1 character could not be printed (🎯)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game = plainGame();
        game.player1 = c.player1;
        EXPECT_EQ(fitOf(game).unprintableText(game.name), c.text);
    }
}

TEST(CardFit, TheRemarkJoinsBothWithoutEitherWhenAllFits)
{
    Game game = plainGame();
    EXPECT_EQ(fitOf(game).remark(game.name), QString());
    // The players row is left off here, so its Ł is not reported as unprintable: the remark speaks
    // only of the missing parts.
    game.player1 = QStringLiteral("Ł") + QString(1000, QLatin1Char('x'));
    EXPECT_EQ(fitOf(game).remark(game.name),
              "Quarter Final 2 printed without: players, score boxes, footer — a name is too long");
    // With 300 characters the players row still prints and only the footer is lost, so the Ł
    // counts again. Both halves appear, joined by a semicolon, each with the game's name.
    game.player1 = QStringLiteral("Ł ") + QString(300, QLatin1Char('x'));
    game.track180 = true;
    EXPECT_EQ(fitOf(game).remark(game.name),
              "Quarter Final 2 printed without: footer — a name is too long; Quarter Final 2: 1 character could not "
              "be printed (Ł)");
}

TEST(CardTextLimit, CutsPastWhatAnyCardShowsSoTheCardIsTheSame)
{
    // 1,350 characters fill a page at the smallest size: a cut at 1,500
    // never changes what is printed.
    Game shortEnough = plainGame();
    Game huge = plainGame();
    // Exactly at the limit, so the bound has nothing to cut and this layout serves as the
    // reference for the huge text.
    shortEnough.player1 = QString(MaxCardTextChars, QLatin1Char('x'));
    huge.player1 = QString(4 * 1024 * 1024, QLatin1Char('x'));
    const ScorecardLayout a = layOutScorecard(shortEnough);
    const ScorecardLayout b = layOutScorecard(huge);
    // This must stop the test on a mismatch, because the loop indexes both lists by the size of
    // the first.
    ASSERT_EQ(a.runs.size(), b.runs.size());
    for (size_t i = 0; i < a.runs.size(); ++i)
        EXPECT_EQ(a.runs[i].text, b.runs[i].text);
    EXPECT_EQ(a.leftOff, b.leftOff);

    struct Case
    {
        const char* what;
        // In the second case 2,000 letters with a separate accent make 4,000 code units. Cutting
        // before composing would leave about half the expected é. In the third, the result is one
        // code unit longer than the limit, since the last character is a surrogate pair.
        QString text;
        QString bounded;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"short text is left alone", QStringLiteral("Ann"), QStringLiteral("Ann")},
        {"composed before it is counted", QString(2000, QChar(u'e')).replace(QStringLiteral("e"), QStringLiteral("e\u0301")),
         QString(MaxCardTextChars, QChar(u'é'))},
        {"a pair beyond the BMP is one character, never cut in half",
         QString(MaxCardTextChars - 1, QLatin1Char('x')) + QStringLiteral("🎯🎯"),
         QString(MaxCardTextChars - 1, QLatin1Char('x')) + QStringLiteral("🎯")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boundedCardText(c.text), c.bounded);
    }
}
