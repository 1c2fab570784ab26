// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "scorecard/card_fit.h"
#include "scorecard/game.h"
#include "scorecard/scorecard_layout.h"

#include <QByteArray>

// Turns a game into the bytes of its one-page 72 mm x 200 mm scorecard PDF.
class ScorecardRenderer
{
public:
    static constexpr double PageWidth = scorecard::PageWidth; // 72 mm in points
    static constexpr double PageHeight = scorecard::PageHeight; // 200 mm in points

    // Never fails for a Game that Game::fromJson or Game::sample() produced;
    // throws std::runtime_error only when the PDF library runs out of memory.
    // `fit`, when given, hears what the card could not show.
    static QByteArray render(const Game& game, CardFit* fit = nullptr);
};
