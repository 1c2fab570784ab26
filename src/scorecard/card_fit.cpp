// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "scorecard/card_fit.h"

#include <algorithm>

using scorecard::ItemKind;

namespace {

// The part of the card an item belongs to, as the person at the station
// calls it; empty for gaps. Bar lines belong to the block above them.
QString partOf(ItemKind kind, ItemKind block)
{
    switch (kind) {
    case ItemKind::TournamentLine: return QStringLiteral("tournament");
    case ItemKind::EventLine: return QStringLiteral("event");
    case ItemKind::GameLine: return QStringLiteral("game name");
    case ItemKind::WriterLine: return QStringLiteral("writer");
    case ItemKind::BoardLine: return QStringLiteral("board");
    case ItemKind::LegsLine: return QStringLiteral("legs");
    case ItemKind::PlayersRow: return QStringLiteral("players");
    case ItemKind::ScoresHeading: return QStringLiteral("score boxes");
    case ItemKind::Heading180: return QStringLiteral("180s");
    case ItemKind::Heading171: return QStringLiteral("171s");
    case ItemKind::HighCheckoutHeading: return QStringLiteral("high checkouts");
    // BarLine as the block means no heading has been seen yet, so the line names no part.
    // Otherwise the lookup repeats with the heading itself, which ends after one step because
    // cardFitOf only ever stores headings as the block.
    case ItemKind::BarLine: return block == ItemKind::BarLine ? QString() : partOf(block, block);
    case ItemKind::FollowLine:
    case ItemKind::WebAddressLine: return QStringLiteral("footer");
    case ItemKind::Gap: return QString();
    }
    return QString();
}

// The kinds that start a block of bar lines. A new kind of block has to be added here as well as
// in partOf, or its bar lines are counted to the block before it.
bool isBlockHeading(ItemKind kind)
{
    return kind == ItemKind::ScoresHeading || kind == ItemKind::Heading180 || kind == ItemKind::Heading171
        || kind == ItemKind::HighCheckoutHeading;
}

// Which text pushed the rest off: the one that needs the most lines at its
// size and width. A hint for the person who typed it, not a measurement.
QString reasonFor(const Game& game)
{
    struct Field
    {
        const QString& text;
        int charsPerLine;
        const char* why;
    };
    // The fields hold references into `game`, so the table is good only within this call. The
    // order matters too: on a tie the earlier entry gives the reason.
    const Field fields[] = {
        {game.tournamentName, 24, "the tournament name is too long"},
        {game.eventName, 24, "the event name is too long"},
        {game.name, 28, "the game name is too long"},
        {game.writer, 22, "a name is too long"},
        {game.board, 23, "the board is too long"},
        {game.legs, 25, "the legs text is too long"},
        {game.player1, 14, "a name is too long"},
        {game.player2, 14, "a name is too long"},
    };
    const Field* longest = nullptr;
    qsizetype mostLines = 0;
    for (const Field& field : fields) {
        // Division rounded up: a player name of 26 characters at 14 a line gives (26 + 13) / 14 =
        // 2 lines. An empty text gives 0 and can never be picked, so with every text empty the
        // general reason below is used.
        const qsizetype lines = (field.text.size() + field.charsPerLine - 1) / field.charsPerLine;
        if (lines > mostLines) {
            mostLines = lines;
            longest = &field;
        }
    }
    return longest ? QString::fromLatin1(longest->why) : QStringLiteral("the texts are too long");
}

QString countedCharacters(int count)
{
    return count == 1 ? QStringLiteral("1 character") : QStringLiteral("%1 characters").arg(count);
}

} // namespace

// Relies on cardFitOf having set `reason` whenever it put something into `leftOff`.
QString CardFit::leftOffText(const QString& gameName) const
{
    if (leftOff.isEmpty())
        return QString();
    const QString who = gameName.isEmpty() ? QStringLiteral("The card") : gameName;
    return who + QStringLiteral(" printed without: ") + leftOff.join(QStringLiteral(", ")) + QStringLiteral(" — ")
        + reason;
}

QString CardFit::unprintableText(const QString& gameName) const
{
    // The count decides, not the list. The two can differ: the count includes repeats, while the
    // list shows a character once and stops after a few.
    if (unprintableCount == 0)
        return QString();
    const QString who = gameName.isEmpty() ? QStringLiteral("The card") : gameName;
    return who + QStringLiteral(": ") + countedCharacters(unprintableCount) + QStringLiteral(" could not be printed (")
        + unprintable + QStringLiteral(")");
}

QString CardFit::remark(const QString& gameName) const
{
    QStringList parts;
    for (const QString& part : {leftOffText(gameName), unprintableText(gameName)})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral("; "));
}

CardFit cardFitOf(const Game& game, const scorecard::ScorecardLayout& layout)
{
    CardFit fit;
    ItemKind block = ItemKind::BarLine; // none yet
    // Finds the last heading that did get onto the page. When a block is split by the page end,
    // its first left-off item is a bar line with no heading before it in `leftOff`, and this is
    // where its name comes from.
    for (const scorecard::PlacedItem& item : layout.placed)
        if (isBlockHeading(item.kind))
            block = item.kind;
    // With the 180s heading placed last and a bar line, the 171s heading and another bar line left
    // off, the parts are "180s" and "171s": the block moves on at the heading, and the second bar
    // line adds nothing new.
    for (ItemKind kind : layout.leftOff) {
        if (isBlockHeading(kind))
            block = kind;
        const QString part = partOf(kind, block);
        if (!part.isEmpty() && !fit.leftOff.contains(part))
            fit.leftOff << part;
    }
    // The reason is a guess from text lengths and would mislead on a card that lost nothing.
    if (!fit.leftOff.isEmpty())
        fit.reason = reasonFor(game);

    fit.unprintableCount = int(layout.unprintable.size());
    std::u32string seen;
    // A name in another script would list hundreds: a few say enough.
    constexpr size_t MaxListed = 10;
    for (char32_t cp : layout.unprintable) {
        if (seen.find(cp) != std::u32string::npos)
            continue;
        // Tested after the repeat check, so the dots appear only when an eleventh different
        // character turns up, not when one of the ten listed comes again.
        if (seen.size() == MaxListed) {
            fit.unprintable += QStringLiteral(" …");
            break;
        }
        seen.push_back(cp);
        if (!fit.unprintable.isEmpty())
            fit.unprintable += QLatin1Char(' ');
        // Converted from a whole code point, because one above U+FFFF takes two QChars.
        fit.unprintable += QString::fromUcs4(&cp, 1);
    }
    return fit;
}
