// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Start-up with a stored sign-in: the time from starting the station's
// process to the first frame that shows the home screen. Each run starts a
// fresh process of this program, which runs the station's own entry point
// (the same code as print-station) with a probe on the window's frames; the
// peers are real (service double, soketi, a private cupsd).
//
//   xvfb-run -a home_first_frame_bench [runs=10]
//
// Without DISPLAY the window is drawn offscreen, which is not what a user
// sees; the figures say which platform drew them.
#include "app/station_main.h"
#include "home_bench_stack.h"
#include "private_bus.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

const char* const ChildVariable = "HOME_FIRST_FRAME_BENCH_CHILD";

bool bareChild()
{
    return qgetenv(ChildVariable).startsWith("bare");
}

// The reference beside the station: a Qt Quick Material window with a tool
// bar, a label and a button, and nothing else (its first frame counts).
const char* const BareWindow = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
ApplicationWindow {
    width: 480; height: 760; visible: true
    header: ToolBar { Label { anchors.centerIn: parent; text: "Welcome" } }
    Column { anchors.centerIn: parent; Label { text: "Live Connection Status" } Button { text: "Reconnect Now" } }
}
)";

int runBareWindow(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The station draws with the software renderer: the same reference
    // drawn that way sets the two apart by what the station does, not by
    // the renderer's start.
    if (qgetenv(ChildVariable) == "bare-software")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(BareWindow);
    return app.exec();
}

// In the child: watches the station's window. A frame "shows the home
// screen" when the home page was the stack's current page as the frame's
// scene was synchronised (the GUI thread is blocked then, so reading the
// items is safe); "settled" when the change of screen had also finished.
class FrameProbe : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QQuickWindow*>(watched);
        if (window && event->type() == QEvent::Show && !m_window) {
            m_window = window;
            connect(
                window, &QQuickWindow::beforeSynchronizing, this, [this] { inspect(); }, Qt::DirectConnection);
            connect(
                window, &QQuickWindow::frameSwapped, this, [this] { swapped(); }, Qt::DirectConnection);
            QTimer::singleShot(30000, qApp, [] {
                std::printf("no home frame within 30 s\n");
                std::fflush(stdout);
                QCoreApplication::exit(3);
            });
        }
        return false;
    }

private:
    void inspect()
    {
        if (bareChild()) {
            m_homeInScene = m_settledInScene = true;
            return;
        }
        auto* stack = m_window->findChild<QQuickItem*>(QStringLiteral("stack"));
        auto* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
        m_homeInScene = page && page->objectName() == QLatin1String("HomePage");
        m_settledInScene = m_homeInScene && !stack->property("busy").toBool();
    }

    void swapped()
    {
        const double now = wallClockMs();
        if (m_firstAny.load() == 0)
            m_firstAny = now;
        if (m_homeInScene && m_firstHome.load() == 0)
            m_firstHome = now;
        if (m_settledInScene && m_settled.load() == 0) {
            m_settled = now;
            const double any = m_firstAny.load(), first = m_firstHome.load(), settled = m_settled.load();
            QMetaObject::invokeMethod(
                qApp,
                [any, first, settled] {
                    std::printf("home-frame %.3f %.3f %.3f\n", any, first, settled);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
    }

    QQuickWindow* m_window = nullptr;
    bool m_homeInScene = false;
    bool m_settledInScene = false;
    std::atomic<double> m_firstAny{0};
    std::atomic<double> m_firstHome{0};
    std::atomic<double> m_settled{0};
};

void installProbe()
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        qApp->installEventFilter(new FrameProbe(qApp));
}
Q_COREAPP_STARTUP_FUNCTION(installProbe)

int fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        return bareChild() ? runBareWindow(argc, argv) : stationMain(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    HomeBenchStack stack(QStringLiteral("7|first-frame-bench-token"));
    if (const QString error = stack.start(QStringLiteral("BenchRoll")); !error.isEmpty())
        return fail(error);
    const QString dataHome = stack.dir.filePath("data");
    stack.storeSignIn(dataHome + "/Brindlecot/Brindlecot Printing Tool/preferences.json");

    QProcessEnvironment childEnv = QProcessEnvironment::systemEnvironment();
    childEnv.insert("XDG_DATA_HOME", dataHome);
    childEnv.insert("CUPS_SERVER", stack.cups.address());
    // The station claims its session and writes its log as a user's does,
    // in folders of the bench's own: a station the user has open must not
    // take the runs over, and the runs must not fill the user's log.
    childEnv.insert("XDG_RUNTIME_DIR", stack.dir.filePath("runtime"));
    childEnv.insert("XDG_STATE_HOME", stack.dir.filePath("state"));
    QDir().mkpath(stack.dir.filePath("runtime"));
    QFile::setPermissions(stack.dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A desktop has a session bus: without one, each start spends tens of
    // milliseconds finding out that there is none (for the notifications
    // and the tray), which no user pays.
    PeerProcess sessionBus;
    QString busError;
    const QString busAddress = PrivateBus::startDaemon(sessionBus, &busError);
    if (busAddress.isEmpty())
        return fail(QStringLiteral("no session bus: ") + busError);
    childEnv.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    const QString platform =
        qEnvironmentVariableIsEmpty("DISPLAY") ? QStringLiteral("offscreen") : QStringLiteral("xcb");
    childEnv.insert("QT_QPA_PLATFORM", platform);

    // One fresh process per run; `child` says which program it runs.
    auto run = [&](const QByteArray& child, const QStringList& args) -> std::optional<QStringList> {
        QProcessEnvironment env = childEnv;
        env.insert(ChildVariable, QString::fromLatin1(child));
        QProcess process;
        process.setProcessEnvironment(env);
        const double started = wallClockMs();
        process.start(QCoreApplication::applicationFilePath(), args);
        if (!process.waitForFinished(60000))
            return std::nullopt;
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
        const QStringList frame = lines.filter(QRegularExpression("^home-frame ")).value(0).split(' ');
        if (frame.size() != 4) {
            std::fprintf(stderr, "%s%s\n", qPrintable(lines.join('\n')), process.readAllStandardError().constData());
            return std::nullopt;
        }
        QStringList spans;
        for (int i = 1; i < 4; ++i)
            spans << QString::number(frame[i].toDouble() - started, 'f', 3);
        return spans;
    };

    std::vector<double> bare, bareSoftware, any, first, settled;
    for (int i = 0; i < runs; ++i) {
        const auto station = run("station", {"--env", stack.envFile()});
        const auto reference = run("bare", {});
        const auto softwareReference = run("bare-software", {});
        if (!station || !reference || !softwareReference)
            return fail("a run drew no frame");
        bareSoftware.push_back((*softwareReference)[0].toDouble());
        any.push_back((*station)[0].toDouble());
        first.push_back((*station)[1].toDouble());
        settled.push_back((*station)[2].toDouble());
        bare.push_back((*reference)[0].toDouble());
    }
    auto row = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%-44s %8.1f %8.1f %8.1f\n", what, v[v.size() / 2], v.front(), v.back());
    };
    std::printf("start with a stored sign-in -> first frame of the home screen, %d runs, platform %s,\n"
                "log and single-instance claim on, a session bus of the bench's own (ms)\n",
                runs, qPrintable(platform));
    std::printf("%-44s %8s %8s %8s\n", "frame", "median", "min", "max");
    row("reference: a bare Qt Quick Material window", bare);
    row("  the same, software renderer (as the station)", bareSoftware);
    row("first frame of the window (start-up gate)", any);
    row("first frame with the home screen", first);
    row("first frame after the change of screen ended", settled);
    return 0;
}
