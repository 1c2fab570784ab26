// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/card_preview_provider.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "app/game_file.h"
#include "home/card_picture.h"
#include "scorecard/game.h"
#include "scorecard/scorecard_renderer.h"

#include <QSaveFile>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

namespace {

using CommandLine::fail;
using CommandLine::usageError;

// Turns one game into a PDF, a PNG or both. The arguments are checked first, then the game is
// taken from the sample or from readGameFile and rendered once to PDF bytes in memory. Both
// outputs come from those bytes, the PDF first, so a PNG that fails leaves a PDF already written.
const char* const RenderUsage = "Usage: print-station render (--sample | GAME.json | -) [-o OUT.pdf] [--png OUT.png]\n";

constexpr int BadInput = 2;
// Also the exit status when the card cannot be rendered or drawn.
constexpr int WriteFailed = 1;

// After parseArgs succeeds without help, at least one of output and png is set; an empty one means
// that file is not wanted.
struct RenderArgs
{
    bool sample = false;
    QString input; // a file name, or "-" for standard input
    QString output;
    QString png; // the card as the preview shows it
};

// Returns an error text, or nothing when the arguments are usable.
std::optional<QString> parseArgs(const CommandContext& ctx, RenderArgs& out, bool& help)
{
    QCommandLineParser parser;
    CommandLine::prepare(parser);
    const QCommandLineOption sample(QStringLiteral("sample"), QStringLiteral("Render the sample game."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the PDF here."), QStringLiteral("FILE"));
    const QCommandLineOption png(QStringLiteral("png"), QStringLiteral("Write the card's picture here."),
                                 QStringLiteral("FILE"));
    parser.addOption(sample);
    parser.addOption(output);
    parser.addOption(png);
    QString envPath = ctx.envPath;
    if (const auto error = CommandLine::parse(parser, ctx.args, envPath))
        return error;
    // Help is settled before the checks below, so it needs neither a game nor an output. `out`
    // then still has its defaults, and the caller must test `help` first.
    help = CommandLine::helpRequested(parser);
    if (help)
        return std::nullopt;

    QStringList sources = parser.positionalArguments();
    // The flag counts as a source and goes first: `--sample a.json` gives two entries, and the
    // error names a.json.
    if (parser.isSet(sample))
        sources.prepend(QStringLiteral("--sample"));
    if (sources.size() > 1)
        return QStringLiteral("only one game can be rendered at a time ('%1' is one too many)").arg(sources[1]);
    if (sources.isEmpty())
        return QStringLiteral("no game given");
    out.sample = parser.isSet(sample);
    if (!out.sample)
        out.input = sources.first();
    const QStringList outputs = parser.values(output);
    const QStringList pictures = parser.values(png);
    // values() keeps repeats, so `-o a.pdf -o b.pdf` is refused instead of one name being dropped.
    // One -o with one --png passes.
    if (outputs.size() > 1 || pictures.size() > 1)
        return QStringLiteral("only one output file can be given");
    if (outputs.isEmpty() && pictures.isEmpty())
        return QStringLiteral("no output file given (-o OUT.pdf)");
    out.output = outputs.value(0);
    out.png = pictures.value(0);
    // value(0) is empty both for a missing option and for `-o ""`; the list sizes tell the two
    // apart.
    if ((!outputs.isEmpty() && out.output.isEmpty()) || (!pictures.isEmpty() && out.png.isEmpty()))
        return QStringLiteral("the output file name is empty");
    return std::nullopt;
}

} // namespace

int runRenderCommand(const CommandContext& ctx)
{
    RenderArgs args;
    bool help = false;
    if (const auto error = parseArgs(ctx, args, help))
        return usageError("render", RenderUsage, *error);
    if (help) {
        std::fputs(RenderUsage, stdout);
        std::fputs("Writes the scorecard of the sample game, or of the game given as a JSON object\n"
                   "in GAME.json or on standard input (-), as a one-page PDF. The output file is\n"
                   "replaced only when the card was made.\n",
                   stdout);
        return 0;
    }

    Game game;
    if (args.sample) {
        game = Game::sample();
    } else {
        QString error;
        std::optional<Game> read = readGameFile(args.input, &error);
        if (!read)
            return fail("render", error, BadGameExitStatus);
        game = std::move(*read);
    }
    QByteArray pdf;
    // No output file is open yet, so an exception here leaves existing files as they were.
    try {
        pdf = ScorecardRenderer::render(game);
    } catch (const std::exception& e) {
        return fail("render", QStringLiteral("cannot make the scorecard: %1").arg(QString::fromUtf8(e.what())),
                    WriteFailed);
    }

    // Written beside the target and renamed into place, so that a failure
    // half-way never leaves a truncated PDF where a good one was.
    if (!args.output.isEmpty()) {
        QSaveFile out(args.output);
        // commit() runs only once every byte was accepted. Returning before it lets QSaveFile
        // discard its temporary file.
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit())
            return fail("render", QStringLiteral("cannot write %1: %2").arg(args.output, out.errorString()),
                        WriteFailed);
    }
    if (!args.png.isEmpty()) {
        // The preview's picture, drawn from the same bytes.
        QString error;
        const QImage picture = cardPicture(pdf, CardPreviewProvider::DefaultWidth, &error);
        if (picture.isNull())
            return fail("render", QStringLiteral("cannot draw the card: %1").arg(error), WriteFailed);
        QSaveFile out(args.png);
        // The format is named outright, so `--png card.jpg` still gets PNG data.
        if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit())
            return fail("render", QStringLiteral("cannot write %1: %2").arg(args.png, out.errorString()), WriteFailed);
    }
    return 0;
}
