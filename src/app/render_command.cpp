#include "app/commands.h"

#include "scorecard/game.h"
#include "scorecard/scorecard_renderer.h"

#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

namespace {

const char* const RenderUsage = "Usage: print-station render (--sample | GAME.json | -) -o OUT.pdf\n";

constexpr int BadInput = 2;
constexpr int WriteFailed = 1;

struct RenderArgs {
    bool sample = false;
    QString input;  // a file name, or "-" for standard input
    QString output;
};

int fail(const QString& message, int status)
{
    std::fprintf(stderr, "print-station render: %s\n", qPrintable(message));
    return status;
}

int usageError(const QString& message)
{
    std::fprintf(stderr, "print-station render: %s\n%s", qPrintable(message), RenderUsage);
    return BadInput;
}

// Returns an error text, or nothing when the arguments are usable.
std::optional<QString> parseArgs(const QStringList& args, RenderArgs& out)
{
    bool haveSource = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a file name").arg(arg);
            if (!out.output.isEmpty())
                return QStringLiteral("only one output file can be given");
            out.output = args[++i];
            if (out.output.isEmpty())
                return QStringLiteral("the output file name is empty");
            continue;
        }
        const bool isSource = arg == QLatin1String("--sample") || arg == QLatin1String("-")
            || !arg.startsWith(QLatin1Char('-'));
        if (!isSource)
            return QStringLiteral("unknown option '%1'").arg(arg);
        if (haveSource)
            return QStringLiteral("only one game can be rendered at a time ('%1' is one too many)").arg(arg);
        haveSource = true;
        if (arg == QLatin1String("--sample"))
            out.sample = true;
        else
            out.input = arg;
    }
    if (!haveSource)
        return QStringLiteral("no game given");
    if (out.output.isEmpty())
        return QStringLiteral("no output file given (-o OUT.pdf)");
    return std::nullopt;
}

std::optional<QByteArray> readInput(const QString& input, QString& error)
{
    QFile file;
    bool opened;
    if (input == QLatin1String("-"))
        opened = file.open(stdin, QIODevice::ReadOnly);
    else {
        file.setFileName(input);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        error = QStringLiteral("cannot read %1: %2").arg(input, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read %1: %2").arg(input, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

} // namespace

int runRenderCommand(const CommandContext& ctx)
{
    if (ctx.args.contains(QLatin1String("--help")) || ctx.args.contains(QLatin1String("-h"))) {
        std::fputs(RenderUsage, stdout);
        std::fputs("Writes the scorecard of the sample game, or of the game given as a JSON object\n"
                   "in GAME.json or on standard input (-), as a one-page PDF. The output file is\n"
                   "replaced only when the card was made.\n",
                   stdout);
        return 0;
    }

    RenderArgs args;
    if (const auto error = parseArgs(ctx.args, args))
        return usageError(*error);

    Game game;
    if (args.sample) {
        game = Game::sample();
    } else {
        const QString source = args.input == QLatin1String("-") ? QStringLiteral("standard input") : args.input;
        QString error;
        const auto bytes = readInput(args.input, error);
        if (!bytes)
            return fail(error, BadInput);
        nlohmann::ordered_json json;
        try {
            json = nlohmann::ordered_json::parse(bytes->constBegin(), bytes->constEnd());
        } catch (const nlohmann::json::exception& e) {
            return fail(QStringLiteral("%1 is not valid JSON: %2").arg(source, QString::fromUtf8(e.what())), BadInput);
        }
        if (!json.is_object())
            return fail(QStringLiteral("%1 holds a JSON %2, not an object").arg(source, QString::fromUtf8(json.type_name())),
                        BadInput);
        try {
            game = Game::fromJson(json);
        } catch (const GameTypeError& e) {
            return fail(QStringLiteral("%1 is not a game: %2").arg(source, QString::fromUtf8(e.what())), BadInput);
        }
    }

    QByteArray pdf;
    try {
        pdf = ScorecardRenderer::render(game);
    } catch (const std::exception& e) {
        return fail(QStringLiteral("cannot make the scorecard: %1").arg(QString::fromUtf8(e.what())), WriteFailed);
    }

    // Written beside the target and renamed into place, so that a failure
    // half-way never leaves a truncated PDF where a good one was.
    QSaveFile out(args.output);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(args.output, out.errorString()), WriteFailed);
    return 0;
}
