// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/command_line.h"
#include "app/command_print.h"
#include "app/commands.h"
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

    QString error;
    const auto printers = listPrintersFromCommand(&error);
    if (!printers)
        return CommandLine::fail(nullptr, QStringLiteral("cannot list printers: ") + error);
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const PrinterInfo& printer : *printers)
        out.push_back(printer.toRecord());
    std::printf("%s\n", out.dump(2).c_str());
    return 0;
}
