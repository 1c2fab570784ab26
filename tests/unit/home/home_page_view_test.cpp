// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home_page_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStyleHints>
#include <QSysInfo>

namespace {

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
    ASSERT_TRUE(popupOpened("signOutConfirmation"));
    click("confirmSignOut");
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

// The settings ask for TLS in capitals and get a plain connection: the
// card says so in orange under the status, even while it is green.
class HomePageViewCleartext : public HomePageView
{
protected:
    HomePageViewCleartext()
    {
        Settings::Pairs pairs = settings.pairs();
        for (auto& [key, value] : pairs)
            if (key == QLatin1String("NUXT_PUBLIC_PUSHER_SCHEME"))
                value = QStringLiteral("HTTPS");
        settings = Settings(pairs);
    }
};

TEST_F(HomePageViewCleartext, APlainConnectionThatLooksLikeTlsIsSaidInOrange)
{
    openLast();
    joinChannel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("cleartextWarning"); }, 2000));
    QQuickItem* warning = item("cleartextWarning");
    EXPECT_EQ(warning->property("text").toString(),
              "Not encrypted: NUXT_PUBLIC_PUSHER_SCHEME is \"HTTPS\"; write \"https\" for TLS");
    EXPECT_EQ(warning->property("color").value<QColor>(), theme.orange());
    EXPECT_TRUE(pageState->connection()->isConnected());
}

TEST_F(HomePageView, ALocalPlainConnectionSaysNothingOfEncryption)
{
    openLast();
    joinChannel();
    EXPECT_FALSE(shown("cleartextWarning"));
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
    EXPECT_EQ(shownText("diagnosticsAccount"), "Ada (account " + QString::number(UserId) + ")");
    EXPECT_EQ(shownText("diagnosticsPrinterState"), "not looked at yet");
    printService.reportCondition("ipp://localhost/printers/roll-a", "the printer is paused");
    EXPECT_EQ(shownText("diagnosticsPrinterState"), "the printer is paused");
    EXPECT_EQ(shownText("diagnosticsLogFile"), dir.filePath("state/station.log"));
    EXPECT_EQ(shownText("diagnosticsKeepAwake"), "Keeping this computer awake: no (this system offers no way to)");

    // A change while the view is open shows at the top of its list.
    pusherError(QStringLiteral("Over quota"));
    DiagnosticsState* diagnostics = pageState->diagnostics();
    const QStringList changes = diagnostics->connectionChanges();
    ASSERT_GE(changes.size(), 2);
    // The status already names the server's words; they are not repeated.
    EXPECT_TRUE(changes.first().endsWith("  Error: Over quota. Retrying...")) << changes.first().toStdString();
    EXPECT_TRUE(changes.at(1).endsWith("  Connected.")) << changes.at(1).toStdString();

    click("copyReport");
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, diagnostics->report());
    for (const char* part :
         {"Brindlecot Printing Tool " STATION_VERSION, "Chosen printer: Roll A", "Printer state: the printer is paused",
          "Keeping this computer awake: no (this system offers no way to)",
          "Signed in as: Ada (account ", "WebSocket address: ws://127.0.0.1:6001/app/app-key", "Over quota"})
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

    ASSERT_TRUE(itemIn(row, "reprint"));
    clickLaidOut([&] { return itemIn(item("historyEntry0"), "reprint"); });
    // It asks first, naming the game and the printer.
    ASSERT_TRUE(popupOpened("reprintConfirmation"));
    EXPECT_EQ(window->findChild<QObject*>("reprintConfirmation")->property("title").toString(),
              "Print Semi-final again on Roll A?");
    EXPECT_EQ(printService.jobs.size(), 1u);
    click("confirmReprint");
    ASSERT_EQ(printService.jobs.size(), 2u);
    EXPECT_EQ(printService.jobs[1].request.printerUrl, "ipp://localhost/printers/roll-a");
    printService.answerJob(1, PrintOutcome{true, std::nullopt, 6, QString()});

    // The new entry comes in once the pointer has left the list.
    QTest::mouseMove(window, item("closeHistory")->mapToScene(QPointF(1, 1)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->entries()->count() == 2 && !shown->isLoading(); }, 5000));
    const QModelIndex newest = shown->entries()->index(0);
    EXPECT_EQ(newest.data(HistoryListModel::SourceRole).toString(), "reprint");
    EXPECT_EQ(newest.data(HistoryListModel::GameNameRole).toString(), "Semi-final");
    EXPECT_EQ(shown->entries()->index(1).data(HistoryListModel::SourceRole).toString(), "whisper");

    // "Preview" draws the entry's card from its PDF, once the list has laid
    // out its new rows.
    QSignalSpy laidOut(window, &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(laidOut.wait(5000));
    ASSERT_TRUE(itemIn(item("historyEntry0"), "preview"));
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    clickLaidOut([&] { return itemIn(item("historyEntry0"), "preview"); });
    // The history's own preview, over the screen (the sample has another).
    QObject* previewDialog = window->findChild<QObject*>("historyPreview");
    ASSERT_TRUE(previewDialog);
    QQuickItem* picture = loadedPreview(previewDialog);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->property("sourceSize").toSize().width(), 408);
    EXPECT_TRUE(picture->property("source").toString().startsWith("image://card/"));
    // Titled with its game, and the card can be sent again from there.
    EXPECT_EQ(previewDialog->property("title").toString(), "Preview: Semi-final");
    QQuickItem* reprintHere = itemIn(previewDialog->property("footer").value<QQuickItem*>(), "reprintFromPreview");
    ASSERT_TRUE(reprintHere && reprintHere->isVisible());
    WindowDriver::click(window, reprintHere);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !previewDialog->property("visible").toBool(); }, 3000));
    ASSERT_TRUE(popupOpened("reprintConfirmation"));
    EXPECT_EQ(window->findChild<QObject*>("reprintConfirmation")->property("title").toString(),
              "Print Semi-final again on Roll A?");
    QQuickItem* notNow = itemIn(window->findChild<QObject*>("reprintConfirmation")->property("footer").value<QQuickItem*>(),
                                "cancelReprint");
    ASSERT_TRUE(notNow);
    WindowDriver::click(window, notNow);
    ASSERT_TRUE(popupClosed("reprintConfirmation"));
    EXPECT_EQ(printService.jobs.size(), 2u);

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
    QQuickItem* picture = loadedPreview(dialog);
    ASSERT_TRUE(picture);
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

// The stations card lists another station of the account as it is heard, and
// in the error colour, saying where its boards go, once it is gone.
TEST_F(HomePageView, AnotherStationIsListedLiveAndThenGoneInRed)
{
    listOnePrinter();
    openLast();
    joinChannel();
    QQuickItem* name = item("stationName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->property("text").toString(), QSysInfo::machineHostName().left(64));

    Json frame = Json::object();
    frame["event"] = "client-station-status";
    frame["channel"] = "presence-user.7";
    frame["user_id"] = "7";
    frame["data"] = Json{{"id", "0-bar"},
                         {"name", "Bar laptop"},
                         {"boards", "9-16"},
                         {"printers", Json::array({Json{{"name", "Roll B"}, {"ready", true}, {"problem", ""}}})}};
    receive(QString::fromStdString(frame.dump()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("otherStation0") != nullptr; }));
    QQuickItem* line = item("otherStation0");
    EXPECT_EQ(line->property("text").toString(), "Bar laptop — boards 9–16 — ready, seen 0 s ago");
    EXPECT_NE(line->property("color").value<QColor>(), theme.error());

    timers.advance(StationGoneAfterMs);
    QCoreApplication::processEvents();
    line = item("otherStation0");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->property("text").toString(),
              "Bar laptop — boards 9–16 — gone, not heard for 75 s; its boards go to the catch-all");
    EXPECT_EQ(line->property("color").value<QColor>(), theme.error());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}
