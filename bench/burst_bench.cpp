// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// A flood on loopback: a pusher-js member whispers 1,000 print requests
// 1 ms apart to a station (Station and the home screen's state, no window)
// printing to a private cupsd with a cups-pdf queue. Prints how many jobs
// reached CUPS before a person was asked, how long until the prompt showed,
// how many requests the station received and held, and the station's
// resident memory and CPU time over the flood.
//
//   burst_bench [whispers=1000] [gapMs=1]
//
// Figures go to standard output; the station's diagnostic lines are silenced.
#include "core/diagnostics.h"
#include "core/settings.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "home_bench_station.h"

#include <QGuiApplication>

#include <cstdio>
#include <sys/resource.h>

namespace {

// From /proc/self/status, in KiB: "VmRSS" now, "VmHWM" the peak.
long statusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key)) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!silenceStationLines())
        return 1;
    QGuiApplication app(argc, argv);
    const WhisperPace pace = whisperPace(argc, argv, {1000, 1});

    const QString queue = QStringLiteral("BurstRoll");
    HomeBenchStack stack(QStringLiteral("7|burst-bench-token"));
    if (const QString error = stack.startSignedIn(queue); !error.isEmpty())
        return benchFail(error);

    int joined = 0, received = 0, dropped = 0;
    Diagnostics::setListener([&](const QString& line) {
        if (line.startsWith(QLatin1String("Users: ")))
            ++joined;
        else if (line.startsWith(QLatin1String("Print-game whisper received: ")))
            ++received;
        else if (line.startsWith(QLatin1String("Print request dropped: ")))
            ++dropped;
    });

    Station station({stack.envFile(), stack.preferencesFile(), QString()});
    // The screen goes before the station whose services it uses, as the
    // window's page does.
    QObject page;
    HomeState* home = createBenchHome(station, &page);
    CardDispatch* printers = &home->desk().dispatch();
    HeldRequestsState* held = home->heldRequests();
    int answered = 0, errors = 0;
    QObject::connect(printers, &CardDispatch::printFinished, &app, [&] { ++answered; });
    countPrintErrors(station, errors, &app);
    if (const QString error = startBenchHome(station, home, joined); !error.isEmpty())
        return benchFail(error);

    NodePeer member;
    if (const QString error = joinBenchMember(member, stack); !error.isEmpty())
        return benchFail(error);
    // Settled: the idle figures the flood is compared with.
    waitUntil([] { return false; }, 1000);
    const long rssBefore = statusKiB("VmRSS:");
    const double cpuBefore = cpuMs();

    const double start = wallClockMs();
    double promptAt = -1;
    int handedBeforePrompt = -1;
    QObject::connect(held, &HeldRequestsState::heldChanged, &app, [&] {
        if (promptAt < 0 && held->count() > 0) {
            promptAt = wallClockMs();
            handedBeforePrompt = answered + printers->waitingJobs();
        }
    });
    member.write(QStringLiteral("burst %1 %2").arg(pace.whispers).arg(pace.gapMs));
    const bool allArrived = waitUntil([&] { return received >= pace.whispers; }, 120000);
    const double arrivedAt = wallClockMs();
    // Whatever went to CUPS has its answer; nothing more is sent unasked.
    waitUntil([&] { return printers->waitingJobs() == 0; }, 60000);
    waitUntil([] { return false; }, 2000);
    const double cpuFlood = cpuMs() - cpuBefore;
    const long rssAfter = statusKiB("VmRSS:");
    const long rssPeak = statusKiB("VmHWM:");
    const int heldCount = held->count();
    const int handed = answered + printers->waitingJobs();
    stack.cups.waitForOutputs(queue, handed, 60000);

    std::fprintf(benchFigures(), "flood: %d whispers %d ms apart, PRINT_BURST_LIMIT %d\n", pace.whispers, pace.gapMs,
                 held->limitPerMinute());
    std::fprintf(benchFigures(), "%-52s %d%s\n", "whispers received by the station", received,
                 allArrived ? "" : " (not all arrived within 120 s)");
    std::fprintf(benchFigures(), "%-52s %.0f ms\n", "first whisper sent -> last received", arrivedAt - start);
    std::fprintf(benchFigures(), "%-52s %d\n", "jobs handed to CUPS before the prompt", handedBeforePrompt);
    std::fprintf(benchFigures(), "%-52s %d\n", "jobs handed to CUPS in all (nobody answered)", handed);
    std::fprintf(benchFigures(), "%-52s %lld\n", "PDFs written by cups-pdf",
                 static_cast<long long>(stack.cups.outputs(queue).size()));
    std::fprintf(benchFigures(), "%-52s %d\n", "requests held for a person", heldCount);
    std::fprintf(benchFigures(), "%-52s %d\n", "requests dropped", dropped);
    std::fprintf(benchFigures(), "%-52s %.1f ms\n", "first whisper sent -> prompt shown",
                 promptAt < 0 ? -1.0 : promptAt - start);
    std::fprintf(benchFigures(), "%-52s %.1f MiB -> %.1f MiB (peak %.1f MiB)\n",
                 "station resident memory, idle -> after", rssBefore / 1024.0, rssAfter / 1024.0, rssPeak / 1024.0);
    std::fprintf(benchFigures(), "%-52s %.0f ms\n", "station CPU time over the flood", cpuFlood);
    std::fprintf(benchFigures(), "%-52s %s\n", "prompt", qPrintable(held->prompt()));
    std::fprintf(benchFigures(), "print errors: %d\n", errors);
    std::fflush(benchFigures());
    held->discard();
    station.history()->flush();
    member.write("leave");
    home->desk().end();
    return allArrived && errors == 0 && handedBeforePrompt <= held->limitPerMinute() ? 0 : 2;
}
