// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/retry_schedule.h"

#include <QtGlobal>

#include <optional>

// How long to wait before the next opening after a connection failed. The
// counts of failures in a row are shared by every socket of a client, so a
// server that accepts each connection and drops it at once cannot make the
// station open connections faster by having it replaced: the waits only
// start over once a connection has proved itself (it stayed open for a
// while, or the account channel was joined on it).
//
// The two ways a try fails are counted apart, because they say different
// things about the server. A try that never opens costs a server that is
// not there nothing, and the one that is restarting must be found the
// moment it is back; a connection that opens and is ended before it proved
// itself means the server is there and turning the station away, and only
// long waits keep it from being hammered.
class ReconnectBackoff
{
public:
    // What ended the previous try.
    enum class Cause {
        // The try never opened (refused, unreachable, timed out). The first
        // few after a drop come quickly; then the waits double, to a cap that
        // still finds a server back from an outage of any length within
        // seconds. Spread by the jitter, so that stations turned away
        // together do not all come back in the same instant.
        OpeningFailed,
        // An open connection ended; `closeCode` says how the server wants us
        // to come back (Pusher protocol: 4000-4099 not unchanged, 4100-4199
        // after backing off, 4200-4299 at once).
        ConnectionEnded,
    };

    // Tries that never opened: QuickTries of them QuickWaitMs apart, 3 s in
    // all (a server restart is over in one to three seconds, and how soon
    // after it the next try lands is all the station's recovery costs beyond
    // the restart), then doubling from twice that to the cap. Spread by 0.8
    // to 1.2, so never more than 4.8 s.
    static constexpr qint64 QuickWaitMs = 100;
    static constexpr int QuickTries = 30;
    static constexpr qint64 OpeningFailedCapMs = 4000;
    // Connections that opened and ended: the first drop of one that had
    // proved itself is tried again at once (4100-4199: after BackOffFloorMs);
    // every later one, and any 4000-4099, waits DroppedAgainFirstMs doubling
    // with each drop to CapMs: at most three openings in the first 20 s of a
    // server that turns every connection away, then one a minute.
    static constexpr qint64 DroppedAgainFirstMs = 2000;
    static constexpr qint64 CapMs = 60000;
    static constexpr qint64 BackOffFloorMs = 1000; // 4100-4199

    // `jitter` spreads the waits of tries that never opened by 0.8 to 1.2
    // (RetrySchedule's spread); without it they are not spread.
    explicit ReconnectBackoff(RetrySchedule::Jitter jitter = {})
        : m_jitter(std::move(jitter))
    { }

    // The wait before the next try; counts one more failure in a row.
    qint64 nextWaitMs(Cause cause, std::optional<int> closeCode = std::nullopt);
    // What nextWaitMs would answer now, without counting or spreading.
    qint64 peekWaitMs(Cause cause, std::optional<int> closeCode = std::nullopt) const;

    // A connection proved itself: every wait starts over.
    void reset()
    {
        m_failedOpenings = 0;
        m_drops = 0;
    }
    int failedOpenings() const { return m_failedOpenings; }
    int drops() const { return m_drops; }

private:
    int m_failedOpenings = 0;
    int m_drops = 0;
    RetrySchedule::Jitter m_jitter;
};
