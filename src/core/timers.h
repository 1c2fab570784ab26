// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QtGlobal>

#include <functional>

// One-shot, cancellable timers on the event loop. Everything that waits
// (keep-alive, recovery waits, the reconnect timer, notice durations) goes
// through this seam so that tests can run minutes of waiting in microseconds
// with a manual clock.
class Timers
{
public:
    using Id = quint64;
    static constexpr Id None = 0;

    virtual ~Timers() = default;

    // Runs `callback` once after `ms` milliseconds (0: in a later step of the
    // event loop, never from inside this call). Returns an id that is never
    // None and never reused.
    virtual Id start(qint64 ms, std::function<void()> callback) = 0;

    // The same for waits that only a person sees (how long a notice stays):
    // they may run a little late, so that an idle station wakes up less.
    // The protocol's deadlines (keep-alive, pong, reconnection waits) use
    // start(), which keeps time.
    virtual Id startCoarse(qint64 ms, std::function<void()> callback) { return start(ms, std::move(callback)); }

    // Cancels a pending timer. Unknown, expired or None ids are ignored.
    virtual void cancel(Id id) = 0;

    // Milliseconds on this clock's own time line.
    virtual qint64 nowMs() const = 0;

    // Convenience: runs `callback` in a later step of the event loop.
    Id post(std::function<void()> callback) { return start(0, std::move(callback)); }
};
