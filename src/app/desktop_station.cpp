// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/command_line.h"
#include "app/commands.h"
#include "app/desktop_session.h"
#include "app/station.h"
#include "app/window_placement.h"
#include "core/cleartext_warnings.h"
#include "core/log_categories.h"
#include "platform/termination_signals.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <cstdio>

namespace {

const QUrl& MainQml = Station::MainQml;

// --self-test: every warning that QML writes while the window loads and
// draws its first frame is a failure, so a broken binding or a missing type
// fails the build's smoke test instead of only cluttering the console.
struct QmlWarningCount
{
    static inline int count = 0;
    static inline QtMessageHandler previous = nullptr;

    static bool fromQml(const QMessageLogContext& context, const QString& message)
    {
        const QLatin1String category(context.category ? context.category : "");
        return message.contains(QLatin1String("qrc:/")) || category == QLatin1String("qml")
            || category == QLatin1String("js") || category.startsWith(QLatin1String("qt.qml"));
    }

    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && fromQml(context, message))
            ++count;
        if (previous)
            previous(type, context, message);
    }
};

int runSelfTest(QGuiApplication& app, QQmlApplicationEngine& engine)
{
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "Self-test failed: %s did not load\n", qPrintable(MainQml.toString()));
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "Self-test failed: the root object is not a window\n");
        return 1;
    }
    bool drawn = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        if (drawn)
            return;
        drawn = true;
        // Let bindings and deferred loads that follow the first frame settle.
        QTimer::singleShot(300, &app, &QCoreApplication::quit);
    });
    QTimer::singleShot(15000, &app, &QCoreApplication::quit);
    app.exec();

    if (!drawn) {
        std::fprintf(stderr, "Self-test failed: the window drew no frame\n");
        return 1;
    }
    if (QmlWarningCount::count > 0) {
        std::fprintf(stderr, "Self-test failed: %d QML warning(s) while loading\n", QmlWarningCount::count);
        return 1;
    }
    std::printf("Self-test passed: %s loaded and drawn without warnings\n", qPrintable(MainQml.toString()));
    std::fflush(stdout);
    return 0;
}

} // namespace

int runDesktopStation(int& argc, char** argv, const CommandContext& ctx)
{
    const bool selfTest = ctx.selfTest;
    if (selfTest)
        QmlWarningCount::previous = qInstallMessageHandler(&QmlWarningCount::handler);

    // A self-test checks the program, it is no session of the user's: it
    // neither gives way to a running station nor writes the user's log.
    DesktopSession session;
    if (!selfTest) {
        // Before the application object: a start that only hands over
        // should not pay for connecting to the display.
        if (const std::optional<int> handedOver = session.claim())
            return *handedOver;
        session.openLog();
    }

    // The station draws a handful of flat cards: Qt Quick's software
    // renderer draws them as well as OpenGL and keeps the idle station at
    // about 63 MiB instead of about 148 MiB, most of which is Mesa's GL
    // stack. QT_QUICK_BACKEND still chooses another renderer.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QGuiApplication app(argc, argv);
    CommandLine::useStationNames();
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // Settings are loaded once, before any window exists, and read-only from
    // here on; every service is wired once and outlives the engine.
    Station station({ctx.envPath, QString(), selfTest ? QString() : session.logPath(), ctx.envGiven,
                     selfTest ? QString() : session.runtimeFolder()});
    qCInfo(lcStation).noquote() << QStringLiteral("Print station " STATION_VERSION " started; settings from ")
            + (station.settings().file().isEmpty() ? QStringLiteral("the built-in defaults")
                                                   : station.settings().file());
    for (const QString& warning : cleartextWarnings(station.settings()))
        qCWarning(lcSettings).noquote() << warning;
    if (!selfTest)
        station.reviewHistoryAtStart();

    // A shutdown, a logout or Ctrl-C ends the station as "Quit" does, with
    // the same clean end; a second one while it ends means "now".
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [](int number) {
        TerminationSignals::restoreDefaults();
        const char* name = number == SIGTERM ? "SIGTERM" : number == SIGINT ? "SIGINT" : "SIGHUP";
        qCInfo(lcStation).noquote() << QStringLiteral("Received %1; ending").arg(QLatin1String(name));
        // Not quit(): the window would be asked to close first, and it asks
        // the user whether to stop receiving, which nobody answers at a
        // shutdown.
        QCoreApplication::exit(0);
    });
    // Once the loop has stopped, before the window and the screens that
    // record the last answers go.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &station, [&station] { station.endCleanly(); });
    QQmlApplicationEngine engine;
    station.exposeTo(engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(MainQml);

    if (selfTest)
        return runSelfTest(app, engine);
    if (engine.rootObjects().isEmpty())
        return 1;
    WindowPlacement placement(station.preferences());
    if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first())) {
        placement.manage(window);
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &placement, &WindowPlacement::storeNow);
        session.listen(window);
        station.watchWindow(window);
    }
    return app.exec();
}
