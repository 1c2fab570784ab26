// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "scorecard/scorecard_renderer.h"

#include "scorecard/card_text_limit.h"
#include "scorecard/pdf_writer.h"
#include "scorecard/scorecard_layout.h"

#include <malloc.h>

namespace {

// zlib takes about 270 KB of working buffers for each compressed stream and
// hands them back when the document is done. With glibc's default trim
// threshold (128 KB) that memory goes back to the kernel after every card and
// is faulted in again for the next one, which makes a card cost about 350 us
// instead of 70. Keeping up to 1 MB free at the top of the heap is enough for
// those buffers and bounds what the process holds on to. Done once, on the
// first render, so every caller (the station, the render command, the
// benchmarks) gets it without having to remember.
void keepHeapForRendering()
{
    static const bool done = [] {
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
        // Setting the trim threshold freezes glibc's adaptive mmap threshold at
        // its default; zlib's buffers are each below it, so they stay on the heap.
        return true;
    }();
    (void)done;
}

} // namespace

QByteArray ScorecardRenderer::render(const Game& game, CardFit* fit)
{
    keepHeapForRendering();
    const scorecard::ScorecardLayout layout = scorecard::layOutScorecard(game);
    if (fit)
        *fit = cardFitOf(boundedForCard(game), layout);
    return scorecard::writeScorecardPdf(layout);
}
