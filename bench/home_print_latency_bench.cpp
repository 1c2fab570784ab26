// Print requests on loopback, whole: the time from a whisper leaving
// pusher-js to CUPS accepting the scorecard's job. The station is its own
// wiring (Station, the home screen's state: connection, subscription, print
// pipeline, CUPS print service), without a window; the peers are real: the
// service double, soketi, a pusher-js member and a private cupsd with a
// cups-pdf queue. A job counts as accepted when the print service reports it
// printed, which CUPS does once it has taken the whole document.
//
//   home_print_latency_bench [whispers=200] [gapMs=300] [stations]
//
// With `stations`, this station has eight board routes and a second station
// of the account (its own preferences, boards 9-16) runs beside it in the
// same process: every whisper goes through both stations' decision, the
// second leaving each card to the first.
//
// The gap lets cups-pdf finish each job first, so every job meets an idle
// queue, as print requests seconds apart do. Figures go to standard output;
// the station's diagnostic lines are silenced.
#include "app/station.h"
#include "core/diagnostics.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "home/home_state.h"
#include "home/home_state_factory.h"
#include "home/stations_state.h"
#include "home_bench_stack.h"
#include "platform/preferences_store.h"
#include "printers/printer_state.h"
#include "signin/sign_in_token.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <unistd.h>

namespace {

FILE* g_out = stdout;

int fail(const QString& what)
{
    std::fprintf(g_out, "%s\n", qPrintable(what));
    std::fflush(g_out);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Figures to the real standard output; the station's lines to nowhere.
    g_out = fdopen(dup(STDOUT_FILENO), "w");
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    QGuiApplication app(argc, argv);
    const int whispers = argc > 1 ? std::atoi(argv[1]) : 200;
    const int gapMs = argc > 2 ? std::atoi(argv[2]) : 300;
    const bool twoStations = argc > 3 && QByteArray(argv[3]) == "stations";

    const QString queue = QStringLiteral("BenchRoll");
    HomeBenchStack stack(QStringLiteral("7|latency-bench-token"));
    if (const QString error = stack.start(queue); !error.isEmpty())
        return fail(error);
    const QString prefs = stack.dir.filePath("data/preferences.json");
    stack.storeSignIn(prefs);
    const QString otherPrefs = stack.dir.filePath("other/preferences.json");
    if (twoStations) {
        Json routes = Json::array();
        for (int board = 1; board <= 8; ++board)
            routes.push_back(Json{{"printer", "ipp://localhost/printers/roll-" + std::to_string(board)},
                                  {"boards", std::to_string(board)}});
        PreferencesStore mine(prefs);
        mine.writeText(BoardRoutesKey, QString::fromStdString(routes.dump()));
        mine.writeText(StationIdKey, QStringLiteral("a-bench"));
        mine.flush();
        stack.storeSignIn(otherPrefs);
        PreferencesStore other(otherPrefs);
        other.writeText(BoardRoutesKey,
                        QStringLiteral(R"([{"printer":"ipp://localhost/printers/bar","boards":"9-16"}])"));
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

    Station station({stack.envFile(), prefs, QString()}); // no log file
    // As the start-up check does: the home screen comes once the sign-in is read.
    if (!waitUntil([&] { return station.token().isLoaded(); }, 30000))
        return fail("the stored sign-in was never read");
    User user;
    user.id = HomeBenchStack::UserId;
    user.name = QStringLiteral("Bench");
    // Owned here, so that every way out ends the screen before the station.
    std::unique_ptr<HomeState> homeScreen(station.homeStates().createHomeState(user, nullptr));
    HomeState* home = homeScreen.get();
    PrinterState* printers = home->printerState();

    std::vector<double> total, wire, printing;
    int finished = 0, errors = 0;
    bool measuring = false;
    QObject::connect(printers, &PrinterState::printFinished, &app, [&] {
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
    QObject::connect(&station.notices(), &NoticeQueue::currentChanged, &app, [&] {
        if (station.notices().text().startsWith(QLatin1String("Error printing")))
            ++errors;
    });
    home->start();
    if (!waitUntil([&] { return printers->selectedPrinter().has_value() && joined > 0; }, 30000))
        return fail(QStringLiteral("the station did not list the queue (%1) or join its channel (%2): %3")
                        .arg(printers->selectedPrinter().has_value())
                        .arg(joined)
                        .arg(home->connection()->connectionStatus()));
    std::unique_ptr<Station> otherStation;
    std::unique_ptr<HomeState> otherHome;
    if (twoStations) {
        otherStation = std::make_unique<Station>(Station::Paths{stack.envFile(), otherPrefs, QString()});
        if (!waitUntil([&] { return otherStation->token().isLoaded(); }, 30000))
            return fail("the second station's sign-in was never read");
        otherHome.reset(otherStation->homeStates().createHomeState(user, nullptr));
        otherHome->start();
        // Each has heard the other: the decision runs against a live roster.
        if (!waitUntil([&] { return stationsHeard >= 2; }, 30000))
            return fail("the two stations did not hear each other");
    }

    NodePeer member;
    member.start({"realtime/member.mjs", "--port", stack.soketiPort, "--channel", "presence-user.7", "--auth-url",
                  stack.serviceUrl + "/api/broadcasting/auth", "--token", stack.token()},
                 benchPeersDir());
    if (!member.waitForLine(QRegularExpression("^member ready ")).hasMatch())
        return fail("the member did not join: " + member.output());

    const QString game =
        QStringLiteral(R"({"name":"Championship Final","legs_to_play":3,"tournament_name":"World Championship",)"
                       R"("event_name":"Championship Final","board":"Board 1","player1":"Teodor Ashcombe & john Doe",)"
                       R"("player2":"Osric Dunmere & jane Doe","writer":"John Smith","legs":"3","track_180":true,)"
                       R"("track_171":true,"track_high_checkout":true})");
    const int warmUp = 10;
    for (int i = 0; i < warmUp + whispers; ++i) {
        measuring = i >= warmUp;
        const int before = finished;
        member.write("whisper " + game);
        if (!waitUntil([&] { return finished > before; }, 30000))
            return fail(QStringLiteral("whisper %1 was not printed").arg(i));
        waitUntil([] { return false; }, gapMs);
    }
    stack.cups.waitForOutputs(queue, warmUp + whispers, 120000);

    const Spread t = Spread::of(total), w = Spread::of(wire), p = Spread::of(printing);
    std::fprintf(g_out, "print requests on loopback: %d whispers, %d ms apart, after %d to warm up (ms)%s\n", whispers,
                 gapMs, warmUp, twoStations ? "; eight routes, two stations" : "");
    std::fprintf(g_out, "%-40s %8s %8s %8s %8s\n", "span", "median", "p99", "mean", "max");
    std::fprintf(g_out, "%-40s %8.3f %8.3f %8.3f %8.3f\n", "whisper sent -> CUPS accepted the job", t.median, t.p99,
                 t.mean, t.max);
    std::fprintf(g_out, "%-40s %8.3f %8.3f %8.3f %8.3f\n", "  whisper sent -> station received", w.median, w.p99,
                 w.mean, w.max);
    std::fprintf(g_out, "%-40s %8.3f %8.3f %8.3f %8.3f\n", "  station received -> CUPS accepted", p.median, p.p99,
                 p.mean, p.max);
    // Recording is on, as in the station: every request went to the history.
    int recorded = -1;
    if (station.history()) {
        station.history()->flush();
        HistoryDatabase peek(PrintHistory::pathBeside(prefs));
        recorded = peek.open() ? int(peek.list(0).size()) : -1;
    }
    std::fprintf(g_out, "PDFs written by cups-pdf: %lld; print errors: %d; history entries recorded: %d\n",
                 static_cast<long long>(stack.cups.outputs(queue).size()), errors, recorded);
    std::fflush(g_out);
    member.write("leave");
    otherHome.reset();
    homeScreen.reset();
    return int(total.size()) == whispers && errors == 0 ? 0 : 2;
}
