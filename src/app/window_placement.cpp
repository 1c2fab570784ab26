// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/window_placement.h"

#include "platform/preferences_store.h"

#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

namespace {
const QString WindowKey = QStringLiteral("window");
// A resize drag moves the window dozens of times a second: it is written
// once the hand has stopped.
constexpr int StorePauseMs = 500;
} // namespace

WindowPlacement::WindowPlacement(PreferencesStore& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(StorePauseMs);
    connect(&m_pause, &QTimer::timeout, this, &WindowPlacement::storeNow);
}

QRect WindowPlacement::firstGeometry(const QRect& available)
{
    const int width = std::min(available.width(), std::max(960, available.width() * 2 / 3));
    const int height = std::min(available.height(), std::max(700, available.height() * 2 / 3));
    return QRect(available.x() + (available.width() - width) / 2, available.y() + (available.height() - height) / 2,
                 width, height);
}

std::optional<WindowPlacement::Placement> WindowPlacement::read(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 5)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0 || (parts[4] != QLatin1String("0") && parts[4] != QLatin1String("1")))
        return std::nullopt;
    return Placement{QRect(values[0], values[1], values[2], values[3]), parts[4] == QLatin1String("1")};
}

QString WindowPlacement::write(const Placement& placement)
{
    const QRect& g = placement.geometry;
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(placement.maximised ? 1 : 0);
}

void WindowPlacement::manage(QQuickWindow* window)
{
    m_window = window;
    QScreen* screen = window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    const std::optional<QString> stored = m_preferences.readText(WindowKey);
    std::optional<Placement> placement = stored ? read(*stored) : std::nullopt;
    QRect geometry = placement ? placement->geometry : firstGeometry(available);
    // A screen smaller than the last one (a projector unplugged): the window
    // is pulled back onto the free area rather than left out of reach.
    geometry.setWidth(std::clamp(geometry.width(), window->minimumWidth(), std::max(window->minimumWidth(), available.width())));
    geometry.setHeight(
        std::clamp(geometry.height(), window->minimumHeight(), std::max(window->minimumHeight(), available.height())));
    if (!available.contains(geometry))
        geometry.moveTo(std::clamp(geometry.x(), available.left(), std::max(available.left(), available.right() - geometry.width() + 1)),
                        std::clamp(geometry.y(), available.top(), std::max(available.top(), available.bottom() - geometry.height() + 1)));
    m_normalGeometry = geometry;
    window->setGeometry(geometry);
    if (placement && placement->maximised)
        window->showMaximized();

    connect(window, &QWindow::xChanged, this, &WindowPlacement::noteChange);
    connect(window, &QWindow::yChanged, this, &WindowPlacement::noteChange);
    connect(window, &QWindow::widthChanged, this, &WindowPlacement::noteChange);
    connect(window, &QWindow::heightChanged, this, &WindowPlacement::noteChange);
    connect(window, &QWindow::windowStateChanged, this, &WindowPlacement::noteChange);
}

void WindowPlacement::noteChange()
{
    if (!m_window)
        return;
    // Only a window in its normal state says the size to come back to: a
    // maximised or full-screen one is the screen's size.
    if (m_window->windowStates() == Qt::WindowNoState && m_window->isVisible())
        m_normalGeometry = m_window->geometry();
    m_pause.start();
}

void WindowPlacement::storeNow()
{
    m_pause.stop();
    if (!m_window)
        return;
    // Full screen is the Hall view's, not a way the window is kept.
    const bool maximised = m_window->windowStates().testFlag(Qt::WindowMaximized);
    const QString text = write({m_normalGeometry, maximised});
    if (m_preferences.readText(WindowKey) != text)
        m_preferences.writeText(WindowKey, text);
}
