// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "scorecard/scorecard_layout.h"

#include "scorecard/card_text_limit.h"

#include <QChar>
#include <QString>

namespace scorecard {
namespace {

// Room for the rounding of sums of advances: 30 characters at 6.6 points
// must fit a 198-point line exactly.
constexpr double Tolerance = 1e-6;

enum class Align { Centre, Start };

bool isWhiteSpace(char32_t cp)
{
    return QChar::isSpace(cp);
}

// The byte that shows `cp` in the faces' WinAnsi encoding, or 0 for a
// character they lack. Latin-1's printable code points are their own bytes;
// WinAnsi puts typographic marks where Latin-1 has the C1 controls, and a
// name typed on a phone ("O’Brien") needs them. The controls themselves
// have no glyph and stay boxes, like every character past the table.
unsigned char winAnsiByte(char32_t cp)
{
    if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    switch (cp) {
    case U'\u20AC': return 0x80; // €
    case U'\u201A': return 0x82; // ‚
    case U'\u0192': return 0x83; // ƒ
    case U'\u201E': return 0x84; // „
    case U'\u2026': return 0x85; // …
    case U'\u2020': return 0x86; // †
    case U'\u2021': return 0x87; // ‡
    case U'\u02C6': return 0x88; // ˆ
    case U'\u2030': return 0x89; // ‰
    case U'\u0160': return 0x8A; // Š
    case U'\u2039': return 0x8B; // ‹
    case U'\u0152': return 0x8C; // Œ
    case U'\u017D': return 0x8E; // Ž
    case U'\u2018': return 0x91; // ‘
    case U'\u2019': return 0x92; // ’
    case U'\u201C': return 0x93; // “
    case U'\u201D': return 0x94; // ”
    case U'\u2022': return 0x95; // •
    case U'\u2013': return 0x96; // –
    case U'\u2014': return 0x97; // —
    case U'\u02DC': return 0x98; // ˜
    case U'\u2122': return 0x99; // ™
    case U'\u0161': return 0x9A; // š
    case U'\u203A': return 0x9B; // ›
    case U'\u0153': return 0x9C; // œ
    case U'\u017E': return 0x9E; // ž
    case U'\u0178': return 0x9F; // Ÿ
    default: return 0;
    }
}

bool isShowable(char32_t cp)
{
    return winAnsiByte(cp) != 0;
}

struct Glyph
{
    double x; // from the start of the line
    char32_t cp; // white space already turned into a plain space
    bool box;
};

struct Line
{
    std::vector<Glyph> glyphs;
    double width = 0; // to the end of the last word; trailing white space not counted
};

using Block = std::vector<Line>;

double advanceOf(char32_t cp, double size)
{
    return (isWhiteSpace(cp) || isShowable(cp) ? AdvancePerSize : BoxWidthPerSize) * size;
}

// Breaks one paragraph (text without line feeds) into lines of at most
// `width` points. Returns nothing when the paragraph holds no word.
void breakParagraph(const char32_t* begin, const char32_t* end, double size, double width, bool endedByLineFeed,
                    Block& block)
{
    const double space = AdvancePerSize * size;
    Line line;
    bool lineHasWord = false;
    double x = 0;

    const char32_t* p = begin;
    while (p != end) {
        int whiteSpace = 0;
        while (p != end && isWhiteSpace(*p)) {
            ++whiteSpace;
            ++p;
        }
        const char32_t* wordBegin = p;
        double wordWidth = 0;
        while (p != end && !isWhiteSpace(*p))
            wordWidth += advanceOf(*p++, size);
        if (wordBegin == p)
            break; // white space at the end of the paragraph: nothing to place

        double start = x + whiteSpace * space;
        if (start + wordWidth > width + Tolerance) {
            if (lineHasWord) {
                block.push_back(std::move(line));
                line = Line{};
                lineHasWord = false;
            }
            start = 0; // an indent that leaves no room for the word is dropped
        } else if (lineHasWord) {
            for (int i = 0; i < whiteSpace; ++i)
                line.glyphs.push_back({x + i * space, U' ', false});
        }

        double pos = start;
        for (const char32_t* c = wordBegin; c != p; ++c) {
            const double advance = advanceOf(*c, size);
            // Only a word wider than the whole line gets here without room;
            // it is broken between characters, at least one to a line.
            if (lineHasWord && pos + advance > width + Tolerance) {
                line.width = pos;
                block.push_back(std::move(line));
                line = Line{};
                pos = 0;
            }
            line.glyphs.push_back({pos, *c, !isShowable(*c)});
            pos += advance;
            lineHasWord = true;
        }
        x = pos;
        line.width = pos;
    }
    if (lineHasWord || endedByLineFeed)
        block.push_back(std::move(line));
}

Block breakText(const QString& text, double size, double width)
{
    Block block;
    // A phone may send "e" and a combining accent where a keyboard sends
    // "é": composed, it is one glyph the faces have instead of "e" and a box.
    const std::u32string cps = text.normalized(QString::NormalizationForm_C).toStdU32String();
    const char32_t* data = cps.data();
    const char32_t* end = data + cps.size();
    const char32_t* paragraph = data;
    for (const char32_t* p = data; p != end; ++p) {
        if (*p == U'\n') {
            breakParagraph(paragraph, p, size, width, true, block);
            paragraph = p + 1;
        }
    }
    breakParagraph(paragraph, end, size, width, false, block);
    return block;
}

double blockHeight(const Block& block, double size)
{
    return double(block.size()) * LineHeightPerSize * size;
}

class PageBuilder
{
public:
    explicit PageBuilder(ScorecardLayout& layout)
        : m_layout(layout)
    { }

    void gap(double height)
    {
        if (fits(ItemKind::Gap, height))
            place(ItemKind::Gap, height);
    }

    void text(ItemKind kind, const QString& content, double size, Face face, Align align)
    {
        const Block block = breakText(content, size, PageWidth);
        const double height = blockHeight(block, size);
        if (!fits(kind, height))
            return;
        draw(block, 0, PageWidth, m_y, size, face, align);
        place(kind, height);
    }

    void playersRow(const QString& left, const QString& right)
    {
        struct Cell
        {
            const QString& text;
            Face face;
            double x;
            double width;
            Block block;
        };
        static const QString vs = QStringLiteral("vs");
        const double narrow = PageWidth / 11;
        const double wide = PageWidth * 5 / 11;
        Cell cells[] = {
            {left, Face::Bold, 0, wide, {}},
            {vs, Face::Regular, wide, narrow, {}},
            {right, Face::Bold, PageWidth * 6 / 11, wide, {}},
        };
        double height = 0;
        for (Cell& cell : cells) {
            cell.block = breakText(cell.text, BaseSize, cell.width);
            height = std::max(height, blockHeight(cell.block, BaseSize));
        }
        if (!fits(ItemKind::PlayersRow, height))
            return;
        for (const Cell& cell : cells) {
            const double top = m_y + (height - blockHeight(cell.block, BaseSize)) / 2;
            draw(cell.block, cell.x, cell.width, top, BaseSize, cell.face, Align::Centre);
        }
        place(ItemKind::PlayersRow, height);
    }

private:
    // Once one item does not fit, it and every item after it are left off,
    // even a later one small enough to fit: the card never has holes.
    bool fits(ItemKind kind, double height)
    {
        if (!m_overflowed && m_y + height > PageHeight + Tolerance)
            m_overflowed = true;
        if (m_overflowed)
            m_layout.leftOff.push_back(kind);
        return !m_overflowed;
    }

    void place(ItemKind kind, double height)
    {
        m_layout.placed.push_back({kind, m_y, height});
        m_y += height;
        m_layout.contentHeight = m_y;
    }

    void draw(const Block& block, double left, double width, double top, double size, Face face, Align align)
    {
        const double lineHeight = LineHeightPerSize * size;
        for (std::size_t i = 0; i < block.size(); ++i) {
            const Line& line = block[i];
            const double lineTop = top + double(i) * lineHeight;
            const double origin = left + (align == Align::Centre ? (width - line.width) / 2 : 0);
            const double baseline = lineTop + AscentPerSize * size;
            TextRun* run = nullptr;
            int pendingSpaces = 0; // written only when a character follows in the same run
            for (const Glyph& glyph : line.glyphs) {
                if (glyph.box) {
                    m_layout.unprintable.push_back(glyph.cp);
                    // Centred in the line's height so that it stays clear of the lines around it.
                    m_layout.boxes.push_back(
                        {origin + glyph.x, lineTop + (lineHeight - size) / 2, BoxWidthPerSize * size, size});
                    run = nullptr;
                    pendingSpaces = 0;
                } else if (glyph.cp == U' ') {
                    ++pendingSpaces;
                } else {
                    if (!run) {
                        m_layout.runs.push_back({origin + glyph.x, baseline, size, face, {}});
                        run = &m_layout.runs.back();
                    } else {
                        run->text.append(pendingSpaces, ' ');
                    }
                    pendingSpaces = 0;
                    run->text.append(char(winAnsiByte(glyph.cp)));
                }
            }
        }
    }

    ScorecardLayout& m_layout;
    double m_y = 0;
    bool m_overflowed = false;
};

void tallyBlock(PageBuilder& page, ItemKind headingKind, const char* heading)
{
    static const QString bar = QStringLiteral("|");
    page.text(headingKind, QString::fromLatin1(heading), BaseSize, Face::Regular, Align::Centre);
    for (int i = 0; i < 4; ++i)
        page.text(ItemKind::BarLine, bar, BaseSize, Face::Regular, Align::Centre);
}

} // namespace

const char* itemKindName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::TournamentLine: return "tournament line";
    case ItemKind::EventLine: return "event line";
    case ItemKind::GameLine: return "game line";
    case ItemKind::WriterLine: return "writer line";
    case ItemKind::BoardLine: return "board line";
    case ItemKind::LegsLine: return "legs line";
    case ItemKind::PlayersRow: return "players row";
    case ItemKind::ScoresHeading: return "scores heading";
    case ItemKind::Heading180: return "180s heading";
    case ItemKind::Heading171: return "171s heading";
    case ItemKind::HighCheckoutHeading: return "high checkouts heading";
    case ItemKind::BarLine: return "bar line";
    case ItemKind::Gap: return "gap";
    case ItemKind::FollowLine: return "follow line";
    case ItemKind::WebAddressLine: return "web address line";
    }
    return "?";
}

ScorecardLayout layOutScorecard(const Game& received)
{
    const Game game = boundedForCard(received);
    const double headingSize = 1.25 * BaseSize;
    const double gameSize = BaseSize * 1.1;
    const double legsSize = 1.2 * BaseSize;

    ScorecardLayout layout;
    PageBuilder page(layout);
    page.text(ItemKind::TournamentLine, game.tournamentName, headingSize, Face::Bold, Align::Centre);
    page.text(ItemKind::EventLine, game.eventName, headingSize, Face::Bold, Align::Centre);
    page.gap(10);
    page.text(ItemKind::GameLine, game.name, gameSize, Face::Bold, Align::Centre);
    page.gap(10);
    page.text(ItemKind::WriterLine, QStringLiteral("Writer:\t") + game.writer, BaseSize, Face::Bold, Align::Start);
    page.text(ItemKind::BoardLine, QStringLiteral("Board:\t") + game.board, BaseSize, Face::Bold, Align::Start);
    page.gap(20);
    const QString legs = game.legsToPlay
        ? QStringLiteral("Play ") + QString::number(*game.legsToPlay) + QStringLiteral(" legs")
        : QStringLiteral("Best of ") + game.legs + QStringLiteral(" legs");
    page.text(ItemKind::LegsLine, legs, legsSize, Face::Bold, Align::Centre);
    page.playersRow(game.player1, game.player2);
    tallyBlock(page, ItemKind::ScoresHeading, "- - - - - - SCORES - - - - - -");
    if (game.track180)
        tallyBlock(page, ItemKind::Heading180, "- - - - - - 180s - - - - - -");
    if (game.track171)
        tallyBlock(page, ItemKind::Heading171, "- - - - - - 171s - - - - - -");
    if (game.trackHighCheckout)
        tallyBlock(page, ItemKind::HighCheckoutHeading, "- - - High Checkouts - - -");
    page.gap(20);
    page.text(ItemKind::FollowLine, QStringLiteral("Follow this tournament"), BaseSize, Face::Regular, Align::Centre);
    page.text(ItemKind::WebAddressLine, QString::fromLatin1(WebAddress), BaseSize, Face::Regular, Align::Centre);
    return layout;
}

} // namespace scorecard
