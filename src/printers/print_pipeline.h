#pragma once

#include "core/notice_queue.h"
#include "platform/print_service.h"
#include "printers/printer_info.h"
#include "scorecard/game.h"

#include <QObject>

// Turns a game into a job on a printer: the job's fixed values, the rendered
// scorecard whenever the service asks for it, and the notice for the answer.
class PrintPipeline {
public:
    explicit PrintPipeline(PrintService& service)
        : m_service(service)
    {
    }

    // The job for `printer`: "Document", one 72 mm x 200 mm page, no margins.
    static PrintJobRequest jobFor(const PrinterInfo& printer);

    // Hands the job to the service; `done` gets the service's answer on the
    // event loop (never once `context` is gone). The game is copied: each job
    // keeps its own document.
    void print(const Game& game, const PrinterInfo& printer, QObject* context, PrintService::PrintCallback done);

    // The notice that reports `outcome` of a job sent to the printer named `printerName`.
    static Notice noticeFor(const PrintOutcome& outcome, const QString& printerName);

private:
    PrintService& m_service;
};
