// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/qt_timers.h"

#include <QTimerEvent>

#include <algorithm>
#include <limits>

QtTimers::QtTimers(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
}

// The loop's timers of this object end with it.
QtTimers::~QtTimers() = default;

Timers::Id QtTimers::start(qint64 ms, std::function<void()> callback)
{
    // A coarse timer may fire up to 5 % late: on the 120 s keep-alive that
    // is 6 s, enough for a server that drops quiet clients at its own
    // deadline to drop the station first.
    return startTimer(ms, Qt::PreciseTimer, std::move(callback));
}

Timers::Id QtTimers::startCoarse(qint64 ms, std::function<void()> callback)
{
    return startTimer(ms, Qt::CoarseTimer, std::move(callback));
}

Timers::Id QtTimers::startTimer(qint64 ms, Qt::TimerType type, std::function<void()> callback)
{
    const Id id = m_nextId++;
    const int loopId = QObject::startTimer(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())), type);
    m_pending.insert(loopId, Pending{id, std::move(callback)});
    m_loopIds.insert(id, loopId);
    return id;
}

void QtTimers::timerEvent(QTimerEvent* event)
{
    const int loopId = event->timerId();
    // Every timer fires once.
    killTimer(loopId);
    const auto it = m_pending.find(loopId);
    if (it == m_pending.end())
        return;
    const Pending due = std::move(*it);
    m_pending.erase(it);
    m_loopIds.remove(due.id);
    due.callback();
}

void QtTimers::cancel(Id id)
{
    const auto it = m_loopIds.find(id);
    if (it == m_loopIds.end())
        return;
    killTimer(*it);
    m_pending.remove(*it);
    m_loopIds.erase(it);
}

qint64 QtTimers::nowMs() const
{
    return m_clock.elapsed();
}
