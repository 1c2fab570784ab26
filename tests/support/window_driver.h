// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "app/station.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <algorithm>

// Drives the station's real window as a person would: waits for a screen,
// types into a field, clicks an item. Items are found by objectName.
namespace WindowDriver {

// The station's main window, loaded into `engine` the way the desktop
// station loads it; null when it did not load.
inline QQuickWindow* loadStationWindow(Station& station, QQmlApplicationEngine& engine)
{
    station.exposeTo(engine);
    engine.load(Station::MainQml);
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

// The page on top of the window's stack once it is `objectName` and the
// transition has ended; null when it does not come within `timeoutMs`.
inline QQuickItem* waitForPage(QQuickWindow* window, const char* objectName, int timeoutMs = 20000)
{
    QQuickItem* page = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            auto* stack = window->findChild<QQuickItem*>(QStringLiteral("stack"));
            page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
            return page && page->objectName() == QLatin1String(objectName) && !stack->property("busy").toBool();
        },
        timeoutMs);
    return shown ? page : nullptr;
}

inline QQuickItem* item(QQuickItem* page, const char* objectName)
{
    return page->findChild<QQuickItem*>(QLatin1String(objectName));
}

// By the item tree under `root`, which also holds what popups show in the
// window's overlay (their items are not QObject children of the page).
inline QQuickItem* itemInTree(QQuickItem* root, const QString& objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemInTree(child, objectName))
            return found;
    return nullptr;
}

// Key by key, as typed (Latin-1 text).
inline void type(QQuickWindow* window, QQuickItem* field, const QString& text)
{
    QMetaObject::invokeMethod(field, "forceActiveFocus");
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Scrolls the view that holds `target` until it is in sight, as a person
// does before clicking something below the window's edge.
inline void scrollIntoView(QQuickItem* target)
{
    for (QQuickItem* up = target->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable"))
            continue;
        auto* content = up->property("contentItem").value<QQuickItem*>();
        if (!content)
            return;
        const QRectF inContent = target->mapRectToItem(content, QRectF(0, 0, target->width(), target->height()));
        const qreal top = up->property("contentY").toReal();
        if (inContent.top() >= top && inContent.bottom() <= top + up->height())
            return;
        const qreal most = std::max<qreal>(0, up->property("contentHeight").toReal() - up->height());
        up->setProperty("contentY", std::clamp<qreal>(inContent.center().y() - up->height() / 2, 0, most));
        return;
    }
}

inline void click(QQuickWindow* window, QQuickItem* target)
{
    scrollIntoView(target);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

} // namespace WindowDriver
