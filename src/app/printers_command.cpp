#include "app/command_line.h"
#include "app/command_print.h"
#include "app/commands.h"
#include "printers/printer_info.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Lists the print service's printers as a JSON array of their records, with
// the same type rules the station applies to a listing.
int runPrintersCommand(const CommandContext& ctx)
{
    QCommandLineParser parser;
    CommandLine::prepare(parser);
    QString envPath = ctx.envPath;
    if (const auto error = CommandLine::parse(parser, ctx.args, envPath))
        return CommandLine::fail(nullptr, *error, 2);
    if (CommandLine::helpRequested(parser)) {
        std::fputs("Usage: print-station [--env FILE] printers\n"
                   "\n"
                   "Lists the print service's printers as a JSON array of their records.\n",
                   stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return CommandLine::fail(nullptr, QStringLiteral("'printers' takes no arguments"), 2);
    int argc = 1;
    char name[] = "print-station";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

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
