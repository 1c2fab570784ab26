// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/command_line.h"

#include "app/command_print.h"
#include "app/commands.h"
#include "app/game_file.h"
#include "core/terminal_text.h"

#include <QCommandLineParser>

#include <cstdio>
#include <optional>

namespace {

using CommandLine::fail;
using CommandLine::usageError;

const char* const Usage = "usage: print-station print (--sample | GAME.json | -) --printer URL\n";

} // namespace

// Prints one scorecard without a window: exit status 0 only when the print
// service accepted the whole document and the printer can print it now.
int runPrintCommand(const CommandContext& ctx)
{
    const QCommandLineOption sample(QStringLiteral("sample"), QStringLiteral("Print the sample game."));
    const QCommandLineOption printerOption = CommandLine::printerOption();
    QCommandLineParser parser;
    CommandLine::prepare(parser, {sample, printerOption});
    QString envPath = ctx.envPath;
    if (const auto done = CommandLine::parseCommand(parser, ctx.args, envPath, "print", Usage))
        return *done;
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

    CommandLine::Application app;

    PrinterInfo printer;
    printer.url = printerUrl;
    printer.name = printerUrl;
    // Kept out of the history: the history is the station's record of what
    // it was asked to print.
    const PrintRecord::Source source =
        parser.isSet(sample) ? PrintRecord::Source::Sample : PrintRecord::Source::Whisper;
    const CommandPrint done =
        printFromCommand(CardRequest{game, PrintOrigin{source}}, printer, nullptr, 0);
    if (!done.printed())
        return fail("print", done.notice.text);
    std::printf("%s\n", qPrintable(terminalSafe(done.notice.text)));
    return 0;
}
