// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/retry_schedule.h"

#include <QtGlobal>

#include <optional>

// How long to wait before the next opening after a connection failed. One
// count of failures in a row is shared by every socket of a client, so a
// server that accepts each connection and drops it at once cannot make the
// station open connections faster by having it replaced: the waits only
// start over once a connection has proved itself (it stayed open for a
// while, or the account channel was joined on it).
class ReconnectBackoff
{
public:
    // What ended the previous try.
    enum class Cause {
        // The try never opened (refused, unreachable, timed out). Costs the
        // server nothing, so the waits stay short: a server back from an
        // outage of any length is found again within seconds. Spread by the
        // jitter, so that stations turned away together do not all come
        // back in the same instant.
        OpeningFailed,
        // An open connection ended; `closeCode` says how the server wants us
        // to come back (Pusher protocol: 4000-4099 not unchanged, 4100-4199
        // after backing off, 4200-4299 at once).
        ConnectionEnded,
    };

    static constexpr qint64 FirstWaitMs = 100;
    // Spread by 0.8 to 1.2, so never more than 4.8 s.
    static constexpr qint64 OpeningFailedCapMs = 4000;
    static constexpr qint64 CapMs = 60000;
    static constexpr qint64 BackOffFloorMs = 1000; // 4100-4199
    static constexpr qint64 DoNotRetryFirstMs = 2000; // 4000-4099, doubling to the cap

    // `jitter` spreads the waits of tries that never opened by 0.8 to 1.2
    // (RetrySchedule's spread); without it they are not spread.
    explicit ReconnectBackoff(RetrySchedule::Jitter jitter = {})
        : m_jitter(std::move(jitter))
    { }

    // The wait before the next try; counts one more failure in a row.
    qint64 nextWaitMs(Cause cause, std::optional<int> closeCode = std::nullopt);
    // What nextWaitMs would answer now, without counting or spreading.
    qint64 peekWaitMs(Cause cause, std::optional<int> closeCode = std::nullopt) const;

    void reset() { m_failures = 0; }
    int failures() const { return m_failures; }

private:
    int m_failures = 0;
    RetrySchedule::Jitter m_jitter;
};
