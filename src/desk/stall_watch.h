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

// Finds stalls by the station's own beat: a timer that should fire every
// BeatMs and fires far later, on the monotonic clock or on the wall clock
// (a suspended computer stops the first but not the second). Whatever is
// decided right after waking asks `check()` first, so a card or a deadline
// that the event loop happens to take before the beat is never judged on
// stale time. The system's own word ("going to sleep", "woke up") names
// the reason when it came.
class StallWatch : public QObject
{
    Q_OBJECT
public:
    // A stall longer than StallAfterMs + BeatMs (6 s) is always found, a
    // shorter one when it straddles a beat or when something decided on
    // waking asks first. Every beat wakes an idle station, but a slower beat
    // widens the stalls that slip by: at 2 s a station frozen 6–7 s, past
    // another's 5 s wait for its word, could print a card the other had
    // taken meanwhile.
    static constexpr qint64 BeatMs = 1000;
    // A stall shorter than this is a busy moment, not a gap.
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
    qint64 m_lastOwnMs = 0;
    qint64 m_lastWallMs = 0;
    qint64 m_sleptAtWallMs = -1;
    bool m_running = false;
};
