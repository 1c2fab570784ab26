// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The history screen and the card preview, offscreen:
//
//  1. a history of 5,000 entries: from the screen's open() to the first
//     frame that shows the list;
//  2. one preview: a card's PDF drawn by QtPdf, the first one in the
//     process (PDFium's start included) and the following ones.
//
//   history_bench [runs=20]
//
// Prints figures only.
#include "app/qml_singletons.h"
#include "app/theme.h"
#include "core/notice_queue.h"
#include "event_wait.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "home/card_picture.h"
#include "home/history_state.h"
#include "platform/qt_timers.h"
#include "sample_spread.h"
#include "scorecard/scorecard_renderer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Fills a history file through HistoryDatabase, then reads it back through PrintHistory and
// HistoryState, which a small QML window shows in its dialog. Each opening is timed by the event
// loop: the state's loaded signal arms a wait for the next swapped frame, and that frame ends the
// sample. The preview half uses no window, only the renderer and cardPicture(). It has to make the
// process's first cardPicture() call itself, or the start-up cost would be missing from its first
// figure.
Q_IMPORT_QML_PLUGIN(Brindlecot_StationPlugin)

namespace {

// The objectName is what main() searches for to open and close the dialog.
const char* const Host = R"(
import QtQuick
import QtQuick.Controls
import Brindlecot.Station
ApplicationWindow {
    id: host
    width: 420; height: 760; visible: true
    required property HistoryState historyUnderTest
    HistoryDialog { objectName: "screen"; history: host.historyUnderTest }
}
)";

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object exists, because Qt picks its platform plugin there; a
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    // Text that is no number reads as 0 and becomes 1, so both loops take at least one sample.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    QTemporaryDir dir;
    const QString path = dir.filePath("print-history.sqlite");
    {
        // The block destroys this writer before PrintHistory opens the same file.
        HistoryDatabase db(path);
        if (!db.open())
            return 1;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < HistoryDatabase::KeepEntries; ++i) {
            PrintRecord r;
            // One minute apart, oldest first: with 5,000 entries, entry 0 is 5,000 minutes old and
            // entry 4,999 one minute old.
            r.arrivedAt = now.addSecs(-60 * (HistoryDatabase::KeepEntries - i));
            r.game = QStringLiteral(R"({"name":"Game %1","board":"%2"})").arg(i).arg(i % 12);
            r.gameName = QStringLiteral("Game %1").arg(i);
            r.printerName = QStringLiteral("Roll A");
            r.printerUrl = QStringLiteral("ipp://localhost/printers/roll-a");
            const qint64 id = db.insert(r);
            db.recordAnswer(id, i + 1, PrintRecord::Outcome::Printed,
                            QStringLiteral("Document printed successfully to Roll A!"));
            db.recordJobState(id, QStringLiteral("completed"), now);
        }
    }

    PrintHistory history(path);
    QtTimers timers;
    NoticeQueue notices(timers);
    Theme theme(Theme::stationScheme());
    // Declared before the engine and so destroyed after it: the dialog never outlives the state it
    // is bound to.
    HistoryState state(&history, nullptr, &notices);
    QQmlApplicationEngine engine;
    QmlSingletons::attach(engine, {&theme, &notices, nullptr, nullptr});
    // Must precede loadData(): the host's property is required, and without a value the window is
    // not created.
    engine.setInitialProperties({{"historyUnderTest", QVariant::fromValue(&state)}});
    engine.loadData(Host, QUrl("qrc:/history_bench/Host.qml"));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QObject* screen = window->findChild<QObject*>("screen");
    waitUntil([&] { return window->isExposed(); }, 5000);

    std::vector<double> opening;
    for (int i = 0; i < runs; ++i) {
        bool shown = false;
        QElapsedTimer clock;
        // Connected before open() is invoked, so the signal is caught however early it comes.
        QMetaObject::Connection loaded = QObject::connect(&state, &HistoryState::loaded, window, [&] {
            // The next frame after the rows arrived is the one that shows them.
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window, [&] { shown = true; }, Qt::SingleShotConnection);
            // Asks for a frame even if nothing else in the scene does.
            window->update();
        });
        clock.start();
        QMetaObject::invokeMethod(screen, "open");
        waitUntil([&] { return shown; }, 10000);
        opening.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The handler refers to this pass's `shown`, so it must not survive into the next one.
        QObject::disconnect(loaded);
        QMetaObject::invokeMethod(screen, "close");
        // The condition never holds, so this runs the event loop for the full 100 ms and lets the
        // close settle outside the timing.
        waitUntil([] { return false; }, 100);
    }

    // Rendered before the clock starts: the first figure covers drawing alone, while the later
    // ones include rendering the PDF.
    const QByteArray pdf = ScorecardRenderer::render(Game::sample());
    QElapsedTimer clock;
    clock.start();
    const QImage first = cardPicture(pdf, 408);
    const double firstMs = double(clock.nsecsElapsed()) / 1e6;
    std::vector<double> previews;
    for (int i = 0; i < runs; ++i) {
        clock.restart();
        const QImage picture = cardPicture(ScorecardRenderer::render(Game::sample()), 408);
        previews.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (picture.isNull())
            return 1;
    }

    const Spread o = Spread::of(opening), p = Spread::of(previews);
    std::printf("history screen and preview, offscreen, software renderer (ms)\n");
    std::printf("%-52s %8s %8s %8s\n", "span", "median", "p90", "max");
    std::printf("%-52s %8.1f %8.1f %8.1f\n", "open() -> first frame, 5,000 entries", o.median, o.p90, o.max);
    // A single sample, hence dashes for p90 and max.
    std::printf("%-52s %8.1f %8s %8s\n", "first preview in the process (QtPdf loads)", firstMs, "-", "-");
    std::printf("%-52s %8.1f %8.1f %8.1f\n", "a preview: render the PDF and draw it (408 px)", p.median, p.p90, p.max);
    std::printf("entries shown: %d; first picture %dx%d\n", state.entries()->count(), first.width(), first.height());
    return 0;
}
