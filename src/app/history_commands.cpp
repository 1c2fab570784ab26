// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/command_line.h"

#include "app/command_print.h"
#include "app/commands.h"
#include "app/game_file.h"
#include "core/terminal_text.h"
#include "history/history_database.h"
#include "history/history_timeline.h"
#include "history/print_history.h"
#include "platform/preferences_store.h"
#include "printers/print_pipeline.h"
#include "printers/selected_printer_key.h"

#include <QCommandLineParser>

#include <cstdio>
#include <optional>

namespace {

using CommandLine::fail;
using CommandLine::usageError;

const char* const HistoryUsage = "usage: print-station history [--json] [--limit N]\n";
const char* const ReprintUsage = "usage: print-station reprint ID [--printer URL]\n";
// How long a reprint waits for the printer to finish the job it handed over.
constexpr int ReprintFollowMs = 30 * 1000;

// The user's own history, beside the preferences the station keeps.
std::unique_ptr<HistoryDatabase> openHistory(const char* command, int* status)
{
    CommandLine::useStationNames();
    const QString preferences = PreferencesStore::defaultFilePath();
    if (preferences.isEmpty()) {
        *status = fail(command, QStringLiteral("there is no data folder for the history"));
        return nullptr;
    }
    auto db = std::make_unique<HistoryDatabase>(PrintHistory::pathBeside(preferences));
    if (!db->open()) {
        *status = fail(command, QStringLiteral("cannot open the history %1: %2").arg(db->path(), db->error()));
        return nullptr;
    }
    return db;
}

// One column of the text table, cut to its width and followed by a space.
QString cell(const QString& text, int width)
{
    const QString one = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int room = width - 1;
    return (one.size() > room ? one.left(room - 1) + QChar(0x2026) : one.leftJustified(room)) + QLatin1Char(' ');
}

} // namespace

// Lists the print history, newest first: a table, or a JSON array of the
// entries with --json, with the times the station was not receiving among
// them.
int runHistoryCommand(const CommandContext& ctx)
{
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Write the entries as JSON."));
    const QCommandLineOption limitOption(QStringLiteral("limit"), QStringLiteral("At most N entries."),
                                         QStringLiteral("N"));
    QCommandLineParser parser;
    CommandLine::prepare(parser, {json, limitOption});
    QString envPath = ctx.envPath;
    if (const auto done = CommandLine::parseCommand(parser, ctx.args, envPath, "history", HistoryUsage))
        return *done;
    if (!parser.positionalArguments().isEmpty())
        return usageError("history", HistoryUsage,
                          QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    int limit = 0;
    if (parser.isSet(limitOption)) {
        bool ok = false;
        limit = parser.values(limitOption).last().toInt(&ok);
        if (!ok || limit < 1)
            return usageError("history", HistoryUsage, QStringLiteral("--limit needs a whole number of at least 1"));
    }

    int status = 0;
    const auto db = openHistory("history", &status);
    if (!db)
        return status;
    const QList<PrintRecord> records = db->list(limit);
    // A list cut at --limit shows the gaps of the time it covers.
    const QList<HistoryGap> gaps =
        db->gaps(limit > 0 && records.size() >= limit ? records.back().arrivedAt : QDateTime());
    const QList<HistoryRow> rows = newestFirst(records, gaps);
    if (parser.isSet(json)) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const HistoryRow& row : rows)
            out.push_back(std::visit([](const auto& item) { return item.toJson(); }, row));
        std::printf("%s\n", out.dump(2).c_str());
        return 0;
    }
    if (rows.isEmpty()) {
        std::printf("No print requests recorded yet.\n");
        return 0;
    }
    std::printf("%s\n",
                qPrintable(cell(QStringLiteral("ID"), 7) + cell(QStringLiteral("ARRIVED"), 18)
                           + cell(QStringLiteral("STATE"), 10) + cell(QStringLiteral("SOURCE"), 9)
                           + cell(QStringLiteral("PRINTER"), 24) + cell(QStringLiteral("GAME"), 40)
                           + QStringLiteral("ROUTE")));
    for (const HistoryRow& row : rows) {
        if (const auto* gap = std::get_if<HistoryGap>(&row)) {
            std::printf("%s\n", qPrintable(terminalSafe(gap->text())));
            continue;
        }
        const PrintRecord& r = std::get<PrintRecord>(row);
        std::printf("%s\n",
                    qPrintable(terminalSafe(cell(QString::number(r.id), 7)
                                + cell(r.arrivedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), 18)
                                + cell(r.stateWord(), 10) + cell(PrintRecord::sourceName(r.source), 9)
                                + cell(r.printerName, 24) + cell(r.gameName, 40) + r.route)
                                   .trimmed()));
    }
    return 0;
}

// Prints a recorded game again on the chosen printer (or --printer URL) and
// records it as a reprint.
int runReprintCommand(const CommandContext& ctx)
{
    const QCommandLineOption printerOption = CommandLine::printerOption();
    QCommandLineParser parser;
    CommandLine::prepare(parser, {printerOption});
    QString envPath = ctx.envPath;
    if (const auto done = CommandLine::parseCommand(parser, ctx.args, envPath, "reprint", ReprintUsage))
        return *done;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return usageError("reprint", ReprintUsage,
                          positional.isEmpty() ? QStringLiteral("an entry's ID is needed")
                                               : QStringLiteral("unexpected argument '%1'").arg(positional[1]));
    bool ok = false;
    const qint64 id = positional.first().toLongLong(&ok);
    if (!ok || id < 1)
        return usageError("reprint", ReprintUsage, QStringLiteral("'%1' is not an entry's ID").arg(positional.first()));

    CommandLine::Application app;

    int status = 0;
    auto db = openHistory("reprint", &status);
    if (!db)
        return status;
    const std::optional<PrintRecord> entry = db->find(id);
    if (!entry)
        return fail("reprint", QStringLiteral("there is no entry %1 in the history").arg(id));
    QString problem;
    const std::optional<Game> parsed = Game::fromJsonText(entry->game, &problem);
    if (!parsed)
        return fail("reprint", QStringLiteral("entry %1 holds no game that can be printed: %2").arg(id).arg(problem),
                    BadGameExitStatus);
    const Game& game = *parsed;

    PrinterInfo printer;
    if (parser.isSet(printerOption)) {
        printer.url = parser.values(printerOption).last();
    } else {
        const PreferencesStore preferences(PreferencesStore::defaultFilePath()); // names set by openHistory
        printer.url = preferences.readText(SelectedPrinterKey).value_or(QString());
        if (printer.url.isEmpty())
            return fail("reprint",
                        QStringLiteral("no printer is chosen; choose one in the station or give --printer URL"));
    }
    printer.name = printer.url == entry->printerUrl && !entry->printerName.isEmpty() ? entry->printerName : printer.url;

    // Recorded as the station records its own cards; the job is followed for
    // a while, so the entry says "Printed" (or why not) like the station's
    // own do, instead of staying "Sent".
    const QString historyPath = db->path();
    db.reset();
    PrintHistory history(historyPath);
    const CommandPrint done =
        printFromCommand(CardRequest{game, PrintOrigin{PrintRecord::Source::Reprint, entry->game}}, printer,
                         &history, ReprintFollowMs);
    history.flush();
    if (!done.printed())
        return fail("reprint", done.notice.text);
    // Taken, and then stopped, canceled or aborted, or still held up by the
    // printer when the wait ran out: news about the job is never good news.
    PrintPipeline::Told fresh;
    if (done.last)
        if (const auto news = PrintPipeline::noticeFor(*done.last, printer.name, game.name, fresh))
            return fail("reprint", news->text);
    std::printf("%s\n", qPrintable(terminalSafe(done.notice.text)));
    return 0;
}
