// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The tray icon as a tray reads it over a real bus, with the tray's watcher
// mocked: offered only while a tray is there (and once one comes), its
// tooltip and its colour as the tray draws them, a click that brings the
// window back, and gone from the tray when hidden.
#include "app/status_notifier_tray.h"
#include "mock_desktop.h"
#include "qstring_printer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>
#include <memory>

namespace {

const QString Item = QStringLiteral("org.kde.StatusNotifierItem");

QColor colourOf(Tone tone)
{
    return tone == Tone::Green ? QColor(0x1b, 0x6d, 0x2f)
        : tone == Tone::Red    ? QColor(0xb3, 0x26, 0x1e)
                               : QColor(0xff, 0x8a, 0x00);
}

class TrayIconOnTheBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString error = desktop.start(false);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        tray = std::make_unique<StatusNotifierTray>(desktop.connect(QStringLiteral("station")), colourOf);
    }
    void TearDown() override
    {
        tray.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("station"));
        QDBusConnection::disconnectFromBus(QStringLiteral("tray-host"));
    }

    // The item's property as a tray host reads it.
    QVariant property(const QString& name)
    {
        QDBusMessage get =
            QDBusMessage::createMethodCall(tray->offeredAs(), StatusNotifierTray::ItemPath,
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << Item << name;
        // The item is this process's own: the call lets the loop answer it.
        const QDBusMessage reply = host().call(get, QDBus::BlockWithGui, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    // The colour at the middle of the largest picture.
    QColor middleOf(const QVariant& value)
    {
        const auto pixmaps = qdbus_cast<TrayPixmaps>(value);
        EXPECT_FALSE(pixmaps.isEmpty());
        if (pixmaps.isEmpty())
            return {};
        const TrayPixmap& big = pixmaps.last();
        EXPECT_EQ(big.argb.size(), big.width * big.height * 4);
        const int at = (big.height / 2 * big.width + big.width / 2) * 4;
        const quint32 argb = qFromBigEndian<quint32>(big.argb.constData() + at);
        return QColor::fromRgba(argb);
    }
    QDBusConnection host() { return desktop.connect(QStringLiteral("tray-host")); }
    bool onTheBus(const QString& name) { return host().interface()->isServiceRegistered(name).value(); }

    MockDesktop desktop;
    std::unique_ptr<StatusNotifierTray> tray;
};

} // namespace

TEST_F(TrayIconOnTheBus, OfferedOnceATrayIsThereWithTheStateAsTooltipInItsColour)
{
    // No tray on this desktop: nothing is offered, and nothing fails.
    tray->show(Tone::Red, QStringLiteral("Hall A: NOT RECEIVING"),
               QStringLiteral("Cards sent now do not reach this station."));
    EXPECT_EQ(tray->offeredAs(), "");

    // A tray comes: the item registers with it by itself.
    const QString error = desktop.startTrayWatcher();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.trayRegistrations().size() == 1; }, 5000))
        << desktop.error().toStdString();
    const QString item = tray->offeredAs();
    EXPECT_EQ(desktop.trayRegistrations(), QStringList{item});
    ASSERT_TRUE(onTheBus(item));

    const auto tip = qdbus_cast<TrayToolTip>(property(QStringLiteral("ToolTip")));
    EXPECT_EQ(tip.title, "Hall A: NOT RECEIVING");
    EXPECT_EQ(tip.text, "Cards sent now do not reach this station.");
    EXPECT_EQ(property(QStringLiteral("Status")).toString(), "Active");
    EXPECT_EQ(middleOf(property(QStringLiteral("IconPixmap"))), colourOf(Tone::Red));

    // The state changes: the tray is told to read the icon again.
    QSignalSpy newIcon(tray.get(), &StatusNotifierTray::newIcon);
    tray->show(Tone::Green, QStringLiteral("Hall A: READY"), QStringLiteral("Cards sent now print."));
    EXPECT_EQ(newIcon.size(), 1);
    EXPECT_EQ(middleOf(property(QStringLiteral("IconPixmap"))), colourOf(Tone::Green));
    EXPECT_EQ(qdbus_cast<TrayToolTip>(property(QStringLiteral("ToolTip"))).title, "Hall A: READY");
    // Told again as it is: the same item, not a second one.
    tray->show(Tone::Green, QStringLiteral("Hall A: READY"), QStringLiteral("Cards sent now print."));
    EXPECT_EQ(newIcon.size(), 1);
    QTest::qWait(100);
    EXPECT_EQ(desktop.trayRegistrations().size(), 1);
}

TEST_F(TrayIconOnTheBus, AClickBringsTheWindowBackAndHidingLeavesTheTray)
{
    ASSERT_TRUE(desktop.startTrayWatcher().isEmpty());
    tray->show(Tone::Orange, QStringLiteral("Hall A: CARDS HELD"), QStringLiteral("x"));
    const QString item = tray->offeredAs();
    ASSERT_FALSE(item.isEmpty());

    QSignalSpy activated(tray.get(), &StatusNotifierTray::activated);
    QDBusMessage click =
        QDBusMessage::createMethodCall(item, StatusNotifierTray::ItemPath, Item, QStringLiteral("Activate"));
    click << 10 << 10;
    const QDBusMessage reply = host().call(click, QDBus::BlockWithGui, 5000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(activated.size(), 1);

    tray->hide();
    EXPECT_EQ(tray->offeredAs(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !onTheBus(item); }, 5000));
    // Shown again: offered again. (The watcher's arrival may have been
    // heard after the first offer, which offers again: count from here.)
    const qsizetype before = desktop.trayRegistrations().size();
    tray->show(Tone::Orange, QStringLiteral("Hall A: CARDS HELD"), QStringLiteral("x"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.trayRegistrations().size() == before + 1; }, 5000))
        << desktop.trayRegistrations().join(',').toStdString();
    EXPECT_TRUE(onTheBus(item));
}
