// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/qt_timers.h"

#include <QTimer>

#include <algorithm>
#include <limits>

QtTimers::QtTimers(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
}

QtTimers::~QtTimers()
{
    for (QTimer* t : std::as_const(m_pending))
        delete t;
}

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
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(type);
    connect(timer, &QTimer::timeout, this, [this, id, cb = std::move(callback)]() {
        QTimer* t = m_pending.take(id);
        if (!t)
            return;
        t->deleteLater();
        cb();
    });
    m_pending.insert(id, timer);
    timer->start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    return id;
}

void QtTimers::cancel(Id id)
{
    if (QTimer* t = m_pending.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

qint64 QtTimers::nowMs() const
{
    return m_clock.elapsed();
}
