// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/qml_singletons.h"
#include "app/theme.h"
#include "platform/preferences_store.h"
#include "printer_state_on_fake.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

// The three printer views in a real window, bound to a PrinterState whose
// print service is the recording fake (the CUPS side has its own tests).
const char* const Host = R"(
import QtQuick
import QtQuick.Controls
import Brindlecot.Station
ApplicationWindow {
    id: host
    width: 420; height: 640; visible: true
    required property PrinterState printerStateUnderTest
    PrinterCard { objectName: "card"; printerState: host.printerStateUnderTest; width: parent.width }
    PrinterSelectionDialog { objectName: "dialog"; printerState: host.printerStateUnderTest }
    NoticeBar { objectName: "notice" }
}
)";

// Loads Host into a real QML engine around the PrinterState of the base fixture and waits for its
// window. A test then drives the state, the fake service or the notices and reads the result back
// from the items, which it finds by objectName. QML warnings gather along the way and fail the
// test in TearDown.
class PrinterViews : public ::testing::Test, protected PrinterStateOnFake
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Has to come before loadData, which creates the objects of Host: bindings that read these
        // singletons are evaluated for the first time in that call.
        QmlSingletons::attach(engine, {&theme, &notices, nullptr, nullptr});
        // Host declares this property as required, so without a value here the root object is not
        // created and the check on rootObjects fails.
        engine.setInitialProperties({{"printerStateUnderTest", QVariant::fromValue(view.get())}});
        // Connected before the load, so that errors in Host itself are collected too and can be
        // printed by the assertion that follows it.
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        // The data comes from the string; the URL only serves as its base address and as the file
        // name in warnings.
        engine.loadData(Host, QUrl("qrc:/printer_views_test/Host.qml"));
        ASSERT_FALSE(engine.rootObjects().isEmpty()) << warnings.join('\n').toStdString();
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // GoogleTest calls this even after a fatal failure in SetUp or in the test, so the QML
    // warnings are printed then as well.
    void TearDown() override { EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString(); }

    // Searches the whole object tree below the window and gives null when nothing has that
    // objectName. Callers that use the result directly rely on the item being there.
    QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(name); }
    // isVisible() is the effective visibility, so an item under a hidden parent counts as not
    // shown. A missing item does too: false does not tell absent from hidden.
    bool shown(const char* name) const { return item(name) && item(name)->isVisible(); }

    // Plays one whole listing: starts it, waits until the request has reached the fake, checks how
    // the card looks while loading, and only then answers.
    void list(std::vector<Json> records)
    {
        // The old size is also the index of the request about to be made: with one listing already
        // recorded, the new one is number 1 and that is the one answered.
        const size_t before = service.listings.size();
        state->loadPrinters();
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.listings.size() > before; }));
        EXPECT_TRUE(shown("loadingLine"));
        EXPECT_FALSE(shown("printerDropDown"));
        service.answerListing(before, std::move(records));
    }

    Theme theme{Theme::stationScheme()};
    QQmlApplicationEngine engine;
    // Belongs to the engine, which deletes its root objects; never delete it here.
    QQuickWindow* window = nullptr;
    QStringList warnings;
};

TEST_F(PrinterViews, CardFollowsTheStateAndTheDropDownChooses)
{
    // The second record has no name on purpose: its address must then stand in for the name, in
    // the drop-down as well as in the selected line.
    list({Json{{"url", "ipp://h/printers/a"}, {"name", "Roll A"}}, Json{{"url", "ipp://h/printers/b"}}});
    EXPECT_FALSE(shown("loadingLine"));
    EXPECT_FALSE(shown("noPrinters"));
    ASSERT_TRUE(shown("printerDropDown"));
    QQuickItem* dropDown = item("printerDropDown");
    EXPECT_EQ(dropDown->property("count").toInt(), 2);
    EXPECT_EQ(dropDown->property("currentText").toString(), "Roll A");
    EXPECT_TRUE(shown("showPrinterSelectionDialog"));
    EXPECT_EQ(item("selectedLine")->property("text").toString(), "Selected: Roll A");

    // Emits the signal a user's pick would emit, with the zero-based row. Emitting it does not
    // move the drop-down's own index, so the new currentText below shows that the view follows the
    // state.
    QMetaObject::invokeMethod(dropDown, "activated", Q_ARG(int, 1));
    EXPECT_EQ(state->selectedPrinter()->url, "ipp://h/printers/b");
    EXPECT_EQ(dropDown->property("currentText").toString(), "ipp://h/printers/b");
    EXPECT_EQ(item("selectedLine")->property("text").toString(), "Selected: ipp://h/printers/b");

    // An empty listing: the red message, no drop-down, the choice still shown.
    list({});
    EXPECT_TRUE(shown("noPrinters"));
    EXPECT_FALSE(shown("printerDropDown"));
    EXPECT_FALSE(shown("showPrinterSelectionDialog"));
    EXPECT_EQ(item("selectedLine")->property("text").toString(), "Selected: ipp://h/printers/b");
}

TEST_F(PrinterViews, AProblemOfTheChosenPrinterStaysOnTheCardUntilItClears)
{
    list({Json{{"url", "ipp://h/printers/a"}, {"name", "Roll A"}}, Json{{"url", "ipp://h/printers/b"}}});
    EXPECT_FALSE(shown("printerProblemLine"));
    service.reportCondition("ipp://h/printers/a", "out of paper");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("printerProblemLine"); }));
    EXPECT_EQ(item("printerProblemLine")->property("text").toString(), "Not printing: out of paper");
    state->choosePrinter(1); // another printer, fine: nothing to say
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown("printerProblemLine"); }));
    // Back to the first printer without a new report: its problem must have been remembered while
    // the other one was chosen.
    state->choosePrinter(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("printerProblemLine"); }));
    // An empty text is how the service says that the problem is over.
    service.reportCondition("ipp://h/printers/a", "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown("printerProblemLine"); }));
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
}

TEST_F(PrinterViews, DialogListsThePrintersAndAnswersOnce)
{
    // The first two share a name and differ only in address, which the highlighting check further
    // down needs.
    list({Json{{"url", "ipp://h/printers/a"}, {"name", "Roll"}}, Json{{"url", "ipp://h/printers/b"}, {"name", "Roll"}},
          Json{{"url", "ipp://h/printers/c"}, {"name", "Other"}}});
    QObject* dialog = window->findChild<QObject*>("dialog");
    ASSERT_TRUE(dialog);
    // Counts over both openings of the dialog, so the expected totals are 1 after Escape and 2
    // after the click.
    QSignalSpy finished(view.get(), &PrinterState::printerSelectionDialogFinished);

    // Escape closes it with no printer.
    view->openPrinterDialog();
    // A popup is "opened" only when its enter transition is over, whereas "visible" turns true
    // earlier; waiting for the former keeps the key press from arriving halfway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
    EXPECT_EQ(dialog->property("title").toString(), "Select Printer");
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(state->selectedPrinter()->url, "ipp://h/printers/a");

    // Both entries named like the choice are highlighted; a click on the third chooses it.
    view->openPrinterDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
    auto* listView = window->findChild<QQuickItem*>("printerList");
    ASSERT_TRUE(listView);
    QList<QQuickItem*> rows;
    // The list creates its rows while it lays itself out, so they are polled for. Clearing first
    // matters: without it, rows seen in two polls would be counted twice.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        rows.clear();
        // The content item can have children that are not rows; having a "highlighted" property is
        // what marks a row here.
        for (QQuickItem* child : listView->property("contentItem").value<QQuickItem*>()->childItems())
            if (child->property("highlighted").isValid())
                rows << child;
        return rows.size() == 3;
    }));
    // The order of childItems() need not be the order on screen, so the rows are sorted from top
    // to bottom before they are indexed.
    std::sort(rows.begin(), rows.end(), [](QQuickItem* l, QQuickItem* r) { return l->y() < r->y(); });
    EXPECT_TRUE(rows[0]->property("highlighted").toBool());
    EXPECT_TRUE(rows[1]->property("highlighted").toBool());
    EXPECT_FALSE(rows[2]->property("highlighted").toBool());
    // mouseClick wants window coordinates, hence the mapping from a point 20 pixels into the row
    // at half its height.
    QTest::mouseClick(window, Qt::LeftButton, {}, rows[2]->mapToScene(QPointF(20, rows[2]->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }));
    EXPECT_EQ(state->selectedPrinter()->url, "ipp://h/printers/c");
    // Leaves time for a second answer, such as one sent by the closing of the dialog, which would
    // make the count 3.
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(PrinterViews, NoticeBarShowsTheNoticeOnShowInItsColour)
{
    EXPECT_FALSE(shown("notice"));
    notices.raise(NoticeColour::Red, "Error printing: x");
    Notice printed(NoticeColour::Green, "Document printed successfully to A!");
    printed.games = QStringList{"Semi-final"};
    notices.raise(printed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("notice"); }));
    EXPECT_EQ(item("noticeText")->property("text").toString(), "Error printing: x");
    EXPECT_FALSE(shown("noticeTitle"));
    EXPECT_EQ(item("notice")->property("color").value<QColor>(), theme.color("red"));
    // Ends the red notice without real waiting; the green one, raised while red was showing, has
    // been queued until now.
    timers.advance(4000);
    // The game above the service's words, both inside the bar.
    EXPECT_EQ(item("noticeText")->property("text").toString(), "Document printed successfully to A!");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("noticeTitle"); }));
    EXPECT_EQ(item("noticeTitle")->property("text").toString(), "Semi-final");
    QQuickItem* bar = item("notice");
    QQuickItem* title = item("noticeTitle");
    QQuickItem* text = item("noticeText");
    // Layout is settled before a frame is drawn, so the positions are compared only after the
    // window has been asked for a new frame.
    QSignalSpy frame(window, &QQuickWindow::frameSwapped);
    window->update();
    frame.wait(2000);
    // Both edges are mapped into the bar to be comparable. The extra 1 forgives rounding: a title
    // ending at 20.5 over a text starting at 20 passes, as 20.5 is below 21.
    EXPECT_LT(title->mapToItem(bar, QPointF(0, title->height())).y(), text->mapToItem(bar, QPointF(0, 0)).y() + 1);
    EXPECT_LE(text->mapToItem(bar, QPointF(0, text->height())).y(), bar->height());
    EXPECT_EQ(item("notice")->property("color").value<QColor>(), theme.color("green"));
    timers.advance(4000);
    EXPECT_FALSE(shown("notice"));
}

// A tap on a notice neither ends it nor shortens it: it stays for its whole
// duration, and the next one follows only then.
TEST_F(PrinterViews, ATapDoesNotEndANotice)
{
    notices.raise(NoticeColour::Blue, "Printing game: Final", 2000);
    notices.raise(NoticeColour::Green, "Document printed successfully to A!");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("notice"); }));
    QQuickItem* bar = item("notice");
    for (int tap = 0; tap < 2; ++tap) {
        QTest::mouseClick(window, Qt::LeftButton, {},
                          bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)).toPoint());
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(shown("notice"));
    EXPECT_EQ(item("noticeText")->property("text").toString(), "Printing game: Final");
    // One millisecond short of the 2000 given to raise(), so a tap that had cut the time would
    // show here; the next step completes it.
    timers.advance(1999);
    EXPECT_EQ(item("noticeText")->property("text").toString(), "Printing game: Final");
    timers.advance(1);
    EXPECT_EQ(item("noticeText")->property("text").toString(), "Document printed successfully to A!");
}

} // namespace
