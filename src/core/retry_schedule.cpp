// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/retry_schedule.h"

#include <QRandomGenerator>

#include <algorithm>

// Works out how long to wait before another try and counts such a wait down in whole seconds. A
// failure count becomes a plain wait by capped doubling, and the jitter is applied after that. The
// countdown keeps at most one pending tick: each tick shows the number, then arms the next one
// until the last second is reached.
RetrySchedule::RetrySchedule(qint64 firstMs, qint64 capMs, Jitter jitter)
    : m_firstMs(firstMs)
    , m_capMs(capMs)
    , m_jitter(std::move(jitter))
{ }

RetrySchedule::Jitter RetrySchedule::randomJitter()
{
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

qint64 RetrySchedule::doubled(qint64 firstMs, int doublings, qint64 capMs)
{
    qint64 wait = firstMs;
    // Stops at the cap, so no count of failures can overflow.
    for (int i = 0; i < doublings && wait < capMs; ++i)
        wait *= 2;
    // Doubling can step over the cap: 1000 with a cap of 5000 goes 2000, 4000, 8000, and comes
    // back as 5000.
    return std::min(wait, capMs);
}

qint64 RetrySchedule::spread(qint64 ms, const Jitter& jitter)
{
    if (!jitter)
        return ms;
    const double at = std::clamp(jitter(), 0.0, 1.0);
    // Spreading follows the cap, so a capped wait of 30000 can become 36000.
    return qint64(double(ms) * (LeastSpread + (MostSpread - LeastSpread) * at));
}

qint64 RetrySchedule::plainWaitMs(int failures) const
{
    return failures <= 0 ? 0 : doubled(m_firstMs, failures - 1, m_capMs);
}

qint64 RetrySchedule::waitMs(int failures) const
{
    return spread(plainWaitMs(failures));
}

RetryCountdown::RetryCountdown(Timers& timers, Show show)
    : m_timers(timers)
    , m_show(std::move(show))
{ }

// The tick's callback holds this countdown.
RetryCountdown::~RetryCountdown()
{
    m_timers.cancel(m_tick);
}

void RetryCountdown::countTo(qint64 dueAtMs)
{
    m_dueAtMs = dueAtMs;
    tick();
}

void RetryCountdown::stop()
{
    m_timers.cancel(m_tick);
    m_tick = Timers::None;
    show(0);
}

void RetryCountdown::tick()
{
    m_timers.cancel(m_tick);
    m_tick = Timers::None;
    const qint64 left = m_dueAtMs - m_timers.nowMs();
    show(std::max(1, secondsIn(left)));
    if (left <= 1000)
        return;
    // Until the number drops: the time left above the next lower whole second.
    const qint64 toNextSecond = left - (left - 1) / 1000 * 1000;
    // With 2500 ms left the number is 3 and the tick waits 500 ms; at 2000 left it shows 2 and
    // waits 1000.
    m_tick = m_timers.startCoarse(toNextSecond, [this] { tick(); });
}

void RetryCountdown::show(int seconds)
{
    if (seconds == m_shown)
        return;
    m_shown = seconds;
    if (m_show)
        m_show(seconds);
}
