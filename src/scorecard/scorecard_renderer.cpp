#include "scorecard/scorecard_renderer.h"

#include "scorecard/pdf_writer.h"
#include "scorecard/scorecard_layout.h"

#include <malloc.h>

namespace {

// zlib takes about 256 KB of working buffers for each compressed stream and
// hands them back when the document is done. With glibc's default trim
// threshold that memory goes back to the kernel every time and is faulted
// in again on the next card, which costs several times the render itself.
// Keeping a few megabytes at the top of the heap makes every card as fast as
// the first warm one. Done once, on the first render, so every caller (the
// station, the render command, the benchmarks) gets it.
void keepHeapForRendering()
{
    static const bool done = [] {
        mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
        // Setting the trim threshold freezes glibc's adaptive mmap threshold at
        // its default; zlib's buffers are each below it, so they stay on the heap.
        return true;
    }();
    (void)done;
}

} // namespace

QByteArray ScorecardRenderer::render(const Game& game)
{
    keepHeapForRendering();
    return scorecard::writeScorecardPdf(scorecard::layOutScorecard(game));
}
