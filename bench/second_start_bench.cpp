// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// A second start while a station runs: the time from starting the process
// to its exit, having asked the running station to come to the front. Beside
// it, the floor: the same program answering --version, which loads the same
// libraries and does nothing else.
//
//   xvfb-run -a second_start_bench [runs=20]
//
// The running station is the real print-station with a stored sign-in on
// the service double (its window drawn offscreen without DISPLAY).
#include "peer_process.h"
#include "service_double.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString Program = QStringLiteral(STATION_BINARY_DIR "/print-station");

bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Milliseconds from start to exit, or a negative number when the run failed.
double timedRun(const QStringList& args, const QProcessEnvironment& env, const QByteArray& expectedOut)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(Program, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return -1;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const QByteArray out = p.readAllStandardOutput();
    if (!out.startsWith(expectedOut)) {
        std::fprintf(stderr, "unexpected output: %s\n", out.constData());
        return -1;
    }
    return ms;
}

void row(const char* what, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf("%-48s %8.1f %8.1f %8.1f\n", what, v[v.size() / 2], v.front(), v.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    ServiceDouble service;
    if (!service.started()) {
        std::fprintf(stderr, "service double: %s\n", qPrintable(service.startError()));
        return 1;
    }
    QTemporaryDir dir;
    const QString env = dir.filePath("station.env");
    write(env, "API_BASE_URL=" + service.baseUrl().toUtf8() + "\nNUXT_PUBLIC_PUSHER_PORT=9\n");
    write(dir.filePath("data/Brindlecot/Brindlecot Printing Tool/preferences.json"),
          R"({"station.auth_token":")" + service.options().token.toUtf8()
              + R"(","station.user":"{\"id\":7,\"name\":\"Ada Lovelace\",\"email\":\"demo@brindlecot.test\"}"})");
    QDir().mkpath(dir.filePath("runtime"));
    QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    session.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    session.insert("XDG_STATE_HOME", dir.filePath("state"));
    session.insert("XDG_DATA_HOME", dir.filePath("data"));
    const QString platform =
        qEnvironmentVariableIsEmpty("DISPLAY") ? QStringLiteral("offscreen") : QStringLiteral("xcb");
    session.insert("QT_QPA_PLATFORM", platform);

    PeerProcess first;
    if (!first.start(Program, {"--env", env}, session)
        || !first.waitForLine(QRegularExpression("^Print station \\S+ started")).hasMatch()) {
        std::fprintf(stderr, "the first station did not start: %s\n", qPrintable(first.output()));
        return 1;
    }
    // Let it reach its home screen and settle before the runs.
    first.waitForLine(QRegularExpression("^(?!)"), 2000);

    std::vector<double> handOver, version;
    for (int i = 0; i < runs; ++i) {
        const double h = timedRun({"--env", env}, session, "Brindlecot Printing Tool is already running");
        const double v = timedRun({"--version"}, session, "print-station ");
        if (h < 0 || v < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        handOver.push_back(h);
        version.push_back(v);
    }
    std::printf("second start while a station runs -> exit 0, %d runs, platform %s (ms)\n", runs, qPrintable(platform));
    std::printf("%-48s %8s %8s %8s\n", "", "median", "min", "max");
    row("floor: print-station --version", version);
    row("second start: hand over and exit", handOver);
    return 0;
}
