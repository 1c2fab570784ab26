// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

// The station side of the benchmarks that run a whole station (Station and
// the home screen's state, no window) over the real peers of a
// HomeBenchStack: figures on the real standard output with the station's
// own diagnostic lines out of the way, the signed-in home screen, and the
// pusher-js member that whispers to it. Header only: each benchmark is one
// source file.
#include "app/station.h"
#include "home/home_state.h"
#include "home/home_state_factory.h"
#include "home_bench_stack.h"
#include "desk/card_desk.h"
#include "desk/card_dispatch.h"
#include "signin/sign_in_token.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Where the figures go: standard output as it was before
// silenceStationLines().
inline FILE*& benchFigures()
{
    static FILE* out = stdout;
    return out;
}

// Figures to the real standard output; the station's lines to nowhere, so
// that thousands of them cost the run nothing and hide no figure. Without a
// display the station draws offscreen.
inline bool silenceStationLines()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchFigures() = fdopen(dup(STDOUT_FILENO), "w");
    return std::freopen("/dev/null", "w", stdout) != nullptr;
}

inline int benchFail(const QString& what)
{
    std::fprintf(benchFigures(), "%s\n", qPrintable(what));
    return 1;
}

// How many print requests the member whispers and how far apart: the
// benchmark's arguments [whispers] [gapMs], or its own defaults.
struct WhisperPace
{
    int whispers;
    int gapMs;
};
inline WhisperPace whisperPace(int argc, char** argv, WhisperPace defaults)
{
    return {argc > 1 ? std::atoi(argv[1]) : defaults.whispers, argc > 2 ? std::atoi(argv[2]) : defaults.gapMs};
}

// The home screen's state for the stack's one account, as the station
// builds it after a sign-in.
inline HomeState* createBenchHome(Station& station, QObject* parent)
{
    User user;
    user.id = HomeBenchStack::UserId;
    user.name = QStringLiteral("Bench");
    return station.homeStates().createHomeState(user, parent);
}

// Counts the print errors the station shows in its notices.
inline void countPrintErrors(Station& station, int& errors, QObject* context)
{
    QObject::connect(&station.notices(), &NoticeQueue::currentChanged, context, [&station, &errors] {
        if (station.notices().text().startsWith(QLatin1String("Error printing")))
            ++errors;
    });
}

// Starts `home` and waits until it lists the queue and has joined its
// channel (`joined` counts the "Users: " lines); otherwise why not. The
// stored sign-in is read first, as the station's start-up check reads it
// before it shows the home screen: a home screen started before that has no
// token to connect with.
inline QString startBenchHome(Station& station, HomeState* home, const int& joined)
{
    station.token().load();
    if (!waitUntil([&] { return station.token().isLoaded(); }, 30000))
        return QStringLiteral("the stored sign-in was not read");
    home->desk().start();
    CardDispatch* printers = &home->desk().dispatch();
    if (!waitUntil([&] { return printers->selectedPrinter().has_value() && joined > 0; }, 30000))
        return QStringLiteral("the station did not list the queue or join its channel");
    return QString();
}

// The other member of the user's channel, the one that whispers print
// requests; empty when it has joined, otherwise why not.
inline QString joinBenchMember(NodePeer& member, const HomeBenchStack& stack)
{
    member.start({"realtime/member.mjs", "--port", stack.soketiPort, "--channel", "presence-user.7", "--auth-url",
                  stack.serviceUrl + "/api/broadcasting/auth", "--token", stack.token()},
                 benchPeersDir());
    if (!member.waitForLine(QRegularExpression("^member ready ")).hasMatch())
        return "the member did not join: " + member.output();
    return QString();
}
