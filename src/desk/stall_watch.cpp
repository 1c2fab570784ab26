// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/stall_watch.h"

StallWatch::StallWatch(Timers& timers, WallClock wallMs, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_wallMs(wallMs ? std::move(wallMs) : WallClock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{ }

StallWatch::~StallWatch()
{
    stop();
}

void StallWatch::start()
{
    if (m_running)
        return;
    m_running = true;
    m_lastOwnMs = m_timers.nowMs();
    m_lastWallMs = m_wallMs();
    m_beat = m_timers.start(BeatMs, [this] { beat(); });
}

void StallWatch::stop()
{
    m_running = false;
    m_timers.cancel(m_beat);
    m_beat = Timers::None;
}

void StallWatch::beat()
{
    m_beat = Timers::None;
    check();
    if (m_running)
        m_beat = m_timers.start(BeatMs, [this] { beat(); });
}

std::optional<Stall> StallWatch::check()
{
    if (!m_running)
        return std::nullopt;
    const qint64 own = m_timers.nowMs();
    const qint64 wall = m_wallMs();
    // The gap since the loop was last seen running; a wall clock set back
    // (by hand or NTP) moves nothing.
    const qint64 ownGap = own - m_lastOwnMs;
    const qint64 wallGap = wall - m_lastWallMs;
    const qint64 fromWallMs = m_lastWallMs;
    m_lastOwnMs = own;
    m_lastWallMs = wall;
    if (std::max(ownGap, wallGap) <= StallAfterMs) {
        if (m_sleptAtWallMs >= 0 && wallGap <= StallAfterMs && wall - m_sleptAtWallMs > 60'000)
            m_sleptAtWallMs = -1; // a "going to sleep" that never came to anything
        return std::nullopt;
    }
    Stall stall;
    const qint64 fromMs = m_sleptAtWallMs >= 0 ? std::min(m_sleptAtWallMs, fromWallMs) : fromWallMs;
    stall.from = QDateTime::fromMSecsSinceEpoch(fromMs, Qt::UTC);
    stall.to = QDateTime::fromMSecsSinceEpoch(wall, Qt::UTC);
    // Up to a beat of the gap may have been spent running before the stop:
    // the part of the others' silence taken as this station's own is what
    // it surely stood, never more.
    stall.ownClockMs = std::max<qint64>(0, ownGap - BeatMs);
    // A wall clock that ran on while the own clock stood is a suspend.
    stall.reason = m_sleptAtWallMs >= 0 || wallGap - ownGap > StallAfterMs ? QStringLiteral("computer asleep")
                                                                           : QStringLiteral("loop stalled");
    m_sleptAtWallMs = -1;
    Q_EMIT stalled(stall);
    return stall;
}

void StallWatch::systemSleeping()
{
    m_sleptAtWallMs = m_wallMs();
}

void StallWatch::systemResumed()
{
    check();
}
