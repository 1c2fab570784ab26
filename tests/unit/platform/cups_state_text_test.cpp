// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/cups_state_text.h"

#include <cups/ipp.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Table-driven checks of the wording for printer and job trouble: a state number and a list of
// reason keywords go in, and the exact English text comes out. The printer test walks rows of this
// struct, where an empty expected text means there is nothing to report; the job test calls its
// function directly.
struct PrinterCase
{
    int state;
    QStringList reasons;
    const char* expected;
};

// The suffix alone does not decide what is left out: `offline-report` is worded while
// `toner-low-report` is not. A stopped printer yields text even with no reason, and
// `marker-waste-full-error` appears as its own keyword without `-error`.
TEST(CupsStateText, PrinterProblemsInWordsAndWarningsLeftOut)
{
    // clang-format off
    const std::vector<PrinterCase> cases = {
        {IPP_PSTATE_IDLE, {"none"}, ""},
        {IPP_PSTATE_STOPPED, {"paused"}, "the printer is paused"},
        {IPP_PSTATE_PROCESSING, {"media-empty-error"}, "out of paper"},
        {IPP_PSTATE_PROCESSING, {"media-needed"}, "out of paper"},
        {IPP_PSTATE_IDLE, {"media-low-warning", "toner-low-report"}, ""},
        {IPP_PSTATE_PROCESSING, {"media-jam-error", "offline-report"}, "paper jam; the printer is offline"},
        {IPP_PSTATE_PROCESSING, {"connecting-to-device", "cups-waiting-for-job-completed"}, ""},
        {IPP_PSTATE_STOPPED, {}, "the printer is stopped"},
        {IPP_PSTATE_IDLE, {"marker-waste-full-error"}, "the printer reports marker-waste-full"},
    };
    // clang-format on
    for (const PrinterCase& c : cases) {
        SCOPED_TRACE(c.reasons.join(',').toStdString());
        EXPECT_EQ(printerProblemText(c.state, c.reasons), QString::fromUtf8(c.expected));
    }
}

TEST(CupsStateText, JobFailuresNameTheStateAndTheReasons)
{
    EXPECT_EQ(jobFailureText(IPP_JSTATE_ABORTED, {"aborted-by-system"}),
              "the print service aborted the job (aborted-by-system)");
    EXPECT_EQ(jobFailureText(IPP_JSTATE_CANCELED, {"job-canceled-by-user"}),
              "the job was canceled (job-canceled-by-user)");
    // The keyword `none` counts as no reason, so no brackets follow.
    EXPECT_EQ(jobFailureText(IPP_JSTATE_CANCELED, {"none"}), "the job was canceled");
    EXPECT_EQ(jobFailureText(IPP_JSTATE_STOPPED, {"job-stopped", "printer-stopped"}),
              "the job was stopped (job-stopped, printer-stopped)");
}

} // namespace
