// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The station as a user meets it: the real window, signed in by typing and
// clicking, printing the games that a pusher-js member whispers on the
// account's channel to a real CUPS queue, across a restart of the real-time
// server and past requests it must drop. Screenshots of the screens go to
// <build>/artifacts/e2e for people to look at.
#include "app/station.h"
#include "app/theme.h"
#include "core/notice_queue.h"
#include "diagnostic_capture.h"
#include "e2e_stack.h"
#include "event_wait.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "platform/cups_print_service.h"
#include "platform/preferences_store.h"
#include "desk/card_desk.h"
#include "desk/card_dispatch.h"
#include "desk/desk_session.h"
#include "desk/station_directory.h"
#include "home/home_state.h"
#include "home/out_of_sight_alerts.h"
#include "mock_desktop.h"
#include "signin/sign_in_token.h"
#include "window_driver.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

const QRegularExpression Whispered(QStringLiteral("^whispered (\\d+)$"));
const QRegularExpression MemberReady(QStringLiteral("^member ready "));

QString artifactsDir()
{
    const QString dir = QStringLiteral(STATION_BINARY_DIR "/artifacts/e2e");
    QDir().mkpath(dir);
    return dir;
}

// The text of a PDF with its whitespace folded, so that a name broken over
// two lines by the layout still reads as one.
QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

struct GameCase
{
    const char* json;
    QStringList printed; // what its scorecard must show
    QString name;
};

const GameCase QuarterFinal{
    R"({"id":301,"name":"Quarter-final 3","legs_to_play":5,"tournament_name":"Brindlecot Open",)"
    R"("event_name":"Mixed Pairs","board":"Board 4","player1":"Quill & Pell","player2":"Varga & Orr",)"
    R"("writer":"Mara Lind","track_180":true})",
    {"Brindlecot Open", "Mixed Pairs", "Quarter-final 3", "Board 4", "Quill & Pell", "Varga & Orr", "Mara Lind"},
    "Quarter-final 3"};
const GameCase SemiFinal{
    R"({"name":"Semi-final 1","legs":"7","tournament_name":"Harbour Cup","event_name":"Singles",)"
    R"("board":"Board 2","player1":"Ingrid Hale","player2":"Tobias Wren","writer":"Olu Ade"})",
    {"Harbour Cup", "Singles", "Semi-final 1", "Ingrid Hale", "Tobias Wren", "Olu Ade", "Best of 7 legs"},
    "Semi-final 1"};
const GameCase Final{R"({"name":"Final","legs_to_play":9,"tournament_name":"Harbour Cup","event_name":"Singles",)"
                     R"("player1":"Ingrid Hale","player2":"Keld Amsel","writer":"Olu Ade","track_high_checkout":true})",
                     {"Harbour Cup", "Final", "Ingrid Hale", "Keld Amsel", "Play 9 legs", "High Checkouts"},
                     "Final"};

class StationE2eTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void SetUp() override
    {
        const QString error = stack.startAll();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QString busError = desktop.start();
        ASSERT_TRUE(busError.isEmpty()) << busError.toStdString();
        openStation();
    }

    // The station as it starts: settings, services, the window on Main.qml.
    void openStation()
    {
        engine.reset();
        station.reset();
        // libcups remembers the first server per thread, and each test has a
        // cupsd of its own: name this test's scheduler explicitly.
        Station::Overrides overrides;
        overrides.printService = std::make_unique<CupsPrintService>(stack.cups().address());
        // The desktop's notifications go to the test's own bus; a state
        // need hold only a moment before it is told.
        overrides.desktopBus = desktop.connect(QStringLiteral("station-desktop"));
        overrides.outOfSightSettleMs = 300;
        station = std::make_unique<Station>(Station::Paths{stack.envFile(), stack.preferencesFile(), {}},
                                            std::move(overrides));
        QObject::connect(&station->notices(), &NoticeQueue::currentChanged, &station->notices(), [this] {
            if (station->notices().isVisible())
                notices << station->notices().text();
        });
        engine = std::make_unique<QQmlApplicationEngine>();
        window = WindowDriver::loadStationWindow(*station, *engine);
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));
    }

    void TearDown() override
    {
        engine.reset(); // the pages and their states go before the services
        station.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("station-desktop"));
    }

    QQuickItem* waitForPage(const char* objectName) { return WindowDriver::waitForPage(window, objectName); }

    // Types the account into the login screen and clicks "Login"; returns
    // the home page once it is shown.
    QQuickItem* signInThroughTheWindow(bool screenshotLogin = false)
    {
        QQuickItem* login = waitForPage("LoginPage");
        if (!login)
            return nullptr;
        QQuickItem* email = item(login, "emailField");
        QQuickItem* password = item(login, "passwordField");
        QQuickItem* loginButton = item(login, "loginButton");
        if (!email || !password || !loginButton)
            return nullptr;
        type(email, E2eStack::account().email);
        type(password, E2eStack::account().password);
        if (screenshotLogin)
            screenshot(QStringLiteral("login"));
        click(loginButton);
        return waitForPage("HomePage");
    }

    // Opens "Select Printer" from the home page; returns its entry `index`.
    QQuickItem* openDialogAt(QQuickItem* home, int index, QObject** dialogOut = nullptr)
    {
        click(item(home, "showPrinterSelectionDialog"));
        auto* dialog = home->findChild<QObject*>(QStringLiteral("printerSelectionDialog"));
        auto* list = item(home, "printerList");
        if (dialogOut)
            *dialogOut = dialog;
        if (!dialog || !list || !QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 10000))
            return nullptr;
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index));
        return entry;
    }

    static QQuickItem* item(QQuickItem* page, const char* objectName) { return WindowDriver::item(page, objectName); }
    void type(QQuickItem* field, const QString& text) { WindowDriver::type(window, field, text); }
    void click(QQuickItem* target) { WindowDriver::click(window, target); }

    QImage screenshot(const QString& name)
    {
        QImage image = window->grabWindow();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        const QString file = artifactsDir() + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        return image;
    }

    QString status() const { return connection->property("connectionStatus").toString(); }
    bool connected() const { return connection->property("isConnected").toBool(); }

    int linesStartingWith(const QString& prefix) const
    {
        int n = 0;
        for (const QString& line : diagnostics.lines)
            n += line.startsWith(prefix);
        return n;
    }

    void whisper(NodePeer& member, const QString& json)
    {
        member.write(QStringLiteral("whisper ") + json);
        ASSERT_TRUE(member.waitForLine(Whispered).hasMatch()) << member.output().toStdString();
    }

    // Waits for the `count`-th scorecard out of the queue and checks it is `game`'s.
    void expectPrinted(int count, const GameCase& game)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack.cups().outputs(E2eStack::Queue).size() >= count; }, 60000))
            << "no PDF from the queue\n"
            << diagnostics.lines.join('\n').toStdString() << "\n"
            << stack.cups().logTail().toStdString();
        ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, count, 30000)) << stack.cups().error().toStdString();
        const QStringList outputs = stack.cups().outputs(E2eStack::Queue);
        ASSERT_EQ(outputs.size(), count) << outputs.join('\n').toStdString();
        const QString text = pdfText(outputs.last());
        for (const QString& expected : game.printed)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " not in: " << text.toStdString();
    }

    DiagnosticCapture diagnostics;
    E2eStack stack;
    std::unique_ptr<Station> station;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    // The desktop's session bus, its notification service mocked.
    MockDesktop desktop;
    QObject* connection = nullptr;
    QStringList notices;
};

TEST_F(StationE2eTest, SignInThenPrintWhisperedGamesAcrossAServerRestartAndPastBadRequests)
{
    // Sign in through the window.
    QQuickItem* home = signInThroughTheWindow(true);
    ASSERT_TRUE(home) << diagnostics.lines.join('\n').toStdString();
    QObject* homeState = home->property("home").value<QObject*>();
    ASSERT_TRUE(homeState);
    connection = homeState->property("connection").value<QObject*>();
    QObject* printers = homeState->property("printerState").value<QObject*>();
    ASSERT_TRUE(connection && printers);

    // Connected, joined, and the CUPS queue listed and chosen.
    QQuickItem* statusLabel = item(home, "connectionStatus");
    QQuickItem* reconnectNow = item(home, "reconnectNow");
    QQuickItem* selectedLine = item(home, "selectedLine");
    ASSERT_TRUE(statusLabel && reconnectNow && selectedLine);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == QLatin1String("Connected"); }, 30000))
        << status().toStdString() << "\n"
        << diagnostics.lines.join('\n').toStdString();
    EXPECT_EQ(statusLabel->property("text").toString(), QStringLiteral("Connected"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return linesStartingWith(QStringLiteral("Users: ")) == 1; }, 20000))
        << diagnostics.lines.join('\n').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedLine->isVisible(); }, 30000));
    EXPECT_TRUE(selectedLine->property("text").toString().startsWith(QStringLiteral("Selected: ")));
    EXPECT_FALSE(printers->property("isLoadingPrinters").toBool());
    EXPECT_FALSE(reconnectNow->isVisible());
    EXPECT_EQ(station->token().value(), E2eStack::account().token);
    // No keyring answers here: the token is in the private file.
    EXPECT_FALSE(station->token().inKeyring());
    EXPECT_EQ(station->preferences().readText(QStringLiteral("auth_token")), E2eStack::account().token);

    // The user chooses the queue in the dialog: that choice is stored.
    EXPECT_FALSE(station->preferences().readText(QStringLiteral("selected_printer_url")).has_value());
    QObject* dialog = nullptr;
    QQuickItem* entry = openDialogAt(home, 0, &dialog);
    ASSERT_TRUE(entry);
    screenshot(QStringLiteral("printer-dialog"));
    click(entry);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return station->preferences().readText(QStringLiteral("selected_printer_url")).has_value()
                && !dialog->property("visible").toBool();
        },
        10000));

    // The title bar is drawn in the scheme's inverse primary.
    const QImage connectedShot = screenshot(QStringLiteral("home-connected"));
    auto* titleBar = home->property("header").value<QQuickItem*>();
    ASSERT_TRUE(titleBar);
    EXPECT_EQ(titleBar->objectName(), QStringLiteral("homeTitleBar"));
    EXPECT_EQ(titleBar->property("title").toString(), QStringLiteral("Welcome, Ada Lovelace"));
    const QColor expected = Theme(Theme::stationScheme()).color(QStringLiteral("inversePrimary"));
    // Left of the title text, in the middle of the bar's height.
    const QPointF spot = titleBar->mapToScene(QPointF(6, titleBar->height() / 2));
    const qreal dpr = connectedShot.devicePixelRatio();
    const QColor sampled = connectedShot.pixelColor(int(spot.x() * dpr), int(spot.y() * dpr));
    EXPECT_EQ(sampled.rgb(), expected.rgb()) << sampled.name().toStdString() << " != " << expected.name().toStdString();

    // The web app's member whispers a game: it prints with nobody at the station.
    NodePeer member;
    ASSERT_EQ(stack.startMember(member), QString());
    whisper(member, QString::fromUtf8(QuarterFinal.json));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.contains("Printing game: " + QuarterFinal.name); }, 20000))
        << notices.join('\n').toStdString() << "\n"
        << diagnostics.lines.join('\n').toStdString();
    EXPECT_TRUE(station->notices().isVisible());
    screenshot(QStringLiteral("notice"));
    expectPrinted(1, QuarterFinal);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return notices.filter(QRegularExpression("^Document printed successfully to .+!$")).size() == 1; },
        20000))
        << notices.join('\n').toStdString();

    // The real-time server dies and comes back on the same port, while the
    // window is minimised: the desktop is told, with the station's name and
    // never the server's words.
    station->watchWindow(window);
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return station->outOfSight().sight() == OutOfSightAlerts::Sight::Away; }, 5000));
    stack.killSoketi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connected(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.notices().isEmpty(); }, 10000)) << desktop.error().toStdString();
    const QString stationName = station->session().desk()->directory().stationName();
    EXPECT_EQ(desktop.notices().value(0).summary, stationName + QStringLiteral(": NOT RECEIVING"));
    EXPECT_EQ(desktop.notices().value(0).body, QStringLiteral("Cards sent now do not reach this station."));
    window->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconnectNow->isVisible(); }, 5000));
    screenshot(QStringLiteral("home-disconnected"));
    EXPECT_NE(status(), QStringLiteral("Connected"));
    ASSERT_EQ(stack.startSoketi(stack.soketiPort()), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(); }, 60000)) << status().toStdString() << "\n"
                                                                     << diagnostics.lines.join('\n').toStdString();
    EXPECT_TRUE(status() == QLatin1String("Connected") || status() == QLatin1String("Reconnected"))
        << status().toStdString();
    // READY again: the trouble's notice is replaced (window behind another)
    // or withdrawn (window in front); either way not left standing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.notices().size() == 2 || desktop.closed().size() == 1; }, 10000));
    if (desktop.notices().size() == 2)
        EXPECT_EQ(desktop.notices().value(1).summary, stationName + QStringLiteral(": READY"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return linesStartingWith(QStringLiteral("Users: ")) == 2; }, 30000))
        << diagnostics.lines.join('\n').toStdString();
    EXPECT_FALSE(reconnectNow->isVisible());
    // pusher-js finds its way back by itself.
    ASSERT_TRUE(member.waitForLine(MemberReady, 60000).hasMatch()) << member.output().toStdString();
    whisper(member, QString::fromUtf8(SemiFinal.json));
    expectPrinted(2, SemiFinal);

    // Requests the station cannot print are dropped; the next good one prints.
    whisper(member, QStringLiteral(R"([{"name":"Not a game"}])"));
    whisper(member, QStringLiteral(R"({"name":12,"player1":"Nobody"})"));
    whisper(member, QString::fromUtf8(Final.json));
    expectPrinted(3, Final);
    EXPECT_EQ(linesStartingWith(QStringLiteral("Print-game whisper received: ")), 5);
    EXPECT_EQ(linesStartingWith(QStringLiteral("Print request dropped: ")), 2)
        << diagnostics.lines.join('\n').toStdString();
    // Notices queue up behind one another; the last game's shows in its
    // turn, or, when the games' notices waited together, one merged notice
    // counts them ("Printing 2 cards…"). None shows out of order, and every
    // game is told, by name or in a count.
    const QRegularExpression printing(QStringLiteral("^Printing (game: |(\\d+) cards…$)"));
    const auto gamesTold = [&] {
        int told = 0;
        for (const QString& shown : notices) {
            const auto m = printing.match(shown);
            if (m.hasMatch())
                told += m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
        }
        return told;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return gamesTold() >= 3; }, 30000)) << notices.join('\n').toStdString();
    EXPECT_EQ(gamesTold(), 3) << notices.join('\n').toStdString();
    const QStringList sentOrder = {"Printing game: " + QuarterFinal.name, "Printing game: " + SemiFinal.name,
                                   "Printing game: " + Final.name};
    const QStringList printingShown = notices.filter(QRegularExpression("^Printing game: "));
    const QStringList everyPrinting = notices.filter(printing);
    EXPECT_TRUE(everyPrinting.last() == sentOrder.last() || !everyPrinting.last().startsWith("Printing game: "))
        << everyPrinting.join('\n').toStdString();
    for (int i = 1; i < printingShown.size(); ++i)
        EXPECT_LT(sentOrder.indexOf(printingShown[i - 1]), sentOrder.indexOf(printingShown[i]))
            << printingShown.join('\n').toStdString();
    EXPECT_TRUE(notices.filter(QRegularExpression("^Error printing")).isEmpty()) << notices.join('\n').toStdString();

    // A burst of whispers prints in the order sent: cups-pdf names each PDF
    // after its job, and ascending job ids carry the games in that order.
    QStringList sent;
    for (int i = 1; i <= 10; ++i) {
        sent << QStringLiteral("Burst game %1").arg(i, 2, 10, QLatin1Char('0'));
        whisper(member, QStringLiteral(R"({"name":"%1","player1":"Ann","player2":"Bob"})").arg(sent.last()));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack.cups().outputs(E2eStack::Queue).size() >= 13; }, 90000))
        << stack.cups().logTail().toStdString();
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 13, 60000)) << stack.cups().error().toStdString();
    static const QRegularExpression jobId(QStringLiteral("-job_(\\d+)\\.pdf$"));
    static const QRegularExpression burstName(QStringLiteral("Burst game \\d+"));
    std::map<int, QString> byJob;
    for (const QString& pdf : stack.cups().outputs(E2eStack::Queue)) {
        const auto id = jobId.match(pdf);
        ASSERT_TRUE(id.hasMatch()) << pdf.toStdString();
        const QString name = burstName.match(pdfText(pdf)).captured(0);
        if (!name.isEmpty())
            byJob[id.captured(1).toInt()] = name;
    }
    QStringList printed;
    for (const auto& [id, name] : byJob)
        printed << name;
    EXPECT_EQ(printed, sent);

    // Sign out through the window: the sign-in is forgotten, the printer kept.
    const auto chosen = station->preferences().readText(QStringLiteral("selected_printer_url"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(chosen->endsWith(QLatin1Char('/') + E2eStack::Queue)) << chosen->toStdString();
    click(item(home, "logout"));
    // It asks first; only "Sign out" signs out.
    QObject* question = window->findChild<QObject*>(QStringLiteral("signOutConfirmation"));
    ASSERT_TRUE(question);
    ASSERT_TRUE(QTest::qWaitFor([&] { return question->property("opened").toBool(); }, 5000));
    screenshot(QStringLiteral("sign-out-question"));
    click(window->findChild<QQuickItem*>(QStringLiteral("confirmSignOut")));
    QQuickItem* again = waitForPage("LoginPage");
    ASSERT_TRUE(again);
    // The e-mail is offered again; the password and the token are not kept.
    EXPECT_EQ(item(again, "emailField")->property("text").toString(), E2eStack::account().email);
    EXPECT_EQ(item(again, "passwordField")->property("text").toString(), QString());
    EXPECT_FALSE(station->token().value().has_value());
    EXPECT_FALSE(station->preferences().readText(QStringLiteral("auth_token")).has_value());
    EXPECT_FALSE(station->preferences().readText(QStringLiteral("user")).has_value());
    EXPECT_EQ(station->preferences().readText(QStringLiteral("selected_printer_url")), chosen);

    for (const QString& line : diagnostics.lines) {
        EXPECT_FALSE(line.contains(E2eStack::account().token)) << line.toStdString();
        EXPECT_FALSE(line.contains(E2eStack::account().password)) << line.toStdString();
    }
}

// A station with a low burst limit, for the requests that must not simply print.
class BoundedRequestsE2eTest : public StationE2eTest
{
protected:
    void SetUp() override
    {
        stack.burstLimit = 5;
        StationE2eTest::SetUp();
    }
};

TEST_F(BoundedRequestsE2eTest, AnIncompleteCardIsSaidABurstWaitsForAClickAndDroppedRequestsLeaveATrace)
{
    QQuickItem* home = signInThroughTheWindow();
    ASSERT_TRUE(home) << diagnostics.lines.join('\n').toStdString();
    QObject* homeState = home->property("home").value<QObject*>();
    ASSERT_TRUE(homeState);
    connection = homeState->property("connection").value<QObject*>();
    ASSERT_TRUE(connection);
    QQuickItem* selectedLine = item(home, "selectedLine");
    ASSERT_TRUE(selectedLine);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected() && selectedLine->isVisible(); }, 30000))
        << diagnostics.lines.join('\n').toStdString();
    NodePeer member;
    ASSERT_EQ(stack.startMember(member), QString());

    // A name too long for the card and letters it has no glyph for: the card
    // prints, and the notices say what it lacks.
    const QString longName = QString(600, QLatin1Char('x'));
    whisper(member,
            QStringLiteral(R"({"name":"Quarter Final 2","writer":"Łukasz Kołek","player1":"%1","player2":"Anna"})")
                .arg(longName));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack.cups().outputs(E2eStack::Queue).size() == 1; }, 60000))
        << stack.cups().logTail().toStdString();
    const QString withoutNotice =
        QStringLiteral("Quarter Final 2 printed without: players, score boxes, footer — a name is too long");
    const QString glyphNotice = QStringLiteral("Quarter Final 2: 2 characters could not be printed (Ł ł)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.contains(glyphNotice); }, 30000))
        << notices.join('\n').toStdString();
    EXPECT_LT(notices.indexOf(withoutNotice), notices.indexOf(glyphNotice)) << notices.join('\n').toStdString();
    EXPECT_TRUE(notices.filter(QStringLiteral("Document printed successfully")).isEmpty())
        << "a card that lost its players is no success";

    // Requests with no game print nothing and show nothing, but are kept.
    const int noticesBefore = int(notices.size());
    whisper(member, QStringLiteral("[1,2]"));
    whisper(member, QStringLiteral(R"({"name":12})"));

    // A burst past the limit: some print, the rest wait for one answer.
    QStringList burst;
    for (int i = 1; i <= 7; ++i) {
        burst << QStringLiteral("Board %1 game").arg(i);
        whisper(member, QStringLiteral(R"({"name":"%1","player1":"Ann","player2":"Bob"})").arg(burst.last()));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return linesStartingWith(QStringLiteral("Print-game whisper received: ")) == 10; }, 20000))
        << diagnostics.lines.join('\n').toStdString();
    QQuickItem* heldCard = item(home, "heldRequestsCard");
    ASSERT_TRUE(heldCard);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldCard->isVisible(); }, 20000))
        << diagnostics.lines.join('\n').toStdString();
    const QString prompt = item(home, "heldPrompt")->property("text").toString();
    static const QRegularExpression promptText(
        QStringLiteral("^(\\d+) print requests arrived in the last minute and are waiting\\. Print them\\?$"));
    const auto promptMatch = promptText.match(prompt);
    ASSERT_TRUE(promptMatch.hasMatch()) << prompt.toStdString();
    // One card counted against the limit already; none of the dropped ones did.
    EXPECT_GE(promptMatch.captured(1).toInt(), 3);
    screenshot(QStringLiteral("held-requests"));
    const int heldCount = promptMatch.captured(1).toInt();
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 1 + 7 - heldCount, 60000))
        << stack.cups().error().toStdString();
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(stack.cups().outputs(E2eStack::Queue).size(), 1 + 7 - heldCount) << "nothing held reaches CUPS";

    click(item(home, "printHeld"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heldCard->isVisible(); }, 10000));
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 8, 90000)) << stack.cups().error().toStdString();
    // In the order sent: ascending job ids carry the games in that order.
    static const QRegularExpression jobId(QStringLiteral("-job_(\\d+)\\.pdf$"));
    static const QRegularExpression boardName(QStringLiteral("Board \\d+ game"));
    std::map<int, QString> byJob;
    for (const QString& pdf : stack.cups().outputs(E2eStack::Queue)) {
        const QString name = boardName.match(pdfText(pdf)).captured(0);
        if (!name.isEmpty())
            byJob[jobId.match(pdf).captured(1).toInt()] = name;
    }
    QStringList printed;
    for (const auto& [id, name] : byJob)
        printed << name;
    EXPECT_EQ(printed, burst);
    EXPECT_TRUE(notices.mid(noticesBefore).filter(QStringLiteral("Error")).isEmpty())
        << notices.join('\n').toStdString();

    // The history tells it all, with the sender the server named.
    station->history()->flush();
    HistoryDatabase db(PrintHistory::pathBeside(stack.preferencesFile()));
    ASSERT_TRUE(db.open()) << db.error().toStdString();
    QList<PrintRecord> records = db.list(0);
    std::reverse(records.begin(), records.end());
    ASSERT_EQ(records.size(), 10);
    EXPECT_EQ(records[0].remark, withoutNotice + QStringLiteral("; ") + glyphNotice);
    EXPECT_EQ(records[1].stateWord(), QStringLiteral("Dropped"));
    EXPECT_EQ(records[1].game, QStringLiteral("[1,2]"));
    EXPECT_EQ(records[2].stateWord(), QStringLiteral("Dropped"));
    for (const PrintRecord& r : records) {
        EXPECT_EQ(r.senderId, QString::number(E2eStack::account().userId)) << r.gameName.toStdString();
        EXPECT_EQ(r.senderName, E2eStack::account().userName) << r.gameName.toStdString();
    }
    for (int i = 3; i < 10; ++i)
        EXPECT_NE(records[i].stateWord(), QStringLiteral("Held")) << records[i].gameName.toStdString();
}

} // namespace

namespace {

// A printer chosen in the dialog, not the first one listed, is the one found
// chosen after a restart, and the sample scorecard prints on it.
TEST_F(StationE2eTest, TheChosenPrinterSurvivesARestartAndTheSamplePrintsOnIt)
{
    const QString spare = QStringLiteral("BrindlecotSpare");
    const QString spareName = QStringLiteral("Spare roll printer");
    ASSERT_TRUE(stack.cups().addPdfQueue(spare, spareName)) << stack.cups().error().toStdString();

    QQuickItem* home = signInThroughTheWindow();
    ASSERT_TRUE(home) << diagnostics.lines.join('\n').toStdString();
    auto* homeState = qobject_cast<HomeState*>(home->property("home").value<QObject*>());
    ASSERT_TRUE(homeState);
    CardDispatch* printers = &homeState->desk().dispatch();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !printers->isLoadingPrinters() && printers->printers().size() == 2; }, 30000))
        << diagnostics.lines.join('\n').toStdString();
    int spareIndex = -1;
    for (size_t i = 0; i < printers->printers().size(); ++i)
        if (printers->printers()[i].name == spareName)
            spareIndex = int(i);
    ASSERT_GE(spareIndex, 0);
    const QString spareUrl = printers->printers()[size_t(spareIndex)].url;

    QQuickItem* entry = openDialogAt(home, spareIndex);
    ASSERT_TRUE(entry);
    click(entry);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return station->preferences().readText(QStringLiteral("selected_printer_url")) == spareUrl; }, 10000));

    // Restart: the stored sign-in leads straight home, with the spare chosen.
    openStation();
    home = waitForPage("HomePage");
    ASSERT_TRUE(home) << diagnostics.lines.join('\n').toStdString();
    QQuickItem* selectedLine = item(home, "selectedLine");
    QQuickItem* sample = item(home, "printSample");
    ASSERT_TRUE(selectedLine && sample);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedLine->isVisible() && sample->isEnabled(); }, 30000));
    EXPECT_EQ(selectedLine->property("text").toString(), QStringLiteral("Selected: ") + spareName);

    click(sample);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack.cups().outputs(spare).size() == 1; }, 60000))
        << diagnostics.lines.join('\n').toStdString() << stack.cups().logTail().toStdString();
    ASSERT_TRUE(stack.cups().waitForOutputs(spare, 1, 30000)) << stack.cups().error().toStdString();
    const QString text = pdfText(stack.cups().outputs(spare).first());
    for (const char* expected :
         {"World Championship", "Championship Final", "Teodor", "Ashcombe", "Dunmere", "Play 3 legs"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " not in: " << text.toStdString();
    EXPECT_TRUE(stack.cups().outputs(E2eStack::Queue).isEmpty()) << "printed on the other queue";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return notices.contains(QStringLiteral("Document printed successfully to ") + spareName
                                    + QStringLiteral("!"));
        },
        10000))
        << notices.join('\n').toStdString();

    // The history screen lists the sample; "Reprint" prints the same card again.
    click(item(home, "showHistory"));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            row = WindowDriver::itemInTree(window->contentItem(), QStringLiteral("historyEntry0"));
            return row && row->isVisible();
        },
        10000));
    QTest::qWait(300); // the screen's opening transition
    // Found again after the wait: the sample's job state may have come in
    // meanwhile, and the list draws its rows anew for it.
    row = WindowDriver::itemInTree(window->contentItem(), QStringLiteral("historyEntry0"));
    ASSERT_TRUE(row);
    QQuickItem* reprint = WindowDriver::itemInTree(row, QStringLiteral("reprint"));
    ASSERT_TRUE(reprint);
    click(reprint);
    // It asks first, naming the game and the printer.
    QObject* reprintQuestion = window->findChild<QObject*>(QStringLiteral("reprintConfirmation"));
    ASSERT_TRUE(reprintQuestion);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reprintQuestion->property("opened").toBool(); }, 5000));
    EXPECT_EQ(reprintQuestion->property("title").toString(),
              QStringLiteral("Print Championship Final again on ") + spareName + QStringLiteral("?"));
    screenshot(QStringLiteral("history-reprint-question"));
    click(window->findChild<QQuickItem*>(QStringLiteral("confirmReprint")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack.cups().outputs(spare).size() == 2; }, 60000))
        << diagnostics.lines.join('\n').toStdString() << stack.cups().logTail().toStdString();
    ASSERT_TRUE(stack.cups().waitForOutputs(spare, 2, 30000)) << stack.cups().error().toStdString();
    EXPECT_EQ(pdfText(stack.cups().outputs(spare).last()), text);
    QList<PrintRecord> recorded;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            station->history()->flush();
            HistoryDatabase peek(PrintHistory::pathBeside(stack.preferencesFile()));
            recorded = peek.open() ? peek.list(0) : QList<PrintRecord>();
            return recorded.size() == 2 && recorded.first().outcome == PrintRecord::Outcome::Printed;
        },
        10000));
    EXPECT_EQ(recorded.first().source, PrintRecord::Source::Reprint);
    EXPECT_EQ(recorded.last().source, PrintRecord::Source::Sample);
}

} // namespace
