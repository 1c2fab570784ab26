// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Time from printGame being called until CUPS has accepted the job
// (the answer is back on the event loop), over 50 jobs on a local cups-pdf
// queue of a private cupsd, and the CPU time this process spent per job.
// Two runs: every job to an idle queue (waiting until cups-pdf has finished
// the previous one), and 50 jobs back to back (the queue busy converting).
//
// The private cupsd comes from the tests' harness, compiled in here so that
// the benchmark needs nothing set up by hand (run as root, like the tests).
#include "core/notice_queue.h"
#include "cups_server.h"
#include "platform/cups_print_service.h"
#include "platform/preferences_store.h"
#include "platform/qt_timers.h"
#include "desk/card_dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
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

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1) + 0.5)];
}

void report(const char* what, const std::vector<double>& ms, double cpu)
{
    std::printf("%-28s median %7.2f ms  p90 %7.2f ms  max %7.2f ms  cpu/job %6.3f ms\n", what, percentile(ms, 0.5),
                percentile(ms, 0.9), percentile(ms, 1.0), cpu * 1000.0 / double(ms.size()));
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

    std::printf("%d jobs each, printGame -> CUPS accepted (answer on the loop)\n", Jobs);
    const bool idle = run(state, notices, "idle queue",
                          [&](int i) { return cups.waitForOutputs(QStringLiteral("bench"), i + 1, 60000); });
    const bool busy = idle && run(state, notices, "back to back (queue busy)", [](int) { return true; });
    if (busy)
        cups.waitForOutputs(QStringLiteral("bench"), 2 * Jobs, 120000);
    return idle && busy ? 0 : 1;
}
