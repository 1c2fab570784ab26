// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "scorecard/game.h"

#include <QByteArray>

#include <string>
#include <vector>

// The scorecard page worked out as positioned text runs and crossed boxes.
// Texts are first bounded (card_text_limit.h). Pure geometry: no PDF here, so the page can be checked without reading
// one back. Coordinates are points from the top-left corner of the page,
// y growing downwards.
namespace scorecard {

inline constexpr double PageWidth = 204.0944881889764; // 72 mm
inline constexpr double PageHeight = 566.9291338582677; // 200 mm

inline constexpr double BaseSize = 11.0;
inline constexpr double AdvancePerSize = 0.6; // Courier: every glyph, spaces included
inline constexpr double BoxWidthPerSize = 0.5; // the stand-in for a glyph the faces lack
inline constexpr double LineHeightPerSize = 1.13;
inline constexpr double AscentPerSize = 0.91;
inline constexpr double DescentPerSize = 0.22;

// The service's public site, printed on the last line of every card.
inline constexpr char WebAddress[] = "https://brindlecot.com";

enum class Face { Regular, Bold };

// One stretch of text drawn left to right from (x, baseline). `text` holds
// one byte per character in the faces' WinAnsi encoding: a Latin-1
// character's own code point, or the byte WinAnsi gives a typographic mark
// such as ’ or €.
struct TextRun
{
    double x;
    double baseline;
    double size;
    Face face;
    QByteArray text;
};

// A character the faces cannot show: a box outlined with both diagonals.
struct CrossedBox
{
    double x;
    double top;
    double width;
    double height;
};

enum class ItemKind {
    TournamentLine,
    EventLine,
    GameLine,
    WriterLine,
    BoardLine,
    LegsLine,
    PlayersRow,
    ScoresHeading,
    Heading180,
    Heading171,
    HighCheckoutHeading,
    BarLine,
    Gap,
    FollowLine,
    WebAddressLine,
};

const char* itemKindName(ItemKind kind);

struct PlacedItem
{
    ItemKind kind;
    double top;
    double height;
};

struct ScorecardLayout
{
    std::vector<TextRun> runs;
    std::vector<CrossedBox> boxes;
    std::vector<PlacedItem> placed; // top to bottom, empty texts included
    std::vector<ItemKind> leftOff; // the items that did not fit, in order
    std::u32string unprintable; // the character of each crossed box, in drawing order
    double contentHeight = 0; // bottom of the last placed item
};

ScorecardLayout layOutScorecard(const Game& game);

} // namespace scorecard
