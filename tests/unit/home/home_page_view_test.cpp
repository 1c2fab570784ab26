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
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTime>

namespace {

// The home page in a real window, its state made by the page itself through
// HomeStateFactory on the fixture's services.
const char* const Host = R"(
import QtQuick
import QtQuick.Controls
import Brindlecot.Station
ApplicationWindow {
    id: host
    width: 420; height: 760; visible: true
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
        HomeServices withDesktop = services();
        withDesktop.logFile = dir.filePath(QStringLiteral("state/station.log"));
        withDesktop.autostart = &autostart;
        withDesktop.history = &history;
        homeStates = std::make_unique<HomeStateFactory>(withDesktop);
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
        settle();
    }
    void TearDown() override
    {
        engine.reset();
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

struct Step
{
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
         "refresh on | drop-down | Selected: Roll A | red Disconnected | Reconnect Now | sample on: Print Sample "
         "Scorecard"},
        // Green only once the account channel is joined on the open socket.
        {"connected and joined",
         [&] {
             openLast();
             joinChannel();
         },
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
         [&] {
             printService.answerJob(0, PrintOutcome{true, std::nullopt, 0, QString()});
         },
         "refresh on | no printers | Selected: Roll A | red Reconnecting... | Reconnect Now | sample on: Print Sample "
         "Scorecard"},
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

// The button's label is the action's name alone; its circular arrows are
// drawn beside the label, inside the button, as the other buttons' icons are.
TEST_F(HomePageView, ReconnectNowIsLabelledByItsNameWithItsIconApart)
{
    ASSERT_TRUE(shown("reconnectNow"));
    QQuickItem* button = item("reconnectNow");
    EXPECT_EQ(button->property("text").toString(), "Reconnect Now");

    QQuickItem* icon = item("reconnectIcon");
    ASSERT_TRUE(icon && icon->isVisible());
    const auto* label = button->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(label);
    EXPECT_GE(icon->mapToScene(QPointF(0, 0)).x(), button->mapToScene(QPointF(0, 0)).x());
    EXPECT_LE(icon->mapToScene(QPointF(icon->width(), 0)).x(), label->mapToScene(QPointF(0, 0)).x());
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

// The card tells staff when the last request reached the station.
TEST_F(HomePageView, TheCardShowsWhenTheLastPrintRequestArrived)
{
    EXPECT_FALSE(shown("lastPrintRequest"));
    openLast();
    joinChannel();
    const QString before = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    sendOnChannel("client-print-game", Json{{"name", "Final"}});
    const QString after = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("lastPrintRequest"); }, 2000));
    const QString last = item("lastPrintRequest")->property("text").toString();
    EXPECT_TRUE(last == "Last print request: " + before || last == "Last print request: " + after)
        << last.toStdString();
    EXPECT_FALSE(shown("signInAgain"));
}

// A channel sign-in the service refuses is red, and offers the way back to
// the login screen.
TEST_F(HomePageView, ARefusedChannelSignInOffersToSignInAgain)
{
    openLast();
    establish();
    http.answerLast(ScriptedAuthHttp::json(403, R"({"message":"Unauthenticated."})"));
    step();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("signInAgain"); }, 2000));
    EXPECT_EQ(item("connectionIcon")->property("color").value<QColor>(), theme.color("red"));
    EXPECT_TRUE(shown("reconnectNow"));

    click("signInAgain");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("loginShown").toBool(); }));
    EXPECT_EQ(keysOnDisk(), QStringList());
}

// What someone helping on the phone asks for, in the view and on the
// clipboard, kept current while the view is open, and never the token.
TEST_F(HomePageView, DiagnosticsShowTheStationAndCopyAReportWithoutTheToken)
{
    listOnePrinter();
    openLast();
    joinChannel();
    click("showDiagnostics");
    QObject* dialog = window->findChild<QObject*>("diagnosticsDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 3000));

    auto shownText = [&](const char* name) {
        return item(name) ? item(name)->property("text").toString() : QString("(missing)");
    };
    EXPECT_EQ(shownText("diagnosticsVersion"), STATION_VERSION);
    EXPECT_EQ(shownText("diagnosticsSettingsFile"), "none (built-in defaults)");
    EXPECT_EQ(shownText("diagnosticsApiAddress"), "http://127.0.0.1:8000");
    EXPECT_TRUE(shownText("diagnosticsWebsocketAddress").startsWith("ws://127.0.0.1:6001/app/app-key?client="))
        << shownText("diagnosticsWebsocketAddress").toStdString();
    EXPECT_EQ(shownText("diagnosticsPrinter"), "Roll A");
    EXPECT_EQ(shownText("diagnosticsLogFile"), dir.filePath("state/station.log"));

    // A change while the view is open shows at the top of its list.
    pusherError(QStringLiteral("Over quota"));
    DiagnosticsState* diagnostics = pageState->diagnostics();
    const QStringList changes = diagnostics->connectionChanges();
    ASSERT_GE(changes.size(), 2);
    // The status already names the server's words; they are not repeated.
    EXPECT_TRUE(changes.first().endsWith("  Error: Over quota. Retrying...")) << changes.first().toStdString();
    EXPECT_TRUE(changes.at(1).endsWith("  Connected")) << changes.at(1).toStdString();

    click("copyReport");
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, diagnostics->report());
    for (const char* part : {"Brindlecot Printing Tool " STATION_VERSION, "Chosen printer: Roll A",
                             "WebSocket address: ws://127.0.0.1:6001/app/app-key", "Over quota"})
        EXPECT_TRUE(copied.contains(QLatin1String(part))) << part << "\n" << copied.toStdString();
    EXPECT_FALSE(copied.contains("secret-token"));
    EXPECT_EQ(drainNotices().filter("blue").filter("Report copied to the clipboard").size(), 1);

    // A day of flapping keeps the latest changes, not all of them.
    for (int i = 0; i < 30; ++i) {
        socket().serverClose(1006, QString());
        step();
        pageState->connection()->reconnectNow();
        openLast();
        joinChannel();
    }
    EXPECT_EQ(diagnostics->connectionChanges().size(), ConnectionSupervisor::KeptChanges);
}

// "Start when I log in" writes the session's autostart entry and removes it;
// a folder it cannot write leaves the switch off and says so in red.
TEST_F(HomePageView, StartWhenILogInWritesAndRemovesTheAutostartEntry)
{
    ASSERT_TRUE(shown("startupCard"));
    QQuickItem* toggle = item("startAtLogin");
    const QString entry = autostart.path();
    EXPECT_FALSE(toggle->property("checked").toBool());

    click("startAtLogin");
    ASSERT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(toggle->property("checked").toBool());
    EXPECT_TRUE(autostart.isEnabled());

    click("startAtLogin");
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(toggle->property("checked").toBool());

    // A file where the autostart folder should be.
    QDir(dir.path()).rmpath(QStringLiteral("config/autostart"));
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    QFile blocker(dir.filePath(QStringLiteral("config/autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    click("startAtLogin");
    EXPECT_FALSE(toggle->property("checked").toBool());
    EXPECT_EQ(notices.colourName(), "red");
    EXPECT_EQ(notices.text(), "Start when I log in: " + entry + " could not be written");
}

// The history screen lists what was printed, newest first, with its state,
// and "Reprint" sends the same game again, recorded as a reprint.
TEST_F(HomePageView, TheHistoryListsEachRequestAndReprintsOne)
{
    listOnePrinter();
    openLast();
    joinChannel();
    sendOnChannel("client-print-game", Json{{"name", "Semi-final"}, {"board", "4"}, {"player1", "Ada"}});
    ASSERT_EQ(printService.jobs.size(), 1u);
    printService.answerJob(0, PrintOutcome{true, std::nullopt, 5, QString()});
    printService.reportJob(0, JobReport{JobState::Completed, QString(), QString(), true});

    click("showHistory");
    HistoryState* shown = pageState->history();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->entries()->count() == 1 && !shown->isLoading(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("historyEntry0") != nullptr; }, 3000));
    QQuickItem* row = item("historyEntry0");
    QQuickItem* chip = itemIn(row, "stateChip");
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->property("color").value<QColor>(), theme.color("greenContainer"));
    QStringList texts;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
        if (at->isVisible() && at->property("text").isValid())
            texts << at->property("text").toString();
        for (QQuickItem* child : at->childItems())
            collect(child);
    };
    collect(row);
    EXPECT_TRUE(texts.contains("Semi-final")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Printed")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QTime::currentTime().toString("HH:mm") + "  \u00b7  Roll A")
                || texts.filter("  \u00b7  Roll A").size() == 1)
        << texts.join(" | ").toStdString();

    QQuickItem* reprint = itemIn(row, "reprint");
    ASSERT_TRUE(reprint);
    QSignalSpy frame(window, &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(frame.wait(5000));
    QTest::mouseClick(window, Qt::LeftButton, {},
                      reprint->mapToScene(QPointF(reprint->width() / 2, reprint->height() / 2)).toPoint());
    ASSERT_EQ(printService.jobs.size(), 2u);
    EXPECT_EQ(printService.jobs[1].request.printerUrl, "ipp://localhost/printers/roll-a");
    printService.answerJob(1, PrintOutcome{true, std::nullopt, 6, QString()});

    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->entries()->count() == 2 && !shown->isLoading(); }, 5000));
    const QModelIndex newest = shown->entries()->index(0);
    EXPECT_EQ(newest.data(HistoryListModel::SourceRole).toString(), "reprint");
    EXPECT_EQ(newest.data(HistoryListModel::GameNameRole).toString(), "Semi-final");
    EXPECT_EQ(shown->entries()->index(1).data(HistoryListModel::SourceRole).toString(), "whisper");

    // "Preview" draws the entry's card from its PDF.
    QQuickItem* preview = itemIn(item("historyEntry0"), "preview");
    ASSERT_TRUE(preview);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      preview->mapToScene(QPointF(preview->width() / 2, preview->height() / 2)).toPoint());
    // The history's own preview, over the screen (the sample has another).
    QObject* previewDialog = window->findChild<QObject*>("historyPreview");
    ASSERT_TRUE(previewDialog);
    QQuickItem* picture = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            picture = itemIn(previewDialog->property("contentItem").value<QQuickItem*>(), "previewImage");
            return picture && picture->isVisible() && picture->property("status").toInt() == 1; // Image.Ready
        },
        10000));
    EXPECT_EQ(picture->property("sourceSize").toSize().width(), 408);
    EXPECT_TRUE(picture->property("source").toString().startsWith("image://card/"));
    QQuickItem* closePreview = itemIn(previewDialog->property("footer").value<QQuickItem*>(), "closePreview");
    ASSERT_TRUE(closePreview);
    QTest::mouseClick(
        window, Qt::LeftButton, {},
        closePreview->mapToScene(QPointF(closePreview->width() / 2, closePreview->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !previewDialog->property("visible").toBool(); }, 3000));

    click("closeHistory");
    QObject* historyDialog = window->findChild<QObject*>("historyDialog");
    ASSERT_TRUE(historyDialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !historyDialog->property("visible").toBool(); }, 3000));
}

// "Preview" beside the sample's button shows the sample card as it prints.
TEST_F(HomePageView, TheSamplePreviewShowsTheSampleCard)
{
    click("previewSample");
    QObject* dialog = window->findChild<QObject*>("samplePreview");
    ASSERT_TRUE(dialog);
    QQuickItem* picture = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            picture = itemIn(dialog->property("contentItem").value<QQuickItem*>(), "previewImage");
            return picture && picture->isVisible() && picture->property("status").toInt() == 1; // Image.Ready
        },
        10000));
    // The card's own proportions: 72 mm by 200 mm.
    const QSize size = picture->property("sourceSize").toSize();
    EXPECT_NEAR(double(size.height()) / size.width(), 200.0 / 72.0, 0.01);
}

// A history file that cannot be opened is said in red on the history
// screen, not shown as a history with nothing in it; cards still print.
TEST_F(HomePageView, AHistoryThatCannotBeOpenedIsSaidInRed)
{
    // The history's folder is taken by a file, before anything opened it.
    QFile blocker(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    listOnePrinter();
    openLast();
    joinChannel();
    sendOnChannel("client-print-game", Json{{"name", "Quarter-final"}, {"board", "2"}});
    ASSERT_EQ(printService.jobs.size(), 1u);

    click("showHistory");
    HistoryState* historyState = pageState->history();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !historyState->problem().isEmpty() && !historyState->isLoading(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("historyProblem"); }, 3000));
    QQuickItem* problem = item("historyProblem");
    EXPECT_EQ(problem->property("color").value<QColor>(), theme.color("red"));
    EXPECT_TRUE(problem->property("text").toString().startsWith("The print history cannot be opened ("))
        << problem->property("text").toString().toStdString();
    EXPECT_FALSE(shown("historyEmpty"));
    EXPECT_EQ(historyState->entries()->count(), 0);
}
