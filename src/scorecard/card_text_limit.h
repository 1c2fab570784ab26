// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "scorecard/game.h"

// Longer than any card can show: a 200 mm page holds 45 lines of 30
// characters at the smallest size, 1,350 in all. Cutting there never
// changes a card, but it keeps the layout's work bounded whatever a
// request carries.
inline constexpr int MaxCardTextChars = 1500;

// `text` composed (NFC) and cut to `MaxCardTextChars` code points.
QString boundedCardText(const QString& text);

// `game` with each of its texts bounded as above.
Game boundedForCard(const Game& game);
