// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "scorecard/pdf_writer.h"

#include <cstdio>
#include <hpdf.h>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace scorecard {
namespace {

// Turns a finished layout into the bytes of a one-page PDF through libharu. writeScorecardPdf
// creates the document, page and fonts, hands the runs to drawRuns and the boxes to drawBoxes,
// then saves to an in-memory stream and copies that out. The drawing calls' status codes are not
// looked at: errors reach one shared Failure through recordFailure, which is tested before
// drawing, before reading the stream and before returning. The layout measures y down from the top
// edge and PDF measures it up from the bottom, so both helpers subtract from PageHeight.
constexpr double BoxLineWidth = 1.0;

// libharu reports failures through a callback and carries on returning
// error codes; the first one is kept and turned into an exception at the end.
struct Failure
{
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = HPDF_OK;
};

// `data` is the Failure passed to HPDF_New. Later errors are often mere consequences of the first,
// so they must not overwrite it.
void recordFailure(HPDF_STATUS error, HPDF_STATUS detail, void* data)
{
    auto* failure = static_cast<Failure*>(data);
    if (failure->error == HPDF_OK) {
        failure->error = error;
        failure->detail = detail;
    }
}

struct DocDeleter
{
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};

void drawRuns(HPDF_Page page, HPDF_Font regular, HPDF_Font bold, const std::vector<TextRun>& runs)
{
    HPDF_Page_BeginText(page);
    // Null matches no loaded font, so the first run always sets one before any text is shown.
    HPDF_Font current = nullptr;
    double currentSize = 0;
    for (const TextRun& run : runs) {
        HPDF_Font font = run.face == Face::Bold ? bold : regular;
        if (font != current || run.size != currentSize) {
            HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(run.size));
            current = font;
            currentSize = run.size;
        }
        // Every run starts at its own computed position; white space inside a
        // run is a plain space, which advances exactly as the layout counted.
        HPDF_Page_SetTextMatrix(page, 1, 0, 0, 1, HPDF_REAL(run.x), HPDF_REAL(PageHeight - run.baseline));
        // ShowText stops at a zero byte; the layout puts none in a run, since winAnsiByte's 0
        // marks a character that becomes a box.
        HPDF_Page_ShowText(page, run.text.constData());
    }
    HPDF_Page_EndText(page);
}

void drawBoxes(HPDF_Page page, const std::vector<CrossedBox>& boxes)
{
    // Without a path, the stroke at the end would itself be a libharu error.
    if (boxes.empty())
        return;
    HPDF_Page_SetLineWidth(page, HPDF_REAL(BoxLineWidth));
    for (const CrossedBox& box : boxes) {
        const auto left = HPDF_REAL(box.x);
        const auto right = HPDF_REAL(box.x + box.width);
        // With a page 566.93 high, a box at top 100 and height 11 spans y 466.93 down to 455.93.
        const auto top = HPDF_REAL(PageHeight - box.top);
        const auto bottom = HPDF_REAL(PageHeight - box.top - box.height);
        HPDF_Page_Rectangle(page, left, bottom, right - left, top - bottom);
        HPDF_Page_MoveTo(page, left, bottom);
        HPDF_Page_LineTo(page, right, top);
        HPDF_Page_MoveTo(page, left, top);
        HPDF_Page_LineTo(page, right, bottom);
    }
    HPDF_Page_Stroke(page);
}

} // namespace

QByteArray writeScorecardPdf(const ScorecardLayout& layout)
{
    // Declared before the document so that it outlives it: libharu keeps this address for its
    // callback.
    Failure failure;
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter> doc(HPDF_New(recordFailure, &failure));
    if (!doc)
        throw std::runtime_error("the PDF writer could not start");
    HPDF_Doc pdf = doc.get();

    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_SetInfoAttr(pdf, HPDF_INFO_CREATOR, "Brindlecot print station");
    HPDF_SetInfoAttr(pdf, HPDF_INFO_TITLE, "Scorecard");

    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetWidth(page, HPDF_REAL(PageWidth));
    HPDF_Page_SetHeight(page, HPDF_REAL(PageHeight));

    HPDF_Font regular = HPDF_GetFont(pdf, "Courier", "WinAnsiEncoding");
    HPDF_Font bold = HPDF_GetFont(pdf, "Courier-Bold", "WinAnsiEncoding");
    if (failure.error == HPDF_OK) {
        drawRuns(page, regular, bold, layout.runs);
        drawBoxes(page, layout.boxes);
        HPDF_SaveToStream(pdf);
    }

    QByteArray bytes;
    if (failure.error == HPDF_OK) {
        // `size` goes in as the buffer's capacity and comes back as the bytes read, hence the
        // second resize.
        HPDF_UINT32 size = HPDF_GetStreamSize(pdf);
        bytes.resize(qsizetype(size));
        HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
        bytes.resize(qsizetype(size));
    }
    if (failure.error != HPDF_OK) {
        char message[80];
        std::snprintf(message, sizeof message, "the PDF writer failed (libharu error 0x%04X, detail %u)",
                      unsigned(failure.error), unsigned(failure.detail));
        throw std::runtime_error(message);
    }
    return bytes;
}

} // namespace scorecard
