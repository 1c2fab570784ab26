// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "app/qml_singletons.h"
#include "app/theme.h"
#include "history/print_history.h"
#include "home/home_state_factory.h"
#include "home_fixture.h"
#include "platform/autostart_entry.h"
#include "window_driver.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTime>
#include <functional>

// The home page in a real window, its state made by the page itself through
// HomeStateFactory on the fixture's services.
inline const char* const Host = R"(
import QtQuick
import QtQuick.Controls
import Brindlecot.Station
ApplicationWindow {
    id: host
    width: 420; height: 900; visible: true
    required property user userUnderTest
    property bool loginShown: false
    HomePage { anchors.fill: parent; account: host.userUnderTest; onShowLogin: host.loginShown = true }
}
)";

class HomePageView : public ::testing::Test, protected HomeFixture
{
protected:
    void SetUp() override
    {
        signedIn();
        User user;
        user.id = UserId;
        user.name = QStringLiteral("Ada");
        HomeFixture::history = &history;
        HomeServices withDesktop = homeServices();
        withDesktop.logFile = dir.filePath(QStringLiteral("state/station.log"));
        withDesktop.autostart = &autostart;
        homeStates = std::make_unique<HomeStateFactory>(deskSession(), withDesktop);
        engine = std::make_unique<QQmlApplicationEngine>();
        QmlSingletons::attach(*engine, {&theme, &notices, nullptr, homeStates.get()});
        engine->setInitialProperties({{"userUnderTest", QVariant::fromValue(user)}});
        QObject::connect(engine.get(), &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        engine->loadData(Host, QUrl("qrc:/home_page_view_test/Host.qml"));
        ASSERT_FALSE(engine->rootObjects().isEmpty()) << warnings.join('\n').toStdString();
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        page = window->findChild<QQuickItem*>("HomePage");
        ASSERT_TRUE(page);
        pageState = qobject_cast<HomeState*>(page->property("home").value<QObject*>());
        ASSERT_TRUE(pageState);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Under Xvfb with no window manager a new window does not get the
        // keyboard by itself, as it would on a desktop.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        settle();
    }
    void TearDown() override
    {
        engine.reset();
        session.reset(); // the desk records in `history`, which goes first
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    // By the item tree, which also holds what popups show in the overlay.
    static QQuickItem* itemIn(QQuickItem* root, const QString& name) { return WindowDriver::itemInTree(root, name); }
    QQuickItem* item(const char* name) const
    {
        if (QQuickItem* found = window->findChild<QQuickItem*>(name))
            return found;
        return itemIn(window->contentItem(), QString::fromLatin1(name));
    }
    bool shown(const char* name) const { return item(name) && item(name)->isVisible(); }
    void click(const char* name)
    {
        ASSERT_TRUE(shown(name)) << name;
        clickLaidOut([this, name] { return item(name); });
    }
    // Where it is once the layout has caught up with the last change: items
    // are polished before each frame. The item is looked up after that wait,
    // not before: a history write landing meanwhile rebuilds the list's rows.
    void clickLaidOut(const std::function<QQuickItem*()>& find)
    {
        QSignalSpy frame(window, &QQuickWindow::frameSwapped);
        window->update();
        ASSERT_TRUE(frame.wait(5000));
        QQuickItem* target = find();
        ASSERT_TRUE(target && target->isVisible());
        WindowDriver::click(window, target);
    }

    // The card picture a preview dialog shows, once it has loaded; null when
    // it has not within 10 s.
    static QQuickItem* loadedPreview(QObject* dialog)
    {
        QQuickItem* picture = nullptr;
        const bool loaded = QTest::qWaitFor(
            [&] {
                picture = itemIn(dialog->property("contentItem").value<QQuickItem*>(), "previewImage");
                return picture && picture->isVisible() && picture->property("status").toInt() == 1; // Image.Ready
            },
            10000);
        return loaded ? picture : nullptr;
    }

    // What the page shows, in the order of the control table's columns.
    QString shownControls() const
    {
        QStringList parts;
        parts << (item("refreshPrinters")->isEnabled() ? "refresh on" : "refresh off");
        if (shown("loadingLine"))
            parts << "loading";
        if (shown("noPrinters"))
            parts << "no printers";
        if (shown("printerDropDown") && shown("showPrinterSelectionDialog"))
            parts << "drop-down";
        if (shown("selectedLine"))
            parts << item("selectedLine")->property("text").toString();
        const QQuickItem* icon = item("connectionIcon");
        const QColor iconColour = icon->property("color").value<QColor>();
        parts << (iconColour == theme.color("green")     ? "green "
                      : iconColour == theme.color("red") ? "red "
                                                         : "unnamed colour ")
                + item("connectionStatus")->property("text").toString();
        if (shown("reconnectNow"))
            parts << "Reconnect Now";
        const QQuickItem* sample = item("printSample");
        parts << QString(sample->isEnabled() ? "sample on: " : "sample off: ") + sample->property("text").toString();
        if (!item("logout")->isEnabled())
            parts << "logout off";
        return parts.join(" | ");
    }

    // The window as drawn now, also kept in <build>/artifacts/screens for
    // people to look at.
    QImage screenshot(const QString& name)
    {
        QSignalSpy frame(window, &QQuickWindow::frameSwapped);
        window->update();
        frame.wait(5000);
        QImage image = window->grabWindow();
        const QString folder = QStringLiteral(STATION_BINARY_DIR "/artifacts/screens");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
        return image;
    }
    // The colour drawn at `item`'s point (x, y), in the window's pixels.
    static QColor pixelOf(const QImage& image, const QQuickItem* item, qreal x, qreal y)
    {
        const QPointF at = item->mapToScene(QPointF(x, y)) * image.devicePixelRatio();
        return image.pixelColor(at.toPoint());
    }
    // Waits for the popup named `name` to have opened.
    bool popupOpened(const char* name)
    {
        QObject* popup = window->findChild<QObject*>(name);
        return popup && QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 3000);
    }
    bool popupClosed(const char* name)
    {
        QObject* popup = window->findChild<QObject*>(name);
        return popup && QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 3000);
    }

    Theme theme{Theme::stationScheme()};
    AutostartEntry autostart{dir.filePath(QStringLiteral("config/autostart")),
                             QStringList{QStringLiteral("/usr/bin/print-station")}};
    PrintHistory history{dir.filePath(QStringLiteral("data/print-history.sqlite"))};
    std::unique_ptr<HomeStateFactory> homeStates;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    QQuickItem* page = nullptr;
    QStringList warnings;
};
