#include "app/command_line.h"
#include "app/commands.h"
#include "platform/cups_print_service.h"
#include "printers/printer_info.h"

#include <QCoreApplication>

#include <cstdio>

// Lists the print service's printers as a JSON array of their records, with
// the same type rules the station applies to a listing.
int runPrintersCommand(const CommandContext& ctx)
{
    QString envPath = ctx.envPath;
    QStringList positional;
    if (const auto done =
            CommandLine::parseDescribedCommand(ctx.args, envPath,
                                               "Usage: print-station [--env FILE] printers\n"
                                               "\n"
                                               "Lists the print service's printers as a JSON array of their records.\n",
                                               positional))
        return *done;
    if (!positional.isEmpty())
        return CommandLine::fail(nullptr, QStringLiteral("'printers' takes no arguments"), 2);
    CommandLine::Application app;

    CupsPrintService service;
    PrinterListing listing;
    service.listPrinters(&app, [&](PrinterListing answer) {
        listing = std::move(answer);
        QCoreApplication::quit();
    });
    app.exec();

    if (listing.error)
        return CommandLine::fail(nullptr, QStringLiteral("cannot list printers: ") + *listing.error);
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    try {
        for (const auto& record : listing.records)
            out.push_back(PrinterInfo::fromRecord(record).toRecord());
    } catch (const PrinterRecordError& e) {
        return CommandLine::fail(nullptr, QStringLiteral("cannot list printers: ") + QString::fromUtf8(e.what()));
    }
    std::printf("%s\n", out.dump(2).c_str());
    return 0;
}
