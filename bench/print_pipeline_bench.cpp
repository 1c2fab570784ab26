// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Time from a card handed to the dispatch until CUPS has accepted the job
// (the answer is back on the event loop), over 50 jobs on a local cups-pdf
// queue of a private cupsd, and the CPU time this process spent per job.
// Three runs: every job to an idle queue (waiting until cups-pdf has finished
// the previous one), 50 jobs back to back (the queue busy converting), and 50
// to a held queue (cupsdisable: nothing prints while they arrive). Each run
// prints CUPS's own floor beside it: one Print-Job of the same card over a
// kept connection to the same scheduler (cups_floor.h).
//
//   print_pipeline_bench [queues=1] [held]
//
// With queues > 1 the scheduler has that many queues, and the others each
// take eight boards as routes (nine queues: eight routes). "held" runs the
// held queue alone, so that a profile of the run is the card's path and not
// the waiting for cups-pdf's output files.
//
// The private cupsd comes from the tests' harness, compiled in here so that
// the benchmark needs nothing set up by hand (run as root, like the tests).
#include "core/notice_queue.h"
#include "cups_floor.h"
#include "cups_server.h"
#include "platform/cups_print_service.h"
#include "platform/preferences_store.h"
#include "platform/qt_timers.h"
#include "desk/card_dispatch.h"
#include "printers/board_routes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int Jobs = 50;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void waitFor(CardDispatch& state, void (CardDispatch::*signal)())
{
    QEventLoop loop;
    QObject::connect(&state, signal, &loop, &QEventLoop::quit);
    loop.exec();
}

void report(const char* what, const std::vector<double>& ms, double cpu)
{
    const Spread t = Spread::of(ms);
    std::printf("%-34s median %7.2f ms  p99 %7.2f ms  max %7.2f ms  cpu/job %6.3f ms\n", what, t.median, t.p99, t.max,
                cpu * 1000.0 / double(ms.size()));
}

void reportFloor(const char* what, const std::vector<double>& ms)
{
    if (ms.empty()) {
        std::printf("%-34s refused\n", what);
        return;
    }
    const Spread t = Spread::of(ms);
    std::printf("%-34s median %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", what, t.median, t.p99, t.max);
}

// Runs `Jobs` jobs; `between` runs after each answer, outside the timing.
bool run(CardDispatch& state, NoticeQueue& notices, const char* what, const std::function<bool(int)>& between)
{
    std::vector<double> ms;
    double cpu = 0;
    const Game game = Game::sample();
    for (int i = 0; i < Jobs; ++i) {
        const double cpu0 = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        state.print(CardRequest{game});
        waitFor(state, &CardDispatch::printFinished);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        cpu += cpuSeconds() - cpu0;
        if (!notices.text().startsWith(QStringLiteral("Document printed successfully"))) {
            std::fprintf(stderr, "job %d: %s\n", i, qPrintable(notices.text()));
            return false;
        }
        notices.dismiss();
        if (!between(i))
            return false;
    }
    report(what, ms, cpu);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CupsServer cups;
    if (!cups.start() || !cups.addPdfQueue(QStringLiteral("bench"), QStringLiteral("Bench Roll"))) {
        std::fprintf(stderr, "cannot start cupsd: %s\n", qPrintable(cups.error()));
        return 1;
    }
    QTemporaryDir dir;
    QtTimers timers;
    NoticeQueue notices(timers);
    CupsPrintService service(cups.address());
    PreferencesStore prefs(dir.filePath(QStringLiteral("preferences.json")));
    const CardLedger ledger;
    CardDispatch state(service, prefs, notices, ledger);
    state.loadPrinters();
    waitFor(state, &CardDispatch::printersLoaded);
    if (!state.selectedPrinter()) {
        std::fprintf(stderr, "no printer listed\n");
        return 1;
    }

    const int queues = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const bool heldOnly = argc > 2 && std::strcmp(argv[2], "held") == 0;
    for (int i = 2; i <= queues; ++i)
        if (!cups.addPdfQueue(QStringLiteral("route%1").arg(i))) {
            std::fprintf(stderr, "cannot add a queue: %s\n", qPrintable(cups.error()));
            return 1;
        }
    if (queues > 1) {
        state.loadPrinters();
        waitFor(state, &CardDispatch::printersLoaded);
        BoardRoutes routes;
        for (const PrinterInfo& p : state.printers()) {
            const int n = p.url.section(QStringLiteral("/route"), 1).toInt();
            if (n > 1)
                routes.set(p.url, *BoardSet::parse(QStringLiteral("%1-%2").arg(n * 8).arg(n * 8 + 7)));
        }
        state.setRoutes(routes);
    }
    const QString server = cups.address();
    const QString queue = QStringLiteral("bench");
    int printed = 0;

    std::printf("%d jobs each, %d queues, %d routes: card handed in -> CUPS accepted (answer on the loop)\n", Jobs,
                queues, queues - 1);
    bool idle = true;
    bool busy = true;
    if (!heldOnly) {
        idle = run(state, notices, "station, idle queue",
                   [&](int) { return cups.waitForOutputs(queue, ++printed, 60000); });
        reportFloor("CUPS floor, idle queue",
                    cupsFloorMs(server, queue, Jobs, [&](int) { cups.waitForOutputs(queue, ++printed, 60000); }));
        busy = idle && run(state, notices, "station, back to back", [](int) { return true; });
        printed += Jobs;
        reportFloor("CUPS floor, back to back", cupsFloorMs(server, queue, Jobs, [](int) {}));
        printed += Jobs;
        cups.waitForOutputs(queue, printed, 120000);
    }

    // A held queue: what the scheduler does with a job once taken is out of
    // the timing altogether.
    bool held = busy && cups.runTool(QStringLiteral("cupsdisable"), {queue});
    if (held) {
        // The paused queue's notices are orange, not "printed". The floor's
        // jobs go in turn with the station's, so both meet a scheduler with
        // the same jobs on it (it slows as its list grows).
        std::vector<double> ms;
        std::vector<double> floorMs;
        std::vector<double> floorWithStateMs;
        CupsFloor floor(server, queue);
        double cpu = 0;
        for (int i = 0; i < Jobs && held; ++i) {
            const double cpu0 = cpuSeconds();
            QElapsedTimer clock;
            clock.start();
            state.print(CardRequest{Game::sample()});
            waitFor(state, &CardDispatch::printFinished);
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
            cpu += cpuSeconds() - cpu0;
            held = !notices.text().startsWith(QStringLiteral("Error"));
            notices.dismiss();
            if (const double t = floor.printOnce(); t >= 0)
                floorMs.push_back(t);
            if (const double t = floor.printOnce(true); t >= 0)
                floorWithStateMs.push_back(t);
        }
        if (held)
            report("station, held queue", ms, cpu);
        const auto all = [&](const std::vector<double>& v) { return v.size() == ms.size() ? v : std::vector<double>{}; };
        reportFloor("CUPS floor, held queue (in turn)", all(floorMs));
        reportFloor("  + printer state read after", all(floorWithStateMs));
        cups.runTool(QStringLiteral("cancel"), {QStringLiteral("-a"), queue});
        cups.runTool(QStringLiteral("cupsenable"), {queue});
    }
    return idle && busy && held ? 0 : 1;
}
