// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"

#include <map>
#include <utility>

// Virtual-time timers for tests. Nothing runs until the test advances the
// clock; callbacks then run in due order (ties in order of start), and
// callbacks that start new timers inside the advanced window run too.
class ManualTimers final : public Timers
{
public:
    Id start(qint64 ms, std::function<void()> callback) override;
    void cancel(Id id) override;
    qint64 nowMs() const override { return m_now; }

    // Moves the clock forward by `ms`, running everything that falls due.
    void advance(qint64 ms);
    // Runs what is due now (zero-delay posts included) without moving the clock.
    void runDue() { advance(0); }
    // Moves the clock forward by `ms` and runs nothing: the process stood
    // still (stopped, suspended) while time went on.
    void standStill(qint64 ms) { m_now += ms; }
    // Time of the next pending timer, or -1 when none is pending.
    qint64 nextDueMs() const;
    int pendingCount() const { return int(m_queue.size()); }
    bool isPending(Id id) const;

private:
    // key: (due time, id) keeps equal due times in start order.
    std::map<std::pair<qint64, Id>, std::function<void()>> m_queue;
    qint64 m_now = 0;
    Id m_nextId = 1;
};
