// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Steady-state cost of one scorecard: the layout alone, and the whole PDF.
#include "scorecard/game.h"
#include "scorecard/pdf_writer.h"
#include "scorecard/scorecard_layout.h"
#include "scorecard/scorecard_renderer.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

void BM_LayoutSample(benchmark::State& state)
{
    const Game game = Game::sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(scorecard::layOutScorecard(game));
}
BENCHMARK(BM_LayoutSample);

void BM_RenderSample(benchmark::State& state)
{
    const Game game = Game::sample();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = ScorecardRenderer::render(game);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_RenderSample);

// Names long enough to wrap, boxes for a non-Latin name, every block.
void BM_RenderBusyCard(benchmark::State& state)
{
    Game game = Game::sample();
    game.player1 = QStringLiteral("Bartholomew Featherstonehaugh & Wolfeschlegelsteinhausen");
    game.player2 = QStringLiteral("Дмитрий Шостакович & Zoë Ørsted");
    for (auto _ : state)
        benchmark::DoNotOptimize(ScorecardRenderer::render(game));
}
BENCHMARK(BM_RenderBusyCard);

} // namespace

BENCHMARK_MAIN();
