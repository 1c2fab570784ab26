// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home_page_view.h"

#include <QQmlComponent>

namespace {

class HomeSafetyView : public HomePageView
{
protected:
    QRectF sceneRect(const char* name)
    {
        QQuickItem* at = item(name);
        return at ? QRectF(at->mapToScene(QPointF(0, 0)), QSizeF(at->width(), at->height())) : QRectF();
    }
    bool signedOut()
    {
        return QTest::qWaitFor([&] { return window->property("loginShown").toBool(); }, 2000);
    }
    // Whole inside the window within a second: where the ring is then, or
    // an empty text.
    QString ringCut(QQuickItem* ring)
    {
        const QRectF inWindow(0, 0, window->width(), window->height());
        const auto at = [ring] { return ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height())); };
        if (QTest::qWaitFor([&] { return inWindow.contains(at()); }, 1000))
            return {};
        const QRectF r = at();
        return QStringLiteral("ring %1,%2 %3x%4 in %5x%6")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(window->width())
            .arg(window->height());
    }
    bool focusIn(const QQuickItem* control) const
    {
        QQuickItem* focused = window->activeFocusItem();
        return focused && (focused == control || control->isAncestorOf(focused));
    }
};

} // namespace

// A signed-out station prints nothing: the button asks first, and only the
// answer "Sign out" erases the sign-in.
TEST_F(HomeSafetyView, SignOutAsksFirst)
{
    const QStringList signedIn = keysOnDisk();
    ASSERT_TRUE(signedIn.contains("auth_token"));

    click("logout");
    ASSERT_TRUE(popupOpened("signOutConfirmation"));
    QObject* question = window->findChild<QObject*>("signOutConfirmation");
    const auto* body = question->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(body);
    EXPECT_EQ(question->property("title").toString() + " " + body->property("text").toString(),
              "Sign out? The station stops printing until someone signs in again.");
    screenshot(QStringLiteral("home-sign-out-question"));

    click("keepSignedIn");
    ASSERT_TRUE(popupClosed("signOutConfirmation"));
    EXPECT_FALSE(signedOut());
    EXPECT_EQ(keysOnDisk(), signedIn);

    // Escape is "no" too.
    click("logout");
    ASSERT_TRUE(popupOpened("signOutConfirmation"));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(popupClosed("signOutConfirmation"));
    EXPECT_FALSE(signedOut());

    click("logout");
    ASSERT_TRUE(popupOpened("signOutConfirmation"));
    click("confirmSignOut");
    EXPECT_TRUE(signedOut());
    EXPECT_EQ(keysOnDisk(), QStringList());
}

// The history's close button sits at the top left, away from the title
// bar's buttons underneath: a double-click on it closes the history and
// nothing else.
TEST_F(HomeSafetyView, ADoubleClickOnTheHistoryCloseButtonDoesNotSignOut)
{
    const QStringList signedIn = keysOnDisk();
    click("showHistory");
    ASSERT_TRUE(popupOpened("historyDialog"));
    const QRectF close = sceneRect("closeHistory");
    ASSERT_TRUE(close.isValid());
    EXPECT_LT(close.center().x(), window->width() / 2.0);
    for (const char* below : {"logout", "showDiagnostics", "showHistory", "refreshPrinters"}) {
        SCOPED_TRACE(below);
        EXPECT_FALSE(close.intersects(sceneRect(below)));
    }
    screenshot(QStringLiteral("history-empty"));

    const QPoint at = close.center().toPoint();
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    ASSERT_TRUE(popupClosed("historyDialog"));
    QTest::qWait(300);
    EXPECT_FALSE(window->findChild<QObject*>("signOutConfirmation")->property("visible").toBool());
    EXPECT_FALSE(window->property("loginShown").toBool());
    EXPECT_EQ(keysOnDisk(), signedIn);
}

// Tab brings the keyboard to every control of the screen in turn, each
// showing the focus ring, and Return presses the one that has it.
TEST_F(HomeSafetyView, TabShowsTheFocusRingOnEveryControl)
{
    listOnePrinter();
    const std::vector<const char*> controls = {"refreshPrinters", "showHistory",     "showDiagnostics",
                                               "logout",          "printerDropDown", "showPrinterSelectionDialog",
                                               "reconnectNow",    "printSample",     "previewSample",
                                               "startAtLogin",    "keepAwake"};
    QStringList reached;
    QStringList ringless;
    QStringList cut;
    for (int i = 0; i < 40 && reached.size() < int(controls.size()); ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        for (const char* name : controls) {
            QQuickItem* control = item(name);
            if (!control || reached.contains(name) || !focusIn(control))
                continue;
            reached << name;
            QQuickItem* ring = itemIn(control, "focusRing");
            if (!ring || !ring->isVisible()) {
                ringless << name;
                continue;
            }
            // Whole inside the window, the title bar's last button's too.
            if (const QString where = ringCut(ring); !where.isEmpty())
                cut << QStringLiteral("%1 (%2)").arg(QLatin1String(name), where);
        }
    }
    for (const char* name : controls)
        EXPECT_TRUE(reached.contains(name)) << name << " never had the keyboard";
    EXPECT_EQ(ringless, QStringList());
    EXPECT_EQ(cut, QStringList()) << "rings cut off at the window's edge";

    // Back to the sign-out button: Return presses it, and it asks.
    for (int i = 0; i < 40 && window->activeFocusItem() != item("logout"); ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(window->activeFocusItem(), item("logout"));
    screenshot(QStringLiteral("home-focus-on-logout"));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(popupOpened("signOutConfirmation"));
    // The dialog's first button has the keyboard, its ring showing.
    QQuickItem* keep = item("keepSignedIn");
    EXPECT_TRUE(keep->hasActiveFocus());
    QQuickItem* ring = itemIn(keep, "focusRing");
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(popupClosed("signOutConfirmation"));
    EXPECT_FALSE(window->property("loginShown").toBool());
}

// A card above that fills in after Tab has brought a control into view (the
// printers, listed a moment after the start) pushes the control down: the
// page brings it back, ring and all, as it does for a control the keyboard
// reaches below the window's edge.
TEST_F(HomeSafetyView, AControlPushedDownByACardFillingInIsBroughtBackIntoView)
{
    QQuickItem* keepAwake = item("keepAwake");
    ASSERT_TRUE(keepAwake);
    for (int i = 0; i < 40 && !focusIn(keepAwake); ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(focusIn(keepAwake));
    QQuickItem* ring = itemIn(keepAwake, "focusRing");
    ASSERT_TRUE(ring && ring->isVisible());
    ASSERT_EQ(ringCut(ring), QString());
    QQuickItem* body = item("homeBody");
    const qreal before = body->property("contentHeight").toReal();
    const qreal at = keepAwake->mapToScene(QPointF(0, 0)).y();

    listOnePrinter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return body->property("contentHeight").toReal() > before + 40; }, 2000))
        << "the printer card did not grow";
    EXPECT_EQ(ringCut(ring), QString()) << "was at " << at;
    EXPECT_TRUE(focusIn(keepAwake));
    screenshot(QStringLiteral("home-focus-after-printers-listed"));
}

// A control flush with the window's edges keeps its whole focus ring in
// sight: on those sides the ring comes inside the control, and goes back
// out once the window leaves room for it.
TEST_F(HomeSafetyView, AFocusRingAtTheWindowsEdgeStaysInsideTheWindow)
{
    QQmlComponent component(engine.get());
    component.setData(R"(
import QtQuick
import QtQuick.Controls
import Brindlecot.Station
ApplicationWindow {
    width: 240; height: 120; visible: true
    M3Button { objectName: "flush"; x: 0; y: 0; text: qsTr("Edge") }
}
)",
                      QUrl("qrc:/home_safety_view_test/Edge.qml"));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* edge = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(edge && QTest::qWaitForWindowExposed(edge));
    QQuickItem* button = WindowDriver::itemInTree(edge->contentItem(), QStringLiteral("flush"));
    ASSERT_TRUE(button);
    edge->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(edge));
    button->forceActiveFocus(Qt::TabFocusReason);
    QQuickItem* ring = itemIn(button, QStringLiteral("focusRing"));
    ASSERT_TRUE(ring && QTest::qWaitFor([&] { return ring->isVisible(); }, 2000));
    const auto ringInScene = [&] { return ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height())); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return QRectF(0, 0, edge->width(), edge->height()).contains(ringInScene()); },
                                2000))
        << "the ring reaches past the window's edge";

    // Moved in from the edge, the ring is outside the control again.
    button->setPosition(QPointF(Theme::SpacingLarge, Theme::SpacingLarge));
    edge->resize(edge->width() + 1, edge->height());
    const QRectF around = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ringInScene().contains(around) && ringInScene() != around; }, 2000));
}
