// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// A time when this station itself was not running: the process was stopped,
// the virtual machine suspended, the lid closed. Its socket stayed open
// meanwhile, so what arrived comes in a burst on waking, long after it was
// sent; and the other stations' silence in that time was its own.
struct Stall
{
    QDateTime from; // wall time, UTC
    QDateTime to;
    // How far the station's own (monotonic) clock moved while it stood:
    // the part of the others' silence that was not theirs. Zero for a
    // suspend, which that clock does not count.
    qint64 ownClockMs = 0;
    QString reason; // "computer asleep", "loop stalled"
};

// Finds stalls by the gaps in the station's own life: the beat of a timer,
// and every `check()`, mark a moment the loop was running; a gap between two
// such moments longer than StallAfterMs, on the monotonic clock or on the
// wall clock (a suspended computer stops the first but not the second), is a
// stall. Whatever is decided right after waking asks `check()` first, so a
// card or a deadline that the event loop happens to take before the beat is
// never judged on stale time. The system's own word ("going to sleep", "woke
// up") names the reason when it came.
class StallWatch : public QObject
{
    Q_OBJECT
public:
    // A station that stood still for a time covers that whole time with
    // one gap, so a stall longer than StallAfterMs is always found, whatever
    // the beat: the beat only bounds the gaps of a station that runs, and so
    // how busy a moment may be before it counts as a stall (StallAfterMs -
    // BeatMs, 3 s). Each beat wakes an idle station.
    static constexpr qint64 BeatMs = 2000;
    // A stall shorter than this is a busy moment, not a gap. Another station
    // waits 5 s for this one's word on a card: a station frozen longer than
    // that knows it on waking, before it prints what the other took.
    static constexpr qint64 StallAfterMs = 5000;

    using WallClock = std::function<qint64()>;
    explicit StallWatch(Timers& timers, WallClock wallMs = {}, QObject* parent = nullptr);
    ~StallWatch() override;

    void start();
    void stop();
    // Reports (and forgets) a stall found since the last beat; `stalled`
    // fires for it first.
    std::optional<Stall> check();

    // The system said it goes to sleep, and that it woke.
    void systemSleeping();
    void systemResumed();

Q_SIGNALS:
    void stalled(const Stall& stall);

private:
    void beat();

    Timers& m_timers;
    WallClock m_wallMs;
    Timers::Id m_beat = Timers::None;
    // The last moment the loop was seen running, on either clock.
    qint64 m_lastOwnMs = 0;
    qint64 m_lastWallMs = 0;
    qint64 m_sleptAtWallMs = -1;
    bool m_running = false;
};
