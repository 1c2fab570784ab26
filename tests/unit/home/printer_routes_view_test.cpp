// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home_page_view.h"
#include "home/board_routes_state.h"

#include <QProcess>
#include <QTextStream>

namespace {

const QString Stage = QStringLiteral("ipp://localhost/printers/stage");
const QString Bar = QStringLiteral("ipp://localhost/printers/bar");

class PrinterRoutesView : public HomePageView
{
protected:
    // Waits until the page has asked for its printers, then answers the newest request. Roll A
    // comes first, so the tests find it in row 0, the stage in row 1 and the bar in row 2.
    void listHall()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !printService.listings.empty(); }));
        printService.answerListing(printService.listings.size() - 1,
                                   {Json{{"url", "ipp://localhost/printers/roll-a"}, {"name", "Roll A"}},
                                    Json{{"url", Stage.toStdString()}, {"name", "Printer by the stage"}},
                                    Json{{"url", Bar.toStdString()}, {"name", "Printer at the bar"}}});
    }

    // The dialog's rows in the order shown.
    std::vector<QQuickItem*> rows()
    {
        std::vector<QQuickItem*> found;
        collect(item("routeRows"), found);
        // The order of child items need not be the order on screen, so the rows are sorted by the
        // index each delegate carries.
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->property("index").toInt() < b->property("index").toInt();
        });
        return found;
    }
    static void collect(QQuickItem* at, std::vector<QQuickItem*>& found)
    {
        // Makes a list that can't be found give no rows instead of a crash.
        if (!at)
            return;
        if (at->objectName() == QLatin1String("routeRow"))
            found.push_back(at);
        // Walks the visual children and not the QObject children, because delegates hang below the
        // list's content item.
        for (QQuickItem* child : at->childItems())
            collect(child, found);
    }
    static QQuickItem* in(QQuickItem* row, const char* name) { return itemIn(row, QString::fromLatin1(name)); }

    // Types `text` into a row's boards field as a person does, and ends the
    // edit with Return.
    void typeBoards(QQuickItem* row, const QString& text)
    {
        // An assertion in here only leaves this helper, so the calling test goes on and fails at
        // its next check.
        QQuickItem* field = in(row, "routeBoards");
        ASSERT_TRUE(field);
        field->forceActiveFocus();
        // Empties the field without key presses, so the typed text replaces the old one instead of
        // being added to it.
        field->setProperty("text", QString());
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        // Return ends the edit, and it is then that the text is read and either stored or refused.
        QTest::keyClick(window, Qt::Key_Return);
    }
};

// At 800×600 a hall's eight printers do not fit: the dialog stays inside
// the window, a scroll bar says there are more, and Tab brings the last
// row's controls into view.
TEST_F(PrinterRoutesView, OnAShortWindowTheRowsScrollToTheLastControl)
{
    // Resized before the dialog opens, so its height is worked out for the small window from the
    // start.
    window->resize(800, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printService.listings.empty(); }));
    std::vector<Json> hall;
    // Eight printers give the row indexes 0 to 7; the search for the last row below looks for 7.
    for (int i = 1; i <= 8; ++i)
        hall.push_back(Json{{"url", "ipp://localhost/printers/p" + std::to_string(i)},
                            {"name", "Printer " + std::to_string(i)}});
    printService.answerListing(printService.listings.size() - 1, hall);
    click("showPrinterRoutes");
    ASSERT_TRUE(popupOpened("printerRoutesDialog"));
    QObject* dialog = window->findChild<QObject*>("printerRoutesDialog");
    EXPECT_LE(dialog->property("height").toReal(), 600);
    QQuickItem* bar = item("routeRowsScrollBar");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible() && bar->property("policy").toInt() == 2) // ScrollBar.AlwaysOn
        << "policy " << bar->property("policy").toInt();

    QQuickItem* list = item("routeRows");
    QQuickItem* last = nullptr;
    // A bound on the key presses, so a focus chain that never reaches the last row ends in a
    // failure and not in an endless loop.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        // The rows are collected again after each Tab because scrolling can create and drop
        // delegates; the last row may not exist at first.
        for (QQuickItem* row : rows())
            if (row->property("index").toInt() == 7 && row->isAncestorOf(focused))
                last = focused;
        if (last)
            break;
    }
    ASSERT_TRUE(last) << "Tab never reached the last printer's row";
    // The spy is set up before the update is asked for, so the frame can't be missed. Waiting for
    // it lets the scrolling reach the layout before positions are measured.
    QSignalSpy frame(window, &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(frame.wait(5000));
    // Both rectangles are taken to scene coordinates because the list and the control have
    // different parents and could not be compared otherwise.
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    const QRectF focusedAt = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
    // The control must lie wholly inside; one that is cut off at the edge fails too.
    EXPECT_TRUE(shown.contains(focusedAt)) << "the focused control (" << last->objectName().toStdString() << " at "
                                           << focusedAt.x() << "," << focusedAt.y() << " " << focusedAt.width() << "x"
                                           << focusedAt.height() << ") lies outside the list's visible part ("
                                           << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                           << shown.height() << ")";
    screenshot(QStringLiteral("routes-800x600"));
}

// The screen opened from the printer card lists every printer with the
// boards it serves; what is typed is stored when it can be read and said in
// red under the field when it cannot; and a change made from a shell, by
// the real command on the same preferences file, shows in the open window.
TEST_F(PrinterRoutesView, TheScreenEditsTheRoutesAndFollowsAShellCommand)
{
    listHall();
    openLast();
    joinChannel();
    click("showPrinterRoutes");
    ASSERT_TRUE(popupOpened("printerRoutesDialog"));
    auto shownRows = rows();
    ASSERT_EQ(shownRows.size(), 3u);
    EXPECT_EQ(in(shownRows[0], "routePrinterName")->property("text").toString(), "Roll A (selected printer)");
    EXPECT_FALSE(in(shownRows[1], "routeFallback")->isEnabled()) << "no route yet: nothing to fall back from";

    // A range without its end can't be read. The text stays in the field to be corrected, with the
    // error under it, and no route is made.
    typeBoards(shownRows[1], QStringLiteral("1-"));
    QQuickItem* field = in(shownRows[1], "routeBoards");
    EXPECT_EQ(field->property("text").toString(), "1-");
    const QString error = field->property("errorText").toString();
    EXPECT_FALSE(error.isEmpty());
    QQuickItem* under = itemIn(field, QStringLiteral("supportingText"));
    ASSERT_TRUE(under && under->isVisible());
    EXPECT_EQ(under->property("color").value<QColor>(), theme.color("error"));
    EXPECT_TRUE(printers().routes().isEmpty()) << "an unreadable text changes nothing stored";

    // A range, a single board and a board with a name, all in one route. Storing it also clears
    // the error left by the earlier text.
    typeBoards(shownRows[1], QStringLiteral("1-8, 12, Stage"));
    typeBoards(shownRows[2], QStringLiteral("8-16"));
    ASSERT_EQ(printers().routes().routes().size(), 2u);
    EXPECT_EQ(field->property("errorText").toString(), QString());
    // 8-16 shares board 8 with the range 1-8 and board 12 with the single entry. The hint stands
    // on the later route, since the first one takes the cards.
    EXPECT_EQ(in(shownRows[2], "routeOverlap")->property("text").toString(),
              "Boards 8, 12 also go to Printer by the stage: the first route takes them");
    EXPECT_TRUE(in(shownRows[2], "routeFallback")->isEnabled());

    // Reported for the bar's printer only. The selected printer has no trouble, so the band turns
    // orange for the boards concerned and not red.
    printService.reportCondition(Bar, QStringLiteral("the printer is paused"));
    // Asks for the rows anew on each try, so the wait also holds if the change rebuilds them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return in(rows()[2], "routeProblem")->isVisible(); }, 3000));
    EXPECT_EQ(in(rows()[2], "routeProblem")->property("text").toString(), "Not printing: the printer is paused");
    // The band says so too: those boards' cards do not come out now.
    EXPECT_EQ(pageState->status()->text(), "Boards 8-16 wait in the queue — Printer at the bar: the printer is paused");
    EXPECT_EQ(pageState->status()->tone(), Tone::Orange);
    screenshot(QStringLiteral("printers-and-boards"));

    // The shell's listing shows what the window stored.
    prefs->flush();
    QTemporaryDir shellData;
    const QString shared = shellData.filePath(QStringLiteral("Brindlecot/Brindlecot Printing Tool"));
    ASSERT_TRUE(QDir().mkpath(shared));
    // A link and not a copy: the command gets a data directory of its own, yet reads and writes
    // the very file the window watches.
    ASSERT_TRUE(QFile::link(prefsFile(), shared + QStringLiteral("/preferences.json")));
    const auto shell = [&](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), shellData.path());
        // No print service to ask: the listing says so and goes on.
        env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("127.0.0.1:1"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), QStringList{QStringLiteral("routes")} + args);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const Json listed = Json::parse(shell({QStringLiteral("--json")}).toStdString());
    ASSERT_EQ(listed["routes"].size(), 2u) << listed.dump(2);
    EXPECT_EQ(listed["routes"][0]["printer_url"], Stage.toStdString());
    EXPECT_EQ(listed["routes"][0]["boards"], "1-8, 12, Stage");
    EXPECT_EQ(listed["routes"][1]["boards"], "8-16");
    // Null means unknown, which is kept apart from false: nobody could say whether the printer is
    // listed.
    EXPECT_EQ(listed["routes"][1]["listed"], nullptr) << "the print service could not be asked";

    // And the open window follows the shell's change.
    shell({QStringLiteral("set"), QStringLiteral("9-16"), Bar, QStringLiteral("--fallback")});
    // The window has to notice the changed file by itself; nothing here tells it to reload, hence
    // the wait of up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return in(rows()[2], "routeBoards")->property("text").toString() == QStringLiteral("9-16"); }, 5000));
    EXPECT_TRUE(in(rows()[2], "routeFallback")->property("checked").toBool());
    // 9-16 no longer touches the range 1-8, so only board 12 is left and the sentence turns to the
    // singular.
    EXPECT_EQ(in(rows()[2], "routeOverlap")->property("text").toString(),
              "Board 12 also goes to Printer by the stage: the first route takes it");
}

} // namespace
