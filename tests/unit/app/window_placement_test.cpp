// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/station.h"
#include "app/window_placement.h"
#include "platform/preferences_store.h"
#include "qstring_printer.h"
#include "recording_print_service.h"
#include "window_driver.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A first start fills about two thirds of the screen, at least 960×700 where
// that fits, and never more than the screen.
TEST(WindowPlacement, AFirstStartOpensAtADesktopSize)
{
    struct Case
    {
        QRect available;
        QRect first;
    };
    const std::vector<Case> cases = {
        {QRect(0, 0, 1366, 768), QRect(203, 34, 960, 700)},
        {QRect(0, 27, 1920, 1053), QRect(320, 202, 1280, 702)},
        {QRect(0, 0, 2560, 1440), QRect(427, 240, 1706, 960)},
        {QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available.width());
        EXPECT_EQ(WindowPlacement::firstGeometry(c.available), c.first);
    }
}

// What was stored is read back, and nothing else is taken for it.
TEST(WindowPlacement, OnlyAWholePlacementIsReadBack)
{
    const auto placement = WindowPlacement::read(WindowPlacement::write({QRect(-10, 20, 1000, 700), true}));
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->geometry, QRect(-10, 20, 1000, 700));
    EXPECT_TRUE(placement->maximised);
    for (const char* text : {"", "1 2 3 4", "1 2 3 4 5", "1 2 0 4 0", "1 2 x 4 0", "1 2 3 4 0 6", "1  2 3 4 0"})
        EXPECT_FALSE(WindowPlacement::read(QString::fromLatin1(text))) << text;
}

// The station's own window, loaded and then placed as the desktop station
// does it, over the test's preferences; signed out, it shows the login.
struct StationWindow
{
    explicit StationWindow(PreferencesStore& store, const QString& folder)
        : station(paths(folder), overrides(store))
        , placement(store)
    {
        window = WindowDriver::loadStationWindow(station, engine);
        if (!window)
            return;
        placement.manage(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    ~StationWindow()
    {
        // As at a quit: stored before the window goes.
        placement.storeNow();
    }
    static Station::Paths paths(const QString& folder)
    {
        Station::Paths p;
        p.envFile = folder + QStringLiteral("/missing.env");
        return p;
    }
    static Station::Overrides overrides(PreferencesStore& store)
    {
        Station::Overrides o;
        o.preferences = &store;
        o.printService = std::make_unique<RecordingPrintService>();
        return o;
    }

    Station station;
    QQmlApplicationEngine engine;
    WindowPlacement placement;
    QQuickWindow* window = nullptr;
};

// The size and position the user gave the window come back at the next
// start; a window larger than the screen now is brought back onto it.
TEST(WindowPlacement, TheWindowComesBackAsItWasLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("preferences.json"));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    {
        PreferencesStore store(file);
        StationWindow started(store, dir.path());
        QQuickWindow* window = started.window;
        ASSERT_TRUE(window);
        // Give or take the few pixels of frame the platform puts round it.
        const QRect first = WindowPlacement::firstGeometry(available);
        EXPECT_LE((window->geometry().topLeft() - first.topLeft()).manhattanLength(), 4);
        EXPECT_LE(std::abs(window->width() - first.width()) + std::abs(window->height() - first.height()), 4);
        window->setGeometry(QRect(30, 40, 640, 500));
        // Stored once the hand has stopped, without being asked.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return store.readText(QStringLiteral("window")) == QStringLiteral("30 40 640 500 0"); }, 3000));
        store.flush();
    }
    {
        PreferencesStore store(file);
        EXPECT_EQ(store.readText(QStringLiteral("window")), QStringLiteral("30 40 640 500 0"));
        {
            StationWindow started(store, dir.path());
            ASSERT_TRUE(started.window);
            EXPECT_EQ(started.window->geometry(), QRect(30, 40, 640, 500));
        }
        store.writeText(QStringLiteral("window"), QStringLiteral("5000 5000 9000 9000 0"));
        store.flush();
    }
    {
        PreferencesStore store(file);
        StationWindow started(store, dir.path());
        QQuickWindow* window = started.window;
        ASSERT_TRUE(window);
        EXPECT_TRUE(available.adjusted(-4, -4, 4, 4).contains(window->geometry()))
            << window->geometry().x() << "," << window->geometry().y();
        EXPECT_LE(std::abs(window->width() - available.width()) + std::abs(window->height() - available.height()), 4);
    }
}

} // namespace
