// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"

#include <QtGlobal>

#include <functional>

// How long to wait before trying again: the first wait, doubled after each
// further failure in a row, never above a cap, and spread by ×0.8 to ×1.2
// so that stations turned away together (a server restart, a venue's
// network back) do not all come back in the same instant. The count of
// failures stays with the caller, which knows what starts it over.
class RetrySchedule
{
public:
    // A number in [0, 1) that places a wait within its spread; none: every
    // wait is its plain value.
    using Jitter = std::function<double()>;

    // Draws from the system's random generator: what a running station
    // spreads its waits with.
    static Jitter randomJitter();

    static constexpr double LeastSpread = 0.8;
    static constexpr double MostSpread = 1.2;

    RetrySchedule(qint64 firstMs, qint64 capMs, Jitter jitter = {});

    // The wait after `failures` failures in a row: 0 for none, then firstMs
    // doubled failures - 1 times, never above capMs. Not spread.
    qint64 plainWaitMs(int failures) const;
    // plainWaitMs, spread.
    qint64 waitMs(int failures) const;
    // `ms` spread by this schedule's jitter.
    qint64 spread(qint64 ms) const { return spread(ms, m_jitter); }

    qint64 firstMs() const { return m_firstMs; }
    qint64 capMs() const { return m_capMs; }

    // The two rules on their own, for waits that combine them differently
    // (the socket's recovery waits depend on how the connection ended).
    static qint64 doubled(qint64 firstMs, int doublings, qint64 capMs);
    static qint64 spread(qint64 ms, const Jitter& jitter);

private:
    qint64 m_firstMs;
    qint64 m_capMs;
    Jitter m_jitter;
};

// The whole seconds left until a retry, for a person to watch: rounded up,
// shown at once and again each time the number drops, down to 1. It wakes
// only on those changes (coarse timers: a person cannot tell a few
// milliseconds), and the retry's own timer, not this one, ends the wait.
class RetryCountdown
{
public:
    using Show = std::function<void(int seconds)>;

    // `timers` must outlive the countdown; `show` is called with the number
    // each time it changes.
    RetryCountdown(Timers& timers, Show show);
    ~RetryCountdown();
    RetryCountdown(const RetryCountdown&) = delete;
    RetryCountdown& operator=(const RetryCountdown&) = delete;

    // Counts down to `dueAtMs` on the timers' clock, replacing any countdown
    // under way.
    void countTo(qint64 dueAtMs);
    // No more counting; shows 0 (a try is under way, or nothing is planned).
    void stop();

    int seconds() const { return m_shown; }

    // Whole seconds in `leftMs`, rounded up; 0 for none left.
    static int secondsIn(qint64 leftMs) { return leftMs <= 0 ? 0 : int((leftMs + 999) / 1000); }

private:
    void tick();
    void show(int seconds);

    Timers& m_timers;
    Show m_show;
    qint64 m_dueAtMs = 0;
    Timers::Id m_tick = Timers::None;
    int m_shown = 0;
};
