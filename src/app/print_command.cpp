#include "app/command_line.h"
#include "app/commands.h"
#include "app/game_file.h"

#include "platform/cups_print_service.h"
#include "printers/print_pipeline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <optional>

namespace {

using CommandLine::fail;
using CommandLine::usageError;

const char* const Usage = "usage: print-station print (--sample | GAME.json | -) --printer URL\n";

} // namespace

// Prints one scorecard without a window: exit status 0 only when the print
// service accepted the whole document.
int runPrintCommand(const CommandContext& ctx)
{
    QCommandLineParser parser;
    CommandLine::prepare(parser);
    const QCommandLineOption sample(QStringLiteral("sample"), QStringLiteral("Print the sample game."));
    const QCommandLineOption printerOption(QStringLiteral("printer"), QStringLiteral("The printer's URL."), QStringLiteral("URL"));
    parser.addOption(sample);
    parser.addOption(printerOption);
    QString envPath = ctx.envPath;
    if (const auto error = CommandLine::parse(parser, ctx.args, envPath))
        return usageError("print", Usage, *error);
    if (CommandLine::helpRequested(parser)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    QStringList sources = parser.positionalArguments();
    if (parser.isSet(sample))
        sources.prepend(QStringLiteral("--sample"));
    if (sources.size() > 1)
        return usageError("print", Usage, QStringLiteral("unexpected argument '%1'").arg(sources[1]));
    const QString printerUrl = parser.isSet(printerOption) ? parser.values(printerOption).last() : QString();
    if (sources.isEmpty() || printerUrl.isEmpty())
        return usageError("print", Usage, QStringLiteral("a game and a printer are needed"));

    Game game;
    if (parser.isSet(sample)) {
        game = Game::sample();
    } else {
        QString error;
        std::optional<Game> read = readGameFile(sources.first(), &error);
        if (!read)
            return fail("print", error, BadGameExitStatus);
        game = std::move(*read);
    }

    int argc = 1;
    char name[] = "print-station";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    CupsPrintService service;
    PrintPipeline pipeline(service);
    PrinterInfo printer;
    printer.url = printerUrl;
    printer.name = printerUrl;
    PrintOutcome outcome;
    pipeline.print(game, printer, &app, [&](PrintOutcome answer) {
        outcome = std::move(answer);
        QCoreApplication::quit();
    });
    app.exec();

    const Notice notice = PrintPipeline::noticeFor(outcome, printer.name);
    if (notice.colour != NoticeColour::Green)
        return fail("print", notice.text);
    std::printf("%s\n", qPrintable(notice.text));
    return 0;
}
