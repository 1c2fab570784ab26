#pragma once

#include "scorecard/game.h"

#include <QByteArray>

// Turns a game into the bytes of its one-page 72 mm x 200 mm scorecard PDF.
class ScorecardRenderer {
public:
    static constexpr double PageWidth = 204.0944881889764;   // 72 mm in points
    static constexpr double PageHeight = 566.9291338582677;  // 200 mm in points

    static QByteArray render(const Game& game);
};
