#include "platform/qt_timers.h"

#include <QTimer>

#include <algorithm>
#include <limits>

QtTimers::QtTimers(QObject* parent) : QObject(parent) { m_clock.start(); }

QtTimers::~QtTimers()
{
    for (QTimer* t : std::as_const(m_pending))
        delete t;
}

Timers::Id QtTimers::start(qint64 ms, std::function<void()> callback)
{
    const Id id = m_nextId++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // Long waits (10 s and more) do not need millisecond precision; coarse
    // timers let the system batch wake-ups while the station is idle.
    timer->setTimerType(ms >= 1000 ? Qt::CoarseTimer : Qt::PreciseTimer);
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

qint64 QtTimers::nowMs() const { return m_clock.elapsed(); }
