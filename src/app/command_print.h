// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/notice_queue.h"
#include "desk/card_request.h"
#include "history/print_record.h"
#include "platform/print_service.h"
#include "printers/printer_info.h"
#include "scorecard/game.h"

#include <optional>
#include <vector>

class PrintHistory;

// What became of a card a command printed.
struct CommandPrint
{
    PrintOutcome outcome; // the print service's answer
    Notice notice; // the station's notice for that answer
    std::optional<JobReport> last; // the latest report on the job, when it was followed

    // The service took the job and the printer can print it now.
    bool printed() const;
};

// Prints the card on `printer` the way the station does (the same pipeline,
// recorded in `history` when it is not null) and waits on the
// event loop, which the caller has made, for the service's answer. With
// `followMs` > 0 a job that is printing is also followed until it ends or
// that long has passed.
CommandPrint printFromCommand(const CardRequest& request, const PrinterInfo& printer, PrintHistory* history,
                              int followMs);

// The print service's printers as the station reads a listing, waiting on
// the event loop the caller has made; none, with `error` saying why, when
// the service cannot list them.
std::optional<std::vector<PrinterInfo>> listPrintersFromCommand(QString* error);
