// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// A game as a print request or a game file carries it: any bytes through the
// JSON reader, Game::read, the layout and the PDF writer.
#include "core/json_text.h"
#include "json_value_check.h"
#include "scorecard/game.h"
#include "scorecard/scorecard_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<Json> json = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!json)
        return 0;
    checkRoundTrip(*json);
    const Result<Game> game = Game::read(*json);
    if (!game) {
        // A refused game is told to a person: the reason must say something.
        if (game.error().isEmpty())
            __builtin_trap();
        return 0;
    }
    const QByteArray pdf = ScorecardRenderer::render(*game);
    if (!pdf.startsWith("%PDF-"))
        __builtin_trap();
    return 0;
}
