#include "home_fixture.h"

#include "app/theme.h"
#include "home/home_screens.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

namespace {

// The home page in a real window, its state made by the page itself through
// HomeScreens on the fixture's services.
const char* const Host = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 420; height: 760; visible: true
    property bool loginShown: false
    HomePage { anchors.fill: parent; user: userUnderTest; onShowLogin: loginShown = true }
}
)";

class HomePageView : public ::testing::Test, protected HomeFixture {
protected:
    void SetUp() override
    {
        signedIn();
        User user;
        user.id = UserId;
        user.name = QStringLiteral("Ada");
        homeScreens = std::make_unique<HomeScreens>(services());
        engine = std::make_unique<QQmlApplicationEngine>();
        QQmlContext* context = engine->rootContext();
        context->setContextProperty("HomeScreens", homeScreens.get());
        context->setContextProperty("Notices", &notices);
        context->setContextProperty("userUnderTest", QVariant::fromValue(user));
        theme.exposeTo(context);
        QObject::connect(engine.get(), &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        engine->loadData(Host, QUrl("qrc:/qml/HomePageHost.qml"));
        ASSERT_FALSE(engine->rootObjects().isEmpty()) << warnings.join('\n').toStdString();
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        page = window->findChild<QQuickItem*>("PrinterHomePage");
        ASSERT_TRUE(page);
        pageState = qobject_cast<HomeScreen*>(page->property("home").value<QObject*>());
        ASSERT_TRUE(pageState);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        settle();
    }
    void TearDown() override
    {
        engine.reset();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(name); }
    bool shown(const char* name) const { return item(name) && item(name)->isVisible(); }
    void click(const char* name)
    {
        QQuickItem* target = item(name);
        ASSERT_TRUE(target && target->isVisible());
        // Where it is once the layout has caught up with the last change:
        // items are polished before each frame.
        QSignalSpy frame(window, &QQuickWindow::frameSwapped);
        window->update();
        ASSERT_TRUE(frame.wait(5000));
        QTest::mouseClick(window, Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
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
        parts << (icon->property("color").value<QColor>() == QColor("green") ? "green " : "red ")
                + item("connectionStatus")->property("text").toString();
        if (shown("reconnectNow"))
            parts << "Reconnect Now";
        const QQuickItem* sample = item("printSample");
        parts << QString(sample->isEnabled() ? "sample on: " : "sample off: ") + sample->property("text").toString();
        if (!item("logout")->isEnabled())
            parts << "logout off";
        return parts.join(" | ");
    }

    Theme theme{Theme::stationScheme()};
    std::unique_ptr<HomeScreens> homeScreens;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    QQuickItem* page = nullptr;
    QStringList warnings;
};

struct Step {
    const char* what;
    std::function<void()> act;
    const char* shows;
};

} // namespace

TEST_F(HomePageView, ControlsFollowTheStateRowByRow)
{
    const auto header = page->property("header").value<QQuickItem*>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->property("title").toString(), "Welcome, Ada");

    const std::vector<Step> steps = {
        {"first drawing", [] {},
         "refresh off | loading | red Disconnected | Reconnect Now | sample off: Print Sample Scorecard"},
        {"a printer is listed and chosen", [&] { listOnePrinter(); },
         "refresh on | drop-down | Selected: Roll A | red Disconnected | Reconnect Now | sample on: Print Sample Scorecard"},
        // Green only once the account channel is joined on the open socket.
        {"connected and joined", [&] { openLast(); joinChannel(); },
         "refresh on | drop-down | Selected: Roll A | green Connected | sample on: Print Sample Scorecard"},
        {"refresh while a printer is chosen", [&] { click("refreshPrinters"); },
         "refresh off | loading | Selected: Roll A | green Connected | sample on: Print Sample Scorecard"},
        {"the new listing finds no printers",
         [&] {
             ASSERT_TRUE(QTest::qWaitFor([&] { return printService.listings.size() == 2; }));
             printService.answerListing(1, std::vector<Json>{});
         },
         "refresh on | no printers | Selected: Roll A | green Connected | sample on: Print Sample Scorecard"},
        {"the sample prints on the earlier choice",
         [&] {
             click("printSample");
             ASSERT_EQ(printService.jobs.size(), 1u);
             EXPECT_EQ(printService.jobs[0].request.printerUrl, "ipp://localhost/printers/roll-a");
         },
         "refresh on | no printers | Selected: Roll A | green Connected | sample off: Printing..."},
        {"the server closes the connection",
         [&] {
             socket().serverClose(1006, QString());
             step();
         },
         "refresh on | no printers | Selected: Roll A | red Reconnecting... | Reconnect Now | sample off: Printing..."},
        {"the job ends",
         [&] { printService.answerJob(0, PrintOutcome{true, std::nullopt}); },
         "refresh on | no printers | Selected: Roll A | red Reconnecting... | Reconnect Now | sample on: Print Sample Scorecard"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(shownControls(), QString(s.shows));
    }

    // "Reconnect Now" asks the client at once.
    const int sockets = network.count();
    click("reconnectNow");
    EXPECT_EQ(network.count(), sockets + 1);
}

TEST_F(HomePageView, ALongStatusWrapsInsideItsCard)
{
    openLast();
    pusherError(QString("The server could not be reached ").repeated(6).trimmed());
    QQuickItem* status = item("connectionStatus");
    QQuickItem* card = item("connectionCard");
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->property("lineCount").toInt() > 1; }));
    EXPECT_LE(status->mapToScene(QPointF(status->width(), 0)).x(), card->mapToScene(QPointF(card->width(), 0)).x());
    EXPECT_LE(card->width(), window->width());
    EXPECT_TRUE(shown("reconnectNow"));
}

TEST_F(HomePageView, LogoutLeavesForTheLoginScreen)
{
    click("logout");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("loginShown").toBool(); }));
    EXPECT_EQ(keysOnDisk(), QStringList());
}
