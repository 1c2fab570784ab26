// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/command_print.h"

#include "platform/cups_print_service.h"
#include "printers/print_pipeline.h"
#include "desk/card_ledger.h"

#include <QEventLoop>
#include <QTimer>

// Lets a command print a card or list the printers as if the print service answered at once. The
// two waiting functions each create their own CUPS service and a local event loop, start the
// request, and block in exec() until a callback has stored the answer in a local variable and
// quits the loop. Those callbacks capture locals by reference, so the values are read only after
// the loop has ended.
bool CommandPrint::printed() const
{
    return PrintPipeline::recordedOutcome(outcome) == PrintRecord::Outcome::Printed;
}

CommandPrint printFromCommand(const CardRequest& request, const PrinterInfo& printer, PrintHistory* history,
                              int followMs)
{
    CupsPrintService service;
    PrintPipeline pipeline(service);
    CommandPrint result;
    bool answered = false;
    QEventLoop loop;
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, &loop, &QEventLoop::quit);

    CardLedger::Followed followed;
    // Without a follow time the callback stays empty and no job reports are collected.
    if (followMs > 0)
        followed = [&](const JobReport& report, const std::optional<Notice>&) {
            result.last = report;
            // A final report may come before the service's answer. Quitting then would return
            // without an outcome, so the report is only kept in result.last, and the done callback
            // ends the wait when it finds it there.
            if (report.final && answered)
                loop.quit();
        };
    const auto done = [&](const PrintOutcome& outcome, const Notice& notice, const std::optional<Notice>&) {
        result.outcome = outcome;
        result.notice = notice;
        answered = true;
        // A refused job has nothing to follow; a queue that cannot print now
        // may wait for hours, and the queued notice says so.
        if (followMs <= 0 || !result.printed() || (result.last && result.last->final))
            loop.quit();
        else
            patience.start(followMs);
    };
    CardLedger(history).send(pipeline, request, printer, QString(), &loop, done, followed);
    loop.exec();
    return result;
}

std::optional<std::vector<PrinterInfo>> listPrintersFromCommand(QString* error)
{
    CupsPrintService service;
    PrinterListing listing;
    QEventLoop loop;
    service.listPrinters(&loop, [&](PrinterListing answer) {
        listing = std::move(answer);
        loop.quit();
    });
    loop.exec();
    // A listing with no error and no records passes this check and yields an empty list, which
    // differs from the nothing returned on failure.
    if (listing.error) {
        *error = *listing.error;
        return std::nullopt;
    }
    std::vector<PrinterInfo> printers;
    for (const auto& record : listing.records) {
        Result<PrinterInfo> printer = PrinterInfo::read(record);
        if (!printer) {
            *error = printer.error();
            // One unreadable record fails the whole listing; printers already read are dropped.
            return std::nullopt;
        }
        printers.push_back(*std::move(printer));
    }
    return printers;
}
