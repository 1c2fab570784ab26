// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "printers/print_pipeline.h"

#include "scorecard/scorecard_renderer.h"

#include <stdexcept>

PrintJobRequest PrintPipeline::jobFor(const PrinterInfo& printer, qint64 entry)
{
    PrintJobRequest job;
    job.printerUrl = printer.url;
    job.name = PrintRecord::jobNameFor(entry);
    job.format = PageFormat{ScorecardRenderer::PageWidth, ScorecardRenderer::PageHeight, 0, 0, 0, 0};
    return job;
}

void PrintPipeline::print(const Game& game, const PrinterInfo& printer, QObject* context,
                          PrintService::PrintCallback done, PrintService::JobCallback followed,
                          std::shared_ptr<CardFit> fit, qint64 entry)
{
    // The service's own page format is ignored: the card is always the one
    // 72 mm x 200 mm page.
    auto document = [game, fit](const PageFormat&) {
        // The function owns a copy of the game and a share of `fit`, so both are still there if
        // the service asks for the document after the caller has returned. Without a `fit` the
        // renderer gets a null pointer.
        QByteArray pdf = ScorecardRenderer::render(game, fit.get());
        // An empty result is turned into an exception, so that an empty document is not handed
        // over as if it were a card.
        if (pdf.isEmpty())
            throw std::runtime_error("The scorecard could not be rendered");
        return pdf;
    };
    // The pipeline holds the service by reference, so the service must outlive it.
    m_service.printPdf(jobFor(printer, entry), std::move(document), context, std::move(done), std::move(followed));
}

Notice PrintPipeline::noticeFor(const PrintOutcome& outcome, const QString& printerName)
{
    // The checks run from the worst answer to the best, and the later ones rely on the earlier: a
    // waiting reason counts only once the job is known to be accepted. `recordedOutcome` tests in
    // the same order; change both together, or the notice and the history will disagree about a
    // job.
    if (outcome.interrupted)
        return Notice{NoticeColour::Red, PrintRecord::interruptedText()};
    if (outcome.error)
        return Notice{NoticeColour::Red, QStringLiteral("Error printing: ") + *outcome.error};
    // Reached when the service gave no error text but did not print either, so the notice supplies
    // a reason of its own.
    if (!outcome.printed)
        return Notice{NoticeColour::Red, QStringLiteral("Error printing: The printer did not accept the document")};
    if (!outcome.waitsBecause.isEmpty())
        return Notice{NoticeColour::Orange,
                      QStringLiteral("Document queued on ") + printerName + QStringLiteral(" but not printed yet: ")
                          + outcome.waitsBecause};
    return Notice{NoticeColour::Green,
                  QStringLiteral("Document printed successfully to ") + printerName + QStringLiteral("!")};
}

Notice PrintPipeline::noticeFor(const PrintOutcome& outcome, const QString& printerName, const QString& gameName,
                                const CardFit& fit)
{
    Notice notice = noticeFor(outcome, printerName);
    // Only the green notice is replaced. A red or queued one keeps its text, since what happened
    // to the job matters more than what the card left off.
    if (notice.colour == NoticeColour::Green && !fit.leftOff.isEmpty())
        return Notice{NoticeColour::Orange, fit.leftOffText(gameName)};
    if (!gameName.isEmpty())
        notice.games = QStringList{gameName};
    return notice;
}

std::optional<Notice> PrintPipeline::unprintableNotice(const PrintOutcome& outcome, const QString& gameName,
                                                       const CardFit& fit)
{
    // A queued card counts as well as a printed one, because it has gone to the printer with the
    // same boxes on it. Failed and interrupted jobs put out no card to warn about.
    if (recordedOutcome(outcome) != PrintRecord::Outcome::Printed
        && recordedOutcome(outcome) != PrintRecord::Outcome::Queued)
        return std::nullopt;
    if (fit.unprintableCount == 0)
        return std::nullopt;
    return Notice{NoticeColour::Orange, fit.unprintableText(gameName)};
}

// `told` carries what was said from one report to the next, so keep one for each job and pass the
// same one every time. A fresh one would repeat old news, and a shared one would silence another
// job's.
std::optional<Notice> PrintPipeline::noticeFor(const JobReport& report, const QString& printerName,
                                               const QString& gameName, Told& told)
{
    const bool failed =
        report.state == JobState::Stopped || report.state == JobState::Canceled || report.state == JobState::Aborted;
    if (failed) {
        // One failure is told per job: a report of Stopped followed by one of Aborted gives a
        // single red notice.
        if (told.failure)
            return std::nullopt;
        told.failure = true;
        return Notice{NoticeColour::Red,
                      QStringLiteral("Printing failed on ") + printerName + QStringLiteral(" for ") + gameName
                          + QStringLiteral(": ") + report.reason};
    }
    // A repeated problem is silent because it equals the one remembered. Reports of "no paper",
    // "no paper", none, "no paper" give a notice, nothing, nothing and a notice.
    if (report.state == JobState::Completed || report.printerProblem == told.problem)
        return std::nullopt;
    // A problem that cleared is no news, but the same one coming back is.
    told.problem = report.printerProblem;
    // This test must follow the assignment above. Returning first would leave the old problem
    // remembered, and its return would go untold.
    if (report.printerProblem.isEmpty())
        return std::nullopt;
    return Notice{NoticeColour::Red,
                  gameName + QStringLiteral(" is waiting on ") + printerName + QStringLiteral(": ")
                      + report.printerProblem};
}

PrintRecord::Outcome PrintPipeline::recordedOutcome(const PrintOutcome& outcome)
{
    if (outcome.interrupted)
        return PrintRecord::Outcome::Interrupted;
    // Either sign is enough for a failure, so an error outweighs a job marked as printed.
    if (outcome.error || !outcome.printed)
        return PrintRecord::Outcome::Failed;
    return outcome.waitsBecause.isEmpty() ? PrintRecord::Outcome::Printed : PrintRecord::Outcome::Queued;
}

QString PrintPipeline::stateName(JobState state)
{
    // There is no default case, so a compiler that checks switches over enums can point out a
    // state added later. The return after the switch covers values outside the list.
    switch (state) {
    case JobState::Unknown: return QStringLiteral("unknown");
    case JobState::Pending: return QStringLiteral("pending");
    case JobState::Held: return QStringLiteral("held");
    case JobState::Processing: return QStringLiteral("processing");
    case JobState::Stopped: return QStringLiteral("stopped");
    case JobState::Canceled: return QStringLiteral("canceled");
    case JobState::Aborted: return QStringLiteral("aborted");
    case JobState::Completed: return QStringLiteral("completed");
    }
    return QStringLiteral("unknown");
}
