// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "scorecard/game.h"
#include "scorecard/scorecard_layout.h"

#include <QString>
#include <QStringList>

// What a laid-out card could not show of its game, in words for the person
// at the station: the parts left off the page, and the characters printed
// as crossed boxes.
struct CardFit
{
    QStringList leftOff; // "players", "score boxes" ... in page order, each once
    QString reason; // why, when anything is left off: "a name is too long"
    QString unprintable; // each boxed character once, in order, space separated
    int unprintableCount = 0; // every boxed character on the card

    bool complete() const { return leftOff.isEmpty() && unprintableCount == 0; }

    // "Quarter Final 2 printed without: players, score boxes — a name is too
    // long"; empty when nothing was left off.
    QString leftOffText(const QString& gameName) const;
    // "Quarter Final 2: 2 characters could not be printed (Ł ł)"; empty when
    // every character printed.
    QString unprintableText(const QString& gameName) const;
    // Both of the above that apply, for the history.
    QString remark(const QString& gameName) const;
};

// `game` is the game as laid out (its texts already bounded).
CardFit cardFitOf(const Game& game, const scorecard::ScorecardLayout& layout);
