// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/reconnect_backoff.h"

#include "core/retry_schedule.h"

qint64 ReconnectBackoff::peekWaitMs(Cause cause, std::optional<int> closeCode) const
{
    if (cause == Cause::OpeningFailed) {
        if (m_failedOpenings < QuickTries)
            return QuickWaitMs;
        return RetrySchedule::doubled(2 * QuickWaitMs, m_failedOpenings - QuickTries, OpeningFailedCapMs);
    }
    const bool doNotRetryUnchanged = closeCode && *closeCode >= 4000 && *closeCode <= 4099;
    if (doNotRetryUnchanged || m_drops > 0)
        return RetrySchedule::doubled(DroppedAgainFirstMs, m_drops, CapMs);
    if (closeCode && *closeCode >= 4100 && *closeCode <= 4199)
        return BackOffFloorMs;
    // The first drop of a connection that had proved itself: a server
    // restart then costs no more than the restart.
    return 0;
}

qint64 ReconnectBackoff::nextWaitMs(Cause cause, std::optional<int> closeCode)
{
    const qint64 wait = peekWaitMs(cause, closeCode);
    if (cause == Cause::ConnectionEnded) {
        ++m_drops;
        return wait;
    }
    ++m_failedOpenings;
    return RetrySchedule::spread(wait, m_jitter);
}
