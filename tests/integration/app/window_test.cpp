// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/station.h"
#include "app/theme.h"
#include "platform/preferences_store.h"
#include "signin/api_client.h"
#include "signin/sign_in_state_factory.h"

#include <QFile>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Colour distance per channel, so that antialiasing at a sample point does
// not decide a test.
int channelDistance(QColor a, QColor b)
{
    // The largest of the three differences counts, and alpha is left out: #ffffff against #fffdf8
    // gives max(0, 2, 7) = 7.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Gives each test a station of its own with an engine to load QML into. A test opens either the
// real main window with loadMain() or a small scene with show(), then checks properties and
// grabbed pixels against role(). QML warnings gather in `warnings` throughout, and TearDown fails
// the test if one is left.
class Window : public ::testing::Test
{
protected:
    // Qt Quick Controls takes its style for the whole process and must have it before the first
    // QML that imports the controls, so it is set once, ahead of every test.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void SetUp() override
    {
        // The gate's real services: a stored token, and an API that accepts
        // the connection and never answers, so the gate stays on screen.
        QFile prefs(dir.filePath("preferences.json"));
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        prefs.write(R"({"station.auth_token":"window-test-token"})");
        // QFile buffers what is written; closing puts the token on disk before the store is given
        // the path.
        prefs.close();
        // Port 0 lets the system pick a free port. The server has to listen before the API's
        // address is built, since serverPort() is read for it below.
        ASSERT_TRUE(silentApi.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&silentApi, &QTcpServer::newConnection, [this] {
            // nextPendingConnection() gives null once the queue is empty, which ends the loop.
            // Nothing reads from or writes to the sockets, so a request stays open without a
            // reply.
            while (QTcpSocket* s = silentApi.nextPendingConnection())
                s->setParent(&silentApi);
        });
        preferences = std::make_unique<PreferencesStore>(prefs.fileName());
        api = std::make_unique<ApiClient>(QStringLiteral("http://127.0.0.1:%1").arg(silentApi.serverPort()));
        Station::Overrides overrides;
        // The overrides get plain pointers and the fixture stays the owner, so the store and the
        // client must outlive the station. TearDown resets the station while both still exist.
        overrides.preferences = preferences.get();
        overrides.api = api.get();
        // Nothing here creates missing.env, so no settings come from a file of that name.
        station = std::make_unique<Station>(Station::Paths{dir.filePath("missing.env"), {}, {}}, std::move(overrides));

        // A second theme built from the same scheme, apart from the one the station hands to QML:
        // it supplies the expected colours for role().
        theme = std::make_unique<Theme>(Theme::stationScheme());
        engine = std::make_unique<QQmlApplicationEngine>();
        // Comes before any load, so that QML finds what the station offers when its bindings first
        // run.
        station->exposeTo(*engine);
        QObject::connect(engine.get(), &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
    }

    void TearDown() override
    {
        // The engine goes before the station, because the QML objects it owns may still refer to
        // what the station exposed.
        engine.reset();
        station.reset();
        // A test that causes a warning on purpose has to check it and clear the list before it
        // ends, or it fails here.
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    // Returns null when the QML did not load or its root is not a window, so callers assert on the
    // result before using it. The engine owns the window.
    QQuickWindow* loadMain()
    {
        engine->load(Station::MainQml);
        if (engine->rootObjects().isEmpty())
            return nullptr;
        auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        if (window && !window->isExposed()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }

    // Builds `qml` (which may use the styled controls) inside a window of its own.
    QQuickWindow* show(const QByteArray& qml)
    {
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Brindlecot.Station\n"
                          "ApplicationWindow { width: 400; height: 300; visible: true; color: \"#ffffff\"\n"
                              + qml + "\n}",
                          QUrl(QStringLiteral("qrc:/window_test/scene.qml")));
        QObject* object = component.create(engine->rootContext());
        if (!object) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        // create() leaves the object to its caller. As a child of the engine it lives until
        // TearDown resets the engine, so the returned pointer holds for the whole test.
        object->setParent(engine.get());
        auto* window = qobject_cast<QQuickWindow*>(object);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    static QImage grab(QQuickWindow* window)
    {
        // Let a frame go through so the scene is drawn.
        QTest::qWait(50);
        // The image is measured in device pixels, while the tests look up pixels by scene
        // coordinates. The two agree at a device pixel ratio of 1.
        return window->grabWindow();
    }

    QColor role(const char* name) const { return theme->color(QString::fromLatin1(name)); }

    // Declared first and so destroyed last: the folder outlasts the members that were given paths
    // in it.
    QTemporaryDir dir;
    QTcpServer silentApi;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<Station> station;
    std::unique_ptr<Theme> theme;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QStringList warnings;
};

TEST_F(Window, OpensOnTheStartUpGate)
{
    QQuickWindow* window = loadMain();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "Main");
    EXPECT_EQ(window->title(), "Brindlecot Printing Tool");
    EXPECT_EQ(window->color(), role("surface"));

    auto* stack = window->findChild<QQuickItem*>(QStringLiteral("stack"));
    ASSERT_NE(stack, nullptr);
    auto* page = stack->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), "AuthCheckPage");

    // While it asks, the gate shows one thing: a running progress indicator in the middle.
    QQuickItem* busy = nullptr;
    // A type defined in QML can carry a generated suffix in its class name, so the name is
    // searched for a part rather than compared whole.
    for (QQuickItem* child : page->findChildren<QQuickItem*>())
        if (QString::fromLatin1(child->metaObject()->className()).contains("BusyIndicator"))
            busy = child;
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->property("running").toBool());
    const QPointF centre = busy->mapToScene(QPointF(busy->width() / 2, busy->height() / 2));
    EXPECT_NEAR(centre.x(), window->width() / 2.0, 1.0);
    EXPECT_NEAR(centre.y(), window->height() / 2.0, 1.0);
}

TEST_F(Window, DrawsInTheSchemeColours)
{
    QQuickWindow* window = loadMain();
    ASSERT_NE(window, nullptr);
    const QImage image = grab(window);
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(channelDistance(image.pixelColor(5, 5), role("surface")), 1);

    // The spinner is drawn in the primary role: Material's accent is ours.
    int primaryPixels = 0;
    const QPoint c(image.width() / 2, image.height() / 2);
    // Looks at a square of 60 by 60, 3600 pixels, around the middle. Each match adds one. The
    // spinner covers only part of the square and keeps moving, so a low count is asked for instead
    // of fixed points.
    for (int y = c.y() - 30; y < c.y() + 30; ++y)
        for (int x = c.x() - 30; x < c.x() + 30; ++x)
            primaryPixels += channelDistance(image.pixelColor(x, y), role("primary")) <= 8;
    EXPECT_GT(primaryPixels, 20);
}

TEST_F(Window, ButtonsArePillsInSentenceCase)
{
    QQuickWindow* window = show(R"(
        Column {
            M3Button { objectName: "filled"; text: "Print sample" }
            M3Button { objectName: "outlined"; variant: "outlined"; text: "Sign out" }
            M3Button { objectName: "disabled"; text: "Refresh"; enabled: false }
        })");
    ASSERT_NE(window, nullptr);
    auto* filled = window->findChild<QQuickItem*>("filled");
    auto* outlined = window->findChild<QQuickItem*>("outlined");
    auto* disabled = window->findChild<QQuickItem*>("disabled");
    ASSERT_TRUE(filled && outlined && disabled);

    // MixedCase leaves the text as written: "Print sample" is not turned into "PRINT SAMPLE".
    EXPECT_EQ(filled->property("font").value<QFont>().capitalization(), QFont::MixedCase);
    EXPECT_EQ(filled->property("containerColor").value<QColor>(), role("primary"));
    EXPECT_EQ(filled->property("labelColor").value<QColor>(), role("onPrimary"));
    EXPECT_EQ(outlined->property("labelColor").value<QColor>(), role("primary"));
    QColor disabledContainer = role("onSurface");
    disabledContainer.setAlphaF(0.12f);
    EXPECT_LE(channelDistance(disabled->property("containerColor").value<QColor>(), disabledContainer), 1);

    // Pixels: inside the rounded end the pill is primary; its corner is not.
    const QImage image = grab(window);
    const qreal h = filled->height();
    // The pill's end is a half circle of radius h / 2 around this point. With h = 40 the centre is
    // (20, 20), and (1, 1) lies about 27 away from it, beyond the radius of 20, so the window's
    // white shows there.
    const QPointF inside = filled->mapToScene(QPointF(h / 2, h / 2));
    const QPointF corner = filled->mapToScene(QPointF(1, 1));
    EXPECT_LE(channelDistance(image.pixelColor(inside.toPoint()), role("primary")), 2);
    EXPECT_LE(channelDistance(image.pixelColor(corner.toPoint()), QColor("#ffffff")), 2);
}

TEST_F(Window, TitleBarCardAndTextField)
{
    QQuickWindow* window = show(R"(
        Column {
            width: 400
            TitleBar { objectName: "bar"; width: parent.width; title: "Printers"
                M3IconButton { glyph: "\u21BB"; toolTipText: "Reload printers" } }
            M3Card { objectName: "card"; width: 200; height: 60 }
            M3TextField { objectName: "field"; width: 300; label: "E-mail address" }
        })");
    ASSERT_NE(window, nullptr);
    auto* bar = window->findChild<QQuickItem*>("bar");
    auto* card = window->findChild<QQuickItem*>("card");
    auto* field = window->findChild<QQuickItem*>("field");
    ASSERT_TRUE(bar && card && field);

    const QImage image = grab(window);
    // In a bar 400 wide this is x 300, y 4: the sample has to hit plain background, not the title
    // or the button.
    const QPointF barPoint = bar->mapToScene(QPointF(bar->width() - 100, 4));
    EXPECT_LE(channelDistance(image.pixelColor(barPoint.toPoint()), role("inversePrimary")), 2);
    const QPointF cardPoint = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
    EXPECT_LE(channelDistance(image.pixelColor(cardPoint.toPoint()), role("surfaceContainerLow")), 2);

    // The label sits in the empty field and moves up once there is text.
    EXPECT_FALSE(field->property("floated").toBool());
    field->setProperty("text", QStringLiteral("user@example.test"));
    // Read with no turn of the event loop in between, so `floated` has to follow the text at once.
    EXPECT_TRUE(field->property("floated").toBool());
    EXPECT_EQ(field->property("selectionColor").value<QColor>(), role("primary"));
}

TEST_F(Window, IconsAndPressesTakeTheLabelColour)
{
    QQuickWindow* window = show(R"(
        Column {
            TintedIcon { objectName: "icon"; width: 48; height: 48; color: Theme.primary
                         source: "qrc:/qt-project.org/imports/Brindlecot/Station/icons/printer.png" }
            M3Button { objectName: "button"; variant: "text"; text: "Reprint" }
        })");
    ASSERT_NE(window, nullptr);
    auto* icon = window->findChild<QQuickItem*>("icon");
    auto* button = window->findChild<QQuickItem*>("button");
    ASSERT_TRUE(icon && button);

    // The picture is black on transparent: drawn, it takes the colour asked
    // for, and none of its own black is left.
    const auto iconPixels = [&](const QImage& image, const QColor& colour) {
        int n = 0;
        const QPointF origin = icon->mapToScene(QPointF(0, 0));
        for (int y = 0; y < int(icon->height()); ++y)
            for (int x = 0; x < int(icon->width()); ++x)
                n += channelDistance(image.pixelColor(int(origin.x()) + x, int(origin.y()) + y), colour) <= 8;
        return n;
    };
    QImage image;
    // The icon may take some frames to appear, so grabbing repeats until over 100 of its 48 x 48 =
    // 2304 pixels match. `image` keeps the last grab, and the check for black reads that same
    // frame.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        image = grab(window);
        return iconPixels(image, role("primary")) > 100;
    }, 3000));
    EXPECT_EQ(iconPixels(image, Qt::black), 0);

    // Held down, the text button is covered by the pressed state layer (the
    // label colour at the pressed opacity over the white behind it) within
    // its pill, to its rounded end and not beyond. The points sit above the
    // label.
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    const QPoint aboveLabel = button->mapToScene(QPointF(button->width() / 2, 5)).toPoint();
    // Still inside the rounded end: with a height of 40 this is (20, 5), 15 from the centre (20,
    // 20) and within the radius of 20.
    const QPoint inEnd = button->mapToScene(QPointF(button->height() / 2, 5)).toPoint();
    const QPoint nearCorner = button->mapToScene(QPointF(1, 1)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, centre);
    // The button stays held while the press effect settles; the grab must come before the release
    // below.
    QTest::qWait(400);
    image = grab(window);
    const QColor label = role("primary");
    const qreal a = Theme::PressedStateOpacity;
    // The label colour at opacity a over white, for each channel: 1 - a + a * c. With a = 0.1 and
    // c = 0.4 that is 0.9 + 0.04 = 0.94.
    const QColor pressed = QColor::fromRgbF(1 - a + a * label.redF(), 1 - a + a * label.greenF(), 1 - a + a * label.blueF());
    EXPECT_LE(channelDistance(image.pixelColor(aboveLabel), pressed), 3);
    EXPECT_LE(channelDistance(image.pixelColor(inEnd), pressed), 3);
    EXPECT_LE(channelDistance(image.pixelColor(nearCorner), QColor("#ffffff")), 2);
    QTest::mouseRelease(window, Qt::LeftButton, {}, centre);
}

TEST_F(Window, ThemeRolesAreReadOnlyFromQml)
{
    // The handler runs while show() creates the scene. A refused write raises a warning but does
    // not stop the creation, so the window still comes back.
    QQuickWindow* window = show(R"(
        Component.onCompleted: Theme.primary = "#ff0000")");
    ASSERT_NE(window, nullptr);
    // The theme QML reads is the station's; the write is refused, loudly.
    EXPECT_EQ(station->theme().color("primary"), QColor::fromRgba(Theme::stationScheme().role("primary")));
    // Asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("Cannot assign to read-only property \"primary\"")) << warnings[0].toStdString();
    // This warning was wanted; left in the list, it would fail the test in TearDown.
    warnings.clear();
}

} // namespace
