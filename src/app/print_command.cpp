#include "app/commands.h"

#include "platform/cups_print_service.h"
#include "printers/print_pipeline.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <optional>

namespace {

const char* const Usage = "usage: print-station print (--sample | GAME.json | -) --printer URL\n";

int fail(const QString& message, int status = 1)
{
    std::fprintf(stderr, "print-station: %s\n", qPrintable(message));
    return status;
}

// The game from a JSON file, or standard input for "-".
std::optional<Game> readGame(const QString& source, QString& error)
{
    QFile file;
    const bool opened = source == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                      : (file.setFileName(source), file.open(QIODevice::ReadOnly));
    if (!opened) {
        error = QStringLiteral("cannot read %1: %2").arg(source, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const auto json = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = source + QStringLiteral(": not a JSON object");
        return std::nullopt;
    }
    try {
        return Game::fromJson(json);
    } catch (const GameTypeError& e) {
        error = source + QStringLiteral(": ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

} // namespace

// Prints one scorecard without a window: exit status 0 only when the print
// service accepted the whole document.
int runPrintCommand(const CommandContext& ctx)
{
    QString source;
    QString printerUrl;
    const QStringList& args = ctx.args;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--printer") && i + 1 < args.size())
            printerUrl = args[++i];
        else if (arg.startsWith(QLatin1String("--printer=")))
            printerUrl = arg.mid(10);
        else if (source.isEmpty() && (arg == QLatin1String("--sample") || arg == QLatin1String("-") ||
                                      !arg.startsWith(QLatin1Char('-'))))
            source = arg;
        else
            return fail(QStringLiteral("unexpected argument '%1'\n%2").arg(arg, QString::fromLatin1(Usage)), 2);
    }
    if (source.isEmpty() || printerUrl.isEmpty())
        return fail(QString::fromLatin1(Usage).trimmed(), 2);

    Game game;
    if (source == QLatin1String("--sample")) {
        game = Game::sample();
    } else {
        QString error;
        const std::optional<Game> read = readGame(source, error);
        if (!read)
            return fail(error);
        game = *read;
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
        return fail(notice.text);
    std::printf("%s\n", qPrintable(notice.text));
    return 0;
}
