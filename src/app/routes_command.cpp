// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/command_line.h"
#include "app/command_print.h"
#include "app/commands.h"
#include "app/station.h"
#include "app/station_commands.h"
#include "platform/preferences_store.h"
#include "platform/user_folders.h"
#include "printers/board_routes.h"
#include "printers/card_routing.h"
#include "printers/selected_printer_key.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <variant>

namespace {

using CommandLine::fail;
using CommandLine::usageError;
using json = nlohmann::ordered_json;

// Serves the `routes` subcommand, which lists or edits the table saying which printer gets which
// boards. runRoutesCommand passes `name` on to another command, turns other arguments into a
// checked RoutesRequest, and only then opens the preferences. `clear` goes straight to the edit;
// `set` and the listing first ask for the printers, and a failed answer stays an unset optional
// that costs detail but does not end the command. Both edits pass a callback to
// changeStoredRoutes, which applies it to the stored value and returns the exit status. Warnings
// and notes go to standard error, apart from the listing.
const char* const RoutesUsage = "usage: print-station routes [--json]\n"
                                "       print-station routes set BOARDS PRINTER_URL [--fallback | --no-fallback]\n"
                                "       print-station routes clear [PRINTER_URL]\n"
                                "       print-station routes name NAME\n"
                                "\n"
                                "Lists or changes which boards each printer serves (\"1-8, 12, Stage\"); a card\n"
                                "whose board no route names goes to the chosen printer. A running station\n"
                                "follows the change. --fallback sends a route's cards to the chosen printer\n"
                                "while its own cannot print. The listing also names this station and the\n"
                                "account's other stations as the running station last heard them; 'name'\n"
                                "names this station (the others list it so).\n";

// The result points into the caller's vector, so it is good only while that vector lives
// unchanged. URLs must match exactly; null means not listed.
const PrinterInfo* listedPrinter(const std::vector<PrinterInfo>& printers, const QString& url)
{
    // By reference: the address of a loop copy would dangle after the return.
    for (const PrinterInfo& p : printers)
        if (p.url == url)
            return &p;
    return nullptr;
}

// The routes as `routes --json` writes them; the station's own identity and
// what it heard of other stations go beside "routes" in the same object.
json routesJson(const BoardRoutes& routes, const std::optional<std::vector<PrinterInfo>>& printers,
                const std::optional<QString>& chosenUrl)
{
    // Made an array at once, so that an empty table is written as [] and not as null.
    json list = json::array();
    for (const BoardRoute& route : routes.routes()) {
        const PrinterInfo* known = printers ? listedPrinter(*printers, route.printerUrl) : nullptr;
        json r = json::object();
        r["printer_url"] = route.printerUrl.toStdString();
        // The name is null both for an unlisted printer and when nobody could be asked; "listed"
        // tells the two apart, false for the first and null for the second.
        r["printer_name"] = known ? json(known->name.toStdString()) : json();
        // null: the print service could not be asked.
        r["listed"] = printers ? json(known != nullptr) : json();
        r["boards"] = route.boards.text().toStdString();
        r["fallback"] = route.fallbackToDefault;
        list.push_back(std::move(r));
    }
    json out = json::object();
    // Null while no printer is chosen, so the key is there either way.
    out["default_printer_url"] = chosenUrl ? json(chosenUrl->toStdString()) : json();
    out["routes"] = std::move(list);
    return out;
}

// The same facts as routesJson for a reader at a terminal. A route for boards 1-8 to a listed
// printer Bar with fallback reads "1-8 → Bar (URL), falls back to the chosen printer".
void printRoutesText(const BoardRoutes& routes, const std::optional<std::vector<PrinterInfo>>& printers,
                     const std::optional<QString>& chosenUrl)
{
    const QString chosen = chosenUrl ? *chosenUrl : QStringLiteral("none chosen");
    if (routes.isEmpty()) {
        std::printf("No routes: every card goes to the chosen printer (%s).\n", qPrintable(chosen));
        return;
    }
    for (const BoardRoute& route : routes.routes()) {
        const PrinterInfo* known = printers ? listedPrinter(*printers, route.printerUrl) : nullptr;
        QString line = route.boards.text() + QStringLiteral(" → ")
            + (known ? known->name + QStringLiteral(" (") + route.printerUrl + QLatin1Char(')') : route.printerUrl);
        // Marked only when the print service answered without this printer. With no answer the
        // bare URL stands alone, since nothing is known about it.
        if (printers && !known)
            line += QStringLiteral(" [") + notListedText() + QLatin1Char(']');
        if (route.fallbackToDefault)
            line += QStringLiteral(", falls back to the chosen printer");
        // The line goes through "%s" because a printer name may hold a percent sign, which printf
        // would take as a format.
        std::printf("%s\n", qPrintable(line));
    }
    std::printf("Other boards: the chosen printer (%s).\n", qPrintable(chosen));
}

// The routes a stored value holds; what cannot be read is left out and
// named in `problem`.
BoardRoutes routesIn(const std::optional<QString>& stored, QString* problem)
{
    // Nothing stored yet is an ordinary empty table, so `problem` stays untouched.
    if (!stored)
        return {};
    // `problem` can be set even though routes came back, so callers test it by itself. An edit
    // writes back only what was read, and the unreadable entries drop out of the stored value with
    // it.
    const auto read = BoardRoutes::fromJson(*stored, problem);
    return read ? *read : BoardRoutes();
}

// Changes the routes as the file holds them when the change is made (other
// commands may be changing them at the same moment), and waits until the
// change is in the file: a script that starts the station next must find it
// there. `edit` answers why it cannot be made, or nothing.
int changeStoredRoutes(PreferencesStore& preferences, const std::function<QString(BoardRoutes&)>& edit,
                       BoardRoutes* result)
{
    QString failure;
    QObject::connect(&preferences, &PreferencesStore::writeFailed,
                     [&failure](const QString&, const QString& reason) { failure = reason; });
    struct Outcome
    {
        BoardRoutes routes;
        QString problem;
    };
    // Shared with the callback, which holds its own copies of `edit` and this pointer and so does
    // not depend on this function's locals.
    auto outcome = std::make_shared<Outcome>();
    preferences.update(BoardRoutesKey, [edit, outcome](const std::optional<QString>& current) {
        // Each run starts afresh from `current`, so a second run would not report a problem left
        // by the first.
        outcome->problem.clear();
        BoardRoutes routes = routesIn(current, &outcome->problem);
        PreferencesStore::Change change;
        change.refused = edit(routes);
        // The value stays unset both after a refusal and when the last route is gone; only
        // `refused` tells these apart. An empty table is thus never written as JSON.
        if (change.refused.isEmpty() && !routes.isEmpty())
            change.value = routes.toJson();
        // Moved last, since toJson above still needs the routes.
        outcome->routes = std::move(routes);
        return change;
    });
    // The checks below read what the callback and the failure signal left behind, so they must
    // stay after this call.
    preferences.flush();
    if (!outcome->problem.isEmpty())
        std::fprintf(stderr, "print-station routes: warning: some stored routes cannot be read: %s\n",
                     qPrintable(outcome->problem));
    if (!failure.isEmpty())
        return fail("routes", QStringLiteral("the routes were not changed: ") + failure);
    // Written on success only; a caller that gets a nonzero status finds its own routes unchanged.
    if (result)
        *result = outcome->routes;
    return 0;
}

// What the command line asks for, checked before anything is read.
struct RoutesRequest
{
    QString action; // empty: the listing
    // All positional arguments, the action included: for 'set' the boards are args[1] and the URL
    // is args[2].
    QStringList args;
    std::optional<BoardSet> boards; // for 'set'
    std::optional<bool> fallback; // for 'set': unset keeps the route's own
    bool json = false;
};

// The request, or the exit status of a usage error (printed).
std::variant<RoutesRequest, int> parseRoutesRequest(const CommandContext& ctx)
{
    QCommandLineParser parser;
    CommandLine::prepare(parser);
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Write the routes as JSON."));
    const QCommandLineOption fallbackOption(QStringLiteral("fallback"),
                                            QStringLiteral("Use the chosen printer while this one cannot print."));
    const QCommandLineOption noFallbackOption(QStringLiteral("no-fallback"),
                                              QStringLiteral("Keep the cards on this printer."));
    parser.addOptions({jsonOption, fallbackOption, noFallbackOption});
    QString envPath = ctx.envPath;
    // Any value here ends the command, 0 included, so the test is whether there is one and not
    // what it is.
    if (const auto done = CommandLine::parseCommand(parser, ctx.args, envPath, "routes", RoutesUsage))
        return *done;
    RoutesRequest request;
    request.args = parser.positionalArguments();
    const QStringList& args = request.args;
    // value(0) gives an empty string for an empty list, where args[0] would be out of range.
    request.action = args.value(0);
    const QString& action = request.action;
    const auto wrong = [](const QString& why) { return usageError("routes", RoutesUsage, why); };
    // Tests the list and not the action, so an explicit empty argument is refused as unknown
    // instead of passing for the listing.
    if (!args.isEmpty() && action != QLatin1String("set") && action != QLatin1String("clear"))
        return wrong(QStringLiteral("unknown action '%1'").arg(action));
    // Three counts the action itself. Boards with a space need quotes: `set 1-8, 12 URL` arrives
    // as four arguments, and the URL is named as the unexpected one.
    if (action == QLatin1String("set") && args.size() != 3)
        return wrong(args.size() < 3 ? QStringLiteral("'set' needs the boards and a printer URL")
                                     : QStringLiteral("unexpected argument '%1'").arg(args[3]));
    if (action == QLatin1String("clear") && args.size() > 2)
        return wrong(QStringLiteral("unexpected argument '%1'").arg(args[2]));
    if (parser.isSet(fallbackOption) && parser.isSet(noFallbackOption))
        return wrong(QStringLiteral("--fallback and --no-fallback cannot go together"));
    if ((parser.isSet(fallbackOption) || parser.isSet(noFallbackOption)) && action != QLatin1String("set"))
        return wrong(QStringLiteral("--fallback and --no-fallback go with 'set'"));
    request.json = parser.isSet(jsonOption);
    if (request.json && !action.isEmpty())
        return wrong(QStringLiteral("--json goes with the listing"));
    if (action == QLatin1String("set")) {
        QString why;
        request.boards = BoardSet::parse(args[1], &why);
        if (!request.boards)
            return wrong(QStringLiteral("cannot read the boards '%1': %2").arg(args[1], why));
        // Trimmed for this test only; the URL is stored as it was typed.
        if (args[2].trimmed().isEmpty())
            return wrong(QStringLiteral("the printer URL is empty"));
        // With neither option `fallback` stays unset, which is different from false.
        if (parser.isSet(fallbackOption))
            request.fallback = true;
        else if (parser.isSet(noFallbackOption))
            request.fallback = false;
    }
    return request;
}

// The stored routes; what cannot be read is said and left out.
BoardRoutes storedRoutes(const PreferencesStore& preferences)
{
    // Reads without writing, for the listing; the edits read the value again inside their update
    // instead.
    BoardRoutes routes;
    if (const auto stored = preferences.readText(BoardRoutesKey)) {
        QString problem;
        if (const auto read = BoardRoutes::fromJson(*stored, &problem))
            routes = *read;
        if (!problem.isEmpty())
            std::fprintf(stderr, "print-station routes: warning: some stored routes cannot be read: %s\n",
                         qPrintable(problem));
    }
    return routes;
}

// An unlisted printer or overlapping boards are only mentioned: the status is 0 once the change is
// stored.
int setRoute(PreferencesStore& preferences, const RoutesRequest& request,
             const std::optional<std::vector<PrinterInfo>>& printers)
{
    // parseRoutesRequest has made sure that a 'set' has three arguments and that `boards` holds a
    // value.
    const QString url = request.args[2];
    // A fleet script may set the routes before the queue is made, so an
    // unknown printer is said, not refused; its cards fail (or fall back)
    // until the print service lists it.
    if (printers && !listedPrinter(*printers, url))
        std::fprintf(stderr,
                     "print-station routes: warning: the print service lists no printer %s; cards for boards %s "
                     "will not print until it does\n",
                     qPrintable(url), qPrintable(request.boards->text()));
    BoardRoutes routes;
    if (const int status = changeStoredRoutes(
            preferences,
            [&url, boards = *request.boards, fallback = request.fallback](BoardRoutes& r) {
                r.set(url, boards, fallback);
                return QString();
            },
            &routes))
        return status;
    // Looks at the whole table after the change, so a note can name a route other than the one
    // just set. If an earlier route has 1-8 and a later one 5-12, the note is about 5-8 of the
    // later.
    for (const auto& [overlapUrl, taken] : routes.overlaps())
        std::fprintf(stderr, "print-station routes: note: boards %s of %s are taken by an earlier route\n",
                     qPrintable(taken.text()), qPrintable(overlapUrl));
    return 0;
}

int clearRoutes(PreferencesStore& preferences, const RoutesRequest& request)
{
    // Empty when no URL was given, and an empty argument counts the same: both clear every route.
    const QString url = request.args.value(1);
    return changeStoredRoutes(
        preferences,
        [url](BoardRoutes& r) {
            // Clearing all succeeds even on an empty table, while a URL without a route is
            // refused.
            if (url.isEmpty())
                r.clearAll();
            else if (!r.clear(url))
                return QStringLiteral("there is no route for %1").arg(url);
            return QString();
        },
        nullptr);
}

// The routes, this station and the others it heard, as text or JSON.
int listRoutes(PreferencesStore& preferences, const BoardRoutes& routes, bool asJson,
               const std::optional<std::vector<PrinterInfo>>& printers)
{
    const std::optional<QString> chosen = preferences.readText(SelectedPrinterKey);
    // A runtime folder with a problem gives an empty roster path; the listing is still made.
    const RuntimeFolder runtime = stationRuntimeFolder();
    // Built once for both forms, so text and JSON report the same stations.
    const json stations =
        stationsListing(preferences, runtime.problem.isEmpty() ? Station::rosterFileIn(runtime.path) : QString(),
                        QDateTime::currentDateTimeUtc());
    preferences.flush(); // the id, when this listing made it
    if (asJson) {
        json out = routesJson(routes, printers, chosen);
        out["station"] = stations.at("station");
        out["others"] = stations.at("others");
        std::printf("%s\n", out.dump(2).c_str());
    } else {
        printRoutesText(routes, printers, chosen);
        std::fputs(qPrintable(stationsText(stations)), stdout);
    }
    return 0;
}

} // namespace

// `name` is taken out first because parseRoutesRequest would refuse it as an unknown action.
int runRoutesCommand(const CommandContext& ctx)
{
    // The station's name is a setting of its own, not a route.
    if (!ctx.args.isEmpty() && ctx.args.first() == QLatin1String("name"))
        return runStationNameCommand(ctx.args.mid(1));
    const auto parsed = parseRoutesRequest(ctx);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const RoutesRequest& request = std::get<RoutesRequest>(parsed);

    // QCoreApplication keeps references to argc and argv, so these must outlive `app`. Only the
    // program name is passed, as the arguments are already parsed.
    int argc = 1;
    char name[] = "print-station";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CommandLine::useStationNames();
    const QString path = PreferencesStore::defaultFilePath();
    if (path.isEmpty())
        return fail("routes", QStringLiteral("there is no data folder for the preferences"));
    PreferencesStore preferences(path);
    // Ends every action, so no edit starts from preferences that could not be loaded.
    if (const auto problem = preferences.loadProblem())
        return fail("routes", *problem);
    // Goes before the printer query, which it does not need, so a print service that is down
    // cannot hold up a clear.
    if (request.action == QLatin1String("clear"))
        return clearRoutes(preferences, request);

    QString listingError;
    const auto printers = listPrintersFromCommand(&listingError);
    // Only a warning: 'set' then skips its check for an unlisted printer, and the JSON listing
    // writes null for "listed".
    if (!printers)
        std::fprintf(stderr, "print-station routes: warning: cannot list printers: %s\n", qPrintable(listingError));
    if (request.action == QLatin1String("set"))
        return setRoute(preferences, request, printers);
    // Only the empty action gets this far, as the parser admits no others.
    return listRoutes(preferences, storedRoutes(preferences), request.json, printers);
}
