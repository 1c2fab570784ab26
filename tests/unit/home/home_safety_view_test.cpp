// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home_page_view.h"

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
    for (int i = 0; i < 40 && reached.size() < int(controls.size()); ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        for (const char* name : controls) {
            QQuickItem* control = item(name);
            if (!control || reached.contains(name) || !(focused == control || control->isAncestorOf(focused)))
                continue;
            reached << name;
            QQuickItem* ring = itemIn(control, "focusRing");
            if (!ring || !ring->isVisible())
                ringless << name;
        }
    }
    for (const char* name : controls)
        EXPECT_TRUE(reached.contains(name)) << name << " never had the keyboard";
    EXPECT_EQ(ringless, QStringList());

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
