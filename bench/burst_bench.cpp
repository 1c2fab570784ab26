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
#include "app/station.h"
#include "core/diagnostics.h"
#include "core/settings.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "home/home_state.h"
#include "home/home_state_factory.h"
#include "home_bench_stack.h"
#include "printers/printer_state.h"

#include <QGuiApplication>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

FILE* g_out = stdout;

int fail(const QString& what)
{
    std::fprintf(g_out, "%s\n", qPrintable(what));
    return 1;
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_out = fdopen(dup(STDOUT_FILENO), "w");
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    QGuiApplication app(argc, argv);
    const int whispers = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int gapMs = argc > 2 ? std::atoi(argv[2]) : 1;

    const QString queue = QStringLiteral("BurstRoll");
    HomeBenchStack stack(QStringLiteral("7|burst-bench-token"));
    if (const QString error = stack.start(queue); !error.isEmpty())
        return fail(error);
    const QString prefs = stack.dir.filePath("data/preferences.json");
    stack.storeSignIn(prefs);

    int joined = 0, received = 0, dropped = 0;
    Diagnostics::setListener([&](const QString& line) {
        if (line.startsWith(QLatin1String("Users: ")))
            ++joined;
        else if (line.startsWith(QLatin1String("Print-game whisper received: ")))
            ++received;
        else if (line.startsWith(QLatin1String("Print request dropped: ")))
            ++dropped;
    });

    Station station({stack.envFile(), prefs, QString()});
    User user;
    user.id = HomeBenchStack::UserId;
    user.name = QStringLiteral("Bench");
    HomeState* home = station.homeStates().createHomeState(user, &app);
    PrinterState* printers = home->printerState();
    HeldRequestsState* held = home->heldRequests();
    int answered = 0, errors = 0;
    QObject::connect(printers, &PrinterState::printFinished, &app, [&] { ++answered; });
    QObject::connect(&station.notices(), &NoticeQueue::currentChanged, &app, [&] {
        if (station.notices().text().startsWith(QLatin1String("Error printing")))
            ++errors;
    });
    home->start();
    if (!waitUntil([&] { return printers->selectedPrinter().has_value() && joined > 0; }, 30000))
        return fail("the station did not list the queue or join its channel");

    NodePeer member;
    member.start({"realtime/member.mjs", "--port", stack.soketiPort, "--channel", "presence-user.7", "--auth-url",
                  stack.serviceUrl + "/api/broadcasting/auth", "--token", stack.token()},
                 benchPeersDir());
    if (!member.waitForLine(QRegularExpression("^member ready ")).hasMatch())
        return fail("the member did not join: " + member.output());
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
    member.write(QStringLiteral("burst %1 %2").arg(whispers).arg(gapMs));
    const bool allArrived = waitUntil([&] { return received >= whispers; }, 120000);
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

    std::fprintf(g_out, "flood: %d whispers %d ms apart, PRINT_BURST_LIMIT %d\n", whispers, gapMs,
                 held->limitPerMinute());
    std::fprintf(g_out, "%-52s %d%s\n", "whispers received by the station", received,
                 allArrived ? "" : " (not all arrived within 120 s)");
    std::fprintf(g_out, "%-52s %.0f ms\n", "first whisper sent -> last received", arrivedAt - start);
    std::fprintf(g_out, "%-52s %d\n", "jobs handed to CUPS before the prompt", handedBeforePrompt);
    std::fprintf(g_out, "%-52s %d\n", "jobs handed to CUPS in all (nobody answered)", handed);
    std::fprintf(g_out, "%-52s %lld\n", "PDFs written by cups-pdf",
                 static_cast<long long>(stack.cups.outputs(queue).size()));
    std::fprintf(g_out, "%-52s %d\n", "requests held for a person", heldCount);
    std::fprintf(g_out, "%-52s %d\n", "requests dropped", dropped);
    std::fprintf(g_out, "%-52s %.1f ms\n", "first whisper sent -> prompt shown",
                 promptAt < 0 ? -1.0 : promptAt - start);
    std::fprintf(g_out, "%-52s %.1f MiB -> %.1f MiB (peak %.1f MiB)\n", "station resident memory, idle -> after",
                 rssBefore / 1024.0, rssAfter / 1024.0, rssPeak / 1024.0);
    std::fprintf(g_out, "%-52s %.0f ms\n", "station CPU time over the flood", cpuFlood);
    std::fprintf(g_out, "%-52s %s\n", "prompt", qPrintable(held->prompt()));
    std::fprintf(g_out, "print errors: %d\n", errors);
    std::fflush(g_out);
    held->discard();
    station.history()->flush();
    member.write("leave");
    home->dispose();
    return allArrived && errors == 0 && handedBeforePrompt <= held->limitPerMinute() ? 0 : 2;
}
