// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Print requests on loopback, whole: the time from a whisper leaving
// pusher-js to CUPS accepting the scorecard's job. The station is its own
// wiring (Station, the home screen's state: connection, subscription, print
// pipeline, CUPS print service), without a window; the peers are real: the
// service double, soketi, a pusher-js member and a private cupsd with a
// cups-pdf queue. A job counts as accepted when the print service reports it
// printed, which CUPS does once it has taken the whole document.
//
//   home_print_latency_bench [whispers=200] [gapMs=300] [routes=0] [stations]
//
// With routes > 0 the station routes boards to that many cups-pdf queues
// (eight boards each, every queue watched), the games' board to the first.
// With `stations` a second station of the account (its own preferences,
// boards beyond the first station's) runs beside it in the same process:
// every whisper goes through both stations' decision, the second leaving
// each card to the first.
//
// Beside the station's figures, CUPS's own floor in the same run: one
// Print-Job of the same card over a kept connection to the same scheduler
// and queue, each meeting an idle queue too (cups_floor.h).
//
// The gap lets cups-pdf finish each job first, so every job meets an idle
// queue, as print requests seconds apart do. Figures go to standard output;
// the station's diagnostic lines are silenced.
#include "core/diagnostics.h"
#include "cups_floor.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "desk/station_directory.h"
#include "home_bench_station.h"
#include "platform/preferences_store.h"
#include "printers/board_routes.h"

#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <deque>

int main(int argc, char** argv)
{
    if (!silenceStationLines())
        return 1;
    QGuiApplication app(argc, argv);
    const WhisperPace pace = whisperPace(argc, argv, {200, 300});

    const QString queue = QStringLiteral("BenchRoll");
    HomeBenchStack stack(QStringLiteral("7|latency-bench-token"));
    if (const QString error = stack.startSignedIn(queue); !error.isEmpty())
        return benchFail(error);
    const int routeCount = argc > 3 ? std::atoi(argv[3]) : 0;
    // Requests seconds apart for minutes on end are no burst to hold for a
    // person: the limit is lifted, so every whisper is measured.
    {
        QFile env(stack.envFile());
        if (!env.open(QIODevice::Append) || env.write("PRINT_BURST_LIMIT=1000000\n") < 0)
            return benchFail(QStringLiteral("cannot write ") + stack.envFile());
    }
    for (int i = 2; i <= routeCount; ++i)
        if (!stack.cups.addPdfQueue(QStringLiteral("BenchRoute%1").arg(i)))
            return benchFail(QStringLiteral("cupsd: ") + stack.cups.error());
    const bool twoStations = argc > 4 && QByteArray(argv[4]) == "stations";
    const QString otherPrefs = stack.dir.filePath(QStringLiteral("other/preferences.json"));
    if (twoStations) {
        // Ids that sort this station first: the other leaves every card of
        // the first station's boards (and unrouted ones) to it.
        PreferencesStore mine(stack.preferencesFile());
        mine.writeText(StationIdKey, QStringLiteral("a-bench"));
        mine.flush();
        if (!stack.storeSignIn(otherPrefs))
            return benchFail(QStringLiteral("cannot write ") + otherPrefs);
        PreferencesStore other(otherPrefs);
        other.writeText(BoardRoutesKey,
                        QStringLiteral(R"([{"printer":"ipp://localhost/printers/bar","boards":"900-916"}])"));
        other.writeText(StationIdKey, QStringLiteral("b-bench"));
        other.flush();
    }

    // Each whisper's send time travels in its data ("sentAtMs", set by the
    // member as it sends); the station's diagnostic line carries it in.
    std::deque<std::pair<double, double>> received; // (sentAtMs, receivedAtMs)
    int joined = 0;
    int stationsHeard = 0;
    Diagnostics::setListener([&](const QString& line) {
        static const QString Whisper = QStringLiteral("Print-game whisper received: ");
        if (line.startsWith(QLatin1String("Users: ")))
            ++joined;
        if (line.startsWith(QLatin1String("Station ")) && line.contains(QLatin1String("): boards ")))
            ++stationsHeard;
        if (!line.startsWith(Whisper))
            return;
        const double now = wallClockMs();
        const Json data = Json::parse(line.mid(Whisper.size()).toStdString(), nullptr, false);
        if (data.is_object() && data.contains("sentAtMs") && data["sentAtMs"].is_number()) {
            // With two stations both hear each whisper: the first to hear it counts.
            const double sent = data["sentAtMs"].get<double>();
            if (received.empty() || received.back().first != sent)
                received.emplace_back(sent, now);
        }
    });

    Station station({stack.envFile(), stack.preferencesFile(), QString()}); // no log file
    // The screen goes before the station whose services it uses, as the
    // window's page does.
    QObject page;
    HomeState* home = createBenchHome(station, &page);
    CardDispatch* printers = &home->desk().dispatch();

    std::vector<double> total, wire, printing;
    int finished = 0, errors = 0;
    bool measuring = false;
    QObject::connect(printers, &CardDispatch::printFinished, &app, [&] {
        const double now = wallClockMs();
        ++finished;
        if (received.empty()) {
            ++errors;
            return;
        }
        const auto [sent, got] = received.front();
        received.pop_front();
        if (!measuring)
            return;
        total.push_back(now - sent);
        wire.push_back(got - sent);
        printing.push_back(now - got);
    });
    countPrintErrors(station, errors, &app);
    if (const QString error = startBenchHome(station, home, joined); !error.isEmpty())
        return benchFail(error);
    if (routeCount > 0) {
        // The chosen printer is the first listed; the games' "Board 1" is
        // routed to the bench's own queue, the other routes elsewhere.
        BoardRoutes routes;
        for (const PrinterInfo& p : printers->printers()) {
            const bool own = p.url.endsWith(QStringLiteral("/") + queue);
            const int n = own ? 1 : p.url.section(QStringLiteral("BenchRoute"), 1).toInt();
            if (n < 1)
                continue;
            routes.set(p.url, *BoardSet::parse(QStringLiteral("%1-%2").arg((n - 1) * 8 + 1).arg(n * 8)));
        }
        printers->setRoutes(routes);
        if (int(routes.routes().size()) != routeCount)
            return benchFail(
                QStringLiteral("only %1 of %2 routes found a queue").arg(routes.routes().size()).arg(routeCount));
    }

    std::unique_ptr<Station> otherStation;
    QObject otherPage; // ends before the station it belongs to
    if (twoStations) {
        otherStation = std::make_unique<Station>(Station::Paths{stack.envFile(), otherPrefs, QString()});
        HomeState* otherHome = createBenchHome(*otherStation, &otherPage);
        int otherJoined = 1; // counted with the first station's lines
        if (const QString error = startBenchHome(*otherStation, otherHome, otherJoined); !error.isEmpty())
            return benchFail(QStringLiteral("the second station: ") + error);
        // Each has heard the other: the decision runs against a live roster.
        if (!waitUntil([&] { return stationsHeard >= 2; }, 30000))
            return benchFail(QStringLiteral("the two stations did not hear each other"));
    }

    NodePeer member;
    if (const QString error = joinBenchMember(member, stack); !error.isEmpty())
        return benchFail(error);

    const QString game =
        QStringLiteral(R"({"name":"Championship Final","legs_to_play":3,"tournament_name":"World Championship",)"
                       R"("event_name":"Championship Final","board":"Board 1","player1":"Teodor Ashcombe & john Doe",)"
                       R"("player2":"Osric Dunmere & jane Doe","writer":"John Smith","legs":"3","track_180":true,)"
                       R"("track_171":true,"track_high_checkout":true})");
    const int warmUp = 10;
    for (int i = 0; i < warmUp + pace.whispers; ++i) {
        measuring = i >= warmUp;
        const int before = finished;
        member.write("whisper " + game);
        if (!waitUntil([&] { return finished > before; }, 30000))
            return benchFail(QStringLiteral("whisper %1 was not printed").arg(i));
        waitUntil([] { return false; }, pace.gapMs);
    }
    stack.cups.waitForOutputs(queue, warmUp + pace.whispers, 120000);

    const Spread t = Spread::of(total), w = Spread::of(wire), p = Spread::of(printing);
    std::fprintf(benchFigures(),
                 "print requests on loopback: %d whispers, %d ms apart, after %d to warm up, %d routes, %s (ms)\n",
                 pace.whispers, pace.gapMs, warmUp, routeCount, twoStations ? "two stations" : "one station");
    std::fprintf(benchFigures(), "%-40s %8s %8s %8s %8s\n", "span", "median", "p99", "mean", "max");
    std::fprintf(benchFigures(), "%-40s %8.3f %8.3f %8.3f %8.3f\n", "whisper sent -> CUPS accepted the job", t.median,
                 t.p99, t.mean, t.max);
    std::fprintf(benchFigures(), "%-40s %8.3f %8.3f %8.3f %8.3f\n", "  whisper sent -> station received", w.median,
                 w.p99, w.mean, w.max);
    std::fprintf(benchFigures(), "%-40s %8.3f %8.3f %8.3f %8.3f\n", "  station received -> CUPS accepted", p.median,
                 p.p99, p.mean, p.max);
    // The floor after the station's run, on the same queue, each job
    // waiting for the last to come out and then the same gap as the whispers.
    const int stationWritten = int(stack.cups.outputs(queue).size());
    int written = stationWritten;
    const std::vector<double> floorMs = cupsFloorMs(stack.cups.address(), queue, std::min(pace.whispers, 100),
                                                    [&](int) {
                                                        stack.cups.waitForOutputs(queue, ++written, 60000);
                                                        waitUntil([] { return false; }, pace.gapMs);
                                                    });
    if (floorMs.empty()) {
        std::fprintf(benchFigures(), "CUPS floor: the scheduler refused the job\n");
    } else {
        const Spread f = Spread::of(floorMs);
        std::fprintf(benchFigures(), "%-40s %8.3f %8.3f %8.3f %8.3f\n", "CUPS floor: one Print-Job, kept connection",
                     f.median, f.p99, f.mean, f.max);
    }
    // Recording is on, as in the station: every request went to the history.
    int recorded = -1;
    if (station.history()) {
        station.history()->flush();
        HistoryDatabase peek(PrintHistory::pathBeside(stack.preferencesFile()));
        recorded = peek.open() ? int(peek.list(0).size()) : -1;
    }
    std::fprintf(benchFigures(),
                 "PDFs written by cups-pdf for the station: %lld; print errors: %d; history entries recorded: %d\n",
                 static_cast<long long>(stationWritten), errors, recorded);
    std::fflush(benchFigures());
    member.write("leave");
    home->desk().end();
    return int(total.size()) == pace.whispers && errors == 0 ? 0 : 2;
}
