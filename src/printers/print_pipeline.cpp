#include "printers/print_pipeline.h"

#include "scorecard/scorecard_renderer.h"

#include <stdexcept>

PrintJobRequest PrintPipeline::jobFor(const PrinterInfo& printer)
{
    PrintJobRequest job;
    job.printerUrl = printer.url;
    job.name = QStringLiteral("Document");
    job.format = PageFormat{ScorecardRenderer::PageWidth, ScorecardRenderer::PageHeight, 0, 0, 0, 0};
    return job;
}

void PrintPipeline::print(const Game& game, const PrinterInfo& printer, QObject* context,
                          PrintService::PrintCallback done)
{
    // The service's own page format is ignored: the card is always the one
    // 72 mm x 200 mm page.
    auto document = [game](const PageFormat&) {
        QByteArray pdf = ScorecardRenderer::render(game);
        if (pdf.isEmpty())
            throw std::runtime_error("The scorecard could not be rendered");
        return pdf;
    };
    m_service.printPdf(jobFor(printer), std::move(document), context, std::move(done));
}

Notice PrintPipeline::noticeFor(const PrintOutcome& outcome, const QString& printerName)
{
    if (outcome.error)
        return Notice{NoticeColour::Red, QStringLiteral("Error printing: ") + *outcome.error};
    if (!outcome.printed)
        return Notice{NoticeColour::Red,
                      QStringLiteral("Error printing: The printer did not accept the document")};
    return Notice{NoticeColour::Green,
                  QStringLiteral("Document printed successfully to ") + printerName + QStringLiteral("!")};
}
